// The heads-up display and the panels of a level, on the "StageCanvas". Sizes are in the
// 1080 x 1920 portrait reference; the canvas scales them to the window.
#include "art/Icons.h"
#include "audio/AudioToggles.h"
#include "audio/GameMixer.h"
#include "ball/RelocateArrows.h"
#include "level/ButtonBinders.h"
#include "level/CountIn.h"
#include "level/FallInHole.h"
#include "level/LevelConstants.h"
#include "level/SlowMotion.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/localization/Localization.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/ReplayScreens.h"
#include "scenes/level/LevelParts.h"
#include "settings/ObjectNames.h"

using namespace vx;

namespace LevelParts {
namespace {

SceneObject* UI(std::string_view name, SceneObject* parent) {
    return SceneObject::CreateUI(std::string(name), parent);
}

RichText* Label(std::string_view name, SceneObject* parent, const std::string& text = "") {
    SceneObject* o = UI(name, parent);
    RichText* t = o->AddComponent<RichText>();
    t->SetText(text);
    return t;
}

// ---------------------------------------------------------------- the screen
// One look for the whole screen, taken from the icons: deep indigo panels, white type, gold
// for coins and stars, green to go on, orange to pay. Sizes are in the 1080 x 1920 portrait
// reference; the canvas scales them to the window.
const Color kInk = Color::FromBytes(28, 30, 74);        // panel body
const Color kInkDeep = Color::FromBytes(16, 18, 48);    // title ribbons, chips
const Color kChip = Color::FromBytes(16, 18, 48, 170);  // HUD chips over the board
const Color kGoldText = Color::FromBytes(255, 214, 64);
const Color kGreen = Color::FromBytes(35, 164, 85);
const Color kOrange = Color::FromBytes(247, 136, 31);
const Color kPurple = Color::FromBytes(132, 71, 224);
const Color kSoftWhite = Color::FromBytes(226, 230, 255);

// Anchors one point of the parent (anchor) and puts the pivot there, offset by pos.
RectTransform* Place(SceneObject* o, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
    RectTransform* r = o->rectTransform();
    r->SetAnchors(anchor, anchor);
    r->SetPivot(pivot);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
    return r;
}

Image* Picture(SceneObject* o, const SpritePtr& sprite, Color color = Color::White()) {
    Image* img = o->AddComponent<Image>();
    img->sprite = sprite;
    img->color = color;
    img->preserveAspect = true;
    img->raycastTarget = false;
    return img;
}

Image* Rounded(SceneObject* o, Color color, float scale = 1.0f) {
    Image* img = o->AddComponent<Image>();
    Icons::UsePanel(img, Icons::Panel(), scale);
    img->color = color;
    return img;
}

RichText* Styled(RichText* t, float size, TextAlignment align = TextAlignment::MiddleCenter,
                 Color color = Color::White(), bool bold = true) {
    t->fontSize = size;
    t->alignment = align;
    t->color = color;
    t->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
    t->wrap = false;
    return t;
}

// A rounded button with an icon and an optional caption.
SceneObject* IconButton(const char* name, SceneObject* parent, Color color, const SpritePtr& icon,
                        Vector2 size) {
    SceneObject* b = UI(name, parent);
    b->rectTransform()->SetSizeDelta(size);
    Image* body = b->AddComponent<Image>();
    Icons::UsePanel(body, Icons::ButtonShape());
    body->color = color;
    auto* button = b->AddComponent<Button>();
    button->targetGraphic = body;
    if (icon) {
        SceneObject* i = UI((std::string(name) + "Icon").c_str(), b);
        const float side = std::min(size.x, size.y) * 0.62f;
        Place(i, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 6}, {side, side});
        Picture(i, icon);
    }
    return b;
}

// A chip goes with the label it carries: while the label is hidden or blank (the timer and
// the coin count after the goal) the chip's body and its icon are hidden too, so nothing
// empty is left on screen.
class ShownWithLabel : public Component {
public:
    Ref<SceneObject> label;
    Ref<SceneObject> icon;
    void LateUpdate() override {
        if (!label) return;
        const Text* text = label->GetComponent<Text>();
        const bool shown = label->activeSelf() && (!text || !text->text().empty());
        if (auto* image = GetComponent<Image>()) image->SetEnabled(shown);
        if (icon && icon->activeSelf() != shown) icon->SetActive(shown);
    }
};

// Stars that burst out of the cleared panel's middle and fade, on real time.
Template FireworksTemplate() {
    return Template("UiFireworks", [](SceneObject* parent) {
        SceneObject* root = UI("UiFireworks", parent);
        Place(root, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -60}, {10, 10});
        constexpr int kStars = 10;
        for (int i = 0; i < kStars; ++i) {
            SceneObject* star = UI("Firework", root);
            Place(star, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {70, 70});
            Image* img = Picture(star, Icons::Star(true));
            const float a = 6.2831853f * static_cast<float>(i) / kStars;
            const float reach = i % 2 == 0 ? 420.0f : 300.0f;
            DOAnchorPos(star->rectTransform(), Vector2(std::cos(a), std::sin(a)) * reach, 1.2f)
                ->SetEase(Ease::OutCirc)
                ->SetUpdate(true);
            DOFade(img, 0.0f, 1.2f)->SetEase(Ease::InQuad)->SetUpdate(true);
        }
        Destroy(root, 1.5f);
        return root;
    });
}

