// Camera conventions and conversions: a left-handed view (+X right, +Y up, +Z into the
// screen), world <-> viewport <-> screen round trips, main-camera lookup, and fitting a box
// into the view.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Framing.h"

using namespace vx;

namespace {

// Engine::Get() hands out one engine for the whole process, so it is reset both before and after
// each test; otherwise cameras left by one test would show up in another's main-camera lookup. The
// 540 by 960 portrait screen is only the starting size, and tests that need another call SetSize
// again.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Screen::SetSize(540, 960);
    }
    void TearDown() override { Engine::Get().Reset(); }

    // The tag and the pose are set before the Camera component is added, so the camera starts out
    // complete. Tests that call Reset in a loop build a new camera here each time round rather
    // than keep an earlier pointer.
    static Camera* MakeCamera(const Vector3& pos, const Vector3& euler, const char* tag = nullptr) {
        SceneObject* o = SceneObject::Create("Cam");
        if (tag) o->SetTag(tag);
        o->transform()->SetPosition(pos);
        o->transform()->SetEulerAngles(euler);
        return o->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, LeftHandedAxesOnScreen) {
    Camera* cam = MakeCamera(Vector3(0), Vector3(0));
    // A point on the view axis lands in the middle of the 540 by 960 screen, at (270, 480),
    // whatever the field of view is. That is why only this point gets exact pixel values and the
    // next two are compared by direction.
    Vector3 centre = cam->WorldToScreenPoint(Vector3(0, 0, 10));
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);  // distance in front of the camera
    Vector3 right = cam->WorldToScreenPoint(Vector3(1, 0, 10));
    Vector3 up = cam->WorldToScreenPoint(Vector3(0, 1, 10));
    EXPECT_GT(right.x, centre.x);
    EXPECT_NEAR(right.y, centre.y, 1e-3f);
    EXPECT_GT(up.y, centre.y);  // screen origin is the lower left
    EXPECT_NEAR(up.x, centre.x, 1e-3f);
}

