/*
 * Start looks up the sound source and the body on the same object. FixedUpdate then turns the
 * input into a force while the level lets the object move, and OnCollisionEnter plays a knock
 * whose pitch and volume follow the impact speed. Both depend on the current level, and without
 * one they do nothing.
 */
#include "ball/FreeObjectMovement.h"

#include "level/FallInHole.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"

using namespace vx;

void FreeObjectMovement::Start() {
    audioSource = GetComponent<AudioSource>();
    rb = GetComponent<RigidBody>();
}

void FreeObjectMovement::FixedUpdate() {
    FallInHole* level = FallInHole::Instance();
    if (!rb || !level) return;
    // These flags stop the push, not the body, which keeps the speed it has.
    if (level->tocoSuelo || level->tocoMeta || level->tocoHoyo || level->countIn) return;

    const Vector3 a = Input::acceleration();
    GlobalSettings* gs = GlobalSettings::Instance();
    const Vector2 c = gs ? gs->calibration : Vector2(0.0f);
    Vector3 d;
    if (Input::deviceType() == DeviceType::Desktop) {
        const float v = Input::GetAxis("Vertical");
        const float h = Input::GetAxis("Horizontal");
        // The sum is clamped, not its parts, so a full key push together with tilt in the same
        // direction is no stronger than 1.
        d = Vector3(Mathf::Clamp(-a.y - v + c.y, -1.0f, 1.0f), 0.0f,
                    Mathf::Clamp(h + a.x - c.x, -1.0f, 1.0f));
    } else {
        d = Vector3(Mathf::Clamp(c.y - a.y, -1.0f, 1.0f), 0.0f,
                    Mathf::Clamp(a.x - c.x, -1.0f, 1.0f));
    }
    // The force scales with the step length, so a changed physics step also changes how hard a
    // given speed pushes.
    rb->AddForce(d * speed * Time::fixedDeltaTime, ForceMode::Force);
}

void FreeObjectMovement::OnCollisionEnter(const Collision& collision) {
    GlobalSettings* gs = GlobalSettings::Instance();
    FallInHole* level = FallInHole::Instance();
    if (!gs || !gs->isSoundEnabled || !level || level->countIn || !audioSource) return;
    if (!collision.sceneObject || !collision.sceneObject->CompareTag(Tags::Wood)) return;
    const float r = glm::length(collision.relativeVelocity);
    // An impact at speed 1 gives pitch 0.25 and volume 0.5; the clamps keep pitch within 0.15 to
    // 0.425 and volume within 0.3 to 1.
    audioSource->SetPitch(Mathf::Clamp(0.5f * r, 0.3f, 0.85f) * 0.5f);
    audioSource->PlayOneShot(level->impact, Mathf::Clamp(0.5f * r, 0.3f, 1.0f));
}