// The pause panel, which is also the fail panel.
// A round mute switch of the pause panel: on means muted, shown by a red cross over it.
template <class Switch>
void MuteSwitch(const char* name, SceneObject* panel, const char* glyph, float x) {
    SceneObject* t = UI(name, panel);
    Place(t, {0.5f, 1.0f}, {0.5f, 0.5f}, {x, -270}, {130, 130});
    Image* body = Picture(t, Icons::Circle(), kPurple);
    body->raycastTarget = true;
    auto* toggle = t->AddComponent<Toggle>();
    toggle->targetGraphic = body;
    Place(Styled(Label(std::string(name) + "Glyph", t, glyph), 76)->sceneObject(), {0.5f, 0.5f},
          {0.5f, 0.5f}, {0, 0}, {130, 130});
    RichText* mark = Styled(Label(std::string(name) + "Mark", t, "\xE2\x9C\x96"), 100,
                            TextAlignment::MiddleCenter, Color::FromBytes(235, 64, 64));
    Place(mark->sceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {130, 130});
    toggle->graphic = mark;
    t->AddComponent<Switch>();
}

SceneObject* BuildPausePanel(SceneObject* stage, FallInHole* fih) {
    SceneObject* pause = UI("PanelPause", stage);
    Place(pause, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {880, 1000});
    Rounded(pause, kInk);
    SceneObject* ribbon = UI("PauseTitleRibbon", pause);
    Place(ribbon, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, 0}, {700, 150});
    Rounded(ribbon, kPurple)->raycastTarget = false;
    Place(Styled(Label(ObjectNames::TextLosePause, pause), 80)->sceneObject(), {0.5f, 1.0f},
          {0.5f, 0.5f}, {0, 4}, {660, 130});
    SceneObject* logo = UI(ObjectNames::LogoInPanel, pause);
    Place(logo, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -270}, {260, 260});
    Picture(logo, Icons::Pause(), kSoftWhite);
    MuteSwitch<SoundToggleButton>("SoundToggle", pause, "\xE2\x99\xAA", -310);
    MuteSwitch<MusicToggleButton>("MusicToggle", pause, "\xE2\x99\xAB", 310);
    // The player's coins: an icon and the count.
    SceneObject* coinIcon = UI("GlobalCoinsIcon", pause);
    Place(coinIcon, {0.5f, 1.0f}, {1.0f, 0.5f}, {-20, -430}, {96, 96});
    Picture(coinIcon, Icons::Coin());
    Place(Styled(Label(ObjectNames::GlobalCoinsTextPausePanel, pause), 72,
                 TextAlignment::MiddleLeft, kGoldText)
              ->sceneObject(),
          {0.5f, 1.0f}, {0.0f, 0.5f}, {0, -430}, {320, 110});
    SceneObject* resume = IconButton("ButtonResumeGame", pause, kGreen,
                                     Icons::Arrow(ArrowDirection::Right), {300, 190});
    Place(resume, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 70}, {300, 190});
    resume->AddComponent<AddListenerResumeGame>();
    fih->buttonResumeGame = resume;
    // Replay and back to the level list stay in the fail form too.
    SceneObject* replay = IconButton("ButtonReplay", pause, kPurple, Icons::Replay(), {190, 190});
    Place(replay, {0.5f, 0.0f}, {0.5f, 0.0f}, {-280, 70}, {190, 190});
    replay->AddComponent<AddListenerReloadLevel>();
    SceneObject* menu = IconButton("ButtonMenu", pause, kPurple, Icons::Menu(), {190, 190});
    Place(menu, {0.5f, 0.0f}, {0.5f, 0.0f}, {280, 70}, {190, 190});
    menu->AddComponent<AddListenerBackToLevelMenu>();
    // The save-me offer: the price (or the video) with its icon, and the ring that empties
    // while the offer lasts.
    SceneObject* saveMe = IconButton("SaveMeButton", pause, kOrange, nullptr, {620, 170});
    Place(saveMe, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 280}, {620, 170});
    RichText* price = Styled(Label(ObjectNames::TextCoinsToSaveMe, saveMe),
                             FallInHole::kSaveMePriceFontSize, TextAlignment::MiddleRight);
    Place(price->sceneObject(), {0.5f, 0.5f}, {1.0f, 0.5f}, {-10, 6}, {300, 120});
    SceneObject* saveCoin = UI("CoinIcon", price->sceneObject());
    Place(saveCoin, {1.0f, 0.5f}, {0.0f, 0.5f}, {20, 0}, {96, 96});
    Picture(saveCoin, Icons::Coin());
    SceneObject* border = UI("spinner_border", saveMe);
    Place(border, {1.0f, 0.5f}, {1.0f, 0.5f}, {-16, 4}, {140, 140});
    Picture(border, Icons::Circle(), Color(0, 0, 0, 0.35f));
    SceneObject* spinner = UI("spinner", border);
    spinner->rectTransform()->Stretch(6, 6, 6, 6);
    Image* ring = Picture(spinner, Icons::RadialRing(), kSoftWhite);
    ring->filled = true;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillAmount = 1.0f;
    fih->saveMeButton = saveMe;
    fih->panelPause = pause;
    return pause;
}

