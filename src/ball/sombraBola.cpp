#include "ball/sombraBola.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using namespace vx;

void sombraBola::Start() {
    if (SceneObject* ball = SceneObject::FindWithTag("Player")) player = ball->transform();
    if (!player) {
        Log::Warning("sombraBola: no object tagged Player");
        return;
    }
    offset = transform()->position() - player->position();
}

void sombraBola::LateUpdate() {
    if (!player) return;
    const Vector3 p = player->position();
    transform()->SetPosition(Vector3(p.x, p.y + offset.y, p.z));
}
