#pragma once
// The level-pass test component `timer`: placed in a level scene, it marks that level as
// cleared with `stars` stars at once (and opens the next one) and goes back to the
// level-select menu 2 s of game time later, without the level controller.
#include "platform/core/Component.h"

class timer : public vx::Component {
public:
    int stars = 1;
    int LevelAmount = 7;  // one more than the highest level handled
    int CurrentLevel = 0;

    static constexpr float kLeaveAfter = 2.0f;

    timer();
    void Start() override;
    void CheckCurrentLevel();
    void SaveMyGame();

private:
    vx::TimedSequence LeaveSoon();
};