SceneObject* BuildClearedPanel(SceneObject* stage, FallInHole* fih) {
    SceneObject* cleared = UI("PanelLevelCleared", stage);
    Place(cleared, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {920, 1240});
    // First child: the decoration behind the stars.
    SceneObject* deco = UI("ThreeStarDecoration", cleared);
    Place(deco, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -10}, {760, 240});
    Rounded(deco, kInkDeep)->raycastTarget = false;
    deco->SetActive(false);  // shown by a three-star clear
    Rounded(cleared, kInk);
    Place(Styled(Label(ObjectNames::TextLevelCleared, cleared), 78)->sceneObject(), {0.5f, 1.0f},
          {0.5f, 0.5f}, {0, -250}, {840, 120});
    SceneObject* particles = UI(ObjectNames::CoinsParticles, cleared);
    Place(particles, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    particles->AddComponent<ParticleSystem>()->playOnAwake = false;
    SceneObject* best = UI(ObjectNames::BestTimeMsg, cleared);
    Place(best, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -340}, {600, 70});
    Styled(best->AddComponent<RichText>(), 48, TextAlignment::MiddleCenter, kGoldText)
        ->SetText("BEST TIME!");
    SceneObject* record = UI("NewRecord", cleared);
    Place(record, {1.0f, 1.0f}, {0.5f, 0.5f}, {-90, -90}, {220, 90});
    Rounded(record, Color::FromBytes(224, 57, 62))->raycastTarget = false;
    Place(Styled(Label("NewRecordText", record, "NEW!"), 52)->sceneObject(), {0.5f, 0.5f},
          {0.5f, 0.5f}, {0, 0}, {200, 80});
    fih->hiScoreText = record;
    ReplayScreens::AddWatchButton(cleared);
    // The summary: captions on the left, the controller's six lines of numbers on the right,
    // then the time, the best time and the coin record.
    SceneObject* summary = UI("Summary", cleared);
    Place(summary, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -385}, {720, 330});
    RichText* captions = Styled(Label("SummaryCaptions", summary,
                                      Localization::Instance().GetTranslation("ClearedSummary")),
                                44, TextAlignment::UpperLeft, kSoftWhite, false);
    captions->sceneObject()->rectTransform()->Stretch();
    RichText* numbers = Styled(Label("TextoResumen", summary), 44, TextAlignment::UpperRight);
    numbers->sceneObject()->rectTransform()->Stretch();
    fih->textoResumen = numbers;
    Ref<Text>* rows[] = {&fih->textoTiempoDeJuego, &fih->textoBestTime, &fih->texto3StarGoal};
    const char* rowNames[] = {"TextoTiempoDeJuego", "TextoBestTime", "Texto3StarGoal"};
    for (int i = 0; i < 3; ++i) {
        RichText* t = Styled(Label(rowNames[i], cleared), 42, TextAlignment::MiddleCenter,
                             i == 0 ? Color::White() : kSoftWhite, i == 0);
        Place(t->sceneObject(), {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -745 - i * 56.0f}, {800, 54});
        *rows[i] = t;
    }
    SceneObject* totalIcon = UI("TotalCoinsIcon", cleared);
    Place(totalIcon, {0.5f, 0.0f}, {1.0f, 0.5f}, {-20, 215}, {96, 96});
    Picture(totalIcon, Icons::Coin());
    Place(Styled(Label(ObjectNames::TotalCoinsTextPrizingPanel, cleared), 72,
                 TextAlignment::MiddleLeft, kGoldText)
              ->sceneObject(),
          {0.5f, 0.0f}, {0.0f, 0.5f}, {0, 215}, {320, 110});
    Place(Styled(Label(ObjectNames::RewardedCoinsTextAnim, cleared), 64, TextAlignment::MiddleLeft,
                 kGoldText)
              ->sceneObject(),
          {0.5f, 0.0f}, {0.0f, 0.5f}, {230, 215}, {200, 100});
    Ref<SceneObject>* stars[] = {&fih->star1, &fih->star2, &fih->star3};
    const char* starNames[] = {"Star1", "Star2", "Star3"};
    for (int i = 0; i < 3; ++i) {
        // An empty slot under each star, so a missing star still reads as one.
        SceneObject* slot = UI((std::string(starNames[i]) + "Slot").c_str(), cleared);
        const float x = (i - 1) * 230.0f, y = i == 1 ? -60.0f : -20.0f;
        const float side = i == 1 ? 220.0f : 180.0f;
        Place(slot, {0.5f, 1.0f}, {0.5f, 0.5f}, {x, y}, {side, side});
        Picture(slot, Icons::Star(false));
        SceneObject* star = UI(starNames[i], cleared);
        Place(star, {0.5f, 1.0f}, {0.5f, 0.5f}, {x, y}, {side, side});
        Picture(star, Icons::Star(true));
        star->SetActive(false);  // the clear shows the stars it earned
        *stars[i] = star;
    }
    SceneObject* buttons = UI("ButtonsRow", cleared);
    Place(buttons, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 70}, {840, 200});
    auto* bajar = buttons->AddComponent<Animator>();
    bajar->updateMode = AnimatorUpdateMode::UnscaledTime;
    auto idle = std::make_shared<AnimationClip>("Idle", 0.01f);
    auto down = std::make_shared<AnimationClip>("Bajar", 0.4f);
    down->AnchoredPosition("", {{0.0f, {0, 70}}, {0.4f, {0, -130}, Ease::OutQuad}});
    bajar->AddState("Idle", idle);
    bajar->AddState("Bajar", down);
    bajar->AddTransition("Idle", "Bajar").WhenTrigger("bajar");
    fih->panelLevelClearedButtons = bajar;
    SceneObject* doubleCoins =
        IconButton("DoubleCoinsButton", buttons, kOrange, Icons::TvSet(), {220, 190});
    Place(doubleCoins, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {220, 190});
    doubleCoins->AddComponent<AddListenerShowRewardedAd>();
    fih->rewardedAdButton = doubleCoins->GetComponent<Button>();
    SceneObject* x2 = UI("DoubleCoinsMark", doubleCoins);
    Place(Styled(x2->AddComponent<RichText>(), 44, TextAlignment::MiddleCenter, kGoldText)
              ->sceneObject(),
          {1.0f, 1.0f}, {0.5f, 0.5f}, {-24, -22}, {90, 60});
    x2->GetComponent<RichText>()->SetText("x2");
    struct Nav {
        const char* name;
        SpritePtr icon;
        Color color;
        float x;
        void (*bind)(SceneObject*);
    } navs[] = {
        {"ButtonPreviousLevel", Icons::Arrow(ArrowDirection::Left), kPurple, -330,
         [](SceneObject* b) { b->AddComponent<AddListenerLoadPreviousLevel>(); }},
        {"ButtonReplayLevel", Icons::Replay(), kPurple, -175,
         [](SceneObject* b) { b->AddComponent<AddListenerReloadLevel>(); }},
        {"ButtonLevelMenu", Icons::Menu(), kPurple, 175,
         [](SceneObject* b) { b->AddComponent<AddListenerBackToLevelMenu>(); }},
        {"ButtonNextLevel", Icons::Arrow(ArrowDirection::Right), kGreen, 330,
         [](SceneObject* b) { b->AddComponent<AddListenerLoadNextLevel>(); }},
    };
    for (const Nav& n : navs) {
        SceneObject* b = IconButton(n.name, buttons, n.color, n.icon, {150, 150});
        Place(b, {0.5f, 0.5f}, {0.5f, 0.5f}, {n.x, 0}, {150, 150});
        n.bind(b);
    }
    fih->uiFireworks = FireworksTemplate();
    fih->panelLevelCleared = cleared;
    return cleared;
}

