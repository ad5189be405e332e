#include "level/SpinCoin.h"

#include "platform/core/Random.h"
#include "platform/core/Transform.h"

using namespace vx;

void SpinCoin::Awake() {
    transform()->Rotate(Vector3(0.0f, static_cast<float>(Random::Range(0, 360)), 0.0f));
}

void SpinCoin::FixedUpdate() {
    transform()->Rotate(Vector3(0.0f, 3.0f, 0.0f));
}
