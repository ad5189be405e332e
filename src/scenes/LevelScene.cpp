#include "scenes/LevelScene.h"

#include <cctype>

#include "ball/Billboard.h"
#include "ball/CameraMovement.h"
#include "ball/PlayerController.h"
#include "ball/sombraBola.h"
#include "ball/spriteBola.h"
#include "level/CountIn.h"
#include "level/FallInHole.h"
#include "level/LevelFile.h"
#include "level/SpinCoin.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Framing.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Textures.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "art/Icons.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"

using namespace vx;

namespace LevelScene {
namespace {

constexpr float kWallHeight = 0.6f;
constexpr float kCoinHeight = 0.35f;

// Places an object at a level position (see ToWorld).
SceneObject* Make(const char* name, SceneObject* parent, const Vector3& levelPos,
                  const char* tag = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->transform()->SetPosition(ToWorld(levelPos));
    if (tag) o->SetTag(tag);
    return o;
}

template <class C>
C* Trigger(SceneObject* o) {
    C* c = o->AddComponent<C>();
    c->isTrigger = true;
    return c;
}

SceneObject* UI(const char* name, SceneObject* parent) {
    return SceneObject::CreateUI(name, parent);
}

RichText* Label(const char* name, SceneObject* parent, const std::string& text = "") {
    SceneObject* o = UI(name, parent);
    RichText* t = o->AddComponent<RichText>();
    t->SetText(text);
    return t;
}

// Floor: one triangle mesh of every cell's top, so the ball rolls over cell edges as over
// one surface.
void BuildFloor(const LevelData& level, SceneObject* board) {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    auto vertexIndex = [&](int col, int row) {
        return static_cast<uint32_t>(row * (level.width + 1) + col);
    };
    for (int row = 0; row <= level.height; ++row)
        for (int col = 0; col <= level.width; ++col)
            vertices.push_back(ToWorld(Vector3(static_cast<float>(col) - level.width * 0.5f, 0.0f,
                                               static_cast<float>(row) - level.height * 0.5f)));
    for (int row = 0; row < level.height; ++row)
        for (int col = 0; col < level.width; ++col) {
            Tile t = level.At({col, row});
            if (t != Tile::Floor && t != Tile::Wall) continue;
            uint32_t a = vertexIndex(col, row), b = vertexIndex(col + 1, row),
                     c = vertexIndex(col + 1, row + 1), d = vertexIndex(col, row + 1);
            // Wound so the normal points up (+Y).
            indices.insert(indices.end(), {a, d, c, a, c, b});
        }
    SceneObject* floor = Make("Floor", board, Vector3(0), "Wood");
    floor->AddComponent<MeshCollider>()->SetTriangles(std::move(vertices), std::move(indices));
}

void BuildWalls(const LevelData& level, SceneObject* board) {
    for (int row = 0; row < level.height; ++row)
        for (int col = 0; col < level.width; ++col) {
            if (level.At({col, row}) != Tile::Wall) continue;
            Vector3 p = level.CellCentre({col, row});
            SceneObject* w = Make("Wall", board, p + Vector3(0, kWallHeight * 0.5f, 0), "Wood");
            w->AddComponent<BoxCollider>()->size = Vector3(1.0f, kWallHeight, 1.0f);
        }
}

void BuildHoles(const LevelData& level, SceneObject* board) {
    for (const LevelHole& h : level.holes) {
        SceneObject* a = Make("HoleAttractor", board, h.position, "holeAttractor");
        Trigger<SphereCollider>(a)->radius = 0.4f;
        Make("HoleRim", a, h.position);              // child 0
        Make("RespawnPoint", a, h.respawnPosition);  // child 1: where the ball comes back
    }
    for (const LevelWater& w : level.water) {
        SceneObject* a =
            Make("WaterAttractor", board, w.position + Vector3(0, -0.1f, 0), "WaterAttractor");
        Trigger<BoxCollider>(a)->size = Vector3(0.9f, 0.4f, 0.9f);
    }
}

void BuildGoal(const LevelData& level, SceneObject* board) {
    Vector3 g = level.goalPosition;
    SceneObject* pull = Make("GoalAttractor", board, g, "HoleAttractorMeta");
    Trigger<SphereCollider>(pull)->radius = 0.4f;
    SceneObject* detector = Make("DetectorMeta", board, g + Vector3(0, -0.55f, 0), "DetectorMeta");
    Trigger<BoxCollider>(detector)->size = Vector3(0.8f, 0.3f, 0.8f);
    // The cup the ball comes to rest in.
    SceneObject* cup = Make("GoalCup", board, g + Vector3(0, -1.0f, 0), "Wood");
    cup->AddComponent<BoxCollider>()->size = Vector3(1.0f, 0.2f, 1.0f);
}

Template SparkleTemplate(const char* name, int burst, Color color) {
    return Template(name, [name, burst, color](SceneObject* parent) {
        SceneObject* o = SceneObject::Create(name, parent);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->burstCount = burst;
        ps->startLifetime = 0.6f;
        ps->startSpeed = 2.5f;
        ps->gravity = 4.0f;
        ps->startColor = color;
        ps->endColor = color.WithAlpha(0.0f);
        ps->look = ParticleLook::Star;
        ps->startSize = 0.5f;
        ps->endSize = 0.12f;
        ps->speedRandomness = 0.5f;
        ps->lifetimeRandomness = 0.4f;
        Destroy(o, 1.5f);
        return o;
    });
}

void BuildItems(const LevelData& level, SceneObject* board) {
    for (const LevelItem& item : level.items) {
        Vector3 p = item.position + Vector3(0, kCoinHeight, 0);
        if (item.kind == ItemKind::Coin) {
            SceneObject* c = Make("Moneda", board, p, "Moneda");
            Trigger<SphereCollider>(c)->radius = 0.25f;
            c->AddComponent<SpinCoin>();
        } else if (item.kind == ItemKind::Powerup) {
            SceneObject* c = Make("Powerup2x", board, p, "Powerup2x");
            Trigger<SphereCollider>(c)->radius = 0.3f;
            c->AddComponent<SpinCoin>();
        }
    }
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

// The pause panel, which is also the fail panel.
SceneObject* BuildPausePanel(SceneObject* stage, FallInHole* fih) {
    SceneObject* pause = UI("PanelPause", stage);
    Place(pause, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {880, 1000});
    Rounded(pause, kInk);
    SceneObject* ribbon = UI("PauseTitleRibbon", pause);
    Place(ribbon, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, 0}, {700, 150});
    Rounded(ribbon, kPurple)->raycastTarget = false;
    Styled(Label("TextLosePause", pause), 80);
    Place(pause->FindChild("TextLosePause"), {0.5f, 1.0f}, {0.5f, 0.5f}, {0, 4}, {660, 130});
    SceneObject* logo = UI("LogoInPanel", pause);
    Place(logo, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -270}, {260, 260});
    Picture(logo, Icons::Pause(), kSoftWhite);
    // The player's coins: an icon and the count.
    SceneObject* coinIcon = UI("GlobalCoinsIcon", pause);
    Place(coinIcon, {0.5f, 1.0f}, {1.0f, 0.5f}, {-20, -500}, {96, 96});
    Picture(coinIcon, Icons::Coin());
    Place(
        Styled(Label("GlobalCoinsTextPausePanel", pause), 72, TextAlignment::MiddleLeft, kGoldText)
            ->sceneObject(),
        {0.5f, 1.0f}, {0.0f, 0.5f}, {0, -500}, {320, 110});
    SceneObject* resume = IconButton("ButtonResumeGame", pause, kGreen,
                                     Icons::Arrow(ArrowDirection::Right), {300, 190});
    Place(resume, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 70}, {300, 190});
    fih->buttonResumeGame = resume;
    SceneObject* saveMe = IconButton("SaveMeButton", pause, kOrange, nullptr, {520, 170});
    Place(saveMe, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 290}, {520, 170});
    Place(Styled(Label("TextCoinsToSaveMe", saveMe), 72, TextAlignment::MiddleRight)->sceneObject(),
          {0.5f, 0.5f}, {1.0f, 0.5f}, {20, 6}, {220, 120});
    SceneObject* saveCoin = UI("CoinIcon", saveMe);
    Place(saveCoin, {0.5f, 0.5f}, {0.0f, 0.5f}, {40, 6}, {96, 96});
    Picture(saveCoin, Icons::Coin());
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
    Rounded(cleared, kInk);
    Place(Styled(Label("TextLevelCleared", cleared), 78)->sceneObject(), {0.5f, 1.0f}, {0.5f, 0.5f},
          {0, -250}, {840, 120});
    SceneObject* particles = UI("CoinsParticles", cleared);
    Place(particles, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    particles->AddComponent<ParticleSystem>()->playOnAwake = false;
    SceneObject* best = UI("BestTimeMsg", cleared);
    Place(best, {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -340}, {600, 70});
    Styled(best->AddComponent<RichText>(), 48, TextAlignment::MiddleCenter, kGoldText)
        ->SetText("BEST TIME!");
    SceneObject* record = UI("NewRecord", cleared);
    Place(record, {1.0f, 1.0f}, {0.5f, 0.5f}, {-90, -90}, {220, 90});
    Rounded(record, Color::FromBytes(224, 57, 62))->raycastTarget = false;
    Place(Styled(Label("NewRecordText", record, "NEW!"), 52)->sceneObject(), {0.5f, 0.5f},
          {0.5f, 0.5f}, {0, 0}, {200, 80});
    fih->hiScoreText = record;
    // The summary column: what the controller writes after the level.
    SceneObject* summary = UI("Summary", cleared);
    Place(summary, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {800, 380});
    Ref<Text>* rows[] = {&fih->textoResumen, &fih->textoTiempoDeJuego, &fih->textoBestTime,
                         &fih->texto3StarGoal};
    const char* rowNames[] = {"TextoResumen", "TextoTiempoDeJuego", "TextoBestTime",
                              "Texto3StarGoal"};
    for (int i = 0; i < 4; ++i) {
        RichText* t =
            Styled(Label(rowNames[i], summary), i == 0 ? 56 : 48, TextAlignment::MiddleCenter,
                   i == 0 ? Color::White() : kSoftWhite, i == 0);
        Place(t->sceneObject(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -i * 92.0f}, {800, 88});
        *rows[i] = t;
    }
    SceneObject* totalIcon = UI("TotalCoinsIcon", cleared);
    Place(totalIcon, {0.5f, 0.0f}, {1.0f, 0.5f}, {-20, 380}, {96, 96});
    Picture(totalIcon, Icons::Coin());
    Place(Styled(Label("TotalCoinsText_PrizingPanel", cleared), 72, TextAlignment::MiddleLeft,
                 kGoldText)
              ->sceneObject(),
          {0.5f, 0.0f}, {0.0f, 0.5f}, {0, 380}, {320, 110});
    Place(Styled(Label("RewardedCoinsTextAnim", cleared), 64, TextAlignment::MiddleLeft, kGoldText)
              ->sceneObject(),
          {0.5f, 0.0f}, {0.0f, 0.5f}, {230, 380}, {200, 100});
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
        IconButton("DoubleCoinsButton", buttons, kOrange, Icons::TvSet(), {300, 190});
    Place(doubleCoins, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 190});
    fih->rewardedAdButton = doubleCoins->GetComponent<Button>();
    fih->panelLevelCleared = cleared;
    return cleared;
}