TEST_F(CameraTest, TurnedCameraStillSeesItsRightOnTheRight) {
    // Looking down at the board from the player's side, as a level camera does.
    Camera* cam = MakeCamera(Vector3(0, 10, 0), Vector3(90, 0, 0));
    // A pitch of 90 degrees turns the view from +Z to straight down, so the origin, 10 units below
    // the camera, is at the viewport centre with a depth of 10.
    Vector3 ahead = cam->WorldToViewportPoint(Vector3(0, 0, 0));
    EXPECT_NEAR(ahead.x, 0.5f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-4f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    // The right vector is used as a world point here. The camera stands above the origin, so that
    // point is one unit to its right and must project past the middle; a mirrored view matrix
    // would put it below 0.5.
    Vector3 r = cam->transform()->right();
    EXPECT_GT(cam->WorldToViewportPoint(r).x, 0.5f);
}

// One camera set-up for the round trips. The rect is in fractions of the screen, while width and
// height are in pixels.
struct RoundTrip {
    const char* name;
    bool orthographic;
    float fov;
    Rect rect;
    int width, height;
    Vector3 position, euler;
};

TEST_F(CameraTest, WorldScreenAndViewportRoundTrip) {
    const RoundTrip cases[] = {
        {"portrait perspective", false, 38, {0, 0, 1, 1}, 540, 960, {3, 9, -4}, {60, -20, 5}},
        {"wide fov", false, 90, {0, 0, 1, 1}, 1920, 1080, {0, 1, 0}, {0, 0, 0}},
        {"narrow fov", false, 10, {0, 0, 1, 1}, 1080, 2340, {-5, 2, 7}, {10, 200, 0}},
        {"sub-viewport", false, 60, {0.25f, 0.1f, 0.5f, 0.6f}, 800, 600, {1, 2, 3}, {30, 45, 0}},
        {"orthographic", true, 60, {0, 0, 1, 1}, 540, 960, {0, 5, -10}, {20, 0, 0}},
        {"orthographic sub-viewport",
         true,
         60,
         {0.5f, 0.5f, 0.5f, 0.5f},
         640,
         480,
         {2, 0, 0},
         {0, 90, 0}},
    };
    const Vector3 points[] = {{0, 0, 0}, {1.5f, -2, 3}, {-4, 1, 8}, {0.3f, 0.2f, -1}};
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the previous case's camera keeps the cases independent; the screen size is then
        // set for the new one before anything is projected.
        Engine::Get().Reset();
        Screen::SetSize(c.width, c.height);
        Camera* cam = MakeCamera(c.position, c.euler);
        cam->orthographic = c.orthographic;
        cam->fieldOfView = c.fov;
        cam->orthographicSize = 4;
        cam->rect = c.rect;
        for (const Vector3& p : points) {
            Vector3 s = cam->WorldToScreenPoint(p);
            // This also skips points between the camera and its near plane, not just those behind
            // it.
            if (s.z <= cam->nearClipPlane) continue;  // behind the camera
            // The z of a screen point is its depth in front of the camera, and that is what makes
            // the conversion reversible: x and y alone only fix a ray.
            Vector3 back = cam->ScreenToWorldPoint(s);
            EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-3f) << "screen " << s.x << "," << s.y;
            Vector3 v = cam->WorldToViewportPoint(p);
            EXPECT_NEAR(glm::distance(cam->ViewportToWorldPoint(v), p), 0.0f, 1e-3f);
            Vector3 vs = cam->ViewportToScreenPoint(v);
            // These are pixels, so the tolerance is looser than for world units; 0.01 pixel on a
            // 1920 wide screen is about 0.000005 of the width.
            EXPECT_NEAR(vs.x, s.x, 1e-2f);
            EXPECT_NEAR(vs.y, s.y, 1e-2f);
            // A ray through the screen point passes through the world point.
            Ray ray = cam->ScreenPointToRay(Vector2(s));
            Vector3 toP = p - ray.origin;
            // The cross product of two unit vectors has the sine of their angle as its length, so
            // near zero means the ray runs along the line to the point. Measuring from the ray's
            // own origin lets the same check serve orthographic cameras, whose rays don't share
            // one starting point.
            EXPECT_NEAR(glm::length(glm::cross(glm::normalize(toP), ray.direction)), 0.0f, 1e-3f);
        }
    }
}

TEST_F(CameraTest, ViewportCornersAreTheRectCorners) {
    Screen::SetSize(1000, 500);
    Camera* cam = MakeCamera(Vector3(0), Vector3(0));
    cam->rect = Rect{0.2f, 0.4f, 0.5f, 0.5f};
    Rect px = cam->pixelRect();
    // On a 1000 by 500 screen the rect becomes x 0.2 * 1000 = 200, y 0.4 * 500 = 200, width 500
    // and height 250.
    EXPECT_EQ(px, (Rect{200, 200, 500, 250}));
    // Viewport (1, 1) is the upper right corner of the camera's own rect, not of the screen: 200 +
    // 500 = 700 and 200 + 250 = 450.
    Vector3 s = cam->ViewportToScreenPoint(Vector3(1, 1, 5));
    EXPECT_NEAR(s.x, 700.0f, 1e-3f);
    EXPECT_NEAR(s.y, 450.0f, 1e-3f);
    EXPECT_NEAR(cam->aspect(), 2.0f, 1e-5f);
}

TEST_F(CameraTest, MainCameraIsTheTaggedEnabledOne) {
    Camera* plain = MakeCamera(Vector3(0), Vector3(0));
    EXPECT_EQ(Camera::main(), plain);  // no tagged camera: the first enabled one
    Camera* tagged = MakeCamera(Vector3(1, 0, 0), Vector3(0), "MainCamera");
    Engine::Get().Frame(1.0 / 60);  // the lookup is remembered for a frame
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    // No Frame call comes between the change and the lookup, so a remembered camera that has been
    // disabled must be given up at once. The same goes for deactivating its object below.
    EXPECT_EQ(Camera::main(), plain);
    tagged->SetEnabled(true);
    tagged->sceneObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), plain);
    // The tagged camera's object is still inactive at this point, so disabling the plain one
    // leaves no candidate.
    plain->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, AllCamerasInDepthOrder) {
    Camera* a = MakeCamera(Vector3(0), Vector3(0));
    Camera* b = MakeCamera(Vector3(0), Vector3(0));
    Camera* c = MakeCamera(Vector3(0), Vector3(0));
    a->depth = 2;
    b->depth = -1;
    c->depth = 0;
    c->SetEnabled(false);
    // Lower depth comes first, so b at -1 precedes a at 2. The disabled c would sit between them
    // at 0 and must be left out.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a}));
}

