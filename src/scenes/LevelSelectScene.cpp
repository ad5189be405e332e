/*
 * Builds the level selection screen in code: four stage pages side by side, the bars above and
 * below them, the ball shop on a canvas over them, and the controller that runs it all. The
 * helpers create objects and store references in the fields of the managing components. Build
 * calls them in dependency order: labels and the fade first, then the stages and the shop that
 * share them, and last CanvasButtonManager, which receives the finished parts and the click
 * bindings. Register merely hands Build to the scene manager.
 */
#include "scenes/LevelSelectScene.h"

#include <string>

#include "art/Icons.h"
#include "art/StageArt.h"
#include "level/LevelFile.h"
#include "level/StageThemes.h"
#include "levelselect/BannerInset.h"
#include "levelselect/CanvasButtonManager.h"
#include "levelselect/CoinRain.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/ShineEffect.h"
#include "platform/ui/SphereImage.h"
#include "platform/ui/Text.h"
#include "scenes/ReplayScreens.h"
#include "scenes/SceneKit.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"
#include "shop/BallCatalogue.h"
#include "shop/BallPurchaseButton.h"
#include "shop/BallPurchaseManager.h"
#include "shop/BallSkins.h"
#include "ui/SmoothCounterUI.h"
#include "ui/UiKit.h"

using namespace vx;
using namespace UiKit;