// The level's canvas: heads-up labels, the panels the controller shows and hides.
// A band along the top or the bottom edge, as wide as the screen, `height` tall. Its
// contents are laid out by the layout group it is given, so it adapts to every screen shape.
template <class Group>
Group* EdgeBand(std::string_view name, SceneObject* parent, bool top, float height,
                RectOffset margins, TextAnchor alignment) {
    SceneObject* band = UI(name, parent);
    RectTransform* r = band->rectTransform();
    const float edge = top ? 1.0f : 0.0f;
    r->SetAnchors({0.0f, edge}, {1.0f, edge});
    r->SetPivot({0.5f, edge});
    r->SetAnchoredPosition({0.0f, 0.0f});
    r->SetSizeDelta({0.0f, height});
    auto* group = band->AddComponent<Group>();
    group->padding = margins;
    group->childAlignment = alignment;
    group->childControlWidth = group->childControlHeight = false;
    group->childForceExpandWidth = group->childForceExpandHeight = false;
    return group;
}

// One of a row's equal shares: a column that lines its children up as `alignment` says.
VerticalLayoutGroup* Slot(std::string_view name, SceneObject* row, TextAnchor alignment,
                          float spacing) {
    SceneObject* slot = UI(name, row);
    auto* share = slot->AddComponent<LayoutElement>();
    share->minWidth = share->preferredWidth = 0.0f;
    share->flexibleWidth = 1.0f;
    auto* column = slot->AddComponent<VerticalLayoutGroup>();
    column->childAlignment = alignment;
    column->spacing = spacing;
    column->childControlWidth = column->childControlHeight = false;
    column->childForceExpandWidth = column->childForceExpandHeight = false;
    return column;
}

