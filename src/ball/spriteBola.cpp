#include "ball/spriteBola.h"

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

using namespace vx;

void spriteBola::Update() {
    if (!player) return;
    const Vector3 p = player->position();
    transform()->SetPosition(Vector3(p.x, p.y - 0.02f, p.z));
    if (Camera* cam = Camera::main())
        transform()->LookAt(cam->transform()->position(), Vector3(0, -1, 0));
}