namespace LevelSelectScene {
namespace {

// The screen's look is the menus' (UiKit): deep indigo bars and panels, white type, gold for
// coins and stars. Sizes are in the 1080 x 1920 portrait reference of the canvases.
const Color kBar = Color::FromBytes(20, 22, 58, 235);
const Color kPink = Color::FromBytes(236, 72, 150);
const Color kStarSlot = Color::FromBytes(70, 62, 80);

// Together the two bars take 630 of the 1920 units, which leaves pages 1290 high. The holder's
// padding and cell size in Build are derived from these values, so the bars and pages change
// together.
constexpr float kTitleHeight = 330.0f;
constexpr float kBottomHeight = 300.0f;
constexpr float kBoardBandHeight = 300.0f;  // the stage's board along the foot of its page

// A round-cornered button with an icon in its middle.
SceneObject* IconButton(const std::string& name, SceneObject* parent, Color color,
                        const SpritePtr& icon, Vector2 size, float iconShare = 0.6f) {
    // The body is both the visible shape and the graphic that the button tints. Without an icon
    // the button stays blank, and the caller puts its own content in, as the add-coins and shop
    // buttons do.
    SceneObject* b = UI(name, parent);
    b->rectTransform()->SetSizeDelta(size);
    Image* body = b->AddComponent<Image>();
    Icons::UsePanel(body, Icons::ButtonShape());
    body->color = color;
    b->AddComponent<Button>()->targetGraphic = body;
    if (icon) {
        SceneObject* i = UI(name + "Icon", b);
        // The shorter side sets the icon's size, so it stays square and inside the body: 140 x 140
        // with the default share gives 84.
        const float side = std::min(size.x, size.y) * iconShare;
        Place(i, {0.5f, 0.5f}, {0, 4}, {side, side});
        i->rectTransform()->SetPivot({0.5f, 0.5f});
        Picture(i, icon);
    }
    return b;
}

// Called after Place, so that the offset given there leads to the object's middle, and scaling or
// turning works about that point.
void Centre(RectTransform* r) {
    r->SetPivot({0.5f, 0.5f});
}

// An animator that fades the alpha of its object's image.
std::shared_ptr<AnimationClip> AlphaClip(const std::string& name, float from, float to,
                                         float seconds) {
    auto clip = std::make_shared<AnimationClip>(name, seconds);
    // The empty path addresses the animator's own object. The image is looked up as the clip
    // plays, and an object without one is left alone. Equal from and to values make a clip that
    // simply holds an alpha.
    clip->Float("", {{0.0f, from}, {seconds, to}}, [](SceneObject& o, float a) {
        if (auto* img = o.GetComponent<Image>()) img->color.a = a;
    });
    return clip;
}

// A slow pulse of the scale, forever (hints that want a look).
void AddPulse(SceneObject* o, float amount, float seconds) {
    // Unscaled time keeps the hint moving while game time is stopped. The last key equals the
    // first, so the loop has no jump: amount 0.05 goes 1, 1.05, 1.
    auto* a = o->AddComponent<Animator>();
    a->updateMode = AnimatorUpdateMode::UnscaledTime;
    auto clip = std::make_shared<AnimationClip>("Pulse", seconds, true);
    clip->LocalScale("", {{0.0f, Vector3(1.0f), Ease::InOutQuad},
                          {seconds * 0.5f, Vector3(1.0f + amount), Ease::InOutQuad},
                          {seconds, Vector3(1.0f)}});
    a->AddState("Pulse", clip);
}

// The turning ball of a shop entry: "rotate" spins it.
void AddSpin(SceneObject* sphere, float turnsPerSecond) {
    auto* a = sphere->AddComponent<Animator>();
    a->updateMode = AnimatorUpdateMode::UnscaledTime;
    a->keepStateOnDisable = true;
    // One loop is exactly one turn, so 360 degrees runs into 0 unseen: 0.25 turns per second gives
    // a 4 second clip. The speed must not be zero, as the length is its reciprocal.
    const float len = 1.0f / turnsPerSecond;
    auto spin = std::make_shared<AnimationClip>("Spin", len, true);
    spin->Float("", {{0.0f, 0.0f}, {len, 360.0f}}, [](SceneObject& o, float deg) {
        if (auto* s = o.GetComponent<SphereImage>()) s->turnDegrees = deg;
    });
    // The ball starts in the state without a clip. Spinning depends on other code setting the
    // "rotate" bool, which drives both transitions.
    a->AddState("Still", nullptr);
    a->AddState("Spin", spin);
    a->AddBool("rotate", false);
    a->AddTransition("Still", "Spin").WhenBool("rotate", true);
    a->AddTransition("Spin", "Still").WhenBool("rotate", false);
}

// ---------------------------------------------------------------- level buttons

Template LevelButtonTemplate() {
    // The function given to Template builds one button under the given parent. It captures nothing
    // from outside, so copies share no objects, and it stores its parts in LevelButton's fields so
    // that the component need not search for them by name.
    return Template("LevelButton", [](SceneObject* parent) {
        SceneObject* root = UI("LevelButton", parent);
        root->rectTransform()->SetSizeDelta({230, 290});
        Image* body = root->AddComponent<Image>();
        Icons::UsePanel(body, Icons::ButtonShape());
        body->color = kPurple;  // the one-star look
        root->AddComponent<Button>()->targetGraphic = body;
        auto* lb = root->AddComponent<LevelButton>();
        auto* shine = root->AddComponent<ShineEffect>();
        shine->color = Color(1, 1, 1, 0.55f);
        lb->shine = shine;

        // A gold frame that breathes around the level to play next.
        SceneObject* vfx = UI("CurrentLevelVfx", root);
        // Negative insets push the frame 14 units out on every side, so around the 230 x 290
        // button it measures 258 x 318.
        vfx->rectTransform()->Stretch(-14, -14, -14, -14);
        Image* frame = Rounded(vfx, kGold, 2.2f);
        // Border alone: with the centre filled, the gold would cover the button. The frame is also
        // kept out of pointer hits, as it lies over the button.
        frame->fillCenter = false;
        frame->raycastTarget = false;
        AddPulse(vfx, 0.05f, 1.0f);
        lb->currentLevelVfx = vfx;

        SceneObject* number = UI("LevelTextObject", root);
        Place(number, {0.5f, 1.0f}, {0, -14}, {220, 110});
        lb->levelText = Label("LevelText", number, "1", 92);
        lb->levelText->rectTransform()->Stretch();
        lb->levelTextObject = number;

        // Makes one line of icon and number and returns both its object and its text, so that a
        // whole line can be hidden or just its number changed. The icon ends 52 units in (8 + 44)
        // and the text begins at 62.
        auto row = [&](const std::string& name, const SpritePtr& icon, float y, Color color) {
            SceneObject* o = UI(name + "Object", root);
            Place(o, {0.5f, 1.0f}, {0, y}, {200, 50});
            SceneObject* i = UI(name + "Icon", o);
            Place(i, {0.0f, 0.5f}, {8, 0}, {44, 44});
            i->rectTransform()->SetPivot({0.0f, 0.5f});
            Picture(i, icon, color);
            Text* t = Label(name, o, "0", 40, color, TextAlignment::MiddleLeft);
            t->rectTransform()->Stretch(62, 0, 0, 0);
            return std::pair<SceneObject*, Text*>(o, t);
        };
        auto [scoreObj, score] = row("ScoreText", Icons::Coin(), -116, kGold);
        auto [timeObj, time] = row("TimeText", Icons::SlowMotion(), -162, kSoftWhite);
        lb->scoreTextObject = scoreObj;
        lb->scoreText = score;
        lb->timeTextObject = timeObj;
        lb->timeText = time;

        SceneObject* panel = UI("StarsPanel", root);
        Place(panel, {0.5f, 0.0f}, {0, 16}, {204, 64});
        Rounded(panel, Color(0, 0, 0, 0.35f), 0.5f)->raycastTarget = false;
        lb->starsPanel = panel;
        // Pointers to the three fields let the loop below store each star in the matching one.
        Ref<SceneObject>* stars[] = {&lb->Star1, &lb->Star2, &lb->Star3};
        for (int i = 0; i < 3; ++i) {
            SceneObject* s = UI("Star" + std::to_string(i + 1), panel);
            // Offsets are -62, 0 and 62. Stars 58 wide leave gaps of 4 and span 182 of the panel's
            // 204 units.
            Place(s, {0.5f, 0.5f}, {(i - 1) * 62.0f, 0}, {58, 58});
            Centre(s->rectTransform());
            // The full star shape in a dark tint serves as an empty slot.
            Picture(s, Icons::Star(true), kStarSlot);
            *stars[i] = s;
        }

        SceneObject* lock = UI("LockImage", root);
        Place(lock, {0.5f, 0.5f}, {0, 26}, {130, 130});
        Centre(lock->rectTransform());
        Picture(lock, Icons::Lock(), kSoftWhite);
        lb->LockImage = lock;
        ReplayScreens::AddBestRunBadge(root);
        return root;
    });
}

// A stage's page wears its levels' look: the stage's sky behind it and its board under the
// level buttons, framed in the stage's wall colour, so paging to the next stage arrives in a
// new place.
void DressStage(SceneObject* panel, int stage) {
    // The theme comes from the stage's first level; stage 1 asks for level 1. This relies on a
    // stage having one theme throughout.
    const StageTheme& theme = StageThemes::ForLevel((stage - 1) * kLevelsPerStage + 1);
    const std::string n = std::to_string(stage);
    SceneObject* sky = UI("StageSky" + n, panel);
    sky->rectTransform()->Stretch();
    Image* skyImage = Picture(sky, StageArt::Sky(theme));
    // The picture is stretched to the page's shape. Keeping its proportions could leave bare
    // strips at the sides or at the top and bottom.
    skyImage->preserveAspect = false;
    // The board lies along the foot of the page under a lip of the stage's wall.
    SceneObject* frame = UI("StageBoardFrame" + n, panel);
    RectTransform* fr = frame->rectTransform();
    // The anchors span the page's lower edge, so a size delta of 0 in x means full width, while y
    // is the band's real height.
    fr->SetAnchors({0, 0}, {1, 0});
    fr->SetPivot({0.5f, 0});
    fr->SetAnchoredPosition({0, 0});
    fr->SetSizeDelta({0, kBoardBandHeight});
    frame->AddComponent<Image>()->color = Lerp(theme.wallLight, theme.wallDark, 0.4f);
    SceneObject* deck = UI("StageBoard" + n, frame);
    // The top inset of 18 leaves that much of the wall-coloured frame showing as the lip; the deck
    // fills the remaining 282 units.
    deck->rectTransform()->Stretch(0, 0, 0, 18);
    Image* deckImage = Picture(deck, StageArt::Deck(theme), Color(0.85f, 0.85f, 0.85f));
    deckImage->preserveAspect = false;
}

// One stage panel: its look, the level list in a scroll view and the lock panel over it.
LevelManager* BuildStage(int stage, SceneObject* holder, SceneObject* starsLabelOwner,
                         const Template& button, SceneObject* fade, Animator* fadeAnim) {
    // Creation order is drawing order here: backdrop first, then the list, then the lock panel
    // that covers both. The stage number in the object names tells the four pages apart.
    SceneObject* panel = UI("StagePanel" + std::to_string(stage), holder);
    DressStage(panel, stage);

    SceneObject* scrollObj = UI("LevelScrollRect" + std::to_string(stage), panel);
    scrollObj->rectTransform()->Stretch(20, 0, 20, 0);
    scrollObj->AddComponent<Image>()->color = Color(0, 0, 0, 0);  // takes the drags
    // Clips the list to the view, so rows scrolled out do not show over the rest of the page.
    scrollObj->AddComponent<RectMask2D>();
    auto* scroll = scrollObj->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->vertical = true;
    // The view's origin is its top: the list comes to rest with the last open level near it.
    scrollObj->rectTransform()->SetPivot({0.5f, 1.0f});

    SceneObject* spacer = UI("Spacer" + std::to_string(stage), scrollObj);
    RectTransform* sr = spacer->rectTransform();
    // The content hangs from the view's top edge at full width. It starts with no height and grows
    // downwards, because its pivot is at the top.
    sr->SetAnchors({0, 1}, {1, 1});
    sr->SetPivot({0.5f, 1});
    sr->SetAnchoredPosition({0, 0});
    sr->SetSizeDelta({0, 0});
    auto* grid = spacer->AddComponent<GridLayoutGroup>();
    // Four columns need 4 * 230 + 3 * 24 = 992 units and fit the 1040 left between the side
    // insets. The larger padding at the bottom lets the last row scroll clear of the edge.
    grid->cellSize = {230, 290};
    grid->spacing = {24, 34};
    grid->padding = RectOffset{0, 0, 40, 80};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    grid->childAlignment = TextAnchor::UpperCenter;
    auto* fit = spacer->AddComponent<ContentSizeFitter>();
    // The height follows the grid's rows, which gives the scroll view its range. Forty buttons,
    // for example, make ten rows: 10 * 290 + 9 * 34 + 120 = 3326 units.
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = sr;

    SceneObject* locked = UI("PanelStageLocked" + std::to_string(stage), panel);
    locked->rectTransform()->Stretch(60, 260, 60, 260);
    // Nearly opaque, so the level list shows only faintly through a locked stage.
    Rounded(locked, kInk.WithAlpha(0.94f));
    SceneObject* lockIcon = UI("StageLockIcon" + std::to_string(stage), locked);
    Place(lockIcon, {0.5f, 0.5f}, {0, 150}, {260, 260});
    Centre(lockIcon->rectTransform());
    Picture(lockIcon, Icons::Lock(), kGold);
    Text* lockText =
        Label("TextStageLocked" + std::to_string(stage), locked, "", 62, Color::White());
    lockText->wrap = true;
    Place(lockText->sceneObject(), {0.5f, 0.5f}, {0, -160}, {760, 300});
    Centre(lockText->rectTransform());
    if (stage == 1) locked->SetActive(false);  // stage 1 is never locked

    // The manager lives on an object of its own outside the canvas, so switching the page's
    // objects off does not switch it off with them.
    SceneObject* managerObj = SceneObject::Create("LevelManagerStage" + std::to_string(stage));
    auto* source = managerObj->AddComponent<AudioSource>();
    source->clip = SoundBank::Get("whoosh");
    // A second source beside the one holding the whoosh clip. This one is handed to the manager
    // for effects, so an effect need not replace that clip.
    auto* fx = managerObj->AddComponent<AudioSource>();
    auto* lm = managerObj->AddComponent<LevelManager>();
    lm->order = stage;
    lm->thisIsMainLevelManager = stage == 1;
    // The 4 is the number of stages that Build creates; a highest level of 160 gives 40 each.
    // DressStage counts with kLevelsPerStage, and the two must agree for a page to wear its own
    // levels' look.
    lm->levelsInStage = LevelFile::kMaxLevelNumber / 4;
    lm->LevelList = LevelManager::ShippedList(stage, lm->levelsInStage);
    lm->levelButton = button;
    lm->spacer = sr;
    lm->levelScrollRect = scroll;
    lm->panelStageLocked = locked;
    // All four managers get the same label. If the owner has no text, the field simply stays
    // unset.
    if (auto* t = starsLabelOwner->GetComponent<Text>()) lm->starsText = t;
    lm->panelFadeToBlack = fade;
    lm->fadeAnim = fadeAnim;
    lm->FxAudioSource = fx;
    lm->successAudioClip = SoundBank::Get("success");
    return lm;
}

// ---------------------------------------------------------------- the shop

Template BallButtonTemplate() {
    // Builds one shop card per copy and fills the fields of BallPurchaseButton. As with the level
    // button, nothing is captured, and names need to be unique only within a card.
    return Template("BallButton", [](SceneObject* parent) {
        SceneObject* root = UI("BallButton", parent);
        root->rectTransform()->SetSizeDelta({300, 380});
        Image* body = root->AddComponent<Image>();
        Icons::UsePanel(body, Icons::ButtonShape());
        // Item colour and tint multiply when drawn, so a white body shows the button's state
        // colour unchanged.
        body->color = Color::White();
        auto* button = root->AddComponent<Button>();
        button->targetGraphic = body;
        // Hovering lightens the card a little; the state colours are the normal colour.
        button->colors.highlightedColor = Color::FromBytes(132, 140, 226);
        auto* b = root->AddComponent<BallPurchaseButton>();
        // The card's three looks, kept on the component that chooses between them.
        b->enabledColor = Color::FromBytes(86, 92, 178);
        b->disabledColor = Color::FromBytes(46, 48, 96);
        b->selectedColor = Color::FromBytes(255, 190, 52);

        SceneObject* sphere = UI("BallSphere", root);
        Place(sphere, {0.5f, 1.0f}, {0, -40}, {200, 200});
        auto* img = sphere->AddComponent<SphereImage>();
        // One pixel for each unit of the 200-unit sphere at the reference size.
        img->resolution = 200;
        img->raycastTarget = false;
        // A full turn takes 4 seconds, but the ball rests until its "rotate" bool is set.
        AddSpin(sphere, 0.25f);
        b->ballSphere = sphere;

        SceneObject* mult = UI("BtnMultiplierChip", root);
        Place(mult, {0.0f, 1.0f}, {12, -12}, {104, 62});
        Rounded(mult, kPurple, 0.5f)->raycastTarget = false;
        b->btnMultiplierText = Label("BtnMultiplierText", mult, "2x", 42);
        b->btnMultiplierText->rectTransform()->Stretch();

        // The hourglass sits just left of the seconds, inside the text's object so that both
        // go when a ball has no slow-motion time.
        Text* slow =
            Label("SlowDownTimeText", root, "8s", 38, kSoftWhite, TextAlignment::MiddleLeft);
        Place(slow->sceneObject(), {1.0f, 1.0f}, {-10, -16}, {96, 56});
        SceneObject* hourglass = UI("SlowDownTimeIcon", slow->sceneObject());
        Place(hourglass, {0.0f, 0.5f}, {-2, 0}, {40, 40});
        // With the pivot on its right edge, the icon ends 2 units left of the text's rectangle and
        // reaches 42 units out from it.
        hourglass->rectTransform()->SetPivot({1.0f, 0.5f});
        Picture(hourglass, Icons::SlowMotion(), kSoftWhite);
        b->SlowDownTimeText = slow;

        SceneObject* price = UI("PriceTextObject", root);
        Place(price, {0.5f, 0.0f}, {0, 24}, {270, 80});
        Rounded(price, Color(0, 0, 0, 0.35f), 0.5f)->raycastTarget = false;
        SceneObject* coin = UI("PriceCoin", price);
        // The pill is laid out from the left: lock from 8 to 58, coin from 62 to 116, and the
        // number from 124.
        Place(coin, {0.0f, 0.5f}, {62, 0}, {54, 54});
        coin->rectTransform()->SetPivot({0.0f, 0.5f});
        Picture(coin, Icons::Coin());
        b->priceText = Label("PriceText", price, "0", 48, kGold, TextAlignment::MiddleLeft);
        b->priceText->rectTransform()->Stretch(124, 0, 8, 0);
        b->priceTextObject = price;

        // A child of the price pill, so hiding the price hides the lock as well.
        SceneObject* lock = UI("LockImage", price);
        Place(lock, {0.0f, 0.5f}, {8, 0}, {50, 50});
        lock->rectTransform()->SetPivot({0.0f, 0.5f});
        Picture(lock, Icons::Lock(), kSoftWhite);
        b->lockImage = lock;

        SceneObject* special = UI("SpecialLabel", root);
        Place(special, {0.5f, 1.0f}, {0, 18}, {84, 84});
        // Centred on a point 18 units above the card's top edge, so the disc straddles that edge
        // like a sticker.
        special->rectTransform()->SetPivot({0.5f, 0.5f});
        Picture(special, Icons::Circle(), kPink);
        SceneObject* star = UI("SpecialLabelStar", special);
        star->rectTransform()->Stretch(12, 12, 12, 12);
        Picture(star, Icons::Star(true));
        b->specialLabel = special;

        SceneObject* check = UI("SelectedCheckmark", root);
        Place(check, {0.5f, 0.0f}, {0, 18}, {92, 92});
        Picture(check, Icons::Checkmark());
        // Starts hidden, so a fresh card does not look chosen before its state is set.
        check->SetActive(false);
        b->selectedCheckmark = check;
        return root;
    });
}

BallPurchaseManager* BuildShop(SceneObject* canvas, Text* coins1) {
    // Builds the whole shop under the given parent: header with coins and close button, scrolling
    // card grid, and the manager on the panel itself. It takes the main screen's coin label so
    // that the shop's manager holds both labels.
    SceneObject* panel = UI("PurchasePanel", canvas);
    // Equal insets top and bottom: local y 0 is the panel's place when open.
    panel->rectTransform()->Stretch(40, 60, 40, 60);
    Rounded(panel, kInk);
    panel->AddComponent<AudioSource>()->clip = SoundBank::Get("click");

    SceneObject* header = UI("ShopHeader", panel);
    header->rectTransform()->SetAnchors({0, 1}, {1, 1});
    header->rectTransform()->SetPivot({0.5f, 1});
    header->rectTransform()->SetSizeDelta({0, 190});
    header->rectTransform()->SetAnchoredPosition({0, 0});
    Rounded(header, kInkDeep)->raycastTarget = false;
    SceneObject* coinChip = UI("ShopCoins", header);
    Place(coinChip, {0.5f, 0.5f}, {0, 0}, {400, 110});
    Centre(coinChip->rectTransform());
    Rounded(coinChip, Color(0, 0, 0, 0.4f), 0.6f)->raycastTarget = false;
    SceneObject* coin = UI("ShopCoinIcon", coinChip);
    Place(coin, {0.0f, 0.5f}, {20, 0}, {80, 80});
    coin->rectTransform()->SetPivot({0.0f, 0.5f});
    Picture(coin, Icons::Coin());
    Text* coins2 = Label("GlobalCoinsText2", coinChip, "0", 64, kGold, TextAlignment::MiddleLeft);
    // The left inset clears the coin, which ends at 100; the right one keeps long numbers off the
    // chip's rounded end.
    coins2->rectTransform()->Stretch(120, 0, 16, 0);
    coins2->sceneObject()->AddComponent<AudioSource>()->clip = SoundBank::Get("counter_tick");
    coins2->sceneObject()->AddComponent<SmoothCounterUI>();
    // Build finds this button again by its name to bind the click, so renaming it here means
    // renaming it there.
    SceneObject* close = IconButton("CloseShopButton", header, kPink,
                                    Icons::Arrow(ArrowDirection::Down), {140, 140});
    Place(close, {1.0f, 0.5f}, {-30, 0}, {140, 140});
    close->rectTransform()->SetPivot({1.0f, 0.5f});

    SceneObject* scrollObj = UI("ShopScrollRect", panel);
    // The top inset of 200 clears the 190-unit header and leaves a gap of 10.
    scrollObj->rectTransform()->Stretch(20, 20, 20, 200);
    // Invisible, but it gives the view a surface that takes drags between the cards.
    scrollObj->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    scrollObj->AddComponent<RectMask2D>();
    auto* scroll = scrollObj->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    SceneObject* spacer = UI("ShopSpacer", scrollObj);
    RectTransform* sr = spacer->rectTransform();
    sr->SetAnchors({0, 1}, {1, 1});
    sr->SetPivot({0.5f, 1});
    sr->SetSizeDelta({0, 0});
    auto* grid = spacer->AddComponent<GridLayoutGroup>();
    // Three columns need 3 * 300 + 2 * 26 = 952 units. The panel is 1000 wide after its side
    // insets and the view 960, so there is little room for wider cards.
    grid->cellSize = {300, 380};
    grid->spacing = {26, 30};
    grid->padding = RectOffset{0, 0, 40, 60};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->childAlignment = TextAnchor::UpperCenter;
    spacer->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = sr;

    auto* shop = panel->AddComponent<BallPurchaseManager>();
    shop->errorAudioClip = SoundBank::Get("error");
    shop->successAudioClip = SoundBank::Get("success");
    shop->zapSoundFX = SoundBank::Get("whoosh");
    shop->globalCoinsText1 = coins1;
    shop->globalCoinsText2 = coins2;
    shop->ballButton = BallButtonTemplate();
    shop->spacer = sr;
    shop->scrollRect = scroll;
    const BallCatalogueResult& catalogue = BallCatalogue::Shipped();
    // A refused catalogue does not stop the screen: the error is logged and the shop is built with
    // whatever balls the result holds.
    if (!catalogue.ok()) Log::Error("ball catalogue refused: " + catalogue.error);
    shop->BallTypeList = catalogue.balls;
    // The loop variable is a reference, so the materials stay in the shop's own list.
    for (BallType& b : shop->BallTypeList) b.ballUiMaterial = BallSkins::MaterialFor(b.look);
    return shop;
}

Template CoinRainTemplate() {
    return Template("CoinRainParticles", [](SceneObject* parent) {
        SceneObject* root = UI("CoinRainParticles", parent);
        // The rain covers whatever parent the copy is made under, so that parent decides the area.
        root->rectTransform()->Stretch();
        auto* rain = root->AddComponent<CoinRain>();
        rain->coin = Icons::Coin();
        return root;
    });
}

// ---------------------------------------------------------------- the whole screen

void Build(Scene&) {
    // The shared services come before anything of the screen itself, so they are in place when the
    // later components are created.
    SceneKit::AddGlobalSettings();
    SceneKit::AddSceneLoader();
    SceneKit::AddAdMobLoader();
    SceneKit::AddDialogCanvas();
    // Space behind the menus.
    SceneObject* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag(std::string(Tags::MainCamera));
    camObj->AddComponent<Camera>()->clearFlags = CameraClearFlags::Skybox;

    // Sorting order 0 places this canvas below the shop's, which uses 20.
    SceneObject* levelCanvas = CanvasRoot("LevelScrollCanvas", 0);
    // Everything but the fade keeps clear of the banner and of the screen's unsafe edges.
    SceneObject* levels = UI("SafeFrame", levelCanvas);
    levels->rectTransform()->Stretch();
    levels->AddComponent<BannerInset>();

    // The four stage panels side by side in one holder that pages by its left edge.
    SceneObject* holder = UI("StageHolderPanel", levels);
    holder->rectTransform()->Stretch();
    auto* grid = holder->AddComponent<GridLayoutGroup>();
    grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    // One row makes the pages line up to the right in the order they are created. With cells 1080
    // wide and no spacing, page 3 starts at 2160.
    grid->constraintCount = 1;
    grid->startAxis = GridLayoutGroup::Axis::Horizontal;
    grid->padding = RectOffset{0, 0, static_cast<float>(kTitleHeight), 0};
    // A page is one reference screen wide and 1920 - 330 - 300 = 1290 high. The top padding of 330
    // starts it right under the title bar.
    grid->cellSize = {1080, 1920 - kTitleHeight - kBottomHeight};

    // Top bar: back, the stage's name and stars, the coins.
    SceneObject* title = UI("TitlePanel", levels);
    RectTransform* tr = title->rectTransform();
    tr->SetAnchors({0, 1}, {1, 1});
    tr->SetPivot({0.5f, 1});
    tr->SetSizeDelta({0, kTitleHeight});
    title->AddComponent<Image>()->color = kBar;
    SceneObject* back =
        IconButton("ButtonBack", title, kPink, Icons::Arrow(ArrowDirection::Left), {130, 130});
    Place(back, {0.0f, 1.0f}, {30, -30}, {130, 130});
    SceneObject* coinChip = UI("CoinsChip", title);
    Place(coinChip, {1.0f, 1.0f}, {-30, -35}, {420, 120});
    Rounded(coinChip, Color::FromBytes(48, 52, 120), 0.6f)->raycastTarget = false;
    SceneObject* coinIcon = UI("CoinsChipIcon", coinChip);
    Place(coinIcon, {0.0f, 0.5f}, {16, 0}, {86, 86});
    coinIcon->rectTransform()->SetPivot({0.0f, 0.5f});
    Picture(coinIcon, Icons::Coin());
    Text* coins1 = Label("GlobalCoinsText1", coinChip, "0", 62, kGold, TextAlignment::MiddleLeft);
    // The insets keep the number between its neighbours: the coin ends at 102 on the left, and the
    // plus button takes 108 units on the right.
    coins1->rectTransform()->Stretch(116, 0, 110, 0);
    coins1->sceneObject()->AddComponent<AudioSource>()->clip = SoundBank::Get("counter_tick");
    coins1->sceneObject()->AddComponent<SmoothCounterUI>();
    // No icon is passed, because the plus sign is a text label added just below.
    SceneObject* add1 = IconButton("AddCoinsBtn1", coinChip, kGreen, nullptr, {96, 96});
    Place(add1, {1.0f, 0.5f}, {-12, 0}, {96, 96});
    add1->rectTransform()->SetPivot({1.0f, 0.5f});
    Text* plus = Label("AddCoinsBtn1Text", add1, "+", 80);
    plus->rectTransform()->Stretch(0, 6, 0, 0);

    SceneObject* ribbon = UI("StageRibbon", title);
    // The title bar stacks from its foot: the ribbon from 26 to 146, then the stars chip from 152
    // to 212.
    Place(ribbon, {0.5f, 0.0f}, {0, 26}, {560, 120});
    ribbon->rectTransform()->SetPivot({0.5f, 0.0f});
    Rounded(ribbon, kPurple, 0.7f)->raycastTarget = false;
    Text* stageName = Label("TextStage", ribbon, "", 70);
    stageName->rectTransform()->Stretch();
    SceneObject* starsChip = UI("StarsChip", title);
    Place(starsChip, {0.5f, 0.0f}, {0, 152}, {360, 60});
    starsChip->rectTransform()->SetPivot({0.5f, 0.0f});
    SceneObject* starIcon = UI("StarsChipIcon", starsChip);
    Place(starIcon, {0.0f, 0.5f}, {10, 0}, {64, 64});
    starIcon->rectTransform()->SetPivot({0.0f, 0.5f});
    Picture(starIcon, Icons::Star(true));
    Text* stars =
        Label("GlobalStarsText", starsChip, "0 / 120", 52, kGold, TextAlignment::MiddleLeft);
    stars->rectTransform()->Stretch(86, 0, 0, 0);

    // Bottom bar: the arrows and the shop.
    SceneObject* bottom = UI("BottomPanel", levels);
    RectTransform* br = bottom->rectTransform();
    br->SetAnchors({0, 0}, {1, 0});
    br->SetPivot({0.5f, 0});
    br->SetSizeDelta({0, kBottomHeight});
    bottom->AddComponent<Image>()->color = kBar;
    // The arrows are pictures that fade out at the first and the last stage.
    auto arrow = [&](const std::string& name, ArrowDirection dir, float x) {
        // One number places an arrow: x is the anchor, the pivot and the choice of inset. At 0 the
        // arrow sits 70 units in from the left edge, at 1 it sits 70 units in from the right. The
        // picture itself is the button's graphic, with no panel behind it.
        SceneObject* a = UI(name, bottom);
        Place(a, {x, 0.5f}, {x < 0.5f ? 70.0f : -70.0f, 0}, {170, 170});
        a->rectTransform()->SetPivot({x, 0.5f});
        Image* img = a->AddComponent<Image>();
        img->sprite = Icons::Arrow(dir);
        img->color = kSoftWhite;
        a->AddComponent<Button>()->targetGraphic = img;
        return a;
    };
    SceneObject* prev = arrow("PreviousSeasonButtonImage", ArrowDirection::Left, 0.0f);
    SceneObject* next = arrow("NextSeasonButtonImage", ArrowDirection::Right, 1.0f);
    // Blank as well: a turning ball takes the place of the flat icon. That sphere is later handed
    // to the shop.
    SceneObject* shopButton = IconButton("ShopButton", bottom, kGold, nullptr, {250, 250});
    Place(shopButton, {0.5f, 0.5f}, {0, 10}, {250, 250});
    Centre(shopButton->rectTransform());
    SceneObject* icon = UI("SphereIcon", shopButton);
    Place(icon, {0.5f, 0.5f}, {0, 6}, {200, 200});
    Centre(icon->rectTransform());
    auto* sphereIcon = icon->AddComponent<SphereImage>();
    sphereIcon->resolution = 200;
    // The ball leaves pointer hits to the button beneath it.
    sphereIcon->raycastTarget = false;
    AddSpin(icon, 0.2f);

    // The shop hint bobs above the shop button; the add-coins globe below the coins.
    SceneObject* hint = UI("GloboComprarBolas", levels);
    // Ten units above the bottom bar's upper edge, which is 310 from the foot of the frame.
    Place(hint, {0.5f, 0.0f}, {0, kBottomHeight + 10}, {150, 150});
    hint->rectTransform()->SetPivot({0.5f, 0.0f});
    Picture(hint, Icons::Circle(), kPink);
    SceneObject* hintArrow = UI("GloboComprarBolasArrow", hint);
    hintArrow->rectTransform()->Stretch(26, 22, 26, 30);
    Picture(hintArrow, Icons::Arrow(ArrowDirection::Down));
    AddPulse(hint, 0.12f, 0.9f);
    // Hidden from the start; the controller is given the object and can show it when the hint
    // applies.
    hint->SetActive(false);

    SceneObject* globe = UI("GloboAgregarMonedas", levels);
    // The offset comes to -320, ten units short of the title bar's height, so the globe slightly
    // overlaps the bar it belongs to.
    Place(globe, {1.0f, 1.0f}, {-40, -kTitleHeight + 10}, {330, 150});
    // The button is a child of the globe, so the pulse on the parent scales body, icon and text
    // together.
    SceneObject* globeButton = UI("AddCoinsBtn2", globe);
    globeButton->rectTransform()->Stretch();
    Image* globeBody = Rounded(globeButton, kGreen, 0.7f);
    auto* add2 = globeButton->AddComponent<Button>();
    add2->targetGraphic = globeBody;
    SceneObject* tv = UI("GloboAgregarMonedasIcon", globeButton);
    Place(tv, {0.0f, 0.5f}, {14, 0}, {116, 116});
    tv->rectTransform()->SetPivot({0.0f, 0.5f});
    Picture(tv, Icons::TvSet());
    // The amount is taken from the controller's constant, so the label cannot drift from it.
    Text* reward = Label("GloboAgregarMonedasText", globeButton,
                         "+" + std::to_string(CanvasButtonManager::COINS_VIDEO_REWARD), 62, kGold,
                         TextAlignment::MiddleLeft);
    reward->rectTransform()->Stretch(140, 0, 10, 0);
    AddPulse(globe, 0.06f, 1.2f);
    globe->SetActive(false);

    // The fade over everything of this canvas: out of black on arrival, into it on leaving.
    SceneObject* fade = UI("PanelFadeToBlack", levelCanvas);
    fade->rectTransform()->Stretch();
    fade->AddComponent<Image>()->color = Color::Black();
    auto* fadeAnim = fade->AddComponent<Animator>();
    fadeAnim->updateMode = AnimatorUpdateMode::UnscaledTime;
    // The first state plays on arrival, from full black to clear in 0.6 seconds. The image itself
    // starts black, so the unfinished screen does not flash before the animator's first step.
    fadeAnim->AddState("FromBlack", AlphaClip("FromBlack", 1.0f, 0.0f, 0.6f));
    fadeAnim->AddState("Black", AlphaClip("Black", 0.0f, 1.0f, 0.3f));
    fadeAnim->AddBool("Black", false);
    // There is no way back from this state: once the bool is set the screen goes black and stays
    // so until the scene is replaced.
    fadeAnim->AddTransition("FromBlack", "Black").WhenBool("Black", true);

    // One template serves all four stages, so a change to the button's look reaches every page.
    const Template levelButton = LevelButtonTemplate();
    // The catalogues share the stars label with the screen.
    for (int s = 1; s <= 4; ++s)
        BuildStage(s, holder, stars->sceneObject(), levelButton, fade, fadeAnim);

    // The shop over the level lists, with its dimmed background and the coin rain.
    SceneObject* shopCanvas = CanvasRoot("SkinBuyCanvas", 20);
    // Outside the shop's safe frame, so the dimming reaches the screen's edges.
    SceneObject* dim = UI("BackgroundFadeAnim", shopCanvas);
    dim->rectTransform()->Stretch();
    dim->AddComponent<Image>()->color = Color(0.01f, 0.01f, 0.05f, 0.0f);
    auto* dimAnim = dim->AddComponent<Animator>();
    dimAnim->updateMode = AnimatorUpdateMode::UnscaledTime;
    // A short clip that holds alpha 0, so the background is clear while it waits for "In".
    dimAnim->AddState("Hidden", AlphaClip("Hidden", 0.0f, 0.0f, 0.01f));
    dimAnim->AddState("In", AlphaClip("In", 0.0f, 0.75f, 0.25f));
    dimAnim->AddState("Out", AlphaClip("Out", 0.75f, 0.0f, 0.3f));
    dimAnim->AddBool("In", false);
    // Hidden is the starting state alone; after the first opening the background alternates
    // between In and Out. In ends at 0.75, where Out begins, so closing a fully opened shop shows
    // no jump.
    dimAnim->AddTransition("Hidden", "In").WhenBool("In", true);
    dimAnim->AddTransition("In", "Out").WhenBool("In", false);
    dimAnim->AddTransition("Out", "In").WhenBool("In", true);
    dim->SetActive(false);

    SceneObject* shopFrame = UI("ShopSafeFrame", shopCanvas);
    shopFrame->rectTransform()->Stretch();
    shopFrame->AddComponent<BannerInset>();
    // Passing coins1 gives the shop and this screen the same label for the coins in the title bar.
    BallPurchaseManager* shop = BuildShop(shopFrame, coins1);
    shop->sphereIcon = sphereIcon;
    // The shop is parked at the hidden height instead of being switched off. Its open place is
    // local y 0, so opening and closing are a move between the two.
    shop->transform()->SetLocalPosition(Vector3(0, CanvasButtonManager::kShopHiddenY, 0));

    // Created after the shop on the same canvas, so it is drawn over the panel.
    SceneObject* spinner = UI("Spinner", shopCanvas);
    Place(spinner, {0.5f, 0.5f}, {0, 0}, {200, 200});
    Centre(spinner->rectTransform());
    Image* ring = Picture(spinner, Icons::RadialRing(), kGold);
    ring->type = ImageType::Filled;
    // Seven tenths of the ring is an arc of 252 degrees. The gap is what makes the turning
    // visible.
    ring->fillAmount = 0.7f;
    auto* spin = spinner->AddComponent<Animator>();
    spin->updateMode = AnimatorUpdateMode::UnscaledTime;
    auto turn = std::make_shared<AnimationClip>("Turn", 1.0f, true);
    // The keys are Euler angles, so 0 to -360 is a full clockwise turn each second, although both
    // ends are the same orientation.
    turn->LocalEulerAngles("", {{0.0f, Vector3(0, 0, 0)}, {1.0f, Vector3(0, 0, -360)}});
    spin->AddState("Turn", turn);

    // The controller.
    SceneObject* controllerObj = SceneObject::Create("CanvasButtonManager");
    controllerObj->AddComponent<AudioSource>()->clip = SoundBank::Get("click");
    auto* cbm = controllerObj->AddComponent<CanvasButtonManager>();
    cbm->stageHolderPanel = holder->rectTransform();
    cbm->grid = grid;
    cbm->titlePanel = tr;
    cbm->bottomPanel = br;
    cbm->textStage = stageName;
    cbm->globalStarsText = stars;
    cbm->globalCoinsText1 = coins1;
    // Read back from the shop, as BuildShop returns the manager and not the label it created.
    cbm->globalCoinsText2 = shop->globalCoinsText2.get();
    cbm->previousSeasonButtonImage = prev->GetComponent<Image>();
    cbm->nextSeasonButtonImage = next->GetComponent<Image>();
    cbm->purchasePanel = shop;
    cbm->backgroundFadeAnim = dimAnim;
    // The same fade object and animator that the stage managers hold, so either side can start the
    // fade to black.
    cbm->panelFadeToBlack = fade;
    cbm->fadeAnim = fadeAnim;
    cbm->spinner = spinner;
    cbm->globoComprarBolas = hint;
    cbm->globoAgregarMonedas = globe;
    cbm->addCoinsBtn1 = add1->GetComponent<Button>();
    cbm->addCoinsBtn2 = add2;
    cbm->coinRainParticles = CoinRainTemplate();
    cbm->errorSound = SoundBank::Get("error");
    cbm->successSound = SoundBank::Get("success");

    // The listeners keep a Ref instead of the bare pointer and test it at each click, so a click
    // without a live controller does nothing.
    Ref<CanvasButtonManager> c(cbm);
    // Ties a button to one of the controller's methods. The object must exist and carry a Button,
    // as neither is checked. Being scene listeners, the bindings stay when run-time listeners are
    // removed.
    auto bind = [c](SceneObject* o, void (CanvasButtonManager::*op)()) {
        o->GetComponent<Button>()->AddSceneListener([c, op] {
            if (c) (c.get()->*op)();
        });
    };
    bind(back, &CanvasButtonManager::ButtonBack);
    bind(prev, &CanvasButtonManager::LoadPreviousSeason);
    bind(next, &CanvasButtonManager::LoadNextSeason);
    bind(shopButton, &CanvasButtonManager::ShowShopPanel);
    // Looked up by name, since BuildShop does not return the button. It has to be a descendant of
    // the shop's panel.
    bind(shop->sceneObject()->FindDescendant("CloseShopButton"),
         &CanvasButtonManager::CloseShopPanel);
    // Both add-coins buttons lead to the same action: the plus in the title bar and the pulsing
    // globe under it.
    bind(add1, &CanvasButtonManager::ShowIntegratedPurchasePanel);
    bind(globeButton, &CanvasButtonManager::ShowIntegratedPurchasePanel);
}

}  // namespace

// Builds nothing by itself; it ties the scene's name to Build. It has to run before that scene is
// loaded by name.
void Register() {
    SceneManager::Register(kSceneName, Build);
}

}  // namespace LevelSelectScene
