#pragma once
// The question dialog: one per scene, kept hidden and reused. A question with a yes and a
// no button (each its own label and action), and beside it an icon or a turning ball that
// previews a skin with its coin multiplier and slow-motion time. Callers pass texts that
// are already translated.
//
// A click runs ClosePanel first and the caller's action right after it, in the same frame;
// the back key closes the question with no action. isShowingModalPanel stays true until
// the closing animation has hidden the panel, so screens leave the back key to the dialog.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class BallPreview;

class ModalPanel : public vx::Component {
public:
    ModalPanel();

    vx::Ref<vx::Text> question;
    vx::Ref<vx::Text> multiplierText;
    vx::Ref<vx::Text> slowMotionTimeText;
    vx::Ref<vx::Button> yesButton;
    vx::Ref<vx::Button> noButton;
    vx::Ref<vx::SceneObject> modalPanelObject;  // carries PanelMsgOkCancel
    vx::Ref<vx::SceneObject> sphereIconObject;  // the ball preview
    vx::Ref<BallPreview> sphereRenderer;        // its object has an animator with "rotate"
    vx::Ref<vx::Image> iconImage;

    bool isShowingModalPanel = false;

    // The ModalPanel of the current scene: the cached one while it exists, else the first
    // active one found (cached). Logs and gives null when the scene has none.
    static ModalPanel* Instance();

    void Awake() override;
    void Start() override;

    // skinIndex < 0: icon mode (icon may be null: no icon). Otherwise the ball preview of
    // that skin with its multiplier and slow-motion time (0: the time label hides).
    void Show(const std::string& questionString, const std::string& yesText,
              const std::string& noText, std::function<void()> yesEvent,
              std::function<void()> noEvent, int multiplier, float slowMotionTime, int skinIndex,
              vx::SpritePtr icon);
    void ClosePanel();

private:
    void UseMainCamera();
    static vx::Ref<ModalPanel> modalPanel;
};

// "1.5" for 1.5, "8" for 8.0: the shortest decimal form, no trailing zeros.
std::string GeneralDecimal(float value);