// The level's canvas: heads-up labels, the panels the controller shows and hides.
void BuildCanvas(SceneObject* stage, FallInHole* fih) {
    // Tilt hints, shown once the ball may roll: a small cross of arrows at the bottom.
    SceneObject* arrows = UI("Arrows", stage);
    Place(arrows, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 60}, {300, 300});
    const struct {
        ArrowDirection dir;
        Vector2 at;
    } hints[] = {{ArrowDirection::Up, {0, 100}},
                 {ArrowDirection::Down, {0, -100}},
                 {ArrowDirection::Left, {-100, 0}},
                 {ArrowDirection::Right, {100, 0}}};
    for (const auto& h : hints) {
        SceneObject* a = UI("Arrow", arrows);
        Place(a, {0.5f, 0.5f}, {0.5f, 0.5f}, h.at, {96, 96});
        Picture(a, Icons::Arrow(h.dir), Color(1, 1, 1, 0.45f));
    }

    // Top bar: coins left, timer centre, pause right.
    SceneObject* coinsChip = UI("CoinsChip", stage);
    Place(coinsChip, {0.0f, 1.0f}, {0.0f, 1.0f}, {36, -48}, {270, 120});
    Rounded(coinsChip, kChip)->raycastTarget = false;
    SceneObject* coinIcon = UI("CoinsIcon", coinsChip);
    Place(coinIcon, {0.0f, 0.5f}, {0.0f, 0.5f}, {14, 0}, {96, 96});
    Picture(coinIcon, Icons::Coin());
    Place(Styled(Label("TextoMonedas", stage, "0"), 64, TextAlignment::MiddleLeft, kGoldText)
              ->sceneObject(),
          {0.0f, 1.0f}, {0.0f, 1.0f}, {166, -48}, {140, 120});

    SceneObject* timerChip = UI("TimerChip", stage);
    Place(timerChip, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -48}, {380, 120});
    Rounded(timerChip, kChip)->raycastTarget = false;
    Place(Styled(Label("TimerText", stage, "00:00:00"), 64)->sceneObject(), {0.5f, 1.0f},
          {0.5f, 1.0f}, {0, -48}, {360, 120});
    // The level's name under the timer.
    Place(Styled(Label("TextLevel", stage), 44, TextAlignment::MiddleCenter, kSoftWhite)
              ->sceneObject(),
          {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -174}, {400, 64});

    SceneObject* pauseButton =
        IconButton("ButtonPause", stage, kPurple, Icons::Pause(), {128, 128});
    Place(pauseButton, {1.0f, 1.0f}, {1.0f, 1.0f}, {-36, -44}, {128, 128});
    pauseButton->GetComponent<Button>()->onClick.AddSceneListener([] {
        if (FallInHole* level = FallInHole::Instance()) level->Pausa();
    });

    // The slow-motion button at the lower right: a ring that empties with the stamina and a
    // bar under it. Holding it slows the game once slow motion is built; the fills are what
    // it drives.
    SceneObject* slow =
        IconButton("ButtonSlowMotion", stage, kPurple, Icons::SlowMotion(), {150, 150});
    Place(slow, {1.0f, 0.0f}, {1.0f, 0.0f}, {-40, 90}, {150, 150});
    SceneObject* ring = UI("SlowMotionRing", slow);
    Place(ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {186, 186});
    Image* ringImage = Picture(ring, Icons::RadialRing(), Color::FromBytes(120, 220, 255));
    ringImage->filled = true;
    ringImage->fillMethod = FillMethod::Radial360;
    ringImage->fillAmount = 1.0f;
    SceneObject* barBack = UI("SlowMotionBarBack", slow);
    Place(barBack, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, -40}, {150, 18});
    Rounded(barBack, Color(0, 0, 0, 0.45f), 0.25f)->raycastTarget = false;
    SceneObject* bar = UI("SlowMotionBar", barBack);
    bar->rectTransform()->Stretch(3, 3, 3, 3);
    Image* barImage = bar->AddComponent<Image>();
    barImage->color = Color::FromBytes(120, 220, 255);
    barImage->raycastTarget = false;
    barImage->filled = true;
    barImage->fillMethod = FillMethod::Horizontal;
    barImage->fillAmount = 1.0f;

    // The double-coins power-up: a gold chip with the seconds left, under the coins.
    SceneObject* power = UI("PanelPowerupCountdown", stage);
    Place(power, {0.0f, 1.0f}, {0.0f, 1.0f}, {36, -190}, {270, 110});
    Rounded(power, Color::FromBytes(196, 106, 0, 220))->raycastTarget = false;
    Place(Styled(Label("PowerupLabel", power, "x2"), 56, TextAlignment::MiddleLeft)->sceneObject(),
          {0.0f, 0.5f}, {0.0f, 0.5f}, {26, 0}, {100, 100});
    Place(Styled(Label("TextPowerupCountDown", power, "15"), 64, TextAlignment::MiddleRight)
              ->sceneObject(),
          {1.0f, 0.5f}, {1.0f, 0.5f}, {-26, 0}, {140, 100});
    fih->panelPowerupCountdown = power;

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
}

