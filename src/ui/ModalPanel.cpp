/*
 * Fills and opens the scene's reusable question dialog. Callers get the panel from Instance and
 * pass everything to Show, which raises the showing flag, activates the panel, chooses icon or
 * ball preview, rewires both buttons and sets the texts. A click goes through ClosePanel to
 * PanelMsgOkCancel, which plays the closing animations, then hides the panel and clears the flag.
 * Because the same objects serve every question, Show has to replace whatever the previous one
 * left behind.
 */
#include "ui/ModalPanel.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "settings/GlobalSettings.h"
#include "ui/BallPreview.h"
#include "ui/PanelMsgOkCancel.h"

using namespace vx;

Ref<ModalPanel> ModalPanel::modalPanel;

ModalPanel::ModalPanel() {
    ExposeField("isShowingModalPanel", isShowingModalPanel);
}

std::string GeneralDecimal(float value) {
    // The shortest text that reads back as the same float, in plain decimal: 10 is "10",
    // never "1e+01".
    char buf[32];
    // Precision grows until the text reads back exactly: 1.5 fails as "2" and passes as "1.5"; 10
    // is refused as "1e+01" and passes as "10". Nine digits are enough to tell any two floats
    // apart.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value && !std::strchr(buf, 'e')) break;
    }
    return buf;
}

ModalPanel* ModalPanel::Instance() {
    if (modalPanel) return modalPanel.get();
    ModalPanel* found = SceneObject::FindObjectOfType<ModalPanel>();
    // Only the first panel found is tested; if it is disabled the result is null and nothing is
    // cached, so the next call searches again.
    if (!found || !found->enabled()) {
        Log::Error("There needs to be one active ModalPanel script on a GameObject in your scene.");
        return nullptr;
    }
    modalPanel = found;
    return found;
}

void ModalPanel::UseMainCamera() {
    auto* canvas = GetComponent<Canvas>();
    Camera* cam = Camera::main();
    // Changes nothing unless both canvas and camera exist, which lets Start try again after Awake.
    if (canvas && cam) canvas->worldCamera = cam->sceneObject();
}

void ModalPanel::Awake() {
    UseMainCamera();
}

void ModalPanel::Start() {
    // The scene's camera may be built after the dialog canvas.
    auto* canvas = GetComponent<Canvas>();
    if (canvas && !canvas->worldCamera) UseMainCamera();
}

void ModalPanel::Show(const std::string& questionString, const std::string& yesText,
                      const std::string& noText, std::function<void()> yesEvent,
                      std::function<void()> noEvent, int multiplier, float slowMotionTime,
                      int skinIndex, SpritePtr icon) {
    isShowingModalPanel = true;
    if (modalPanelObject) {
        modalPanelObject->SetActive(true);
        // A question asked while the last one closes stays on screen.
        if (auto* panel = modalPanelObject->GetComponent<PanelMsgOkCancel>()) {
            // Has an effect only during a close: it stops the pending sequence, which would
            // otherwise hide the new question and clear the flag.
            panel->CancelClosing();
            panel->NoteShown();
        }
    }

    if (skinIndex < 0) {
        if (sphereIconObject && sphereIconObject->activeSelf()) sphereIconObject->SetActive(false);
        if (iconImage) {
            // The icon's object follows the argument, so a question without an icon doesn't show
            // the last one.
            iconImage->sceneObject()->SetActive(static_cast<bool>(icon));
            if (icon) iconImage->sprite = icon;
        }
    } else {
        if (iconImage) iconImage->sceneObject()->SetActive(false);
        if (sphereIconObject && !sphereIconObject->activeSelf()) sphereIconObject->SetActive(true);
        if (sphereRenderer) {
            // Turned off again by the closing sequence of PanelMsgOkCancel.
            if (auto* anim = sphereRenderer->GetComponent<Animator>())
                anim->SetBool("rotate", true);
        }
        if (multiplierText) multiplierText->SetText(std::to_string(multiplier) + "x");
        if (slowMotionTimeText) {
            SceneObject* o = slowMotionTimeText->sceneObject();
            // 1.5 shows "1.5s"; zero or less empties the label and hides it.
            if (slowMotionTime > 0.0f) {
                if (!o->activeInHierarchy()) o->SetActive(true);
                slowMotionTimeText->SetText(GeneralDecimal(slowMotionTime) + "s");
            } else {
                slowMotionTimeText->SetText("");
                if (o->activeInHierarchy()) o->SetActive(false);
            }
        }
        GlobalSettings* gs = GlobalSettings::Instance();
        if (sphereRenderer && gs) {
            // An index past the end is logged and the ball keeps its previous material.
            if (skinIndex < static_cast<int>(gs->ballMaterial.size())) {
                sphereRenderer->material = gs->ballMaterial[static_cast<size_t>(skinIndex)];
            } else {
                Log::Error("ModalPanel: no ball material for skin " + std::to_string(skinIndex));
            }
        }
    }

    Ref<ModalPanel> self(this);
    // The listener holds a Ref and tests it, since it stays on the button after Show returns.
    auto close = [self] {
        if (self) self->ClosePanel();
    };
    if (yesButton) {
        // Without this, a click would also run the actions of earlier questions.
        yesButton->RemoveAllListeners();
        // Closing must be added before the action. An action that calls Show again then finds the
        // panel closing and calls that off; in the other order the close would hit the new
        // question.
        yesButton->AddListener(close);
        if (yesEvent) yesButton->AddListener(std::move(yesEvent));
    }
    if (noButton) {
        noButton->RemoveAllListeners();
        noButton->AddListener(close);
        if (noEvent) noButton->AddListener(std::move(noEvent));
    }

    if (question) question->SetText(questionString);
    if (yesButton)
        if (auto* t = yesButton->sceneObject()->GetComponentInChildren<Text>(true))
            t->SetText(yesText);
    if (noButton)
        if (auto* t = noButton->sceneObject()->GetComponentInChildren<Text>(true))
            t->SetText(noText);
}

// Returns before the panel is hidden; Deactivate only starts the close, and the flag stays set
// until its sequence ends.
void ModalPanel::ClosePanel() {
    if (!modalPanelObject) return;
    if (auto* panel = modalPanelObject->GetComponent<PanelMsgOkCancel>()) panel->Deactivate();
}