TEST_F(CameraTest, FramedBoxFitsTheMarginsAndTouchesThem) {
    struct Case {
        const char* name;
        Bounds box;
        float aspect;
    };
    // Bounds start empty, so encapsulating two opposite corners gives exactly that box: tall is 14
    // by 1.1 by 7 and wide is 4 by 1 by 18.
    Bounds tall, wide;
    tall.Encapsulate(Vector3(-7, -0.5f, -3.5f));
    tall.Encapsulate(Vector3(7, 0.6f, 3.5f));
    wide.Encapsulate(Vector3(-2, 0, -9));
    wide.Encapsulate(Vector3(2, 1, 9));
    const Case cases[] = {{"long board, portrait", tall, 540.0f / 960.0f},
                          {"wide board, portrait", wide, 540.0f / 960.0f},
                          {"long board, landscape", tall, 16.0f / 9.0f}};
    const FramingMargins margins{0.03f, 0.03f, 0.10f, 0.05f};
    const Vector3 view = glm::normalize(Vector3(-0.5f, -0.866f, 0));  // looking along -X, down 60°
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        // The screen has to match the aspect given to FrameBox, because the camera takes its own
        // from the screen: 1600 / 900 is 16:9 and 540 / 960 is 0.5625. With a mismatch the fit
        // would be measured through a different projection.
        Screen::SetSize(c.aspect > 1 ? 1600 : 540, c.aspect > 1 ? 900 : 960);
        Framing f = FrameBox(c.box, view, Vector3(0, 1, 0), 38.0f, c.aspect, margins);
        Camera* cam = MakeCamera(f.position, Vector3(0));
        cam->transform()->SetRotation(f.rotation);
        cam->fieldOfView = 38.0f;
        Vector3 corners[8];
        c.box.Corners(corners);
        // The ranges start inside out, so the first corner within the view sets both ends. The
        // eight corners are enough, since the projection of a box in front of the camera is the
        // hull of its projected corners.
        float minX = 1, maxX = 0, minY = 1, maxY = 0;
        for (const Vector3& p : corners) {
            Vector3 v = cam->WorldToViewportPoint(p);
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        EXPECT_GE(minX, margins.left - 1e-3f);
        EXPECT_LE(maxX, 1 - margins.right + 1e-3f);
        EXPECT_GE(minY, margins.bottom - 1e-3f);
        EXPECT_LE(maxY, 1 - margins.top + 1e-3f);
        // Tight: it touches the margins on one axis, and is centred between them on both.
        bool touchesX = std::fabs(minX - margins.left) < 2e-3f;
        // Testing one edge per axis is enough, because the centring checks below tie the opposite
        // edge to it.
        bool touchesY = std::fabs(maxY - (1 - margins.top)) < 2e-3f;
        EXPECT_TRUE(touchesX || touchesY);
        EXPECT_NEAR((minX + maxX) * 0.5f, 0.5f, 2e-3f);
        // The top and bottom margins differ, so the vertical target is the middle of the space
        // between them rather than 0.5.
        EXPECT_NEAR((minY + maxY) * 0.5f, (margins.bottom + 1 - margins.top) * 0.5f, 2e-3f);
        // Screen up points along the view's far side: -X here.
        EXPECT_GT(cam->WorldToViewportPoint(c.box.center() + Vector3(-1, 0, 0)).y,
                  cam->WorldToViewportPoint(c.box.center()).y);
    }
}

}  // namespace
