/*
 * Fades a sprite to a given colour, first killing its running tweens so that two fades do not
 * compete.
 */
#include "mechanisms/PathTileTint.h"

#include "platform/render/SpriteRenderer.h"
#include "platform/tween/TweenShortcuts.h"

namespace mechanisms {

void TintPathTile(const vx::Ref<vx::SpriteRenderer>& sprite, const vx::Color& to) {
    if (!sprite) return;
    vx::Tweening::Kill(sprite.get(), false);
    vx::DOColor(sprite.get(), to, kPathTintSeconds)->SetEase(vx::Ease::Linear);
}

}  // namespace mechanisms
