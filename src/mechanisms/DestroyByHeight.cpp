/*
 * Checks the object's world height in each physics step.
 */
#include "mechanisms/DestroyByHeight.h"

#include "platform/core/Engine.h"

void DestroyByHeight::FixedUpdate() {
    if (transform()->position().y > kMaxHeight) vx::Destroy(sceneObject());
}