// ---------------------------------------------------------------- drawing
// The board floats in space: a wooden parquet on a thick base, walls of darker wood, round
// holes and the glowing goal cut through it, water pools, gold coins, a violet power-up gem,
// the ball with its shadow and halo, a sun with a shadow map, and a camera rig that frames
// the whole board for the screen and sways with the tilt.

constexpr float kTileThickness = 0.14f;
constexpr float kBaseThickness = 0.3f;
constexpr float kHoleRadius = 0.36f;
constexpr float kWaterLevel = -0.11f;

struct Art {
    MaterialPtr floor, base, wall, holeInside, goalRim, goalInside, goalCup, goalBeam, water, pool,
        coin, gem, gemRing, ball;
    MeshPtr floorTile, wallBlock, baseBlock, holeTop, holeBase, holeTube, goalRing, goalTube,
        goalCupDisc, goalBeamTube, waterCell, poolFloor, coinMesh, gemMesh, gemRingMesh, ballMesh;
    SpritePtr shadowSprite, glowSprite, haloSprite;
};

MaterialPtr NewMaterial(const char* name, Color color, float smoothness = 0.3f) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->smoothness = smoothness;
    return m;
}

// Made once: every level shares the meshes, textures and materials.
const Art& LevelArt() {
    static const Art art = [] {
        Art a;
        a.floor = NewMaterial("Floor", Color::White(), 0.35f);
        a.floor->texture = Textures::Wood(128, Color::FromBytes(226, 180, 122),
                                          Color::FromBytes(158, 104, 58), 11, 6.0f);
        a.base = NewMaterial("BoardBase", Color::White(), 0.2f);
        a.base->texture = Textures::Wood(128, Color::FromBytes(150, 98, 60),
                                         Color::FromBytes(104, 64, 38), 23, 9.0f);
        a.wall = NewMaterial("Wall", Color::White(), 0.4f);
        a.wall->texture = Textures::Wood(128, Color::FromBytes(150, 88, 50),
                                         Color::FromBytes(118, 64, 36), 37, 6.0f);
        a.holeInside = NewMaterial("HoleInside", Color(0.06f, 0.045f, 0.04f), 0.1f);
        a.goalRim = NewMaterial("GoalRim", Color(0.55f, 1.0f, 0.55f), 0.8f);
        a.goalRim->emission = Color(0.25f, 0.85f, 0.35f);
        a.goalInside = NewMaterial("GoalInside", Color(0.1f, 0.35f, 0.15f), 0.3f);
        a.goalInside->emission = Color(0.05f, 0.3f, 0.12f);
        a.goalInside->doubleSided = true;
        a.goalCup = NewMaterial("GoalCup", Color(0.7f, 1.0f, 0.6f), 0.5f);
        a.goalCup->emission = Color(0.35f, 0.9f, 0.4f);
        a.goalBeam = NewMaterial("GoalBeam", Color(0.45f, 1.0f, 0.55f, 0.30f));
        a.goalBeam->shading = Shading::Unlit;
        a.goalBeam->additive = true;
        a.goalBeam->doubleSided = true;
        a.water = NewMaterial("Water", Color(0.07f, 0.34f, 0.62f, 0.78f), 0.92f);
        a.water->shading = Shading::Water;
        a.water->transparent = true;
        a.pool = NewMaterial("PoolFloor", Color(0.30f, 0.50f, 0.55f), 0.2f);
        a.pool->texture = a.base->texture;
        a.coin = NewMaterial("Gold", Color(1.0f, 0.78f, 0.22f), 0.75f);
        a.coin->metallic = 0.9f;
        a.coin->emission = Color(0.28f, 0.18f, 0.02f);
        a.gem = NewMaterial("Gem", Color(0.80f, 0.50f, 1.0f), 0.9f);
        a.gem->emission = Color(0.45f, 0.16f, 0.80f);
        a.gemRing = NewMaterial("GemRing", Color(1.0f, 0.85f, 0.4f), 0.8f);
        a.gemRing->metallic = 0.8f;
        a.gemRing->emission = Color(0.2f, 0.14f, 0.03f);
        a.ball = NewMaterial("Ball", Color::White(), 0.85f);
        a.ball->texture = Textures::BallSkin(256, Color::FromBytes(36, 118, 232),
                                             Color::FromBytes(235, 64, 64), 5);

        a.floorTile = Meshes::BevelledTile(0.96f, 0.96f, kTileThickness, 0.03f);
        a.wallBlock = Meshes::ChamferedBox(Vector3(1.0f, kWallHeight, 1.0f), 0.05f);
        a.baseBlock = Meshes::Box(Vector3(1.0f, kBaseThickness, 1.0f));
        a.holeTop = Meshes::SquareWithHole(0.96f, kHoleRadius, kTileThickness, 32);
        a.holeBase = Meshes::SquareWithHole(1.0f, kHoleRadius, kBaseThickness, 32);
        a.holeTube = Meshes::InnerTube(kHoleRadius - 0.005f, kTileThickness + kBaseThickness, 32);
        a.goalRing = Meshes::Torus(kHoleRadius + 0.01f, 0.035f, 32, 8);
        a.goalTube = Meshes::InnerTube(kHoleRadius - 0.005f, 1.0f, 32);
        a.goalCupDisc = Meshes::Disc(kHoleRadius, 32);
        a.goalBeamTube = Meshes::InnerTube(kHoleRadius - 0.02f, 1.4f, 32);
        // The beam fades out upward: full at the floor, nothing at its top.
        for (size_t i = 0; i < a.goalBeamTube->vertices.size(); ++i)
            a.goalBeamTube->colors[i] =
                Color(1, 1, 1, a.goalBeamTube->vertices[i].y < -0.7f ? 1.0f : 0.0f);
        a.goalBeamTube->MarkChanged();
        a.waterCell = Meshes::Plane(1.0f, 1.0f, 6, 6);
        a.poolFloor = Meshes::Box(Vector3(1.0f, 0.14f, 1.0f));

        // A coin stands on its edge and spins about Y: a thick disc with a raised rim.
        const Matrix4 upright = glm::rotate(Matrix4(1.0f), Mathf::PI * 0.5f, Vector3(1, 0, 0));
        a.coinMesh = std::make_shared<Mesh>();
        a.coinMesh->Append(*Meshes::Cylinder(0.24f, 0.05f, 28), upright);
        a.coinMesh->Append(*Meshes::Torus(0.23f, 0.032f, 28, 6), upright);
        a.coinMesh->Append(*Meshes::Cylinder(0.11f, 0.066f, 16), upright);
        a.coinMesh->name = "Coin";
        a.gemMesh = Meshes::Faceted(*Meshes::Sphere(0.23f, 4, 2));
        for (Vector3& v : a.gemMesh->vertices) v.y *= 1.45f;
        a.gemMesh->MarkChanged();
        a.gemRingMesh = Meshes::Torus(0.34f, 0.025f, 40, 6);
        a.ballMesh = Meshes::Sphere(kBallRadius, 32, 20);

        a.shadowSprite = Textures::SoftDisc(64, 0.7f);
        a.glowSprite = Textures::Glow(64);
        a.haloSprite = Textures::Halo(128, 0.62f, 0.12f);
        return a;
    }();
    return art;
}

