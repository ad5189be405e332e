#include "ball/PlayerController.h"

#include "level/FallInHole.h"
#include "level/ReplayRecorder.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"

using namespace vx;

namespace {

// A tilt beyond a quarter of g from rest pushes no harder.
constexpr float kMaxTilt = 0.25f;
// Below this speed the ball counts as standing and the rolling sound pauses.
constexpr float kRollingSpeed = 0.1f;

bool IsWood(const Collision& c) {
    return c.sceneObject && c.sceneObject->CompareTag(Tags::Wood);
}

}  // namespace

PlayerController::PlayerController() {
    ExposeField("speed", speed);
    ExposeField("ballSpeed", ballSpeed);
}

void PlayerController::Start() {
    fallInHole = GetComponent<FallInHole>();
    rb = GetComponent<RigidBody>();
}

void PlayerController::Update() {
    if (!audioSource || !audioSource->isPlaying() || !fallInHole) return;
    if (fallInHole->gameIsPaused || fallInHole->restart || fallInHole->levelFinished)
        audioSource->Pause();
}

void PlayerController::FixedUpdate() {
    if (!rb) return;
    ballSpeed = glm::length(rb->velocity());

    if (!fallInHole || fallInHole->tocoSuelo || fallInHole->tocoMeta || fallInHole->tocoHoyo ||
        fallInHole->countIn)
        return;

    Vector3 d;
    if (Input::deviceType() == DeviceType::Desktop) {
        // Keys are not clamped: a full key push is four times the strongest tilt.
        d = Vector3(-Input::GetAxis("Vertical"), 0.0f, Input::GetAxis("Horizontal"));
    } else {
        const Vector3 a = Input::acceleration();
        GlobalSettings* gs = GlobalSettings::Instance();
        const Vector2 c = gs ? gs->calibration : Vector2(0.0f);
        d = Vector3(Mathf::Clamp(c.y - a.y, -kMaxTilt, kMaxTilt), 0.0f,
                    Mathf::Clamp(a.x - c.x, -kMaxTilt, kMaxTilt));
    }
    // On the replay grid, so a recorded attempt pushes the ball exactly as it did.
    if (ReplayRecorder* replay = ReplayRecorder::Instance()) d = replay->Tilt(d);
    rb->AddForce(d * speed * Time::fixedDeltaTime, ForceMode::Force);
}

void PlayerController::OnCollisionStay(const Collision& collision) {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs || !gs->isSoundEnabled || !audioSource) return;
    audioSource->volume = Mathf::Clamp(ballSpeed / velVolume, 0.1f, 1.0f);
    audioSource->SetPitch(Mathf::Clamp(ballSpeed / velPitch, 0.4f, 1.0f));
    const bool playing = audioSource->isPlaying();
    if (!playing && ballSpeed >= kRollingSpeed && IsWood(collision)) {
        audioSource->Play();
    } else if (playing && ballSpeed < kRollingSpeed && IsWood(collision)) {
        audioSource->Pause();
    }
}

void PlayerController::OnCollisionExit(const Collision& collision) {
    if (audioSource && audioSource->isPlaying() && IsWood(collision)) audioSource->Pause();
}