// A row of children kept at their own sizes.
HorizontalLayoutGroup* Row(SceneObject* o, TextAnchor alignment, RectOffset padding,
                           float spacing = 0.0f) {
    auto* row = o->AddComponent<HorizontalLayoutGroup>();
    row->childAlignment = alignment;
    row->padding = padding;
    row->spacing = spacing;
    row->childControlWidth = row->childControlHeight = false;
    row->childForceExpandWidth = row->childForceExpandHeight = false;
    return row;
}

SceneObject* Sized(SceneObject* o, Vector2 size) {
    o->rectTransform()->SetSizeDelta(size);
    return o;
}

// Margins of the heads-up display from the screen's edges.
constexpr float kSideMargin = 36.0f;
constexpr float kTopMargin = 48.0f;
constexpr float kChipGap = 22.0f;  // between stacked chips

// Top bar: coins (and the power-up under them) left, timer and level centre, pause right.
SceneObject* BuildTopBar(SceneObject* stage, FallInHole* fih) {
    auto* bar = EdgeBand<HorizontalLayoutGroup>("TopBar", stage, true, 300.0f,
                                                {kSideMargin, kSideMargin, kTopMargin, 0},
                                                TextAnchor::UpperCenter);
    // Three equal shares, so the timer stays centred whatever stands beside it.
    bar->childControlWidth = bar->childControlHeight = true;
    bar->childForceExpandWidth = bar->childForceExpandHeight = true;
    SceneObject* row = bar->sceneObject();
    SceneObject* left = Slot("TopLeft", row, TextAnchor::UpperLeft, kChipGap)->sceneObject();
    SceneObject* centre = Slot("TopCentre", row, TextAnchor::UpperCenter, 6.0f)->sceneObject();
    SceneObject* right = Slot("TopRight", row, TextAnchor::UpperRight, 0.0f)->sceneObject();

    SceneObject* coinsChip = Sized(UI("CoinsChip", left), {270, 120});
    Rounded(coinsChip, kChip)->raycastTarget = false;
    Row(coinsChip, TextAnchor::MiddleLeft, {14, 0, 0, 0}, 20.0f);
    SceneObject* coinsIcon = Sized(UI("CoinsIcon", coinsChip), {96, 96});
    Picture(coinsIcon, Icons::Coin());
    RichText* coins = Styled(Label(ObjectNames::TextoMonedas, coinsChip, "0"), 64,
                             TextAlignment::MiddleLeft, kGoldText);
    Sized(coins->sceneObject(), {140, 120});
    auto* coinsShown = coinsChip->AddComponent<ShownWithLabel>();
    coinsShown->label = coins->sceneObject();
    coinsShown->icon = coinsIcon;

    // The double-coins power-up under the coins: a dark chip in a gold frame, so its gold
    // "x2" and white seconds read over any sky or board.
    SceneObject* power = Sized(UI("PanelPowerupCountdown", left), {270, 110});
    Rounded(power, kGoldText)->raycastTarget = false;
    SceneObject* powerBody = UI("PowerupBody", power);
    powerBody->rectTransform()->Stretch(6, 6, 6, 6);
    powerBody->AddComponent<LayoutElement>()->ignoreLayout = true;
    Rounded(powerBody, kInkDeep)->raycastTarget = false;
    auto* halves = Row(power, TextAnchor::MiddleCenter, {26, 26, 5, 5});
    halves->childControlWidth = halves->childControlHeight = true;
    halves->childForceExpandWidth = halves->childForceExpandHeight = true;
    for (RichText* half :
         {Styled(Label("PowerupLabel", power, "x2"), 60, TextAlignment::MiddleLeft, kGoldText),
          Styled(Label(ObjectNames::TextPowerupCountDown, power,
                       std::to_string(static_cast<int>(LevelConstants::kPowerupSeconds))),
                 64, TextAlignment::MiddleRight)}) {
        auto* share = half->sceneObject()->AddComponent<LayoutElement>();
        share->minWidth = share->preferredWidth = 0.0f;
        share->flexibleWidth = 1.0f;
    }
    fih->panelPowerupCountdown = power;

    SceneObject* timerChip = Sized(UI("TimerChip", centre), {380, 120});
    Rounded(timerChip, kChip)->raycastTarget = false;
    Row(timerChip, TextAnchor::MiddleCenter, {});
    RichText* timer = Styled(Label(ObjectNames::TimerText, timerChip, "00:00:00"), 64);
    Sized(timer->sceneObject(), {360, 120});
    // The chip goes with its timer: after the goal nothing is left of it.
    timerChip->AddComponent<ShownWithLabel>()->label = timer->sceneObject();
    // The level's name under the timer.
    Sized(Styled(Label(ObjectNames::TextLevel, centre), 44, TextAlignment::MiddleCenter, kSoftWhite)
              ->sceneObject(),
          {400, 64});

    SceneObject* pauseButton =
        IconButton("ButtonPause", right, kPurple, Icons::Pause(), {128, 128});
    pauseButton->AddComponent<AddListenerPauseButton>();
    return row;
}

