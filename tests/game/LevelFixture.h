/*
 * Gives each test a private preference store, a freshly reset engine and a level it can load by
 * name. SetUp opens the store and creates the settings object. LoadLevel or StartPlaying then
 * registers a scene callback, and loading the scene runs Build, which creates the objects and
 * writes their addresses into `lv`. From there a test runs frames through `host`, adds triggers
 * and reads the results through `lv`, `clips` and `log`. The registered callback holds a pointer
 * to the fixture, so such a scene can be loaded only while that fixture lives.
 */
#pragma once
// A small level built in code, the way the level builder lays one out: GlobalSettings in the
// run-long scene, a "StageCanvas" with the ten labels the controller looks up by name (some
// of them under inactive panels), the panels, a count-in template, the ball with its
// controller, tilt control, body and sources, a wooden floor and a fall detector under it.
// Tests add the triggers they need at run time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ball/PlayerController.h"
#include "level/CountIn.h"
#include "level/FallInHole.h"
#include "platform/anim/Animator.h"
#include "platform/app/HeadlessHost.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/SceneKit.h"
#include "settings/GlobalSettings.h"
#include "ui/DialogTemplates.h"
#include "ui/RateUsDialog.h"

namespace testlevel {

using namespace vx;

// Build does not read this list: it creates the same ten names through its own AddLabel calls, so
// a rename has to be made in both places.
inline const char* const kLabelNames[] = {"TextLosePause",
                                          "TotalCoinsText_PrizingPanel",
                                          "TextPowerupCountDown",
                                          "TextCoinsToSaveMe",
                                          "TextLevel",
                                          "TextoMonedas",
                                          "RewardedCoinsTextAnim",
                                          "TimerText",
                                          "TextLevelCleared",
                                          "GlobalCoinsTextPausePanel"};

// What a test reaches in the built level.
struct Level {
    // These are plain pointers that own nothing. They are null until Build runs, and every later
    // build overwrites them, so read them again from `lv` after a scene change instead of keeping
    // copies.
    SceneObject* ball = nullptr;
    FallInHole* level = nullptr;
    PlayerController* player = nullptr;
    RigidBody* rb = nullptr;
    // All three sources sit on the ball, so a lookup by component type cannot tell them apart.
    // Build hands the first two to the level component and the rolling one to the player
    // component.
    AudioSource* contactSource = nullptr;
    AudioSource* fxSource = nullptr;
    AudioSource* rollingSource = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* plainCanvas = nullptr;  // "Canvas"
    SceneObject* floor = nullptr;
    SceneObject* fallDetector = nullptr;
    SceneObject* panelMsg = nullptr;
    SceneObject* panelPause = nullptr;
    SceneObject* panelLevelCleared = nullptr;
    SceneObject* panelPowerupCountdown = nullptr;
    SceneObject* saveMeButton = nullptr;
    SceneObject* ballTrail = nullptr;
    SceneObject* hiScoreText = nullptr;
    SceneObject* buttonResumeGame = nullptr;
    SceneObject* lockUiPanel = nullptr;
    SceneObject* stars[3] = {};
    Image* saveMeRing = nullptr;
    Image* saveMeIcon = nullptr;  // "CoinIcon" beside the price
};

// Build assigns these members instead of making new clips, so a test can compare the clip a
// component was given with, say, `clips.impact`.
struct Clips {
    AudioClipPtr impact = MakeClip("impact", 0.2f);
    AudioClipPtr click = MakeClip("click", 0.1f);
    AudioClipPtr tuturin = MakeClip("tuturin", 1.0f);
    AudioClipPtr rolling = MakeClip("rolling", 2.0f);
    AudioClipPtr count1 = MakeClip("count1", 0.3f);
    AudioClipPtr count3 = MakeClip("count3", 0.3f);
};

class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the test name
        // separates tests within one process. Process 4321 running a test called Falls gets
        // vexol-level-4321-Falls.
        dir_ = std::filesystem::temp_directory_path() /
               ("vexol-level-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown can leave a directory behind, and process ids get
        // reused, so old preferences could otherwise leak into this test.
        std::filesystem::remove_all(dir_);
        // Opened before the settings object exists, so preferences touched while that object
        // starts up come from this test's file.
        PreferenceStore::OpenDefault(dir_ / "prefs.sqlite3");
        // Pins the language so that localized text does not depend on the machine running the
        // tests.
        Localization::SetSystemLanguageOverride("en_US");
        Engine::Get().Reset();
        SceneObject* gso = SceneObject::Create("GlobalSettings");
        auto* gs = gso->AddComponent<GlobalSettings>();
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown.
        ASSERT_NE(GlobalSettings::Instance(), nullptr);
        gs->panelErrorMsgPrefab = DialogTemplates::ErrorMsgBox();
        gs->rateUsPanelPrefab = RateUsPanelTemplate();
    }

