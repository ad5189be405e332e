// Drawable components list themselves while they run: a mesh renderer (and the sprites,
// particles, cameras and lights like it) is listed exactly while it is enabled on an active
// object of a loaded scene, in the order components were enabled, and never after it is
// freed. The renderer draws from these lists, so a fault here shows as an object drawn
// after it was hidden, or missing after it came back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderables.h"
#include "platform/render/SpriteRenderer.h"

using namespace vx;

namespace {

// The lists are shared by the whole program, so the reset around each test keeps one test's
// components out of the next. Tests that compare a complete list, or expect an empty one, depend
// on it.
class RenderablesTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
};

// Compares addresses in a linear search and does not look inside the item.
template <class T>
bool Listed(RenderList<T>& list, const T* item) {
    const auto& items = list.Items();
    return std::find(items.begin(), items.end(), item) != items.end();
}

// One change to the object tree, and whether the renderer must be listed right after it. The steps
// run on the same parent, object and renderer, so each starts from the state the earlier ones
// left; a step put in between must restore what the next one expects.
struct Step {
    std::string what;
    std::function<void(SceneObject& parent, SceneObject& self, MeshRenderer& mr)> act;
    bool listed;
};

TEST_F(RenderablesTest, MeshRendererIsListedExactlyWhileItRuns) {
    // The last four steps cross two switches, the hidden parent and the disabled component.
    // Showing the parent must not bring back a renderer that was disabled meanwhile; it returns
    // only once both are on.
    const std::vector<Step> steps = {
        {"added", [](SceneObject&, SceneObject&, MeshRenderer&) {}, true},
        {"disabled", [](SceneObject&, SceneObject&, MeshRenderer& m) { m.SetEnabled(false); },
         false},
        {"enabled again", [](SceneObject&, SceneObject&, MeshRenderer& m) { m.SetEnabled(true); },
         true},
        {"its object hidden",
         [](SceneObject&, SceneObject& o, MeshRenderer&) { o.SetActive(false); }, false},
        {"its object shown", [](SceneObject&, SceneObject& o, MeshRenderer&) { o.SetActive(true); },
         true},
        {"its parent hidden",
         [](SceneObject& p, SceneObject&, MeshRenderer&) { p.SetActive(false); }, false},
        {"disabled under a hidden parent",
         [](SceneObject&, SceneObject&, MeshRenderer& m) { m.SetEnabled(false); }, false},
        {"parent shown, still disabled",
         [](SceneObject& p, SceneObject&, MeshRenderer&) { p.SetActive(true); }, false},
        {"enabled under a shown parent",
         [](SceneObject&, SceneObject&, MeshRenderer& m) { m.SetEnabled(true); }, true},
    };
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* self = SceneObject::Create("Box", parent);
    auto* mr = self->AddComponent<MeshRenderer>();
    for (const Step& s : steps) {
        s.act(*parent, *self, *mr);
        // No frame runs between the change and this check, so the list has to be right at once.
        EXPECT_EQ(Listed(Renderables::Meshes(), mr), s.listed) << s.what;
    }
}

TEST_F(RenderablesTest, DestroyedComponentsLeaveTheirLists) {
    // One object holds a component of each listed kind, so a single Destroy has to clear five
    // separate lists.
    SceneObject* o = SceneObject::Create("All");
    auto* mr = o->AddComponent<MeshRenderer>();
    auto* sr = o->AddComponent<SpriteRenderer>();
    auto* ps = o->AddComponent<ParticleSystem>();
    auto* cam = o->AddComponent<Camera>();
    auto* light = o->AddComponent<Light>();
    EXPECT_TRUE(Listed(Renderables::Meshes(), mr));
    EXPECT_TRUE(Listed(Renderables::Sprites(), sr));
    EXPECT_TRUE(Listed(Renderables::Particles(), ps));
    EXPECT_TRUE(Listed(Renderables::Cameras(), cam));
    EXPECT_TRUE(Listed(Renderables::Lights(), light));
    Destroy(o);
    // Destroy puts off the freeing to the end of the frame, so one has to run first. The component
    // pointers dangle afterwards, which is why the checks below ask only for empty lists.
    Engine::Get().Frame(1.0 / 60);
    EXPECT_TRUE(Renderables::Meshes().Items().empty());
    EXPECT_TRUE(Renderables::Sprites().Items().empty());
    EXPECT_TRUE(Renderables::Particles().Items().empty());
    EXPECT_TRUE(Renderables::Cameras().Items().empty());
    EXPECT_TRUE(Renderables::Lights().Items().empty());
    // A reset frees whole scenes the same way.
    SceneObject::Create("Again")->AddComponent<MeshRenderer>();
    // Without a Destroy or a frame, the reset alone has to take the renderer off the list.
    Engine::Get().Reset();
    EXPECT_TRUE(Renderables::Meshes().Items().empty());
}

TEST_F(RenderablesTest, ListsKeepEnableOrderAcrossRemovals) {
    std::vector<MeshRenderer*> m;
    for (int i = 0; i < 5; ++i) m.push_back(SceneObject::Create("M")->AddComponent<MeshRenderer>());
    // Takes items out of the middle. Removal has to close the gap: filling it with the last item
    // would leave m[0], m[4], m[2] after these two calls.
    m[1]->SetEnabled(false);
    m[3]->SetEnabled(false);
    EXPECT_EQ(Renderables::Meshes().Items(), (std::vector<MeshRenderer*>{m[0], m[2], m[4]}));
    m[1]->SetEnabled(true);  // comes back at the end
    Destroy(m[0]->sceneObject());
    // The list goes from m[0], m[2], m[4], m[1] to the last three in the same order. m[0] is freed
    // here and must not be used again.
    Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(Renderables::Meshes().Items(), (std::vector<MeshRenderer*>{m[2], m[4], m[1]}));
}

TEST_F(RenderablesTest, ComponentsOfASceneBeingBuiltWaitForTheBuildToEnd) {
    MeshRenderer* mr = nullptr;
    {
        // Components added while this scope is open do not run yet. Its destructor at the closing
        // brace ends the build and lists them, so mr is declared outside to be checked afterwards.
        BuildScope build;
        mr = SceneObject::Create("Built")->AddComponent<MeshRenderer>();
        EXPECT_FALSE(Listed(Renderables::Meshes(), mr));
    }
    EXPECT_TRUE(Listed(Renderables::Meshes(), mr));
}

TEST_F(RenderablesTest, MainCameraFollowsCamerasComingAndGoingWithinAFrame) {
    Camera* plain = SceneObject::Create("Plain")->AddComponent<Camera>();
    // No camera has the MainCamera tag yet, so the untagged one is used.
    EXPECT_EQ(Camera::main(), plain);
    SceneObject* tagged = SceneObject::Create("Main");
    // Set before the camera is added, so the camera already counts as tagged when it is first
    // listed.
    tagged->SetTag("MainCamera");
    Camera* main = tagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), main);  // same frame: a new camera is seen at once
    Destroy(tagged);
    // Frees the tagged camera with its object. An answer remembered from before this frame would
    // now be a dangling pointer, so the main camera has to be found again.
    Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(Camera::main(), plain);
}

}  // namespace