// Tilt hints, shown once the ball may roll: a small cross of arrows at the bottom.
void BuildArrows(SceneObject* stage) {
    // The cross points at the goal: it is put over the goal as the camera shows it.
    SceneObject* arrows = UI(ObjectNames::Arrows, stage);
    arrows->rectTransform()->Stretch();
    SceneObject* cross = Sized(UI("ArrowCross", arrows), {300, 300});
    cross->AddComponent<RelocateArrows>();
    // Each arrow on one side of the cross, a third of it wide.
    const struct {
        ArrowDirection dir;
        Vector2 at;  // its centre, as a fraction of the cross
    } hints[] = {{ArrowDirection::Up, {0.5f, 5.0f / 6.0f}},
                 {ArrowDirection::Down, {0.5f, 1.0f / 6.0f}},
                 {ArrowDirection::Left, {1.0f / 6.0f, 0.5f}},
                 {ArrowDirection::Right, {5.0f / 6.0f, 0.5f}}};
    for (const auto& h : hints) {
        SceneObject* a = UI("Arrow", cross);
        Place(a, h.at, {0.5f, 0.5f}, {0, 0}, {96, 96});
        Picture(a, Icons::Arrow(h.dir), Color(1, 1, 1, 0.45f));
    }
}

// The slow-motion button at the lower right with its stamina bar under it, and the ring with
// the stamina in percent that follows the ball while slow motion runs.
void BuildSlowMotion(SceneObject* stage) {
    auto* band = EdgeBand<HorizontalLayoutGroup>("BottomBar", stage, false, 240.0f, {40, 40, 0, 90},
                                                 TextAnchor::LowerRight);
    SceneObject* slowButton = IconButton("ButtonSlowMotion", band->sceneObject(), kPurple,
                                         Icons::SlowMotion(), {150, 150});
    // The bar hangs under the button.
    SceneObject* barBack = UI("SlowMotionBarBack", slowButton);
    Place(barBack, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, -40}, {150, 18});
    Rounded(barBack, Color(0, 0, 0, 0.45f), 0.25f)->raycastTarget = false;
    auto* slider = barBack->AddComponent<Slider>();
    slider->minValue = 0.0f;
    slider->maxValue = 100.0f;
    slider->interactable = false;
    SceneObject* bar = UI("SlowMotionBar", barBack);
    bar->rectTransform()->Stretch(3, 3, 3, 3);
    Image* barImage = bar->AddComponent<Image>();
    barImage->color = Color::FromBytes(120, 220, 255);
    barImage->raycastTarget = false;
    barImage->filled = true;
    barImage->fillMethod = FillMethod::Horizontal;
    barImage->fillAmount = 1.0f;
    slider->fillRect = bar->rectTransform();
    slider->SetValueWithoutNotify(100.0f);

    SceneObject* ring = UI("StaminaRing", stage);
    Place(ring, {0.0f, 0.0f}, {0.5f, 0.5f}, {0, 0}, {220, 220});
    Image* ringImage = Picture(ring, Icons::RadialRing(), Color::FromBytes(120, 220, 255, 0));
    ringImage->filled = true;
    ringImage->fillMethod = FillMethod::Radial360;
    ringImage->fillAmount = 1.0f;
    RichText* percent = Styled(Label("StaminaText", ring, "100%"), 40, TextAlignment::MiddleCenter,
                               Color(1, 1, 1, 0));
    Place(percent->sceneObject(), {0.5f, 0.0f}, {0.5f, 1.0f}, {0, -4}, {200, 56});

    auto* slow = slowButton->AddComponent<SlowMotion>();
    slow->mixer = &GameMixer::Get();
    slow->staminaSpinner = ringImage;
    slow->slider = slider;
    slow->staminaText = percent;
}

