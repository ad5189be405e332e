// The start menu scene "StartMenu": the title over the star field, the big play button, the
// round buttons for settings, rankings, credits and the maker's other games, the coin chip,
// the quit button, the sign-in button and the status line; three pop-up panels that slide
// up over a dimmed backdrop; the tutorial with its pointing hand; a black panel for fades.
// Every caption follows the chosen language at once.
#include "scenes/StartMenuScene.h"

#include <memory>

#include "art/Icons.h"
#include "audio/GameMixer.h"
#include "audio/MusicManager.h"
#include "ball/MenuCameraTilt.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "scenes/MenuScenes.h"
#include "scenes/SceneKit.h"
#include "services/GooglePlayServicesManager.h"
#include "tools/TakeScreenShot.h"
#include "ui/ButtonManager.h"
#include "ui/GhostSwitch.h"
#include "ui/InfoTexts.h"
#include "ui/TranslatedText.h"
#include "ui/UiKit.h"

using namespace vx;
using namespace UiKit;

namespace StartMenuScene {
namespace {

const Color kPanelBody = Color::FromBytes(30, 33, 82);
const Color kRowTint = Color::FromBytes(46, 50, 112);
const Color kBlue = Color::FromBytes(52, 120, 230);
const Color kTeal = Color::FromBytes(28, 160, 170);

// Glyphs of the system font, drawn white on the round buttons.
constexpr const char* kGear = "\xE2\x9A\x99";     // U+2699
constexpr const char* kStar = "\xE2\x98\x85";     // U+2605
constexpr const char* kInfo = "\xE2\x84\xB9";     // U+2139
constexpr const char* kGrid = "\xE2\x98\xB0";     // U+2630
constexpr const char* kPlay = "\xE2\x96\xB6";     // U+25B6
constexpr const char* kHand = "\xE2\x98\x9D";     // U+261D
constexpr const char* kCross = "\xE2\x9C\x96";    // U+2716
constexpr const char* kNote = "\xE2\x99\xAB";     // U+266B
constexpr const char* kSpeaker = "\xE2\x99\xAA";  // U+266A
constexpr const char* kCheck = "\xE2\x9C\x93";    // U+2713

// The pivot is set after Place, so pos runs from the anchor to the middle of the object. A close
// button at anchor {1, 1}, pos {-70, -70} and size 110 therefore covers 15 to 125 units in from
// the panel's right and top edges.
RectTransform* Centre(SceneObject* o, Vector2 anchor, Vector2 pos, Vector2 size) {
    RectTransform* r = Place(o, anchor, pos, size);
    r->SetPivot({0.5f, 0.5f});
    return r;
}

// The label is made empty because Translate supplies its words. Best fit lets a long translation
// shrink to 55 percent of the asked size, so a caption of 40 may go down to 22.
Text* Caption(const std::string& name, SceneObject* parent, const std::string& phrase, float size,
              Color color = Color::White()) {
    Text* t = Label(name, parent, "", size, color);
    Translate(t, phrase);
    t->bestFit = true;
    t->minFontSize = size * 0.55f;
    return t;
}

// The object must already have its Button, since the lookup result is used unchecked. The handler
// keeps a Ref to the manager and tests it at each press, so a press that comes when the manager is
// gone does nothing.
Button* Bind(SceneObject* o, ButtonManager* bm, void (ButtonManager::*op)()) {
    Button* b = o->GetComponent<Button>();
    Ref<ButtonManager> self(bm);
    b->AddSceneListener([self, op] {
        if (self) (self.get()->*op)();
    });
    return b;
}

// A rounded button with a caption that follows the language.
SceneObject* WordButton(const std::string& name, SceneObject* parent, Color color,
                        const std::string& phrase, Vector2 size, float fontSize = 56) {
    // The button is made with empty text, then its label is found by the name TextButton gives it,
    // the button's name plus "Text". The play and sign-in buttons rely on the same naming.
    SceneObject* b = TextButton(name, parent, color, "", size, fontSize);
    Translate(b->FindChild(name + "Text")->GetComponent<Text>(), phrase);
    return b;
}

// A round button with a glyph and a caption under it.
SceneObject* RoundButton(const std::string& name, SceneObject* parent, Color color,
                         const char* glyph, const std::string& phrase, Vector2 pos) {
    SceneObject* b = UI(name, parent);
    Centre(b, {0.5f, 0.5f}, pos, {190, 190});
    Image* body = b->AddComponent<Image>();
    body->sprite = Icons::Circle();
    body->color = color;
    b->AddComponent<Button>()->targetGraphic = body;
    Text* g = Label(name + "Glyph", b, glyph, 104);
    g->sceneObject()->rectTransform()->Stretch(0, 8, 0, 0);
    Text* c = Caption(name + "Caption", b, phrase, 40, kSoftWhite);
    // Anchored to the circle's bottom edge and 60 high, the caption covers 20 to 80 units below
    // it. It lies outside the 190 by 190 body, so leave that room when placing a round button.
    Centre(c->sceneObject(), {0.5f, 0.0f}, {0, -50}, {250, 60});
    return b;
}

// A bool "In" that shows the object (0 to 1) and hides it again, by a CanvasGroup's alpha,
// optionally sliding the child `slide` up from below. Real time: menus animate whatever
// the time scale.
Animator* InOutAnimator(SceneObject* o, const char* boolName, const std::string& slide,
                        float seconds, bool startShown = false) {
    // The clips fade through a CanvasGroup, so there must be one before they play. One that is
    // already on the object is kept.
    if (!o->GetComponent<CanvasGroup>()) o->AddComponent<CanvasGroup>();
    // The setter finds the group anew on the object it is given, so the clips hold no pointer to
    // it.
    auto alpha = [](SceneObject& s, float a) {
        if (auto* g = s.GetComponent<CanvasGroup>()) g->alpha = a;
    };
    // "Hidden" and "Shown" have a single key and serve as resting poses, while "In" and "Out" do
    // the moving. Just one of the two poses is added below, as the starting state.
    auto hidden = std::make_shared<AnimationClip>("Hidden", 0.01f);
    auto in = std::make_shared<AnimationClip>("In", seconds);
    auto out = std::make_shared<AnimationClip>("Out", seconds);
    auto shown = std::make_shared<AnimationClip>("Shown", 0.01f);
    hidden->Float("", {{0.0f, 0.0f}}, alpha);
    shown->Float("", {{0.0f, 1.0f}}, alpha);
    // The fade-in is done at 70 percent of the time while a slide uses all of it: with 0.35
    // seconds the panel is opaque at 0.245 and still settling. The fade-out takes the full time.
    in->Float("", {{0.0f, 0.0f}, {seconds * 0.7f, 1.0f}}, alpha);
    out->Float("", {{0.0f, 1.0f}, {seconds, 0.0f}}, alpha);
    if (!slide.empty()) {
        // The resting pose must hold the slide's offset too, so that a hidden panel waits 1400
        // units down, where "In" begins and "Out" ends. Change the distance in all three clips
        // together.
        hidden->AnchoredPosition(slide, {{0.0f, Vector2(0, -1400)}});
        in->AnchoredPosition(slide,
                             {{0.0f, Vector2(0, -1400), Ease::OutCirc}, {seconds, Vector2(0, 0)}});
        out->AnchoredPosition(slide,
                              {{0.0f, Vector2(0, 0), Ease::InQuad}, {seconds, Vector2(0, -1400)}});
        shown->AnchoredPosition(slide, {{0.0f, Vector2(0, 0)}});
    }
    auto* anim = o->AddComponent<Animator>();
    anim->updateMode = AnimatorUpdateMode::UnscaledTime;
    // Objects with this animator can be switched off and on again, as the backdrop is. Keeping the
    // state stops that from putting the animator back to its first state.
    anim->keepStateOnDisable = true;
    // The starting pose goes in first and the bool below gets the matching value, so the two agree
    // until a caller changes the bool.
    anim->AddState(startShown ? "Shown" : "Hidden", startShown ? shown : hidden);
    anim->AddState("In", in);
    anim->AddState("Out", out);
    anim->AddBool(boolName, startShown);
    // Both transitions leave from any state, so callers just set the bool: true plays "In" and
    // false plays "Out".
    anim->AddAnyStateTransition("In").WhenBool(boolName, true);
    anim->AddAnyStateTransition("Out").WhenBool(boolName, false);
    return anim;
}

// A full-screen plain colour that catches pointers.
Image* Cover(SceneObject* o, Color c) {
    o->rectTransform()->Stretch();
    Image* img = o->AddComponent<Image>();
    img->color = c;
    return img;
}

// ---------------------------------------------------------------- main canvas

void Title(SceneObject* canvas) {
    // The qualified name is needed, because a bare Title here would find this one-argument
    // function. The shared title has to be built before the next line can find its "SubtitleText".
    MenuScenes::Title(canvas, 420);
    Translate(canvas->FindDescendant("SubtitleText")->GetComponent<Text>(), "Tagline");
}

SceneObject* CoinChip(SceneObject* canvas) {
    SceneObject* chip = UI("CoinsChip", canvas);
    Place(chip, {0.0f, 1.0f}, {40, -60}, {330, 110});
    Rounded(chip, Color(1, 1, 1, 0.12f))->raycastTarget = false;
    SceneObject* icon = UI("CoinsIcon", chip);
    // Centred at 60 and 84 wide, the icon covers 18 to 102 units from the chip's left edge. The
    // number next to it is placed at 116.
    Centre(icon, {0.0f, 0.5f}, {60, 0}, {84, 84});
    Picture(icon, Icons::Coin());
    Text* coins = Label("CoinsText", chip, "0", 60, kGold, TextAlignment::MiddleLeft);
    Place(coins->sceneObject(), {0.0f, 0.5f}, {116, 0}, {200, 100});
    coins->sceneObject()->AddComponent<ReadCoinsScore>();
    return chip;
}

// Builds the lowest canvas, at order 0, with the backdrop at 10, the pop-ups at 11, the tutorial
// at 20 and the fade at 50. On the way it gives bm the play button's animator and gpgs its button
// image and two labels, so both managers must exist before the call.
SceneObject* BuildMainCanvas(ButtonManager* bm, GooglePlayServicesManager* gpgs) {
    SceneObject* canvas = CanvasRoot("MainCanvas", 0);
    Title(canvas);
    CoinChip(canvas);

    SceneObject* quit = UI("ButtonExit", canvas);
    Place(quit, {1.0f, 1.0f}, {-40, -50}, {130, 130});
    Image* quitBody = Rounded(quit, kPurple);
    Icons::UsePanel(quitBody, Icons::ButtonShape());
    quit->AddComponent<Button>()->targetGraphic = quitBody;
    SceneObject* quitIcon = UI("ButtonExitIcon", quit);
    Centre(quitIcon, {0.5f, 0.5f}, {0, 4}, {84, 84});
    Picture(quitIcon, Icons::Exit());
    Bind(quit, bm, &ButtonManager::ButtonExit);

    // The play button shrinks away ("Out") when pressed.
    SceneObject* play = TextButton("ButtonPlay", canvas, kGreen, "", {620, 230}, 110);
    Centre(play, {0.5f, 0.5f}, {0, 20}, {620, 230});
    Text* playText = play->FindChild("ButtonPlayText")->GetComponent<Text>();
    // The third argument is put in front of the translated word, so the play glyph and two spaces
    // stay when the language changes.
    Translate(playText, "PLAY", std::string(kPlay) + "  ");
    Bind(play, bm, &ButtonManager::ButtonPlay);
    // The loop swells the button to 1.05 at 0.8 seconds and ends on the scale it began with, so
    // there is no jump when it starts over.
    auto idle = std::make_shared<AnimationClip>("Idle", 1.6f, true);
    idle->LocalScale("", {{0.0f, Vector3(1.0f), Ease::InOutQuad},
                          {0.8f, Vector3(1.05f), Ease::InOutQuad},
                          {1.6f, Vector3(1.0f)}});
    auto out = std::make_shared<AnimationClip>("Out", 0.3f);
    out->LocalScale("", {{0.0f, Vector3(1.0f), Ease::InQuad}, {0.3f, Vector3(0.0f)}});
    auto* playAnim = play->AddComponent<Animator>();
    playAnim->updateMode = AnimatorUpdateMode::UnscaledTime;
    playAnim->AddState("Idle", idle);
    playAnim->AddState("Out", out);
    // "Out" ends at scale zero and no transition leads back to "Idle". The trigger's name has to
    // match what the manager fires through playButtonAnim.
    playAnim->AddAnyStateTransition("Out").WhenTrigger("Out");
    bm->playButtonAnim = playAnim;

    // A second, quieter way in: the level list straight away.
    SceneObject* play2 = WordButton("ButtonPlay2", canvas, kBlue, "Levels", {420, 120}, 52);
    Centre(play2, {0.5f, 0.5f}, {0, -190}, {420, 120});
    Bind(play2, bm, &ButtonManager::ButtonPlay2);

    // A row ties a button's look to the manager method it calls, and the order of the rows is the
    // order on screen from left to right.
    struct Round {
        const char* name;
        Color color;
        const char* glyph;
        const char* phrase;
        void (ButtonManager::*op)();
    } rounds[] = {
        {"ButtonSettings", kPurple, kGear, "Settings", &ButtonManager::ButtonSettings},
        {"ButtonRankings", kOrange, kStar, "Rankings", &ButtonManager::ButtonRankings},
        {"ButtonCredits", kTeal, kInfo, "Credits", &ButtonManager::ButtonCredits},
        {"ButtonMoreGames", kBlue, kGrid, "MoreGames", &ButtonManager::ButtonMoreGames},
    };
    // The centres fall at -375, -125, 125 and 375, even about the middle. Circles of 190 leave
    // gaps of 60, but the 250-wide captions meet edge to edge. A fifth button needs a new start
    // and step as well as a higher count.
    for (int i = 0; i < 4; ++i) {
        SceneObject* b = RoundButton(rounds[i].name, canvas, rounds[i].color, rounds[i].glyph,
                                     rounds[i].phrase, {-375.0f + 250.0f * i, -360});
        Bind(b, bm, rounds[i].op);
    }

    // Sign-in button and status line at the bottom.
    SceneObject* sign =
        TextButton("PlayServicesBtn", canvas, GooglePlayServicesManager::SignedOutColour(), "",
                   {560, 130}, 42);
    // Centred 320 up and 130 high, the button covers 255 to 385 units from the bottom. The status
    // line below it covers 168 to 252, which leaves a gap of just 3, so move them together.
    Centre(sign, {0.5f, 0.0f}, {0, 320}, {560, 130});
    Bind(sign, bm, &ButtonManager::ButtonGPGS);
    gpgs->PlayServicesBtn = sign->GetComponent<Image>();
    Text* signText = sign->FindChild("PlayServicesBtnText")->GetComponent<Text>();
    // Renamed after the lookup above, which needs the name TextButton gave. From here on the label
    // is found as "PlayServicesText".
    signText->sceneObject()->SetName("PlayServicesText");
    signText->lineSpacing = 0.9f;
    gpgs->PlayServicesText = signText;
    Text* status = Label("StatusText", canvas, "", 34, Color(1, 1, 1, 0.7f));
    status->fontStyle = FontStyle::Normal;
    // Above the banner advert.
    Centre(status->sceneObject(), {0.5f, 0.0f}, {0, 210}, {1000, 84});
    gpgs->statusText = status;
    return canvas;
}

// ---------------------------------------------------------------- pop-up panels

// A panel body with a title ribbon and a close button; returns the body.
SceneObject* Panel(const std::string& name, SceneObject* parent, const std::string& title,
                   ButtonManager* bm, float height) {
    // The name must begin with "Panel": the close button takes its name from what follows the
    // first five characters, and substr throws on a name shorter than that. The caller passes a
    // height that fits its own contents, which hang from the top edge by fixed offsets.
    SceneObject* panel = UI(name, parent);
    Centre(panel, {0.5f, 0.5f}, {0, -40}, {960, height});
    Rounded(panel, kPanelBody);
    SceneObject* ribbon = UI(name + "Ribbon", panel);
    // Centred on the panel's top edge, so 70 of its 140 units stick out above and the lower 70
    // cover the top of the body. Contents have to start below that.
    Centre(ribbon, {0.5f, 1.0f}, {0, 0}, {640, 140});
    Rounded(ribbon, kPurple)->raycastTarget = false;
    Caption(name + "Title", ribbon, title, 72)
        ->sceneObject()
        ->rectTransform()
        ->Stretch(20, 10, 20, 10);
    // "PanelSettings" closes by "ButtonCloseSettings", and so on.
    SceneObject* close = UI("ButtonClose" + name.substr(5), panel);
    Centre(close, {1.0f, 1.0f}, {-70, -70}, {110, 110});
    Image* body = close->AddComponent<Image>();
    body->sprite = Icons::Circle();
    body->color = kRed;
    close->AddComponent<Button>()->targetGraphic = body;
    Label(close->name() + "Glyph", close, kCross, 56)->sceneObject()->rectTransform()->Stretch();
    // The panels made here share one close method, which is not told which of them was showing.
    Bind(close, bm, &ButtonManager::ButtonClosePanel);
    // Switched off before the caller adds the contents, so those are built under an inactive
    // panel. Lookups through FindChild on the panel still have to work in that state, as
    // BuildSettings uses them.
    panel->SetActive(false);
    return panel;
}

// A labelled row inside a panel, its caption on the left.
SceneObject* Row(const std::string& name, SceneObject* panel, const std::string& phrase, float y) {
    // y is the row's middle, measured from the panel's top. A row at -170 covers 95 to 245 and the
    // next at -340 covers 265 to 415, so a step of 170 leaves a gap of 20.
    SceneObject* row = UI(name, panel);
    Centre(row, {0.5f, 1.0f}, {0, y}, {860, 150});
    Rounded(row, kRowTint, 0.6f)->raycastTarget = false;
    Text* caption = Caption(name + "Caption", row, phrase, 52);
    caption->alignment = TextAlignment::MiddleLeft;
    Place(caption->sceneObject(), {0.0f, 0.5f}, {40, 0}, {400, 100});
    return row;
}

// A mute switch: on means muted, shown by a red cross over the glyph.
Toggle* MuteToggle(const std::string& name, SceneObject* row, const char* glyph, float x) {
    SceneObject* t = UI(name, row);
    // x is measured from the row's right edge to the middle of the switch: at -90 it covers 30 to
    // 150 units in from that edge.
    Centre(t, {1.0f, 0.5f}, {x, 0}, {120, 120});
    Image* body = t->AddComponent<Image>();
    body->sprite = Icons::Circle();
    body->color = kGreen;
    auto* toggle = t->AddComponent<Toggle>();
    toggle->targetGraphic = body;
    Label(name + "Glyph", t, glyph, 72)->sceneObject()->rectTransform()->Stretch();
    Text* mark = Label(name + "Mark", t, kCross, 96, kRed);
    mark->sceneObject()->rectTransform()->Stretch();
    mark->raycastTarget = false;
    // The toggle shows and hides this graphic with its value, while targetGraphic is the green
    // body. That is why the cross, not the glyph, tells muted from heard.
    toggle->graphic = mark;
    return toggle;
}

// Fills the panel from the top by hand-set offsets: rows at -170, -340, -510 and -680, then
// buttons at -860 and -1040. The last button ends at 1110 of the 1250 units, and the version line
// covers 1170 to 1230. Another row means moving what follows it and raising the height.
SceneObject* BuildSettings(SceneObject* parent, ButtonManager* bm) {
    SceneObject* panel = Panel("PanelSettings", parent, "Settings", bm, 1250);
    Row("SoundRow", panel, "Sound", -170);
    Toggle* sound = MuteToggle("SoundToggle", panel->FindChild("SoundRow"), kSpeaker, -90);
    Row("MusicRow", panel, "Music", -340);
    Toggle* music = MuteToggle("MusicToggle", panel->FindChild("MusicRow"), kNote, -90);
    // The manager gets both toggles before the listeners are added. The listeners drop the new
    // value, because SoundToggle and MusicToggle take no argument.
    bm->soundToggle = sound;
    bm->musicToggle = music;
    Ref<ButtonManager> self(bm);
    sound->onValueChanged.AddSceneListener([self](bool) {
        if (self) self->SoundToggle();
    });
    music->onValueChanged.AddSceneListener([self](bool) {
        if (self) self->MusicToggle();
    });

    // The best run's ghost: a translucent ball shown as the switch's glyph.
    SceneObject* ghostRow = Row("GhostRow", panel, "Ghosts", -510);
    // Wider than the 400 that Row gives, so this caption has more room before best fit shrinks it.
    // The switch begins 710 units into the 860-wide row, which limits how far it can grow.
    ghostRow->FindChild("GhostRowCaption")->rectTransform()->SetSizeDelta({580, 100});
    // The glyph is left empty because the ball image below takes its place.
    Toggle* ghost = MuteToggle("GhostToggle", ghostRow, "", -90);
    SceneObject* ghostBall = UI("GhostToggleBall", ghost->sceneObject());
    // A margin of 30 on each side leaves a ball 60 across inside the 120-wide switch.
    ghostBall->rectTransform()->Stretch(30, 30, 30, 30);
    Image* ghostImage = ghostBall->AddComponent<Image>();
    ghostImage->sprite = Icons::Circle();
    ghostImage->color = Color(1, 1, 1, 0.55f);
    ghostImage->raycastTarget = false;
    // Children are drawn in order and the ball was added last. Moving it to the front of the list
    // puts it under the red cross, which it would otherwise cover.
    ghostBall->transform()->SetSiblingIndex(0);
    ghost->sceneObject()->AddComponent<GhostSwitch>();
    // Tied to the tap and not to the value, unlike the two switches above. The manager only
    // supplies the click sound here and is given no field for this switch.
    ghost->onClick.AddSceneListener([self] {
        if (self) self->PlayClickSound();
    });

    SceneObject* langRow = Row("LanguageRow", panel, "Language", -680);
    SceneObject* drop = UI("DropdownLanguage", langRow);
    // Centred 230 from the right and 400 wide, it ends 30 units from the row's edge, in line with
    // the switches above.
    Centre(drop, {1.0f, 0.5f}, {-230, 0}, {400, 110});
    Image* dropBody = Rounded(drop, Color::FromBytes(250, 250, 252), 0.6f);
    auto* dropdown = drop->AddComponent<Dropdown>();
    dropdown->targetGraphic = dropBody;
    Text* dropCaption =
        Label("DropdownLanguageCaption", drop, "", 48, Color::FromBytes(40, 44, 60));
    dropCaption->sceneObject()->rectTransform()->Stretch(24, 4, 24, 4);
    dropdown->captionText = dropCaption;
    dropdown->listStyle.fontSize = 48;
    // Set before the listener is added, which drops the chosen index: LanguageSelect takes no
    // argument.
    bm->dropdownLanguage = dropdown;
    dropdown->onValueChanged.AddSceneListener([self](int) {
        if (self) self->LanguageSelect();
    });

    SceneObject* calibrate =
        WordButton("ButtonCalibrate", panel, kTeal, "Calibrate", {410, 140}, 48);
    // This button and the next are 410 wide and centred at -220 and 220, so they cover -425 to -15
    // and 15 to 425. That leaves 30 between them and keeps the pair within the 860 width of the
    // rows.
    Centre(calibrate, {0.5f, 1.0f}, {-220, -860}, {410, 140});
    Bind(calibrate, bm, &ButtonManager::Calibrate);
    SceneObject* reset =
        WordButton("ButtonResetCalibration", panel, kBlue, "ResetCalibration", {410, 140}, 48);
    Centre(reset, {0.5f, 1.0f}, {220, -860}, {410, 140});
    Bind(reset, bm, &ButtonManager::AskForResetCalibration);
    SceneObject* erase =
        WordButton("ButtonResetGameProgress", panel, kRed, "EraseProgress", {860, 140}, 48);
    Centre(erase, {0.5f, 1.0f}, {0, -1040}, {860, 140});
    Bind(erase, bm, &ButtonManager::ButtonResetGameProgress);
    Text* version = Label("VersionText", panel, "", 34, Color(1, 1, 1, 0.6f));
    version->fontStyle = FontStyle::Normal;
    Centre(version->sceneObject(), {0.5f, 0.0f}, {0, 50}, {800, 60});
    version->sceneObject()->AddComponent<PrintAppVersion>();
    return panel;
}

SceneObject* BuildRankings(SceneObject* parent, ButtonManager* bm) {
    SceneObject* panel = Panel("PanelRankings", parent, "Rankings", bm, 1200);
    SceneObject* ach =
        WordButton("ButtonAchievements", panel, kOrange, "Achievements", {410, 150}, 50);
    Centre(ach, {0.5f, 1.0f}, {-220, -190}, {410, 150});
    Bind(ach, bm, &ButtonManager::ButtonAchievements);
    SceneObject* board =
        WordButton("ButtonLeaderboard", panel, kBlue, "Leaderboard", {410, 150}, 50);
    Centre(board, {0.5f, 1.0f}, {220, -190}, {410, 150});
    Bind(board, bm, &ButtonManager::ButtonLeaderboard);

    // Statistics: captions on the left, the values filled from the saved keys on the right.
    SceneObject* stats = UI("StatisticsBox", panel);
    // The box is placed by its middle: at -730 and 840 high it covers 310 to 1150 of the panel's
    // 1200 units. The two buttons above end at 265.
    Centre(stats, {0.5f, 1.0f}, {0, -730}, {860, 840});
    Rounded(stats, kRowTint, 0.6f)->raycastTarget = false;
    Text* heading = Caption("StatisticsTitle", stats, "Statistics", 56, kGold);
    Centre(heading->sceneObject(), {0.5f, 1.0f}, {0, -60}, {800, 80});
    // Captions and values are two labels of ten lines each with the same font and spacing,
    // so each value stays on its caption's line.
    Text* captions = Label("StatsCaptions", stats, "", 40, kSoftWhite, TextAlignment::UpperLeft);
    captions->fontStyle = FontStyle::Normal;
    captions->lineSpacing = 1.5f;
    // The top offset of -120, the height, the font size and the line spacing are repeated for the
    // values below. A change to one label alone would put the numbers off their captions.
    Place(captions->sceneObject(), {0.0f, 1.0f}, {40, -120}, {560, 740});
    // One phrase makes one line, so the values from StatsReader have to come in this same order.
    // Adding or moving a phrase here calls for the same change there.
    TranslateLines(captions, {"StatPlayedTime", "StatLevelsPlayed", "StatStars",
                              "StatCoinsCollected", "StatCoinsSpent", "StatFallsInHole",
                              "StatFallsInWater", "StatCannonHits", "StatHintsUsed",
                              "StatCredits"});
    Text* values = Label("StatsText", stats, "", 40, Color::White(), TextAlignment::UpperRight);
    values->lineSpacing = 1.5f;
    Place(values->sceneObject(), {1.0f, 1.0f}, {-40, -120}, {300, 740});
    values->sceneObject()->AddComponent<StatsReader>();
    return panel;
}

SceneObject* BuildCredits(SceneObject* parent, ButtonManager* bm) {
    SceneObject* panel = Panel("PanelCredits", parent, "Credits", bm, 1240);
    Text* about = Label("AboutText", panel, "", 40, kSoftWhite, TextAlignment::UpperCenter);
    about->fontStyle = FontStyle::Normal;
    about->wrap = true;
    // The text wraps, and if it is still too long it shrinks from 40 down to 26 at the least.
    about->bestFit = true;
    about->minFontSize = 26;
    about->sceneObject()->rectTransform()->Stretch(60, 50, 60, 120);
    about->sceneObject()->AddComponent<ReadCredits>();
    bm->aboutText = about;
    return panel;
}

// ---------------------------------------------------------------- tutorial

SceneObject* BuildTutorial(ButtonManager* bm) {
    // Has a canvas of its own, above the pop-ups at 11 and below the fade at 50. It is not made by
    // Panel, so it has no cross and is closed by its bottom button.
    SceneObject* canvas = CanvasRoot("TutorialCanvas", 20);
    SceneObject* panel = UI("TutorialPanel", canvas);
    Centre(panel, {0.5f, 0.5f}, {0, 0}, {960, 1500});
    Rounded(panel, kPanelBody);
    SceneObject* ribbon = UI("TutorialRibbon", panel);
    Centre(ribbon, {0.5f, 1.0f}, {0, 0}, {700, 140});
    Rounded(ribbon, kPurple)->raycastTarget = false;
    Caption("TutorialTitle", ribbon, "HowToPlay", 72)
        ->sceneObject()
        ->rectTransform()
        ->Stretch(20, 10, 20, 10);

    // A phone that tilts, and the hand that tilts it.
    SceneObject* phone = UI("TutorialPhone", panel);
    Centre(phone, {0.5f, 1.0f}, {0, -400}, {300, 480});
    Rounded(phone, Color::FromBytes(12, 14, 30))->raycastTarget = false;
    SceneObject* screen = UI("TutorialPhoneScreen", phone);
    screen->rectTransform()->Stretch(20, 40, 20, 40);
    Rounded(screen, Color::FromBytes(120, 84, 48), 0.4f)->raycastTarget = false;
    SceneObject* ball = UI("TutorialBall", screen);
    Centre(ball, {0.5f, 0.5f}, {0, 0}, {70, 70});
    Picture(ball, Icons::Circle(), Color::FromBytes(236, 236, 250));
    SceneObject* goal = UI("TutorialGoal", screen);
    Centre(goal, {0.5f, 0.5f}, {70, 140}, {60, 60});
    Picture(goal, Icons::Circle(), Color::FromBytes(20, 12, 8));
    auto roll = std::make_shared<AnimationClip>("Roll", 2.4f, true);
    // Paths start at the phone, which holds the animator, so renaming the screen or the ball
    // breaks this track. The empty path below means the phone itself.
    roll->AnchoredPosition("TutorialPhoneScreen/TutorialBall",
                           {{0.0f, Vector2(-60, -120), Ease::InOutQuad},
                            {1.2f, Vector2(60, 60), Ease::InOutQuad},
                            {2.4f, Vector2(-60, -120)}});
    // The key times match the ball's: it is at the left while the phone is turned to 10 degrees
    // and at the right at -10, so the ball seems to follow the tilt. Change the times in both
    // tracks.
    roll->LocalEulerAngles("", {{0.0f, Vector3(0, 0, 10), Ease::InOutQuad},
                                {1.2f, Vector3(0, 0, -10), Ease::InOutQuad},
                                {2.4f, Vector3(0, 0, 10)}});
    auto* phoneAnim = phone->AddComponent<Animator>();
    phoneAnim->updateMode = AnimatorUpdateMode::UnscaledTime;
    phoneAnim->AddState("Roll", roll);

    SceneObject* hand = UI("Hand", panel);
    Centre(hand, {0.5f, 1.0f}, {200, -560}, {200, 200});
    Label("HandGlyph", hand, kHand, 170, kGold)->sceneObject()->rectTransform()->Stretch();
    auto bob = std::make_shared<AnimationClip>("Point", 1.2f, true);
    // These are full positions, not offsets, and the first and last equal the one set above. To
    // move the hand, change the clip as well, or the animation takes it back.
    bob->AnchoredPosition("", {{0.0f, Vector2(200, -560), Ease::InOutQuad},
                               {0.6f, Vector2(170, -520), Ease::InOutQuad},
                               {1.2f, Vector2(200, -560)}});
    auto* handAnim = hand->AddComponent<Animator>();
    handAnim->updateMode = AnimatorUpdateMode::UnscaledTime;
    handAnim->AddState("Point", bob);
    hand->SetActive(false);

    const char* steps[] = {"TutorialTilt", "TutorialCoins", "TutorialGoal", "TutorialSlowMotion"};
    const char* marks[] = {kCheck, kCheck, kCheck, kCheck};
    for (int i = 0; i < 4; ++i) {
        Text* t = Caption(std::string("TutorialStep") + std::to_string(i + 1), panel, steps[i], 44,
                          kSoftWhite);
        // Caption has bound the bare phrase already; binding it again puts the check mark and two
        // spaces in front.
        Translate(t, steps[i], std::string(marks[i]) + "  ");
        t->alignment = TextAlignment::MiddleLeft;
        t->fontStyle = FontStyle::Normal;
        // The steps lie at -720, -840, -960 and -1080 from the panel's top. With a height of 110,
        // a step of 120 leaves 10 between them.
        Place(t->sceneObject(), {0.0f, 1.0f}, {70, -720.0f - 120.0f * i}, {820, 110});
    }
    SceneObject* close = WordButton("ButtonCloseTutorial", panel, kGreen, "LetsGo", {520, 170}, 72);
    Centre(close, {0.5f, 0.0f}, {0, 130}, {520, 170});
    Bind(close, bm, &ButtonManager::CloseTutorialPanel);

    // Shown: fades and pops in each time it is shown; the trigger "Out" fades it away.
    AddDialogAnimator(canvas, Motion::Fade);
    return canvas;
}

}  // namespace

// Both managers are made before the canvases, since the builders fill in their fields and bind
// buttons to them. The canvases then go in from back to front, apart from the tutorial's place by
// number, and the fade comes last on top.
void Build(Scene&) {
    SceneKit::AddGlobalSettings();
    SceneKit::AddSceneLoader();
    SceneKit::AddAdMobLoader();
    SceneKit::AddDialogCanvas();
    MusicManager::Create();  // the first menu makes the run's music player; later ones go
    SceneObject::Create("TakeScreenShot")->AddComponent<TakeScreenShot>();

    // Space behind the menu; the camera drifts with the tilt while nothing is open.
    MenuScenes::SpaceCamera()->AddComponent<MenuCameraTilt>();

    SceneObject* managers = SceneObject::Create("ButtonManager");
    // The sound source is put on the object ahead of ButtonManager, so it is already there when
    // the manager wakes.
    AudioSource* click = GameMixer::Route(managers->AddComponent<AudioSource>());
    click->clip = SoundBank::Get("click");
    auto* gpgs =
        SceneObject::Create("GooglePlayServicesManager")->AddComponent<GooglePlayServicesManager>();
    // Configured before it wakes: the builder opens a build, so Awake waits for the fields.
    auto* bm = managers->AddComponent<ButtonManager>();

    bm->mainCanvas = BuildMainCanvas(bm, gpgs);

    SceneObject* blurCanvas = CanvasRoot("BackdropCanvas", 10);
    SceneObject* backdrop = UI("PanelBackgroundBlur", blurCanvas);
    Cover(backdrop, kShade);
    // With no slide name the backdrop just fades, in 0.3 seconds, while the panels above it take
    // 0.35.
    bm->backgroundFadeAnim = InOutAnimator(backdrop, "In", "", 0.3f);
    // A Cover takes pointers over the whole screen, so the backdrop starts switched off to leave
    // the menu under it within reach.
    backdrop->SetActive(false);
    bm->panelBackgroundBlur = backdrop;

    SceneObject* popup = CanvasRoot("PopupCanvas", 11);
    SceneObject* panels = UI("PopupPanels", popup);
    panels->rectTransform()->Stretch();
    bm->panelSettings = BuildSettings(panels, bm);
    bm->panelRankings = BuildRankings(panels, bm);
    bm->panelCredits = BuildCredits(panels, bm);
    // The animator sits on the canvas and slides the "PopupPanels" child, so one animation serves
    // the three panels. The name passed must match that child's.
    bm->popupPanelAnim = InOutAnimator(popup, "In", "PopupPanels", 0.35f);
    bm->popupCanvas = popup;

    bm->tutorialCanvas = BuildTutorial(bm);

    SceneObject* fadeCanvas = CanvasRoot("FadeCanvas", 50);
    SceneObject* black = UI("PanelFadeToBlack", fadeCanvas);
    Cover(black, Color(0, 0, 0, 1));
    // The scene opens in black and clears; "Black" fades back to black before a load.
    Animator* fade = InOutAnimator(black, "Black", "", 0.5f, true);
    // The animator starts in "Shown" with the bool true, which is full black. Setting it to false
    // at once starts "Out", which clears the screen over half a second; without this line the menu
    // would stay black.
    fade->SetBool("Black", false);
    bm->fadeAnim = fade;
    bm->panelFadeToBlack = black;
}

}  // namespace StartMenuScene
