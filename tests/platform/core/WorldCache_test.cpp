// World values are cached per transform; every change that can move a transform must reach
// the cached values of everything below it. Each case warms the caches of a small tree,
// applies one change, and compares the world values of every node with values derived from
// the local poses alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using namespace vx;

namespace {

// Builds translation * rotation * scale from the local pose alone, so no cached world value can
// leak into the expected result.
Matrix4 LocalOf(const Transform& t) {
    return glm::translate(Matrix4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Matrix4(1.0f), t.localScale());
}

// Walks up to the root anew on every call; the parent's matrix goes on the left, so the node's own
// pose is applied first.
Matrix4 FreshMatrix(const Transform& t) {
    return t.parent() ? FreshMatrix(*t.parent()) * LocalOf(t) : LocalOf(t);
}

// Normalizes at every level below the root. The test compares with EXPECT_EQ, so the steps must
// match the engine's closely enough to give identical floats.
Quaternion FreshRotation(const Transform& t) {
    return t.parent() ? glm::normalize(FreshRotation(*t.parent()) * t.localRotation())
                      : t.localRotation();
}

// Multiplies the scales axis by axis and ignores the rotations between them.
Vector3 FreshScale(const Transform& t) {
    return t.parent() ? FreshScale(*t.parent()) * t.localScale() : t.localScale();
}

struct Tree {
    // root -> mid -> leaf, and other (a second root).
    Transform *root, *mid, *leaf, *other;
    // The nodes to check. A change that destroys one must point its entry at a living transform,
    // as the checks read all four.
    std::vector<Transform*> all() const { return {root, mid, leaf, other}; }
};

// Reads every world value that the test compares later. Without this the caches could still be
// empty and a missed invalidation would go unnoticed.
void Warm(const Tree& t) {
    for (Transform* n : t.all()) {
        (void)n->localToWorldMatrix();
        (void)n->rotation();
        (void)n->lossyScale();
        (void)n->position();
    }
}

struct Case {
    const char* name;
    // Takes the tree by non-const reference because a change may replace its pointers as well as
    // move nodes.
    std::function<void(Tree&)> change;
};

class WorldCache : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
};

