#pragma once
// The colour a path tile shows while the ball is on it, and back to its own colour after:
// 0.3 s, linear, a running change stopped where it stands.
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vx {
class SpriteRenderer;
}

namespace mechanisms {

inline constexpr float kPathTintSeconds = 0.3f;

void TintPathTile(const vx::Ref<vx::SpriteRenderer>& sprite, const vx::Color& to);

}  // namespace mechanisms