    void TearDown() override {
        // Reverses SetUp: the engine is reset while the store is still open, for any object that
        // uses it on the way out, and the directory goes last because it holds the database file.
        Engine::Get().Reset();
        PreferenceStore::CloseInstance();
        Localization::SetSystemLanguageOverride(std::nullopt);
        std::filesystem::remove_all(dir_);
    }

    // Dereferences the instance unchecked, so it is usable only while the settings object made in
    // SetUp exists.
    static GlobalSettings& Settings() { return *GlobalSettings::Instance(); }
    static PreferenceStore& Store() { return PreferenceStore::Instance(); }

    // Registers the test level under `sceneName` and loads it, as the level catalogue does
    // after setting lastPlayedStage. configuredLevel is the level number set in the scene.
    void LoadLevel(const std::string& sceneName = "Level1", int stage = 1,
                   int configuredLevel = 1) {
        // Set before the load so that components starting with the scene already see it. The stage
        // and the configured level are independent: LoadLevel("Level3", 3) stores stage 3 but
        // still builds with CurrentLevel 1 unless the third argument is given.
        Settings().lastPlayedStage = stage;
        RegisterLevel(sceneName, configuredLevel);
        ASSERT_TRUE(SceneManager::LoadScene(sceneName));
        ASSERT_EQ(SceneManager::ActiveSceneName(), sceneName);
    }

    // Makes `sceneName` a test level, for the game's own scene changes to land in.
    void RegisterLevel(const std::string& sceneName, int configuredLevel = 1) {
        // Only stores the callback. Build runs when the scene is loaded, and runs again on each
        // further load, with the configured level captured here.
        SceneManager::Register(sceneName,
                               [this, configuredLevel](Scene&) { Build(configuredLevel); });
    }

    // Loads the level and waits out its count-in.
    void StartPlaying(const std::string& sceneName = "Level1", int stage = 1) {
        LoadLevel(sceneName, stage);
        // The condition reads `lv.level` afresh on each check and needs a built level. The time
        // scale check that follows confirms that play is running at normal speed.
        ASSERT_TRUE(host.RunUntil([&] { return !lv.level->countIn; }, 5.0));
        ASSERT_EQ(Time::timeScale, 1.0f);
    }

    // Runs frames until at least one more physics step happened.
    void StepPhysics(int steps = 1) {
        // The target counts from the current step: at step 40 with `steps` 3, frames run until the
        // count reaches 43. One frame may pass the target, hence the comparison with >=. If the
        // limit runs out first the helper just returns, so the test's own checks must notice.
        const int64_t target = Time::fixedStepCount + steps;
        host.RunUntil([&] { return Time::fixedStepCount >= target; }, 10.0);
    }

    // A trigger box; by default centred on the ball, so the next physics step enters it.
    SceneObject* AddTrigger(const std::string& tag, const Vector3& centre,
                            const Vector3& size = Vector3(1.0f)) {
        // The guard lasts until return, so the tag, position, size and trigger flag are all set
        // within one scope. The tag doubles as the object name, which lets CountObjectsNamed find
        // these triggers.
        BuildScope build;
        SceneObject* o = SceneObject::Create(tag);
        o->SetTag(tag);
        o->transform()->SetPosition(centre);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return o;
    }
    SceneObject* AddTriggerAtBall(const std::string& tag) {
        // The position is read once, so the box does not follow the ball. For a ball at its start,
        // (0, 0.5, 0), the unit box spans 0 to 1 in height and just encloses the ball of radius
        // 0.5.
        return AddTrigger(tag, lv.ball->transform()->position());
    }
    // A hole's pull zone: first child the hole, second the respawn point.
    SceneObject* AddHole(const Vector3& centre, const Vector3& respawn,
                         const Vector3& size = Vector3(1.0f)) {
        SceneObject* hole = AddTrigger("holeAttractor", centre, size);
        BuildScope build;
        // Creation order fixes the child order, and neither child gets a tag, so swapping these
        // two lines would swap their roles.
        SceneObject::Create("Hole", hole);
        SceneObject::Create("Respawn", hole)->transform()->SetPosition(respawn);
        return hole;
    }
    RichText* Label(const std::string& name) const {
        // Searches below StageCanvas, so a level must be loaded. The result is null both when no
        // object has the name and when it carries no RichText.
        SceneObject* o = lv.canvas->FindDescendant(name);
        return o ? o->GetComponent<RichText>() : nullptr;
    }
    static int CountObjectsNamed(const std::string& name) {
        int n = 0;
        SceneObject::ForEachLoaded(true, [&](const SceneObject& o) {
            // An object being destroyed can still turn up in the walk, so it is skipped and
            // already counts as gone.
            if (o.name() == name && !o.IsDestroying()) ++n;
            return true;
        });
        return n;
    }

