#pragma once
// One level's button on the level-select screen, made from the catalogue's button template.
// Fields only: the catalogue (LevelManager) fills them in.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class Text;
class ShineEffect;
}  // namespace vx

class LevelButton : public vx::Component {
public:
    vx::Ref<vx::Text> levelText, scoreText, timeText;
    vx::Ref<vx::SceneObject> levelTextObject, scoreTextObject, timeTextObject;
    vx::Ref<vx::SceneObject> LockImage;
    int unlocked = 0;                              // what SaveAll writes back under "Level" + n
    int stars = 0;                                 // the saved stars the button shows
    vx::Ref<vx::SceneObject> Star1, Star2, Star3;  // each with an Image
    vx::Ref<vx::SceneObject> starsPanel;           // with an Image
    vx::Ref<vx::SceneObject> currentLevelVfx;      // marks the level to play next
    vx::Ref<vx::ShineEffect> shine;

    void Awake() override {
        ExposeField("unlocked", unlocked);
        ExposeField("stars", stars);
    }
};