uint32_t CellHash(int col, int row, uint32_t salt) {
    uint32_t h =
        static_cast<uint32_t>(col) * 73856093u ^ static_cast<uint32_t>(row) * 19349663u ^ salt;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

float CellRandom(int col, int row, uint32_t salt) {
    return static_cast<float>(CellHash(col, row, salt) & 0xFFFF) / 65535.0f;
}

// Appends a piece at a world position, with a tint and its texture shifted so no two
// cells show the same grain.
void Place(Mesh& into, const Mesh& piece, const Vector3& at, float turnDegrees, const Color& tint,
           const Vector2& uvShift) {
    const size_t first = into.vertices.size();
    Matrix4 m = glm::translate(Matrix4(1.0f), at) *
                glm::rotate(Matrix4(1.0f), turnDegrees * Mathf::Deg2Rad, Vector3(0, 1, 0));
    into.Append(piece, m, tint);
    for (size_t i = first; i < into.uv.size(); ++i) into.uv[i] += uvShift;
}

SceneObject* Drawn(const char* name, SceneObject* parent, MeshPtr mesh, MaterialPtr material,
                   bool castShadows = true) {
    SceneObject* o = SceneObject::Create(name, parent);
    auto* r = o->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
    r->castShadows = castShadows;
    return o;
}

void DrawBoard(const LevelData& level, SceneObject* board) {
    const Art& art = LevelArt();
    auto floor = std::make_shared<Mesh>(), base = std::make_shared<Mesh>(),
         walls = std::make_shared<Mesh>(), holes = std::make_shared<Mesh>(),
         water = std::make_shared<Mesh>(), pool = std::make_shared<Mesh>();
    for (int row = 0; row < level.height; ++row)
        for (int col = 0; col < level.width; ++col) {
            const Tile t = level.At({col, row});
            if (t == Tile::Empty) continue;
            const Vector3 c = ToWorld(level.CellCentre({col, row}));
            const float shade = 0.9f + 0.16f * CellRandom(col, row, 1);
            const Color tint(shade, shade * (0.97f + 0.05f * CellRandom(col, row, 2)),
                             shade * 0.97f);
            const Vector2 uvShift(CellRandom(col, row, 3), CellRandom(col, row, 4));
            // Parquet: the grain turns from one tile to the next.
            const float turn = (col + row) % 2 ? 90.0f : 0.0f;
            const Vector3 baseAt = c + Vector3(0, -kTileThickness - kBaseThickness * 0.5f, 0);
            switch (t) {
                case Tile::Floor:
                    Place(*floor, *art.floorTile, c, turn, tint, uvShift);
                    Place(*base, *art.baseBlock, baseAt, 0, Color::White(), uvShift);
                    break;
                case Tile::Wall:
                    Place(*walls, *art.wallBlock, c + Vector3(0, kWallHeight * 0.5f, 0), turn, tint,
                          uvShift);
                    Place(*base, *art.baseBlock, baseAt, 0, Color::White(), uvShift);
                    break;
                case Tile::Hole:
                case Tile::Goal:
                    Place(*floor, *art.holeTop, c, 0, tint, uvShift);
                    Place(*base, *art.holeBase, c + Vector3(0, -kTileThickness, 0), 0,
                          Color::White(), uvShift);
                    if (t == Tile::Hole)
                        Place(*holes, *art.holeTube, c + Vector3(0, 0.001f, 0), 0, Color::White(),
                              {});
                    break;
                case Tile::Water:
                    Place(*water, *art.waterCell, c + Vector3(0, kWaterLevel, 0), 0, Color::White(),
                          {});
                    Place(*pool, *art.poolFloor, c + Vector3(0, -0.37f, 0), 0, tint, uvShift);
                    Place(*base, *art.baseBlock, baseAt + Vector3(0, -0.02f, 0), 0, Color::White(),
                          uvShift);
                    break;
                case Tile::Empty:
                    break;
            }
        }
    // The flat floor only receives shadows; walls and what stands on the board cast them.
    SceneObject* art3d = SceneObject::Create("BoardArt", board);
    if (!floor->vertices.empty()) Drawn("FloorTiles", art3d, floor, art.floor, false);
    if (!base->vertices.empty()) Drawn("BoardBase", art3d, base, art.base, false);
    if (!walls->vertices.empty()) Drawn("Walls", art3d, walls, art.wall);
    if (!holes->vertices.empty()) Drawn("HoleWalls", art3d, holes, art.holeInside, false);
    if (!pool->vertices.empty()) Drawn("PoolFloor", art3d, pool, art.pool, false);
    if (!water->vertices.empty()) Drawn("Water", art3d, water, art.water, false);

    // The goal: a glowing ring, a lit shaft down to the cup, a beam of light and rising motes.
    const Vector3 g = ToWorld(level.goalPosition);
    SceneObject* goal = SceneObject::Create("GoalArt", art3d);
    goal->transform()->SetPosition(g);
    Drawn("GoalRing", goal, art.goalRing, art.goalRim)
        ->transform()
        ->SetLocalPosition(Vector3(0, 0.005f, 0));
    Drawn("GoalShaft", goal, art.goalTube, art.goalInside, false);
    Drawn("GoalCupTop", goal, art.goalCupDisc, art.goalCup, false)
        ->transform()
        ->SetLocalPosition(Vector3(0, -0.899f, 0));
    Drawn("GoalBeam", goal, art.goalBeamTube, art.goalBeam, false)
        ->transform()
        ->SetLocalPosition(Vector3(0, 1.4f, 0));
    SceneObject* motes = SceneObject::Create("GoalMotes", goal);
    auto* ps = motes->AddComponent<ParticleSystem>();
    ps->loop = true;
    ps->emissionRate = 7.0f;
    ps->shape = EmitShape::Box;
    ps->boxSize = Vector3(0.5f, 0.0f, 0.5f);
    ps->startSpeed = 0.35f;
    ps->speedRandomness = 0.5f;
    ps->spread = 0.15f;
    ps->gravity = -0.1f;
    ps->startLifetime = 1.8f;
    ps->lifetimeRandomness = 0.3f;
    ps->startSize = 0.11f;
    ps->endSize = 0.0f;
    ps->startColor = Color(0.65f, 1.0f, 0.6f, 0.9f);
    ps->endColor = Color(0.65f, 1.0f, 0.6f, 0.0f);
    ps->useRealTime = true;
}

void AddGlow(SceneObject* parent, const Color& color, float size) {
    SceneObject* glow = SceneObject::Create("Brillo", parent);
    auto* sr = glow->AddComponent<SpriteRenderer>();
    sr->sprite = LevelArt().glowSprite;
    sr->color = color;
    sr->size = Vector2(size);
    sr->additive = true;
    glow->AddComponent<Billboard>();
}

void DrawItems(SceneObject* board) {
    const Art& art = LevelArt();
    for (Transform* t : std::vector<Transform*>(board->transform()->children())) {
        SceneObject* o = t->sceneObject();
        if (o->CompareTag("Moneda")) {
            // Leaning back, so a camera from above sees its face however it spins.
            Drawn("CaraMoneda", o, art.coinMesh, art.coin)
                ->transform()
                ->SetLocalRotation(EulerDegrees(-60.0f, 0.0f, 0.0f));
            AddGlow(o, Color(1.0f, 0.8f, 0.3f, 0.4f), 1.0f);
        } else if (o->CompareTag("Powerup2x")) {
            o->AddComponent<MeshRenderer>(art.gemMesh, art.gem);
            SceneObject* ring = Drawn("Anillo", o, art.gemRingMesh, art.gemRing);
            ring->transform()->SetLocalRotation(EulerDegrees(70.0f, 0.0f, 0.0f));
            AddGlow(o, Color(0.75f, 0.4f, 1.0f, 0.55f), 1.4f);
        }
    }
}

void DrawBall(SceneObject* ball) {
    const Art& art = LevelArt();
    ball->AddComponent<MeshRenderer>(art.ballMesh, art.ball);
    const Vector3 p = ball->transform()->position();

    // The blob shadow lies on the floor under the ball and follows it down a hole.
    SceneObject* shadow = SceneObject::Create("SombraBola");
    shadow->transform()->SetPosition(p + Vector3(0, -kBallRadius + 0.012f, 0));
    shadow->transform()->SetRotation(EulerDegrees(90.0f, 0.0f, 0.0f));
    auto* sr = shadow->AddComponent<SpriteRenderer>();
    sr->sprite = art.shadowSprite;
    sr->color = Color(0.0f, 0.0f, 0.0f, 0.55f);
    sr->size = Vector2(kBallRadius * 2.4f);
    shadow->AddComponent<sombraBola>();

    // A faint halo keeps the ball readable against the dark of space.
    SceneObject* halo = SceneObject::Create("BrilloBola");
    auto* hr = halo->AddComponent<SpriteRenderer>();
    hr->sprite = art.haloSprite;
    hr->color = Color(0.55f, 0.75f, 1.0f, 0.45f);
    hr->size = Vector2(kBallRadius * 3.3f);
    hr->additive = true;
    halo->AddComponent<spriteBola>()->player = ball->transform();
    halo->transform()->SetPosition(p);
}

void DrawSkyLightAndCamera(const LevelData& level) {
    RenderSettings::ambientSkyColor = Color(0.34f, 0.37f, 0.52f);
    RenderSettings::ambientGroundColor = Color(0.16f, 0.12f, 0.14f);
    RenderSettings::ambientIntensity = 1.0f;
    RenderSettings::rimColor = Color(0.40f, 0.50f, 0.95f);
    RenderSettings::rimStrength = 0.3f;
    if (RenderSettings::starField.seed != static_cast<uint32_t>(level.number % 4 + 3)) {
        StarFieldSettings sky;
        sky.seed = static_cast<uint32_t>(level.number % 4 + 3);
        RenderSettings::SetStarField(sky);
    }

    // The sun: high, from the lower left of the screen, so shadows fall up and to the right.
    SceneObject* sun = SceneObject::Create("Sol");
    sun->transform()->LookAt(ToWorld(Vector3(0.85f, -1.0f, 0.6f)));
    auto* light = sun->AddComponent<Light>();
    light->color = Color(1.0f, 0.95f, 0.86f);
    light->intensity = 1.6f;
    light->shadows = LightShadows::Soft;
    light->shadowStrength = 0.7f;

    // The rig turns about the board's centre; the camera looks down from the player's side
    // and is placed so the whole board shows on the screen.
    SceneObject* pivot = SceneObject::Create("CameraPivot");
    pivot->AddComponent<CameraMovement>();
    SceneObject* camObj = SceneObject::Create("Main Camera", pivot);
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 38.0f;
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 200.0f;
    cam->clearFlags = CameraClearFlags::Skybox;
    auto* frame = camObj->AddComponent<FrameBounds>();
    Bounds b;
    b.Encapsulate(ToWorld(
        Vector3(-level.width * 0.5f, -kTileThickness - kBaseThickness, -level.height * 0.5f)));
    b.Encapsulate(ToWorld(Vector3(level.width * 0.5f, kWallHeight, level.height * 0.5f)));
    frame->bounds = b;
    const float pitch = 60.0f * Mathf::Deg2Rad;  // below the horizon
    frame->viewDirection = ToWorld(Vector3(0.0f, -std::sin(pitch), std::cos(pitch)));
    frame->up = Vector3(0, 1, 0);
    frame->margins = FramingMargins{0.03f, 0.03f, 0.10f, 0.05f};
    frame->Refit();
}

void BuildDrawing(const LevelData& level, SceneObject* board, SceneObject* ball) {
    DrawBoard(level, board);
    DrawItems(board);
    DrawBall(ball);
    DrawSkyLightAndCamera(level);
}

}  // namespace

