/*
 * Keeps an enabled sprite renderer listed in Renderables::Sprites(), and takes it out on disable
 * or destruction.
 */
#include "platform/render/SpriteRenderer.h"

namespace vx {

SpriteRenderer::~SpriteRenderer() {
    Renderables::Sprites().Remove(renderSlot_);
}
void SpriteRenderer::OnEnable() {
    Renderables::Sprites().Add(this, renderSlot_);
}
void SpriteRenderer::OnDisable() {
    Renderables::Sprites().Remove(renderSlot_);
}

}  // namespace vx
