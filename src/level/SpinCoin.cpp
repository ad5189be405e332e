/*
 * Coins turn in physics steps, while a face only queues its rotation in LateUpdate and works it
 * out in ResolveRotation from the coin's heading at that moment.
 */
#include "level/SpinCoin.h"

#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

using namespace vx;

void SpinCoin::Awake() {
    transform()->Rotate(Vector3(0.0f, static_cast<float>(Random::Range(0, 360)), 0.0f));
}

void SpinCoin::FixedUpdate() {
    transform()->Rotate(Vector3(0.0f, 3.0f, 0.0f));
}

float CoinFace::RockFor(float spinDegrees, float rockDegrees) {
    return rockDegrees * std::sin(spinDegrees * Mathf::Deg2Rad);
}

CoinFace::~CoinFace() {
    if (Transform* t = transform()) t->CancelDeferredRotation(this);
}

void CoinFace::LateUpdate() {
    transform()->DeferRotation(this);
}

void CoinFace::OnDisable() {
    transform()->ResolveDeferredRotation();
}

void CoinFace::ResolveRotation(Transform& t) {
    Camera* cam = Camera::main();
    if (!cam) return;
    float spin = 0.0f;
    if (Transform* coin = t.parent()) {
        const Vector3 f = coin->forward();
        spin = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    }
    // LookAt sets the whole rotation, so the rock has to follow it. With rockDegrees 40, a heading
    // of 90 gives 40 and one of 180 about 0.
    t.LookAt(cam->transform()->position(), Vector3(0, 1, 0));
    t.Rotate(Vector3(0, 1, 0), RockFor(spin, rockDegrees));
}