// The starting poses mix offsets, turns and a scale, so that a stale value differs visibly from a
// fresh one. The order matters: pose, warm, change, compare.
TEST_P(WorldCache, ChangesReachEveryCachedValueBelow) {
    Tree t;
    t.root = SceneObject::Create("root")->transform();
    t.mid = SceneObject::Create("mid", t.root->sceneObject())->transform();
    t.leaf = SceneObject::Create("leaf", t.mid->sceneObject())->transform();
    t.other = SceneObject::Create("other")->transform();
    t.root->SetLocalPosition({1, 2, 3});
    t.root->SetLocalEulerAngles({0, 30, 0});
    t.mid->SetLocalPosition({0, 1, 0});
    t.mid->SetLocalScale({2, 2, 2});
    t.leaf->SetLocalPosition({0.5f, 0, 0});
    t.other->SetLocalPosition({-4, 0, 0});
    t.other->SetLocalEulerAngles({10, 0, 0});
    Warm(t);
    GetParam().change(t);
    for (Transform* n : t.all()) {
        const std::string who = n->sceneObject()->name();
        // Exact comparison: a cached value must equal the one worked out anew, not just come
        // close.
        EXPECT_EQ(n->localToWorldMatrix(), FreshMatrix(*n)) << who;
        EXPECT_EQ(n->rotation(), FreshRotation(*n)) << who;
        EXPECT_EQ(n->lossyScale(), FreshScale(*n)) << who;
        // Column 3 of a glm matrix holds the translation.
        EXPECT_EQ(n->position(), Vector3(FreshMatrix(*n)[3])) << who;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WorldCache,
    ::testing::Values(
        Case{"RootMoved",
             [](Tree& t) {
                 t.root->SetLocalPosition({5, 0, 0});
             }},
        Case{"RootTurned",
             [](Tree& t) {
                 t.root->Rotate({0, 0, 45});
             }},
        Case{"RootScaled",
             [](Tree& t) {
                 t.root->SetLocalScale({3, 1, 1});
             }},
        Case{"MidMovedInWorld",
             [](Tree& t) {
                 t.mid->SetPosition({7, 7, 7});
             }},
        Case{"MidTurnedInWorld", [](Tree& t) { t.mid->SetRotation(EulerDegrees(0, 0, 90)); }},
        Case{"LeafLooksAt",
             [](Tree& t) {
                 t.leaf->LookAt({0, 10, 0});
             }},
        Case{"OnlyRootRotationAskedThenRootTurned",
             [](Tree& t) {
                 // A root whose matrix was never asked for still passes its change down.
                 Transform* fresh = SceneObject::Create("fresh")->transform();
                 // Hangs other below a root that has not been read yet; the next line asks only
                 // for a rotation, so the new root's matrix stays unread when it turns.
                 t.other->SetParent(fresh, false);
                 (void)t.other->rotation();
                 fresh->SetLocalEulerAngles({0, 0, 30});
             }},
        Case{"MidMovedUnderOther",
             [](Tree& t) { t.mid->SetParent(t.other, /*worldPositionStays=*/false); }},
        Case{"MidMovedUnderOtherKeepingPose", [](Tree& t) { t.mid->SetParent(t.other); }},
        Case{"LeafMadeRoot", [](Tree& t) { t.leaf->SetParent(nullptr, false); }},
        Case{"OtherMovedAfterReparent",
             [](Tree& t) {
                 t.mid->SetParent(t.other, false);
                 // Fills the caches again under the new parent, so the move that follows has to
                 // reach mid and leaf through the changed hierarchy.
                 Warm(t);
                 t.other->SetLocalPosition({0, -3, 0});
             }},
        Case{"MidDestroyedLeavesRootAndOther",
             [](Tree& t) {
                 Destroy(t.mid->sceneObject());
                 // Destroy takes effect at the end of a frame, so one must run before the tree is
                 // checked; leaf goes along as a child of mid.
                 Engine::Get().Frame(1.0 / 60.0);
                 // Both old pointers dangle now. Pointing them at root keeps all() valid and
                 // leaves root and other as the nodes really checked.
                 t.mid = t.leaf = t.root;
                 t.root->SetLocalPosition({0, 9, 0});
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A rotation left to be worked out (a billboard's) is worked out once, at the first read that
// needs it, of the transform itself or of anything below it; reads that do not depend on it
// leave it be, and setting the rotation first drops it.
struct Turner : DeferredRotation {
    int calls = 0;
    // Supplies the rotation by setting it on the transform, and counts its calls so that a second
    // resolve shows up.
    void ResolveRotation(Transform& t) override {
        ++calls;
        t.SetLocalEulerAngles({0, 90, 0});
    }
};

TEST(DeferredRotation, IsWorkedOutAtTheFirstReadThatNeedsIt) {
    struct Read {
        const char* name;
        std::function<void(Transform& mid, Transform& leaf)> read;
        // True if the read depends on mid's rotation. A child's position does, since the child's
        // offset turns with mid; mid's own position and scale do not.
        bool needsIt;
    };
    const Read reads[] = {
        {"its rotation", [](Transform& m, Transform&) { (void)m.rotation(); }, true},
        {"its local rotation", [](Transform& m, Transform&) { (void)m.localRotation(); }, true},
        {"its forward", [](Transform& m, Transform&) { (void)m.forward(); }, true},
        {"its matrix", [](Transform& m, Transform&) { (void)m.localToWorldMatrix(); }, true},
        {"its change stamp", [](Transform& m, Transform&) { (void)m.changeStamp(); }, true},
        {"a child's position", [](Transform&, Transform& l) { (void)l.position(); }, true},
        {"a child's rotation", [](Transform&, Transform& l) { (void)l.rotation(); }, true},
        {"its own position", [](Transform& m, Transform&) { (void)m.position(); }, false},
        {"its scale", [](Transform& m, Transform&) { (void)m.lossyScale(); }, false},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        Engine::Get().Reset();
        Transform* root = SceneObject::Create("root")->transform();
        Transform* mid = SceneObject::Create("mid", root->sceneObject())->transform();
        Transform* leaf = SceneObject::Create("leaf", mid->sceneObject())->transform();
        root->SetLocalPosition({1, 0, 0});
        leaf->SetLocalPosition({1, 0, 0});
        EXPECT_EQ(leaf->position(), Vector3(2, 0, 0));  // caches warm before the deferral
        // DeferRotation gets the address of this local, so the rotation must be settled before the
        // loop body ends. The read of leaf's position below does that even in the cases where
        // r.read did not.
        Turner turner;
        mid->DeferRotation(&turner);
        r.read(*mid, *leaf);
        EXPECT_EQ(turner.calls, r.needsIt ? 1 : 0);
        // Turned a quarter about y, the leaf's offset +x becomes -z.
        const Vector3 at = leaf->position();
        // Root's (1, 0, 0) plus the turned offset (0, 0, -1) gives (1, 0, -1).
        EXPECT_NEAR(glm::distance(at, Vector3(1, 0, -1)), 0.0f, 1e-5f);
        EXPECT_EQ(mid->localToWorldMatrix(), FreshMatrix(*mid));
        EXPECT_EQ(turner.calls, 1) << "once, whatever reads follow";
    }

    Engine::Get().Reset();
    Transform* t = SceneObject::Create("set first")->transform();
    Turner turner;
    t->DeferRotation(&turner);
    t->SetLocalEulerAngles({0, 0, 30});
    // Reading the local rotation would trigger a deferral that was still pending, so the count of
    // 0 after it shows that setting the angles dropped it.
    EXPECT_EQ(t->localRotation(), glm::normalize(EulerDegrees(0, 0, 30)));
    EXPECT_EQ(turner.calls, 0) << "the rotation set wins";
    // This is a plain TEST without a fixture, so it has to leave the engine empty itself.
    Engine::Get().Reset();
}

}  // namespace