// The level's canvas: heads-up labels, the panels the controller shows and hides.
SceneObject* BuildCanvas(SceneObject* stage, FallInHole* fih) {
    BuildArrows(stage);
    SceneObject* topBar = BuildTopBar(stage, fih);
    BuildSlowMotion(stage);

    SceneObject* msg = UI("PanelMsg", stage);
    msg->rectTransform()->Stretch();
    msg->AddComponent<Image>()->color = Color(0, 0, 0, 0.6f);
    auto* msgAnim = msg->AddComponent<Animator>();
    msgAnim->updateMode = AnimatorUpdateMode::UnscaledTime;
    auto fadeIn = std::make_shared<AnimationClip>("In", 0.3f);
    fadeIn->Float("", {{0.0f, 0.0f}, {0.3f, 0.6f}}, [](SceneObject& o, float a) {
        if (auto* img = o.GetComponent<Image>()) img->color.a = a;
    });
    auto hidden = std::make_shared<AnimationClip>("Out", 0.01f);
    msgAnim->AddState("Out", hidden);
    msgAnim->AddState("In", fadeIn);
    msgAnim->AddBool("In", false);
    msgAnim->AddAnyStateTransition("In").WhenBool("In", true);
    msgAnim->AddAnyStateTransition("Out").WhenBool("In", false);
    fih->panelMsg = msg;

    BuildPausePanel(stage, fih);
    BuildClearedPanel(stage, fih);

    SceneObject* lock = UI("LockUiPanel", stage);
    lock->rectTransform()->Stretch();
    // Invisible, but it catches every pointer while shown.
    lock->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    lock->SetActive(false);
    fih->lockUiPanel = lock;
    return topBar;
}

}  // namespace

