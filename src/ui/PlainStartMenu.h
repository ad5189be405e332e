#pragma once
// A plain start menu until the full one exists: PLAY opens the level-select screen (or
// level 1 while that screen does not exist) through the scene loader; the quit button and
// the back key ask the quit question, unless a dialog already has the back key.
#include "platform/core/Component.h"

class PlainStartMenu : public vx::Component {
public:
    PlainStartMenu();
    void Update() override;
    void Play();
    void Quit();
};
