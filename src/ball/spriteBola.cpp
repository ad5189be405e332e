/*
 * Update moves the sprite and leaves its turn pending; ResolveRotation does the turning later.
 */
#include "ball/spriteBola.h"

#include "platform/render/Camera.h"

using namespace vx;

spriteBola::~spriteBola() {
    if (Transform* t = transform()) t->CancelDeferredRotation(this);
}

void spriteBola::Update() {
    if (!player) return;
    const Vector3 p = player->position();
    transform()->SetPosition(Vector3(p.x, p.y - 0.02f, p.z));
    transform()->DeferRotation(this);
}

void spriteBola::OnDisable() {
    // A disabled sprite gets no more updates, so the pending turn is settled now.
    transform()->ResolveDeferredRotation();
}

void spriteBola::ResolveRotation(Transform& t) {
    if (Camera* cam = Camera::main()) t.LookAt(cam->transform()->position(), Vector3(0, -1, 0));
}
