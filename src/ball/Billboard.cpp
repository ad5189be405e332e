#include "ball/Billboard.h"

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

using namespace vx;

void Billboard::Update() {
    if (Camera* cam = Camera::main())
        transform()->LookAt(cam->transform()->position(), Vector3(0, 1, 0));
}
