/*
 * Start stores the sprite's colour, entry tints the tile green and exit puts the stored colour
 * back; both handlers ignore colliders other than the ball.
 */
#include "mechanisms/ButtonPathDummy.h"

#include "mechanisms/MechanismSupport.h"
#include "mechanisms/PathTileTint.h"
#include "platform/render/SpriteRenderer.h"

using namespace vx;

void ButtonPathDummy::Start() {
    buttonSprite = GetComponent<SpriteRenderer>();
    if (buttonSprite) buttonIDLEColor = buttonSprite->color;
}

void ButtonPathDummy::OnTriggerEnter(Collider& other) {
    if (!mechanisms::IsPlayer(other)) return;
    mechanisms::TintPathTile(buttonSprite, Color(0, 1, 0, 1));
}

void ButtonPathDummy::OnTriggerExit(Collider& other) {
    if (!mechanisms::IsPlayer(other)) return;
    mechanisms::TintPathTile(buttonSprite, buttonIDLEColor);
}
