#include "scenes/LevelScene.h"

#include <cctype>

#include "ball/PlayerController.h"
#include "level/CountIn.h"
#include "level/FallInHole.h"
#include "level/LevelFile.h"
#include "level/SpinCoin.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"

using namespace vx;

namespace LevelScene {
namespace {

constexpr float kWallHeight = 0.6f;
constexpr float kCoinHeight = 0.35f;

// Places an object at a level position (see ToWorld).
SceneObject* Make(const char* name, SceneObject* parent, const Vector3& levelPos, const char* tag = nullptr) {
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

SceneObject* UI(const char* name, SceneObject* parent) { return SceneObject::CreateUI(name, parent); }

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
        Make("HoleRim", a, h.position);                          // child 0
        Make("RespawnPoint", a, h.respawnPosition);              // child 1: where the ball comes back
    }
    for (const LevelWater& w : level.water) {
        SceneObject* a = Make("WaterAttractor", board, w.position + Vector3(0, -0.1f, 0), "WaterAttractor");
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

Template CountInTemplate() {
    return Template("CountIn", [](SceneObject* parent) {
        SceneObject* root = UI("CountInPanel", parent);
        root->rectTransform()->Stretch();
        root->AddComponent<Image>()->color = Color(0.02f, 0.03f, 0.08f, 0.75f);
        auto* count = root->AddComponent<CountIn>();
        count->startText = Label("StartText", root);
        const char* numbers[] = {"3", "2", "1"};
        const char* names[] = {"Number1", "Number2", "Number3"};
        Ref<Transform>* slots[] = {&count->number1, &count->number2, &count->number3};
        for (int i = 0; i < 3; ++i) *slots[i] = Label(names[i], root, numbers[i])->transform();
        count->audio3 = MakeClip("countin_beep", 0.25f);
        count->audio1 = MakeClip("countin_go", 0.5f);
        return root;
    });
}

struct Canvas {
    SceneObject* stage;
    FallInHole* controller;
};

// The level's canvas: heads-up labels, the panels the controller shows and hides.
void BuildCanvas(SceneObject* stage, FallInHole* fih) {
    UI("Arrows", stage);
    Label("TimerText", stage, "00:00:00");
    Label("TextoMonedas", stage, "0");
    Label("TextLevel", stage);

    SceneObject* power = UI("PanelPowerupCountdown", stage);
    Label("TextPowerupCountDown", power, "15");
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

    SceneObject* pause = UI("PanelPause", stage);
    Label("TextLosePause", pause);
    UI("LogoInPanel", pause);
    Label("GlobalCoinsTextPausePanel", pause);
    SceneObject* resume = UI("ButtonResumeGame", pause);
    resume->AddComponent<Button>();
    fih->buttonResumeGame = resume;
    SceneObject* saveMe = UI("SaveMeButton", pause);
    saveMe->AddComponent<Button>();
    Label("TextCoinsToSaveMe", saveMe);
    UI("CoinIcon", saveMe);
    fih->saveMeButton = saveMe;
    fih->panelPause = pause;

    SceneObject* cleared = UI("PanelLevelCleared", stage);
    UI("ThreeStarDecoration", cleared);  // first child
    Label("TextLevelCleared", cleared);
    SceneObject* particles = UI("CoinsParticles", cleared);
    particles->AddComponent<ParticleSystem>()->playOnAwake = false;
    UI("BestTimeMsg", cleared);
    fih->hiScoreText = UI("NewRecord", cleared);
    SceneObject* summary = UI("Summary", cleared);
    fih->textoResumen = Label("TextoResumen", summary);
    fih->textoTiempoDeJuego = Label("TextoTiempoDeJuego", summary);
    fih->textoBestTime = Label("TextoBestTime", summary);
    fih->texto3StarGoal = Label("Texto3StarGoal", summary);
    Label("TotalCoinsText_PrizingPanel", cleared);
    Label("RewardedCoinsTextAnim", cleared);
    fih->star1 = UI("Star1", cleared);
    fih->star2 = UI("Star2", cleared);
    fih->star3 = UI("Star3", cleared);
    SceneObject* buttons = UI("ButtonsRow", cleared);
    auto* bajar = buttons->AddComponent<Animator>();
    bajar->updateMode = AnimatorUpdateMode::UnscaledTime;
    auto idle = std::make_shared<AnimationClip>("Idle", 0.01f);
    auto down = std::make_shared<AnimationClip>("Bajar", 0.4f);
    down->AnchoredPosition("", {{0.0f, {0, 0}}, {0.4f, {0, -200}, Ease::OutQuad}});
    bajar->AddState("Idle", idle);
    bajar->AddState("Bajar", down);
    bajar->AddTransition("Idle", "Bajar").WhenTrigger("bajar");
    fih->panelLevelClearedButtons = bajar;
    SceneObject* doubleCoins = UI("DoubleCoinsButton", buttons);
    fih->rewardedAdButton = doubleCoins->AddComponent<Button>();
    fih->panelLevelCleared = cleared;

    SceneObject* lock = UI("LockUiPanel", stage);
    lock->rectTransform()->Stretch();
    fih->lockUiPanel = lock;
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

    SceneObject* fall = Make("DetectorCaida", nullptr, Vector3(0, kFallDetectorDepth, 0), "DetectorCaida");
    Trigger<BoxCollider>(fall)->size = Vector3(level.width + 40.0f, 1.0f, level.height + 40.0f);

    // The ball and its controllers.
    SceneObject* ball = Make("Ball", nullptr, level.ballStartPosition + Vector3(0, kBallRadius, 0), "Player");
    auto* rb = ball->AddComponent<RigidBody>();
    rb->mass = 1.0f;
    rb->drag = 0.1f;
    rb->angularDrag = 0.5f;
    ball->AddComponent<SphereCollider>()->radius = kBallRadius;
    auto* contact = ball->AddComponent<AudioSource>();
    auto* fx = ball->AddComponent<AudioSource>();
    auto* rolling = ball->AddComponent<AudioSource>();
    rolling->clip = MakeClip("rolling_loop", 2.0f);
    rolling->loop = true;
    auto* fih = ball->AddComponent<FallInHole>();
    fih->audioSource = contact;
    fih->fxAudioSource = fx;
    fih->impact = MakeClip("wood_impact", 0.2f);
    fih->clickSound = MakeClip("click", 0.08f);
    fih->errorSound = MakeClip("error", 0.3f);
    fih->pauseAudio = MakeClip("pause", 0.4f);
    fih->youLoseAudio = MakeClip("lose", 1.2f);
    fih->youWinAudio = MakeClip("win_jingle", 2.0f);
    fih->tuturinSound = MakeClip("goal", 0.8f);
    fih->totalCoins = level.totalCoins;
    fih->CurrentLevel = level.number;
    fih->countInPanel = CountInTemplate();
    fih->chispasMonedas = SparkleTemplate("ChispasMonedas", 12, Color::FromBytes(255, 214, 64));
    fih->chispasEstrellas = SparkleTemplate("ChispasEstrellas", 20, Color::FromBytes(140, 220, 255));
    fih->uiFireworks = SparkleTemplate("UiFireworks", 60, Color::FromBytes(255, 120, 200));
    fih->ballTrail = Make("BallTrail", ball, level.ballStartPosition + Vector3(0, kBallRadius, 0));
    auto* pc = ball->AddComponent<PlayerController>();
    pc->audioSource = rolling;
    pc->speed = kBallSpeed;

    SceneObject* stage = UI("StageCanvas", nullptr);
    stage->SetTag("StageCanvas");
    stage->rectTransform()->SetRootSize({1080, 1920});
    BuildCanvas(stage, fih);

    SceneObject* canvas = UI("Canvas", nullptr);
    canvas->rectTransform()->SetRootSize({1080, 1920});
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
