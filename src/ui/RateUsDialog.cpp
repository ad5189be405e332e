/*
 * Builds the rate-us question and carries it from opening to removal. RateUsPanelTemplate
 * assembles the objects and binds each button to an answer method. Awake raises the shared
 * isShowingRateUsDialog flag, and every answer ends in CloseDialog, whose completion callback
 * lowers it again and destroys the object.
 */
#include "ui/RateUsDialog.h"

#include "art/Icons.h"
#include "audio/GameMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/store/AppStore.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"
#include "ui/UiKit.h"

using namespace vx;

void RateUsDialog::Awake() {
    // While this is set, PlainStartMenu ignores the back key, so one press cannot both close this
    // dialog and ask to quit.
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->isShowingRateUsDialog = true;
    // Starts at nothing so that the tween in Start has a scale to grow from.
    if (woodPanel) woodPanel->transform()->SetLocalScale(Vector3(0.0f));
    audioSource = GetComponent<AudioSource>();
}

void RateUsDialog::Start() {
    if (woodPanel)
        DOScale(woodPanel->transform(), 1.0f, 0.6f)->SetEase(Ease::OutBounce)->SetUpdate(true);
}

void RateUsDialog::Update() {
    // The back key counts as "later": no preference is written.
    if (Input::BackKeyDown()) CloseDialog();
}

void RateUsDialog::YesRateUs() {
    // Opened without any test of success: the answer counts either way.
    AppStore::OpenPage(kStorePath, kStoreQuery);
    PreferenceStore::Instance().SetInt(SavedKeys::RateUs, 0);
    CloseDialog();
}

void RateUsDialog::NoThanks() {
    PreferenceStore::Instance().SetInt(SavedKeys::RateUs, 0);
    CloseDialog();
}

void RateUsDialog::Later() {
    CloseDialog();
}

void RateUsDialog::CloseDialog() {
    // A second answer while the panel shrinks would only restart the same close.
    if (closing) return;
    closing = true;
    GlobalSettings* gs = GlobalSettings::Instance();
    if (gs && gs->isSoundEnabled && audioSource) audioSource->Play();
    // The callback runs when the shrink ends, and the object may be gone by then, so self is
    // tested before use. The shared flag is lowered in either case, or the start menu would go on
    // ignoring the back key.
    Ref<RateUsDialog> self(this);
    auto done = [self] {
        if (GlobalSettings* settings = GlobalSettings::Instance())
            settings->isShowingRateUsDialog = false;
        if (self) vx::Destroy(self->sceneObject(), 0.1f);
    };
    // With no panel there is no tween to call done, so it is called directly.
    if (!woodPanel) {
        done();
        return;
    }
    // The opening bounce lasts 0.6 s and may still be running; left alive, it would write to the
    // same scale as the shrink.
    Tweening::Kill(woodPanel->transform());
    DOScale(woodPanel->transform(), 0.0f, 0.3f)
        ->SetEase(Ease::InQuart)
        ->SetUpdate(true)
        ->OnComplete(done);
}

Template RateUsPanelTemplate() {
    return Template("RateUsPanel", [](SceneObject* parent) {
        using namespace UiKit;
        Localization& loc = Localization::Instance();
        SceneObject* root = UI("RateUsPanel", parent);
        root->rectTransform()->Stretch();
        // The shade takes every click outside the panel.
        root->AddComponent<Image>()->color = kShade;
        auto* click = GameMixer::Route(root->AddComponent<AudioSource>());
        click->clip = SoundBank::Get("click");
        click->playOnAwake = false;

        SceneObject* panel = UI("WoodPanel", root);
        Place(panel, {0.5f, 0.5f}, {0, 0}, {900, 1040});
        Rounded(panel, kInk);
        SceneObject* stars = UI("RateUsStars", panel);
        Place(stars, {0.5f, 1.0f}, {0, -90}, {540, 170});
        for (int i = 0; i < 5; ++i) {
            SceneObject* star = UI("RateUsStar", stars);
            // Offsets run -216, -108, 0, 108, 216. With stars 100 wide that leaves gaps of 8 and a
            // row of 532 inside the 540 box; the middle star sits 10 higher.
            Place(star, {0.5f, 0.5f}, {(i - 2) * 108.0f, i == 2 ? 10.0f : 0.0f}, {100, 100});
            Picture(star, Icons::Star(true));
        }
        Text* question = Label("RateUsText", panel, loc.GetTranslation("RateUsQuestion"), 54);
        question->wrap = true;
        Place(question->sceneObject(), {0.5f, 1.0f}, {0, -270}, {780, 230});

        auto* dialog = root->AddComponent<RateUsDialog>();
        dialog->woodPanel = panel;
        Ref<RateUsDialog> self(dialog);
        // y is measured from the panel's bottom edge to the button's. Buttons are 130 high, so the
        // one at 100 ends at 230 and the next starts at 250, a gap of 20.
        struct Answer {
            const char* name;
            const char* phrase;
            Color color;
            float y;
            void (RateUsDialog::*action)();
        } answers[] = {
            {"RateNowButton", "RateNow", kGreen, 400, &RateUsDialog::YesRateUs},
            {"NoThanksButton", "NoThanks", kRed, 250, &RateUsDialog::NoThanks},
            {"LaterButton", "Later", kPurple, 100, &RateUsDialog::Later},
        };
        for (const Answer& a : answers) {
            SceneObject* b =
                TextButton(a.name, panel, a.color, loc.GetTranslation(a.phrase), {640, 130}, 56);
            Place(b, {0.5f, 0.0f}, {0, a.y}, {640, 130});
            // Copied out because the answers array is local to this builder, while the listener
            // lives on with the button.
            auto action = a.action;
            b->GetComponent<Button>()->onClick.AddListener([self, action] {
                if (self) (self.get()->*action)();
            });
        }
        return root;
    });
}