void Build(Scene&, const LevelData& level) {
    if (!SceneObject::FindIncludingInactive("GlobalSettings")) {
        SceneObject* gs = SceneObject::Create("GlobalSettings");
        gs->AddComponent<GlobalSettings>();
    }

    SceneObject* board = SceneObject::Create("Board");
    BuildFloor(level, board);
    BuildWalls(level, board);
    BuildHoles(level, board);
    BuildGoal(level, board);
    BuildItems(level, board);

    SceneObject* fall =
        Make("DetectorCaida", nullptr, Vector3(0, kFallDetectorDepth, 0), "DetectorCaida");
    Trigger<BoxCollider>(fall)->size = Vector3(level.width + 40.0f, 1.0f, level.height + 40.0f);

    // The ball and its controllers.
    SceneObject* ball =
        Make("Ball", nullptr, level.ballStartPosition + Vector3(0, kBallRadius, 0), "Player");
    auto* rb = ball->AddComponent<RigidBody>();
    rb->mass = 1.0f;
    rb->drag = 0.1f;
    rb->angularDrag = 0.5f;
    ball->AddComponent<SphereCollider>()->radius = kBallRadius;
    auto* contact = ball->AddComponent<AudioSource>();
    auto* fx = ball->AddComponent<AudioSource>();
    auto* rolling = ball->AddComponent<AudioSource>();
    rolling->clip = SoundBank::Get("rolling_loop");
    rolling->loop = true;
    auto* fih = ball->AddComponent<FallInHole>();
    fih->audioSource = contact;
    fih->fxAudioSource = fx;
    fih->impact = SoundBank::Get("wood_impact");
    fih->clickSound = SoundBank::Get("click");
    fih->errorSound = SoundBank::Get("error");
    fih->pauseAudio = SoundBank::Get("pause");
    fih->youLoseAudio = SoundBank::Get("lose");
    fih->youWinAudio = SoundBank::Get("win_jingle");
    fih->tuturinSound = SoundBank::Get("goal");
    fih->totalCoins = level.totalCoins;
    fih->CurrentLevel = level.number;
    fih->countInPanel = CountInTemplate();
    fih->chispasMonedas = SparkleTemplate("ChispasMonedas", 12, Color::FromBytes(255, 214, 64));
    fih->chispasEstrellas =
        SparkleTemplate("ChispasEstrellas", 20, Color::FromBytes(140, 220, 255));
    fih->uiFireworks = SparkleTemplate("UiFireworks", 60, Color::FromBytes(255, 120, 200));
    fih->ballTrail = Make("BallTrail", ball, level.ballStartPosition + Vector3(0, kBallRadius, 0));
    auto* pc = ball->AddComponent<PlayerController>();
    pc->audioSource = rolling;
    pc->speed = kBallSpeed;

    BuildDrawing(level, board, ball);

    // The heads-up display draws over "Canvas".
    SceneObject* canvas = UI("Canvas", nullptr);
    canvas->rectTransform()->SetRootSize({1080, 1920});
    canvas->AddComponent<vx::Canvas>()->sortingOrder = 0;

    SceneObject* stage = UI("StageCanvas", nullptr);
    stage->SetTag("StageCanvas");
    stage->rectTransform()->SetRootSize({1080, 1920});
    stage->AddComponent<vx::Canvas>()->sortingOrder = 10;
    BuildCanvas(stage, fih);
}

int LevelNumberOf(const std::string& name) {
    if (name.rfind("Level", 0) != 0 || name.size() <= 5 || name.size() > 8) return 0;
    int n = 0;
    for (size_t i = 5; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        n = n * 10 + (name[i] - '0');
    }
    if (name[5] == '0' || n < 1 || n > LevelFile::kMaxLevelNumber) return 0;
    return n;
}

SceneManager::Builder BuilderFor(const std::string& sceneName) {
    int n = LevelNumberOf(sceneName);
    if (n == 0) return {};
    auto path = LevelFile::PathForLevel(n);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    LevelFileResult result = LevelFile::Load(path);
    if (!result.ok()) {
        Log::Error("level refused: " + result.error.ToString());
        return {};
    }
    auto level = std::make_shared<LevelData>(std::move(*result.level));
    return [level](Scene& scene) { Build(scene, *level); };
}

}  // namespace LevelScene
