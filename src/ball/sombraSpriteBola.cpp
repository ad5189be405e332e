/*
 * Holds the object at the subject's x and z with the starting height difference, and leaves it in
 * place without a subject.
 */
#include "ball/sombraSpriteBola.h"

#include "platform/core/Transform.h"

using namespace vx;

void sombraSpriteBola::Start() {
    if (subject) offset = transform()->position() - subject->position();
}

void sombraSpriteBola::LateUpdate() {
    if (!subject) return;
    const Vector3 p = subject->position();
    transform()->SetPosition(Vector3(p.x, p.y + offset.y, p.z));
}
