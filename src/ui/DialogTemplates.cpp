/*
 * Builds three object trees in code: the yes/no dialog, the error box and the progress spinner.
 * Each function returns a Template made of a name and a builder; the builder receives a parent,
 * creates a root with its children and returns that root. Behaviour comes from components added
 * along the way, which are given the parts they drive through public fields. The helpers at the
 * top supply the shade, the click source, the shadowed body and centred placing.
 */
#include "ui/DialogTemplates.h"

#include <memory>

#include "art/Icons.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "settings/ObjectNames.h"
#include "ui/BallPreview.h"
#include "ui/ErrorMsgPanel.h"
#include "ui/ModalPanel.h"
#include "ui/PanelMsgOkCancel.h"
#include "ui/ProgressSpinner.h"
#include "ui/UiKit.h"

using namespace vx;
using namespace UiKit;

namespace DialogTemplates {
namespace {

// A full-screen shade that takes every click meant for the screen under it.
Image* Shade(SceneObject* o) {
    o->rectTransform()->Stretch();
    Image* img = o->AddComponent<Image>();
    img->color = kShade;
    return img;
}

// Only attaches the source and its clip; nothing is played here.
AudioSource* ClickSource(SceneObject* o) {
    auto* a = o->AddComponent<AudioSource>();
    a->clip = SoundBank::Get("click");
    return a;
}

// A soft shadow, then the rounded body, so panels lift off the screen.
SceneObject* Body(const char* name, SceneObject* parent, Vector2 size) {
    SceneObject* shadow = UI(std::string(name) + "Shadow", parent);
    // 80 larger means 40 past each edge, and the shift of 18 down leaves 22 showing above and 58
    // below. A 900 x 1000 body gets a 980 x 1080 shadow.
    Place(shadow, {0.5f, 0.5f}, {0, -18}, size + Vector2(80, 80))->SetPivot({0.5f, 0.5f});
    Image* s = shadow->AddComponent<Image>();
    Icons::UsePanel(s, Icons::PanelShadow());
    s->color = Color(0, 0, 0, 0.55f);
    // The shadow reaches past the body, so it must not catch clicks there.
    s->raycastTarget = false;
    // A sibling of the shadow, not its child, and added after it. Only the body is returned, so
    // contents go inside it.
    SceneObject* body = UI(name, parent);
    Place(body, {0.5f, 0.5f}, {0, 0}, size)->SetPivot({0.5f, 0.5f});
    Rounded(body, kInk);
    return body;
}

// Anchor and pivot are both the middle, so pos is the offset between the two centres, with y
// pointing up.
void Centre(SceneObject* o, Vector2 pos, Vector2 size) {
    Place(o, {0.5f, 0.5f}, pos, size)->SetPivot({0.5f, 0.5f});
}

}  // namespace

Template ModalPanelCanvas() {
    return Template(std::string(ObjectNames::ModalPanelCanvas), [](SceneObject* parent) {
        SceneObject* root = UI(std::string(ObjectNames::ModalPanelCanvas), parent);
        root->rectTransform()->SetRootSize({1080, 1920});
        root->AddComponent<Canvas>()->sortingOrder = kDialogCanvasOrder;
        auto* modal = root->AddComponent<ModalPanel>();

        // Shade and contents hang on this object and not on the root, so hiding it also frees the
        // clicks underneath while the root and its ModalPanel stay active.
        SceneObject* panel = UI("ModalPanelObject", root);
        Shade(panel);
        AddDialogAnimator(panel, Motion::Fade);
        ClickSource(panel);
        auto* closer = panel->AddComponent<PanelMsgOkCancel>();

        SceneObject* body = Body("DialogBody", panel, {900, 1000});
        SceneObject* msg = UI("TextMsg", body);
        msg->rectTransform()->Stretch(0, 260, 0, 0);
        AddDialogAnimator(msg, Motion::Pop);

        SceneObject* iconObj = UI("IconImage", msg);
        Place(iconObj, {0.5f, 1.0f}, {0, -60}, {280, 280})->SetPivot({0.5f, 1.0f});
        Image* icon = Picture(iconObj, Icons::Warning());

        SceneObject* sphere = UI("SphereIconObject", msg);
        Place(sphere, {0.5f, 1.0f}, {0, -50}, {300, 300})->SetPivot({0.5f, 1.0f});
        SceneObject* ball = UI("SphereRenderer", sphere);
        ball->rectTransform()->Stretch();
        Picture(ball, nullptr);
        auto* preview = ball->AddComponent<BallPreview>();
        auto* rotate = ball->AddComponent<Animator>();
        // Unscaled time keeps the ball turning while game time is stopped.
        rotate->updateMode = AnimatorUpdateMode::UnscaledTime;
        // Has no track, so nothing writes the angle in this state.
        auto idle = std::make_shared<AnimationClip>("Idle", 0.1f);
        auto turn = std::make_shared<AnimationClip>("Rotate", 4.0f, true);
        // A full turn in 4 s is 90 degrees a second: after 1 s the angle is 90, step 9 of
        // BallPreview's 36. Angles 360 and 0 give the same picture, so the repeat shows no jump.
        turn->Float("", {{0.0f, 0.0f}, {4.0f, 360.0f}}, [](SceneObject& o, float a) {
            if (auto* p = o.GetComponent<BallPreview>()) p->angle = a;
        });
        rotate->AddState("Idle", idle);
        rotate->AddState("Rotate", turn);
        rotate->AddBool("rotate", false);
        rotate->AddTransition("Idle", "Rotate").WhenBool("rotate", true);
        rotate->AddTransition("Rotate", "Idle").WhenBool("rotate", false);
        // The multiplier on a chip right of the ball, the slow-motion time left of it, both
        // low beside it and clear of its edge.
        SceneObject* chip = UI("MultiplierChip", sphere);
        // The anchor sits 0.2 up the 300 high ball, 60 above its bottom. With the pivot on the
        // near side, 24 is the gap itself; the slow-motion label mirrors this on the left.
        Place(chip, {1.0f, 0.2f}, {24, 0}, {190, 96})->SetPivot({0.0f, 0.5f});
        Rounded(chip, kInkDeep)->raycastTarget = false;
        Text* mult = Label("MultiplierText", chip, "2x", 60, kGold);
        mult->sceneObject()->rectTransform()->Stretch();
        Text* slow = Label("SlowMotionTimeText", sphere, "", 52, kSoftWhite);
        Place(slow->sceneObject(), {0.0f, 0.2f}, {-24, 0}, {190, 96})->SetPivot({1.0f, 0.5f});
        // Starts hidden because it occupies the same place as the warning icon.
        sphere->SetActive(false);

        // Right under the icon or ball, however many lines it takes.
        Text* q = Label("Question", msg, "", 60, Color::White(), TextAlignment::UpperCenter);
        // The icon ends 340 below the top (60 + 280) and the ball 350 (50 + 300), so starting at
        // 400 clears both.
        Place(q->sceneObject(), {0.5f, 1.0f}, {0, -400}, {800, 330})->SetPivot({0.5f, 1.0f});
        q->wrap = true;
        // Long questions shrink from 60 towards the minimum of 34 to fit the 800 x 330 box.
        q->bestFit = true;
        q->minFontSize = 34;

        SceneObject* buttons = UI("PanelButtons", body);
        // The row covers 60 to 240 above the body's lower edge. Two 380 wide buttons pinned to the
        // ends of its 820 leave 60 between them.
        Place(buttons, {0.5f, 0.0f}, {0, 60}, {820, 180})->SetPivot({0.5f, 0.0f});
        AddDialogAnimator(buttons, Motion::SlideUp);
        SceneObject* yes = TextButton("YesButton", buttons, kGreen, "Yes", {380, 170});
        Place(yes, {0.0f, 0.5f}, {0, 0}, {380, 170})->SetPivot({0.0f, 0.5f});
        SceneObject* no = TextButton("NoButton", buttons, kRed, "No", {380, 170});
        Place(no, {1.0f, 0.5f}, {0, 0}, {380, 170})->SetPivot({1.0f, 0.5f});

        // The components work on the parts assigned here, so a part replaced above has to be
        // assigned again.
        closer->textMsg = msg;
        closer->panelButtons = buttons;
        closer->sphereAnim = rotate;
        modal->question = q;
        modal->multiplierText = mult;
        modal->slowMotionTimeText = slow;
        modal->yesButton = yes->GetComponent<Button>();
        modal->noButton = no->GetComponent<Button>();
        modal->modalPanelObject = panel;
        modal->sphereIconObject = sphere;
        modal->sphereRenderer = preview;
        modal->iconImage = icon;
        // Hidden last, once everything is wired; the root itself stays active.
        panel->SetActive(false);
        return root;
    });
}

Template ErrorMsgBox() {
    return Template("PanelErrorMsg", [](SceneObject* parent) {
        SceneObject* root = UI("PanelErrorMsg", parent);
        Shade(root);
        AddDialogAnimator(root, Motion::Fade);
        ClickSource(root);
        auto* box = root->AddComponent<ErrorMsgPanel>();
        SceneObject* body = Body("ErrorMsgBody", root, {860, 900});

        // The message block with its label first, the icon below the label, then the button
        // and its label.
        SceneObject* block = UI("TextMsg", root);
        // The block is a child of the root and not of the body, so its offset counts from the
        // screen's centre.
        Centre(block, {0, -60}, {760, 330});
        AddDialogAnimator(block, Motion::Pop);
        Text* msg =
            Label("ErrorMsgText", block, "", 58, Color::White(), TextAlignment::MiddleCenter);
        msg->sceneObject()->rectTransform()->Stretch();
        msg->wrap = true;
        msg->bestFit = true;
        msg->minFontSize = 32;
        SceneObject* icon = UI("ErrorMsgIcon", msg->sceneObject());
        // Hangs from the label's top edge, covering 30 to 290 above it. That edge is at -60 + 165
        // = 105, so the icon reaches 395, inside the body's 450.
        Place(icon, {0.5f, 1.0f}, {0, 290}, {260, 260})->SetPivot({0.5f, 1.0f});
        Picture(icon, Icons::Warning());

        SceneObject* ok = TextButton("BtnOk", root, kGreen, "Ok", {420, 170});
        // The lower edge is at -340 - 85 = -425, which stays within the body's -450.
        Centre(ok, {0, -340}, {420, 170});
        AddDialogAnimator(ok, Motion::SlideUp);
        // The listener keeps a Ref and tests it before use, so a click after the box has gone does
        // nothing.
        Ref<ErrorMsgPanel> self(box);
        ok->GetComponent<Button>()->AddSceneListener([self] {
            if (self) self->AutoDestroy();
        });
        box->textMsg = block;
        box->btnOk = ok;
        (void)body;
        return root;
    });
}

Template ProgressSpinner() {
    return Template("ProgressSpinner", [](SceneObject* parent) {
        SceneObject* root = UI("ProgressSpinner", parent);
        Shade(root)->color = Color(0.01f, 0.01f, 0.05f, 0.78f);
        // The leading :: picks the component class, since this function has the same name inside
        // the namespace.
        auto* spinner = root->AddComponent<::ProgressSpinner>();
        SceneObject* ring = UI("SpinnerBackground", root);
        Centre(ring, {0, 0}, {300, 300});
        // The same ring at 18 percent opacity serves as the track under the gold one.
        spinner->spinnerBackground = Picture(ring, Icons::RadialRing(), Color(1, 1, 1, 0.18f));
        SceneObject* fg = UI("SpinnerForeground", root);
        Centre(fg, {0, 0}, {300, 300});
        Image* fill = Picture(fg, Icons::RadialRing(), kGold);
        fill->filled = true;
        fill->fillMethod = FillMethod::Radial360;
        fill->fillOrigin = static_cast<int>(Origin360::Top);
        // Starts empty, in step with the "0%" label below.
        fill->fillAmount = 0.0f;
        spinner->spinnerForeground = fill;
        Text* pct = Label("ProgressText", root, "0%", 72);
        Centre(pct->sceneObject(), {0, 0}, {260, 120});
        spinner->progressText = pct;

        // Fades in as it appears; "FadeOut" fades it away before the new scene shows.
        if (!root->GetComponent<CanvasGroup>()) root->AddComponent<CanvasGroup>();
        // Both clips fade through the CanvasGroup, which is why the root must have one.
        auto alpha = [](SceneObject& s, float a) {
            if (auto* g = s.GetComponent<CanvasGroup>()) g->alpha = a;
        };
        auto in = std::make_shared<AnimationClip>("In", 0.15f);
        in->Float("", {{0.0f, 0.0f}, {0.15f, 1.0f}}, alpha);
        auto out = std::make_shared<AnimationClip>("FadeOut", 0.2f);
        out->Float("", {{0.0f, 1.0f}, {0.2f, 0.0f}}, alpha);
        auto* anim = root->AddComponent<Animator>();
        // Lets the fades run even while game time is stopped.
        anim->updateMode = AnimatorUpdateMode::UnscaledTime;
        anim->AddState("In", in);
        anim->AddState("FadeOut", out);
        // Leaves from any state, so the fade-out can begin while "In" is still playing.
        anim->AddAnyStateTransition("FadeOut").WhenTrigger("FadeOut");
        return root;
    });
}

}  // namespace DialogTemplates
