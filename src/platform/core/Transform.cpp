/*
 * Keeps the transform tree and converts between local and world poses. Setters change local values
 * and end in Touch, which drops cached world values below and lists watched transforms; getters
 * rebuild those values by recursing up the parents. Watch counts are summed up the tree so that a
 * change finds watched descendants without walking the other branches. Rectangles derive their
 * size and place from anchors, and canvas updates turn that into local positions, adopting outside
 * moves before writing.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace vx {

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Takes one name per step: "A/B" picks the first child A that is not being destroyed, then looks
// for B under it. It does not go back to try a second child also named A. An empty path gives
// null, not this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (at && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->sceneObject()->name() == part && !c->sceneObject()->IsDestroying()) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at == this ? nullptr : at);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    const auto& roots = owner_->scene()->roots();
    auto it = std::find(roots.begin(), roots.end(), owner_);
    return static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The index counts places after the item is taken out, so moving A to 1 in A, B, C gives
        // B, A, C. Indexes out of range land at the nearest end.
        int i = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + i, item);
    };
    if (parent_) {
        move(parent_->children_, this);
    } else {
        move(owner_->scene()->roots_, owner_);
    }
    Touch();
}

void Transform::SetAsLastSibling() {
    // Relies on the clamp in SetSiblingIndex to turn a huge index into the last place.
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a loop
    // The world pose must be read while the old parent is still linked, since it is derived
    // through that chain.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    const int64_t watched = watchedBelow_;
    // The old ancestors give up this subtree's watch count before parent_ changes, because
    // AddWatchedBelow follows the parent links; the new ancestors receive the same count
    // afterwards.
    if (parent_) parent_->AddWatchedBelow(-watched);

    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else {
        owner_->scene()->RemoveRoot(owner_);
    }
    parent_ = newParent;
    // Values cached under the old parent must go before the new one is used: it may have no bits
    // set, and a bit set here without the parent's would stop later drops from reaching this
    // subtree.
    DropCachedWorld();
    if (parent_) parent_->AddWatchedBelow(watched);
    if (newParent) {
        newParent->children_.push_back(this);
        Scene* target = newParent->owner_->scene();
        if (target != owner_->scene()) owner_->MoveToScene(target);
    } else {
        owner_->scene()->AddRoot(owner_);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1, 1, 1);
        auto safe = [](float v) { return v == 0.0f ? 1.0f : v; };
        // A world scale of 2 under a parent scale of 4 gives a local scale of 0.5. A zero parent
        // scale counts as 1 to avoid dividing by zero.
        SetLocalScale(worldScale / Vector3(safe(ps.x), safe(ps.y), safe(ps.z)));
    }
    Touch();
    owner_->RefreshActiveInHierarchy();
}

// ---------------------------------------------------------------- watching

namespace {
std::vector<Transform*>& ChangedList() {
    static std::vector<Transform*> list;
    return list;
}
}  // namespace

// The changed list holds plain pointers, so a listed transform has to take itself off before it
// goes.
Transform::~Transform() {
    if (!listed_) return;
    auto& list = ChangedList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Transform::AddWatchedBelow(int64_t delta) {
    for (Transform* t = this; t; t = t->parent_)
        t->watchedBelow_ = static_cast<uint32_t>(static_cast<int64_t>(t->watchedBelow_) + delta);
}

void Transform::Watch() {
    ++watches_;
    AddWatchedBelow(1);
}

void Transform::Unwatch() {
    // Surplus calls are ignored, which keeps the unsigned counts here and on the ancestors from
    // wrapping below zero.
    if (watches_ == 0) return;
    --watches_;
    AddWatchedBelow(-1);
}

// Only the branches that hold a watched transform are walked.
void Transform::ListWatched() {
    if (watches_ && !listed_) {
        listed_ = true;
        ChangedList().push_back(this);
    }
    // watchedBelow_ includes this transform's own watches, so only a larger value means there are
    // watches further down: 1 here and 3 in total leaves 2 among the descendants.
    if (watchedBelow_ > watches_)
        for (Transform* c : children_)
            if (c->watchedBelow_) c->ListWatched();
}

void Transform::TakeChanged(std::vector<Transform*>& out) {
    out.clear();
    std::swap(out, ChangedList());  // both keep their room: a step allocates nothing
    // Clearing the flag lets the next change list the transform again; a flag left set would keep
    // it off the list for good.
    for (Transform* t : out) t->listed_ = false;
}

// ---------------------------------------------------------------- matrices

void Transform::DropCachedWorld() {
    cached_ = 0;
    // A child without bits has none below it either, so its branch can be skipped.
    for (Transform* c : children_)
        if (c->cached_) c->DropCachedWorld();
}

void Transform::ResolveDeferred() const {
    DeferredRotation* source = deferred_;
    deferred_ = nullptr;  // before: the source reads this transform as it works
    source->ResolveRotation(const_cast<Transform&>(*this));
}

const Matrix4& Transform::CachedWorldMatrix() const {
    if (deferred_) ResolveDeferred();
    if (!(cached_ & kMatrix)) {
        // Applied to a point from right to left: scale, rotation, translation. With scale 2, no
        // rotation and position 5 on x, a point at 1 lands at 7.
        Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) *
                        glm::mat4_cast(localRotation_) * glm::scale(Matrix4(1.0f), localScale_);
        // The recursion sets the parent's matrix bit before this one, as the rule for cached_
        // requires.
        worldMatrix_ = parent_ ? parent_->CachedWorldMatrix() * local : local;
        cached_ |= kMatrix;
    }
    return worldMatrix_;
}

Matrix4 Transform::localToWorldMatrix() const {
    return CachedWorldMatrix();
}

Matrix4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

// Needs only the parent's matrix, so reading a position does not resolve this transform's own
// deferred rotation.
Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return Vector3(parent_->CachedWorldMatrix() * Vector4(localPosition_, 1.0f));
}

void Transform::SetPosition(const Vector3& p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    SetLocalPosition(Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.0f)));
}

Quaternion Transform::rotation() const {
    if (deferred_) ResolveDeferred();
    if (!parent_) {
        cached_ |= kRotation;  // also on a root, so that a change there reaches the children
        return localRotation_;
    }
    if (!(cached_ & kRotation)) {
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
        cached_ |= kRotation;
    }
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent times local, so the local one is the parent's inverse times q.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

// Multiplies scales axis by axis and ignores rotation, so it is only approximate when a rotated
// child sits under an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
    if (!parent_) {
        cached_ |= kScale;
        return localScale_;
    }
    if (!(cached_ & kScale)) {
        worldScale_ = parent_->lossyScale() * localScale_;
        cached_ |= kScale;
    }
    return worldScale_;
}

void Transform::Translate(const Vector3& delta, Space space) {
    if (space == Space::World) {
        SetPosition(position() + delta);
    } else {
        // The offset is turned by the rotation but not scaled, so its length is in world units.
        SetPosition(position() + rotation() * delta);
    }
}

void Transform::Rotate(const Vector3& e, Space space) {
    // A pending rotation must be worked out first: localRotation_ is read directly below, and
    // setting the rotation would drop the pending source.
    ResolveDeferredRotation();
    Quaternion q = EulerDegrees(e);
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * q);
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    ResolveDeferredRotation();
    Quaternion q = AngleAxisDegrees(degrees, axis);
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * q);
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    // A target practically at this position gives no direction to normalize, so the rotation stays
    // as it is.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    Vector3 up = worldUp;
    // An up vector almost parallel to the view direction cannot fix the roll; looking straight up
    // or down with the default Y up therefore uses Z.
    if (std::fabs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vector3(0, 0, 1);
    // quatLookAt looks down -Z; our forward is +Z.
    SetRotation(glm::quatLookAtLH(dir, up));
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}

// RectTransform

void RectTransform::SetOffsetMin(const Vector2& value) {
    // Moves the lower-left corner and leaves the upper-right one in place. With size 100, pivot
    // 0.5 and position 0, changing the minimum from -50 to -30 gives size 80 and position 10, so
    // the maximum stays 50.
    Vector2 offset = value - offsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset * (Vector2(1, 1) - pivot);
    Touch();
}

void RectTransform::SetOffsetMax(const Vector2& value) {
    Vector2 offset = value - offsetMax();
    sizeDelta += offset;
    // The pivot moves by its share of the growth, which keeps the lower-left corner where it was.
    anchoredPosition += offset * pivot;
    Touch();
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // Insets of 10 left and 30 right give x position -10 and width delta -40, hence offsets 10 and
    // -30 from the parent's edges.
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    Touch();
}

Rect RectTransform::RectInParent(const Vector2& parentSize) const {
    Vector2 lo = anchorMin * parentSize + offsetMin();
    Vector2 hi = anchorMax * parentSize + offsetMax();
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 RectTransform::ParentSize() const {
    // Size() asks for its own parent's size in turn, so this climbs until a rectangle has a root
    // size or no rectangle above it. Nothing is cached on the way.
    if (const RectTransform* p = parent() ? parent()->AsRect() : nullptr) return p->Size();
    return rootSize_.x >= 0 ? rootSize_ : Vector2(0, 0);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vector2 parent = ParentSize();
    // The anchors already span part of the parent: with parent 400, anchors 0.25 to 0.75 and
    // wanted size 150, the delta is 150 - 200 = -50.
    sizeDelta[i] = size - parent[i] * (anchorMax[i] - anchorMin[i]);
    Touch();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float a = end ? 1.0f : 0.0f;
    anchorMin[i] = anchorMax[i] = a;
    sizeDelta[i] = size;
    // Measured from the chosen edge to the pivot: inset 10, size 100 and pivot 0.5 give 60 from
    // the left or -60 from the right.
    anchoredPosition[i] = end ? -inset - size * (1 - pivot[i]) : inset + size * pivot[i];
    Touch();
}

Rect RectTransform::rect() const {
    Vector2 s = Size();
    return Rect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::GetLocalCorners(Vector3 out[4]) const {
    Rect r = rect();
    out[0] = Vector3(r.x, r.y, 0);
    out[1] = Vector3(r.x, r.y + r.height, 0);
    out[2] = Vector3(r.x + r.width, r.y + r.height, 0);
    out[3] = Vector3(r.x + r.width, r.y, 0);
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    GetLocalCorners(out);
    Matrix4 m = localToWorldMatrix();
    for (int i = 0; i < 4; ++i) out[i] = Vector3(m * Vector4(out[i], 1.0f));
}

Vector2 RectTransform::PivotOffsetInParent(const Vector2& parentSize,
                                           const Vector2& parentPivot) const {
    Vector2 anchorAtPivot = anchorMin + (anchorMax - anchorMin) * pivot;
    return anchorAtPivot * parentSize + anchoredPosition - parentPivot * parentSize;
}

void RectTransform::AdoptMovedLocalPosition(const Vector2& parentSize, const Vector2& parentPivot) {
    // Before the first write there is no position to compare with, so the fields stand.
    if (!written_ || localPosition() == writtenLocal_) return;
    Vector2 moved(localPosition().x, localPosition().y);
    Vector2 anchorAtPivot = anchorMin + (anchorMax - anchorMin) * pivot;
    // Solves PivotOffsetInParent for anchoredPosition. This has to run before WriteLocalPosition,
    // which would otherwise overwrite the outside move.
    anchoredPosition = moved + parentPivot * parentSize - anchorAtPivot * parentSize;
    writtenLocal_ = localPosition();
}

void RectTransform::WriteLocalPosition(const Vector2& parentSize, const Vector2& parentPivot) {
    Vector2 p = PivotOffsetInParent(parentSize, parentPivot);
    Vector3 want(p.x, p.y, localPosition().z);
    // Setting an equal position would still count as a layout change through Touch, so it is
    // written only when it differs.
    if (want != localPosition()) SetLocalPosition(want);
    writtenLocal_ = localPosition();
    written_ = true;
}

Rect RectTransform::WorldRect() const {
    if (rootSize_.x >= 0) return Rect{0, 0, rootSize_.x, rootSize_.y};
    const RectTransform* p = parent() ? parent()->AsRect() : nullptr;
    if (!p) return RectInParent({0, 0});
    Rect pr = p->WorldRect();
    // Each level adds its parent's lower-left corner, down from the rectangle with a root size,
    // which starts at 0, 0.
    Rect r = RectInParent({pr.width, pr.height});
    r.x += pr.x;
    r.y += pr.y;
    return r;
}

}  // namespace vx