Template CountInTemplate() {
    return Template("CountIn", [](SceneObject* parent) {
        SceneObject* root = UI("CountInPanel", parent);
        root->rectTransform()->Stretch();
        root->AddComponent<Image>()->color = Color(0.02f, 0.03f, 0.08f, 0.78f);
        auto* count = root->AddComponent<CountIn>();
        // The title sits on a ribbon above the numbers.
        SceneObject* ribbon = UI("StartRibbon", root);
        Place(ribbon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 430}, {1000, 170});
        Rounded(ribbon, kPurple)->raycastTarget = false;
        count->startText = Styled(Label("StartText", root), 60, TextAlignment::MiddleCenter);
        Place(count->startText->sceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 436}, {900, 150});
        const char* numbers[] = {"3", "2", "1"};
        const char* names[] = {"Number1", "Number2", "Number3"};
        const Color tints[] = {kGoldText, Color::FromBytes(255, 170, 26),
                               Color::FromBytes(107, 227, 138)};
        Ref<Transform>* slots[] = {&count->number1, &count->number2, &count->number3};
        for (int i = 0; i < 3; ++i) {
            RichText* n = Styled(Label(names[i], root, numbers[i]), 420,
                                 TextAlignment::MiddleCenter, tints[i]);
            Place(n->sceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -20}, {600, 600});
            *slots[i] = n->transform();
        }
        count->audio3 = SoundBank::Get("countin_beep");
        count->audio1 = SoundBank::Get("countin_go");
        return root;
    });
}

SceneObject* BuildHud(FallInHole* fih) {
    // The heads-up display draws over "Canvas".
    SceneObject* canvas = UI(ObjectNames::Canvas, nullptr);
    canvas->rectTransform()->SetRootSize({1080, 1920});
    canvas->AddComponent<vx::Canvas>()->sortingOrder = 0;

    SceneObject* stage = UI(Tags::StageCanvas, nullptr);
    stage->SetTag(std::string(Tags::StageCanvas));
    stage->rectTransform()->SetRootSize({1080, 1920});
    stage->AddComponent<vx::Canvas>()->sortingOrder = 10;
    return BuildCanvas(stage, fih);
}

}  // namespace LevelParts
