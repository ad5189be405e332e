// The ball's shadow and sprites and the cameras: the level camera sways with the
// calibrated tilt and holds still while the level does not run, the menu camera drifts only
// while allowed, shadows and sprites follow the ball, billboards face the camera, and the
// goal arrows sit over the goal on screen.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "ball/Billboard.h"
#include "ball/CameraMovement.h"
#include "ball/MenuCameraTilt.h"
#include "ball/RelocateArrows.h"
#include "ball/sombraBola.h"
#include "ball/sombraSpriteBola.h"
#include "ball/spriteBola.h"
#include "platform/core/Application.h"
#include "platform/render/Camera.h"

using namespace vx;
using namespace testlevel;

namespace {

float AngleBetween(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return 2.0f * std::acos(std::min(1.0f, d)) * Mathf::Rad2Deg;
}

class Cameras : public LevelFixture {
protected:
    // A camera rig like the level's: CameraMovement on a pivot, the camera a child.
    CameraMovement* AddRig(float tiltAngle = 20.0f, float smooth = 3.0f) {
        BuildScope build;
        SceneObject* pivot = SceneObject::Create("CameraPivot");
        auto* move = pivot->AddComponent<CameraMovement>();
        move->tiltAngle = tiltAngle;
        move->smooth = smooth;
        SceneObject* cam = SceneObject::Create("Main Camera", pivot);
        cam->SetTag("MainCamera");
        cam->transform()->SetLocalPosition(Vector3(6, 10, 0));
        cam->transform()->LookAt(Vector3(0));
        cam->AddComponent<Camera>();
        return move;
    }
    void Tilt(float ax, float ay) {
        Input::FeedDeviceType(DeviceType::Handheld);
        Input::FeedAcceleration(Vector3(ax, ay, -1.0f));
    }
    void TearDown() override {
        Input::Reset();
        LevelFixture::TearDown();
    }
};

TEST_F(Cameras, LevelCameraSettlesToTheCalibratedTilt) {
    struct Case {
        const char* name;
        Vector2 calibration;
        Vector2 reading;
        Vector3 euler;  // expected settled rotation, degrees about X, Y, Z
    };
    // tiltAngle 20: the clamp is +-1 g, so a quarter g gives a quarter of it.
    const Case cases[] = {
        {"at rest", {0, 0}, {0, 0}, {0, 0, 0}},
        {"at the calibrated rest", {0.2f, -0.1f}, {0.2f, -0.1f}, {0, 0, 0}},
        {"quarter g to the left", {0, 0}, {-0.25f, 0}, {5, 0, 0}},
        {"quarter g forward", {0, 0}, {0, -0.25f}, {0, 0, 5}},
        {"beyond full tilt clamps", {0, 0}, {1.6f, 0}, {-20, 0, 0}},
        {"calibration subtracted", {0.1f, 0.1f}, {-0.15f, 0.35f}, {5, 0, -5}},
    };
    StartPlaying();
    CameraMovement* rig = AddRig(20.0f, 3.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().calibration = c.calibration;
        Tilt(c.reading.x, c.reading.y);
        host.RunGameSeconds(4.0);
        EXPECT_LT(AngleBetween(rig->transform()->rotation(), EulerDegrees(c.euler)), 0.05f);
    }
}

TEST_F(Cameras, LevelCameraHoldsWhileTheLevelDoesNotRun) {
    LoadLevel();  // the count-in is running
    CameraMovement* rig = AddRig(20.0f, 3.0f);
    rig->transform()->SetRotation(EulerDegrees(3, 0, -2));
    const Quaternion held = rig->transform()->rotation();
    Tilt(-0.5f, 0.5f);
    host.RunRealSeconds(1.0);
    EXPECT_LT(AngleBetween(rig->transform()->rotation(), held), 1e-3f)
        << "moved during the count-in";

    ASSERT_TRUE(host.RunUntil([&] { return !lv.level->countIn; }, 5.0));
    host.RunGameSeconds(0.5);
    EXPECT_GT(AngleBetween(rig->transform()->rotation(), held), 1.0f) << "did not follow in play";

    for (bool FallInHole::*flag : {&FallInHole::levelFinished, &FallInHole::restart}) {
        lv.level->*flag = true;
        const Quaternion before = rig->transform()->rotation();
        Tilt(0.6f, -0.6f);
        host.RunGameSeconds(0.5);
        EXPECT_LT(AngleBetween(rig->transform()->rotation(), before), 1e-3f);
        lv.level->*flag = false;
    }
    // Paused: no frame time, no turn.
    const Quaternion before = rig->transform()->rotation();
    Time::timeScale = 0.0f;
    host.RunRealSeconds(0.5);
    EXPECT_LT(AngleBetween(rig->transform()->rotation(), before), 1e-3f);
    Time::timeScale = 1.0f;
}

TEST_F(Cameras, KeysSwayTheCameraOnADesktop) {
    StartPlaying();
    CameraMovement* rig = AddRig(20.0f, 3.0f);
    Input::FeedDeviceType(DeviceType::Desktop);
    Input::FeedScriptedAxis("Horizontal", 1.0f);
    host.RunGameSeconds(4.0);
    // Full right reads as kKeyTilt g to the right: about X, the other way round.
    EXPECT_LT(AngleBetween(rig->transform()->rotation(),
                           EulerDegrees(-20.0f * CameraMovement::kKeyTilt, 0, 0)),
              0.05f);
    Input::ClearScriptedAxes();
}

TEST_F(Cameras, MenuCameraDriftsOnlyWhileAllowed) {
    SceneObject* cam;
    MenuCameraTilt* drift;
    {
        BuildScope build;
        cam = SceneObject::Create("Menu Camera");
        cam->transform()->SetPosition(Vector3(0, 0, -10));
        drift = cam->AddComponent<MenuCameraTilt>();
        drift->moveDistance = 2.0f;
        drift->smooth = 4.0f;
    }
    Tilt(0.3f, 0.0f);
    Input::FeedAcceleration(Vector3(0.3f, 0.0f, -0.5f));
    host.RunRealSeconds(5.0);
    EXPECT_FLOAT_EQ(drift->zPos, -10.0f);
    // Toward (a.x, -a.z) x distance at the starting z, raw reading.
    const Vector3 target(0.6f, 1.0f, -10.0f);
    EXPECT_LT(glm::distance(cam->transform()->position(), target), 0.01f);

    Settings().cameraShouldMove = false;
    const Vector3 stopped = cam->transform()->position();
    Input::FeedAcceleration(Vector3(-0.5f, 0.2f, -0.9f));
    host.RunRealSeconds(2.0);
    EXPECT_EQ(cam->transform()->position(), stopped);
}

TEST_F(Cameras, VectorSlerpTurnsByAngleAndScalesLinearly) {
    const Vector3 a(2, 0, 0), b(0, 4, 0);
    Vector3 half = MenuCameraTilt::Slerp(a, b, 0.5f);
    EXPECT_NEAR(glm::length(half), 3.0f, 1e-4f);
    EXPECT_NEAR(std::atan2(half.y, half.x) * Mathf::Rad2Deg, 45.0f, 1e-3f);
    EXPECT_LT(glm::distance(MenuCameraTilt::Slerp(a, b, 0.0f), a), 1e-5f);
    EXPECT_LT(glm::distance(MenuCameraTilt::Slerp(a, b, 7.0f), b), 1e-4f);  // clamped
    Vector3 opposite = MenuCameraTilt::Slerp(Vector3(1, 0, 0), Vector3(-1, 0, 0), 0.5f);
    EXPECT_NEAR(glm::length(opposite), 1.0f, 1e-4f);
    EXPECT_NEAR(opposite.x, 0.0f, 1e-4f);
}

TEST_F(Cameras, ShadowStaysBelowTheBallWhereverItGoes) {
    StartPlaying();
    SceneObject* shadow;
    SceneObject* follower;
    {
        BuildScope build;
        const Vector3 ball = lv.ball->transform()->position();
        shadow = SceneObject::Create("SombraBola");
        shadow->transform()->SetPosition(ball + Vector3(0.7f, -0.5f, 0.2f));  // x, z are not kept
        shadow->AddComponent<sombraBola>();
        follower = SceneObject::Create("Follower");
        follower->transform()->SetPosition(ball + Vector3(0, 0.25f, 0));
        follower->AddComponent<sombraSpriteBola>()->subject = lv.ball->transform();
    }
    auto expectFollowing = [&] {
        const Vector3 b = lv.ball->transform()->position();
        const Vector3 s = shadow->transform()->position();
        EXPECT_NEAR(s.x, b.x, 1e-4f);
        EXPECT_NEAR(s.z, b.z, 1e-4f);
        EXPECT_NEAR(s.y, b.y - 0.5f, 1e-4f);
        EXPECT_NEAR(follower->transform()->position().y, b.y + 0.25f, 1e-4f);
        EXPECT_NEAR(follower->transform()->position().x, b.x, 1e-4f);
    };
    host.RunFrames(1);
    expectFollowing();
    Input::FeedScriptedAxis("Vertical", 1.0f);
    Input::FeedScriptedAxis("Horizontal", -0.5f);
    host.RunGameSeconds(1.0);
    expectFollowing();
    EXPECT_GT(glm::length(lv.rb->velocity()), 0.5f);
    // Falling: off the floor and down.
    lv.floor->SetActive(false);
    host.RunGameSeconds(0.5);
    EXPECT_LT(lv.ball->transform()->position().y, 0.0f);
    expectFollowing();
    Input::ClearScriptedAxes();
}

TEST_F(Cameras, SpritesTurnToTheMainCamera) {
    LoadLevel();
    SceneObject* sprite;
    SceneObject* board;
    Camera* cam;
    {
        BuildScope build;
        SceneObject* camObj = SceneObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform()->SetPosition(Vector3(5, 8, -3));
        cam = camObj->AddComponent<Camera>();
        sprite = SceneObject::Create("BallSprite");
        sprite->AddComponent<spriteBola>()->player = lv.ball->transform();
        board = SceneObject::Create("Billboard");
        board->transform()->SetPosition(Vector3(-2, 1, 4));
        board->AddComponent<Billboard>();
    }
    host.RunFrames(2);
    const Vector3 b = lv.ball->transform()->position();
    const Vector3 at = sprite->transform()->position();
    EXPECT_LT(glm::distance(at, b + Vector3(0, -0.02f, 0)), 1e-4f);
    const Vector3 toCam = glm::normalize(cam->transform()->position() - at);
    EXPECT_GT(glm::dot(sprite->transform()->forward(), toCam), 0.9999f);
    EXPECT_LT(sprite->transform()->up().y, 0.0f);  // upside down
    const Vector3 toCam2 =
        glm::normalize(cam->transform()->position() - board->transform()->position());
    EXPECT_GT(glm::dot(board->transform()->forward(), toCam2), 0.9999f);
    EXPECT_GT(board->transform()->up().y, 0.0f);                                        // upright
    EXPECT_NEAR(glm::dot(board->transform()->right(), Vector3(0, 1, 0)), 0.0f, 1e-4f);  // no roll
}

// The goal at `goalAt` seen by a main camera looking down on the origin, and goal arrows
// placed by a UI camera's canvas: where each shows on the screen, after the first frame.
struct ArrowsAndGoal {
    SceneObject* arrows = nullptr;
    Camera* main = nullptr;
    Camera* ui = nullptr;
    Vector3 GoalOnScreen(const Vector3& goalAt) const { return main->WorldToScreenPoint(goalAt); }
    Vector3 ArrowsOnScreen() const {
        return ui->WorldToScreenPoint(arrows->transform()->position());
    }
};

ArrowsAndGoal PlaceArrows(HeadlessHost& host, const Vector3& goalAt) {
    Screen::SetSize(540, 960);
    ArrowsAndGoal out;
    {
        BuildScope build;
        SceneObject* goal = SceneObject::Create("DetectorMeta");
        goal->transform()->SetPosition(goalAt);
        SceneObject* camObj = SceneObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform()->SetPosition(Vector3(6, 12, 0));
        camObj->transform()->LookAt(Vector3(0));
        out.main = camObj->AddComponent<Camera>();
        SceneObject* uiObj = SceneObject::Create("UICamera");
        uiObj->SetTag("UICamera");
        uiObj->transform()->SetPosition(Vector3(100, 0, -50));
        out.ui = uiObj->AddComponent<Camera>();
        out.ui->orthographic = true;
        out.ui->orthographicSize = 480;
        out.ui->cullingMask = 1u << 5;
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->transform()->SetPosition(Vector3(100, 0, 50));
        SceneObject* panel = SceneObject::Create("Panel", canvas);
        out.arrows = SceneObject::Create("Arrows", panel);
        out.arrows->AddComponent<RelocateArrows>();
    }
    host.RunFrames(1);
    return out;
}

TEST_F(Cameras, ArrowsSitOverTheGoalOnScreen) {
    const Vector3 goalAt(-4, -0.5f, 1);
    const ArrowsAndGoal placed = PlaceArrows(host, goalAt);
    const Vector3 goalOnScreen = placed.GoalOnScreen(goalAt);
    const Vector3 arrowsOnScreen = placed.ArrowsOnScreen();
    EXPECT_NEAR(arrowsOnScreen.x, goalOnScreen.x, 0.01f);
    EXPECT_NEAR(arrowsOnScreen.y, goalOnScreen.y, 0.01f);
    EXPECT_NEAR(arrowsOnScreen.z, 100.0f, 1e-3f);  // canvas to UI camera distance
    // Placed once: a later camera move leaves them.
    SceneObject* arrows = placed.arrows;
    const Vector3 at = arrows->transform()->position();
    placed.main->transform()->SetPosition(Vector3(0, 20, 0));
    host.RunFrames(3);
    EXPECT_EQ(arrows->transform()->position(), at);
}

// On a board larger than the screen the goal can be far off it: the arrows then stand inside
// the screen on the goal's side, where a player sees which way to go.
TEST_F(Cameras, ArrowsForAGoalOffTheScreenStayOnItOnTheGoalsSide) {
    const Vector3 goalAt(-40, -0.5f, 25);  // far up the screen and to its right
    const ArrowsAndGoal placed = PlaceArrows(host, goalAt);
    const Vector3 goalOnScreen = placed.GoalOnScreen(goalAt);
    const Vector3 arrowsOnScreen = placed.ArrowsOnScreen();
    ASSERT_TRUE(goalOnScreen.x > 540.0f || goalOnScreen.y > 960.0f) << "the goal is off screen";
    EXPECT_GT(arrowsOnScreen.x, 270.0f);
    EXPECT_LT(arrowsOnScreen.x, 540.0f * 0.75f);
    EXPECT_GT(arrowsOnScreen.y, 480.0f);
    EXPECT_LT(arrowsOnScreen.y, 960.0f * 0.8f);
}

TEST_F(Cameras, ArrowsWithoutAUICameraAreLeftAndLogged) {
    SceneObject* arrows;
    {
        BuildScope build;
        arrows = SceneObject::Create("Arrows");
        arrows->transform()->SetPosition(Vector3(1, 2, 3));
        arrows->AddComponent<RelocateArrows>();
    }
    host.RunFrames(1);
    EXPECT_EQ(arrows->transform()->position(), Vector3(1, 2, 3));
    EXPECT_TRUE(log.Contains("RelocateArrows"));
}

}  // namespace
