#include "ball/Billboard.h"

#include "platform/render/Camera.h"

using namespace vx;

Billboard::~Billboard() {
    if (Transform* t = transform()) t->CancelDeferredRotation(this);
}

void Billboard::Update() {
    transform()->DeferRotation(this);
}

// Switched off, it stays as it would have turned this frame.
void Billboard::OnDisable() {
    transform()->ResolveDeferredRotation();
}

void Billboard::ResolveRotation(Transform& t) {
    if (Camera* cam = Camera::main()) t.LookAt(cam->transform()->position(), Vector3(0, 1, 0));
}
