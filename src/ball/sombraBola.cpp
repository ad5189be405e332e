/*
 * Finds the ball by its tag at the start; the base class then does the following each frame.
 */
#include "ball/sombraBola.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "settings/ObjectNames.h"

using namespace vx;

void sombraBola::Start() {
    if (SceneObject* ball = SceneObject::FindWithTag(Tags::Player)) player = ball->transform();
    if (!player) {
        Log::Warning("sombraBola: no object tagged Player");
        return;
    }
    // Has to come after player is set, because it reads the ball through Followed().
    TakeOffset();
}