    HeadlessHost host;
    Level lv;
    Clips clips;
    // Built with the fixture and destroyed with it, so it exists before SetUp runs and is still
    // there after TearDown.
    Log::Capture log;

private:
    static RichText* AddLabel(const char* name, SceneObject* parent) {
        SceneObject* o = SceneObject::CreateUI(name, parent);
        return o->AddComponent<RichText>();
    }

    // The order matters: the canvas and its labels are complete before the ball's components are
    // added, because the level component looks labels up by name.
    void Build(int configuredLevel) {
        // The scene's dialog canvas: questions, message boxes and the rate-us dialog.
        SceneKit::AddDialogCanvas();
        // Canvas with panels; the cleared and pause panels start hidden in the scene, so their
        // labels are found only by a walk that includes inactive objects.
        lv.canvas = SceneObject::CreateUI("StageCanvas");
        lv.canvas->SetTag("StageCanvas");
        SceneObject::CreateUI("Arrows", lv.canvas);
        AddLabel("TimerText", lv.canvas);
        AddLabel("TextoMonedas", lv.canvas);
        AddLabel("TextLevel", lv.canvas);
        // Shares the canvas with the looked-up labels but is missing from kLabelNames, so a test
        // can check that a lookup leaves other labels alone.
        AddLabel("Unrelated", lv.canvas);

        lv.panelMsg = SceneObject::CreateUI("PanelMsg", lv.canvas);
        lv.panelMsg->AddComponent<Image>()->color = Color(0, 0, 0, 0.6f);
        lv.panelMsg->AddComponent<Animator>()->AddBool("In", false);

        lv.panelPause = SceneObject::CreateUI("PanelPause", lv.canvas);
        SceneObject::CreateUI("LogoInPanel", lv.panelPause);
        AddLabel("TextLosePause", lv.panelPause);
        AddLabel("GlobalCoinsTextPausePanel", lv.panelPause);
        lv.saveMeButton = SceneObject::CreateUI("SaveMeButton", lv.panelPause);
        lv.saveMeButton->AddComponent<Button>();
        SceneObject* ringBorder = SceneObject::CreateUI("spinner_border", lv.saveMeButton);
        lv.saveMeRing = SceneObject::CreateUI("spinner", ringBorder)->AddComponent<Image>();
        RichText* price = AddLabel("TextCoinsToSaveMe", lv.saveMeButton);
        lv.saveMeIcon =
            SceneObject::CreateUI("CoinIcon", price->sceneObject())->AddComponent<Image>();
        lv.buttonResumeGame = SceneObject::CreateUI("ButtonResumeGame", lv.panelPause);
        lv.panelPause->rectTransform()->SetSizeDelta(Vector2(880, 1000));
        // Only the panel itself is switched off. Its children keep their own active flags, so
        // activating the panel brings the button and labels up with it.
        lv.panelPause->SetActive(false);

        lv.panelLevelCleared = SceneObject::CreateUI("PanelLevelCleared", lv.canvas);
        SceneObject::CreateUI("Stars", lv.panelLevelCleared);
        SceneObject::CreateUI("CoinsParticles", lv.panelLevelCleared)
            ->AddComponent<ParticleSystem>();
        SceneObject::CreateUI("BestTimeMsg", lv.panelLevelCleared);
        AddLabel("TextLevelCleared", lv.panelLevelCleared);
        AddLabel("TotalCoinsText_PrizingPanel", lv.panelLevelCleared);
        AddLabel("RewardedCoinsTextAnim", lv.panelLevelCleared);
        lv.hiScoreText = SceneObject::CreateUI("HiScoreText", lv.panelLevelCleared);
        for (int i = 0; i < 3; ++i) {
            lv.stars[i] =
                SceneObject::CreateUI("Star" + std::to_string(i + 1), lv.panelLevelCleared);
            // Each star is hidden on its own as well, so showing the cleared panel does not reveal
            // them. Index 0 holds "Star1", which becomes `star1` below.
            lv.stars[i]->SetActive(false);
        }
        lv.panelLevelCleared->SetActive(false);
        lv.lockUiPanel = SceneObject::CreateUI("LockUiPanel", lv.canvas);
        lv.lockUiPanel->SetActive(false);

        lv.panelPowerupCountdown = SceneObject::CreateUI("PanelPowerupCountdown", lv.canvas);
        AddLabel("TextPowerupCountDown", lv.panelPowerupCountdown);

        lv.plainCanvas = SceneObject::CreateUI("Canvas");

        // Board.
        lv.floor = SceneObject::Create("Floor");
        lv.floor->SetTag("Wood");
        // The box is 1 high and centred at -0.5, so its top lies at height 0. The ball starts at
        // 0.5 with radius 0.5 and therefore just touches it; changing one of these numbers means
        // changing the others.
        lv.floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
        lv.floor->AddComponent<BoxCollider>()->size = Vector3(40, 1, 40);

        lv.fallDetector = SceneObject::Create("FallDetector");
        lv.fallDetector->SetTag("DetectorCaida");
        // Spans heights -21 to -19 and reaches 100 units each way from the centre, against 20 for
        // the floor, so a ball that rolls off an edge still drops into it.
        lv.fallDetector->transform()->SetPosition(Vector3(0, -20, 0));
        auto* fall = lv.fallDetector->AddComponent<BoxCollider>();
        fall->size = Vector3(200, 2, 200);
        fall->isTrigger = true;

        // Ball.
        lv.ball = SceneObject::Create("Ball");
        lv.ball->SetTag("Player");
        lv.ball->transform()->SetPosition(Vector3(0, 0.5f, 0));
        lv.rb = lv.ball->AddComponent<RigidBody>();
        lv.ball->AddComponent<SphereCollider>()->radius = 0.5f;
        lv.contactSource = lv.ball->AddComponent<AudioSource>();
        lv.fxSource = lv.ball->AddComponent<AudioSource>();
        lv.rollingSource = lv.ball->AddComponent<AudioSource>();
        lv.rollingSource->clip = clips.rolling;
        lv.rollingSource->loop = true;
        lv.ballTrail = SceneObject::Create("BallTrail", lv.ball);

        // The fields below are filled after AddComponent returns, so nothing the component does
        // inside that call can see them.
        lv.level = lv.ball->AddComponent<FallInHole>();
        FallInHole& c = *lv.level;
        c.CurrentLevel = configuredLevel;
        c.audioSource = lv.contactSource;
        c.fxAudioSource = lv.fxSource;
        c.impact = clips.impact;
        c.clickSound = clips.click;
        c.tuturinSound = clips.tuturin;
        c.hiScoreText = lv.hiScoreText;
        c.panelMsg = lv.panelMsg;
        c.panelPowerupCountdown = lv.panelPowerupCountdown;
        c.panelLevelCleared = lv.panelLevelCleared;
        c.panelPause = lv.panelPause;
        c.ballTrail = lv.ballTrail;
        c.saveMeButton = lv.saveMeButton;
        c.buttonResumeGame = lv.buttonResumeGame;
        c.lockUiPanel = lv.lockUiPanel;
        c.star1 = lv.stars[0];
        c.star2 = lv.stars[1];
        c.star3 = lv.stars[2];
        // The two arrays run in parallel: entry 2 pairs `textoBestTime` with "TextoBestTime".
        // Storing pointers to the fields lets the loop assign them in place, so a new text needs
        // an entry in both arrays and a larger loop bound.
        Ref<Text>* texts[] = {&c.textoResumen, &c.textoTiempoDeJuego, &c.textoBestTime,
                              &c.texto3StarGoal};
        const char* textNames[] = {"TextoResumen", "TextoTiempoDeJuego", "TextoBestTime",
                                   "Texto3StarGoal"};
        for (int i = 0; i < 4; ++i)
            *texts[i] =
                SceneObject::CreateUI(textNames[i], lv.panelLevelCleared)->AddComponent<Text>();
        // Build places no coins itself, so this total holds whatever triggers a test adds.
        c.totalCoins = 3;
        c.chispasMonedas = Template("ChispasMonedas", [](SceneObject* parent) {
            return SceneObject::Create("ChispasMonedas", parent);
        });
        c.chispasEstrellas = Template("ChispasEstrellas", [](SceneObject* parent) {
            return SceneObject::Create("ChispasEstrellas", parent);
        });
        // A local copy lets the template callback below capture the clips by value, without
        // holding a pointer to the fixture.
        Clips clipSet = clips;
        c.countInPanel = Template("CountInPanel", [clipSet](SceneObject* parent) {
            SceneObject* root = SceneObject::CreateUI("CountInPanel", parent);
            root->AddComponent<Image>()->color = Color(0, 0, 0, 1);
            auto* ci = root->AddComponent<CountIn>();
            ci->startText = SceneObject::CreateUI("StartText", root)->AddComponent<RichText>();
            ci->number1 = SceneObject::CreateUI("Number1", root)->transform();
            ci->number2 = SceneObject::CreateUI("Number2", root)->transform();
            ci->number3 = SceneObject::CreateUI("Number3", root)->transform();
            ci->audio1 = clipSet.count1;
            ci->audio3 = clipSet.count3;
            return root;
        });

        // Added last, when the ball already carries its body, collider, sources and level
        // component.
        lv.player = lv.ball->AddComponent<PlayerController>();
        lv.player->audioSource = lv.rollingSource;
        lv.player->speed = 1000.0f;
    }

    // Kept from SetUp so that TearDown deletes exactly the directory that was created.
    std::filesystem::path dir_;
};

}  // namespace testlevel
