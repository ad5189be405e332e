/*
 * Start remembers the sprite's colour so that leaving the tile can undo the red tint.
 */
#include "mechanisms/ButtonPath.h"

#include "mechanisms/ElectricBarrierActivator.h"
#include "mechanisms/MechanismSupport.h"
#include "mechanisms/PathTileTint.h"
#include "platform/render/SpriteRenderer.h"

using namespace vx;

void ButtonPath::Start() {
    buttonSprite = GetComponent<SpriteRenderer>();
    if (buttonSprite) buttonIDLEColor = buttonSprite->color;
}

void ButtonPath::OnTriggerEnter(Collider& other) {
    if (!mechanisms::IsPlayer(other)) return;
    // CloseBarrier does not check the state itself: called on a barrier that is already on, it
    // would replay the click and send the triggers again.
    if (electricBarrierButton && electricBarrierButton->isOpen)
        electricBarrierButton->CloseBarrier();
    mechanisms::TintPathTile(buttonSprite, Color(1, 0, 0, 1));
}

void ButtonPath::OnTriggerExit(Collider& other) {
    if (!mechanisms::IsPlayer(other)) return;
    mechanisms::TintPathTile(buttonSprite, buttonIDLEColor);
}
