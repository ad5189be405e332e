/*
 * Start queues one delayed removal and nothing runs per frame.
 */
#include "mechanisms/DestroyByTimeNoAudio.h"

#include "platform/core/Engine.h"

void DestroyByTimeNoAudio::Start() {
    vx::Destroy(sceneObject(), lifetime);
}
