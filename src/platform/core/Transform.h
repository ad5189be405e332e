#pragma once
// Position, rotation and scale of a scene object, with its place in the hierarchy.
// World values are derived from the parent chain on demand and cached until this transform
// or one above it changes.
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vx {

class RectTransform;
class Transform;
class SceneObject;

enum class Space { Self, World };

// What works a transform's rotation out when it is read (see Transform::DeferRotation).
class DeferredRotation {
public:
    virtual void ResolveRotation(Transform& transform) = 0;

protected:
    ~DeferredRotation() = default;
};

class Transform : public Object {
public:
    explicit Transform(SceneObject* owner) : owner_(owner) {}
    ~Transform() override;

    SceneObject* sceneObject() const { return owner_; }
    // This transform as a RectTransform, or null: a flag, no type test, for layout loops.
    RectTransform* AsRect();
    const RectTransform* AsRect() const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path of names "A/B/C"; includes inactive children.
    Transform* Find(std::string_view nameOrPath) const;
    Transform* root();
    bool IsChildOf(const Transform* other) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // Local pose.
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Touch();
    }
    const Quaternion& localRotation() const {
        if (deferred_) ResolveDeferred();
        return localRotation_;
    }
    void SetLocalRotation(const Quaternion& q) {
        deferred_ = nullptr;  // the rotation set wins over one not worked out yet
        localRotation_ = glm::normalize(q);
        Touch();
    }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        Touch();
    }
    Vector3 localEulerAngles() const { return ToEulerDegrees(localRotation()); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(EulerDegrees(e)); }

    // World pose.
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return ToEulerDegrees(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(EulerDegrees(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    // Turns so that forward points at target.
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const {
        return glm::inverse(rotation()) * d;
    }

    // Grows on every change of this transform's local pose or parent; systems that
    // mirror transforms (physics, rendering) compare it to skip work.
    uint64_t changeStamp() const {
        if (deferred_) ResolveDeferred();
        return changeStamp_;
    }

    // A rotation worked out only once something needs it: a billboard turns to the camera
    // when a frame is drawn or code asks, not every frame of a headless run that draws
    // nothing. Until then the first read of this transform's rotation, matrix or change
    // stamp, or of a world value of a transform below it, calls source->ResolveRotation
    // first. Setting the rotation drops it; so does Cancel, for a source that goes.
    void DeferRotation(DeferredRotation* source) {
        if (cached_) DropCachedWorld();
        deferred_ = source;
    }
    void ResolveDeferredRotation() const {
        if (deferred_) ResolveDeferred();
    }
    void CancelDeferredRotation(const DeferredRotation* source) {
        if (deferred_ == source) deferred_ = nullptr;
    }

    // Watching, for the one system that mirrors many transforms (physics): a watched
    // transform is listed once when it or a transform above it changes, until the list is
    // taken. Unwatched transforms cost nothing; watches are counted.
    void Watch();
    void Unwatch();
    bool watched() const { return watches_ > 0; }
    // The watched transforms changed since the last call, each once, into `out`.
    static void TakeChanged(std::vector<Transform*>& out);

    // Grows with every change that can move a user interface's layout: a RectTransform
    // changed, a UI object made, destroyed, turned on or off, a component of one added or
    // enabled. Canvases lay out again only when it moved (see Canvas).
    static uint64_t layoutChanges() { return layoutChanges_; }
    static void NoteLayoutChange() { ++layoutChanges_; }

protected:
    void Touch() {
        ++changeStamp_;
        if (isRect_) ++layoutChanges_;
        if (cached_) DropCachedWorld();
        if (watchedBelow_) ListWatched();
    }
    bool isRect_ = false;

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    uint64_t changeStamp_ = 0;
    uint32_t watches_ = 0;       // on this transform
    uint32_t watchedBelow_ = 0;  // on this transform and its descendants
    bool listed_ = false;        // on the changed list
    // Cached world values, each valid while its bit is set. A bit is only set when the same
    // bit is set on the parent, so a transform with none set has none set below it either.
    enum : uint8_t { kMatrix = 1, kRotation = 2, kScale = 4 };
    mutable uint8_t cached_ = 0;
    mutable DeferredRotation* deferred_ = nullptr;
    void ResolveDeferred() const;
    mutable Matrix4 worldMatrix_{1.0f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 worldScale_{1, 1, 1};
    void DropCachedWorld();
    const Matrix4& CachedWorldMatrix() const;
    static inline uint64_t layoutChanges_ = 0;
    void ListWatched();
    void AddWatchedBelow(int64_t delta);
};

// Rectangle of a user-interface object, laid out by anchors inside its parent's rectangle.
// Change the fields through the setters: they also mark the transform changed, which is
// what makes the canvases lay out again (code that writes a field directly calls
// NoteLayoutChange). A canvas update keeps localPosition at the pivot's place in the parent's
// rectangle (canvas units, origin at the parent's pivot), so matrices, world positions and
// InverseTransformPoint of UI objects follow their rectangles. A localPosition written by
// other code between two updates (SetParent keeping the world position, Translate) is
// taken over into anchoredPosition at the next update.
class RectTransform : public Transform {
public:
    explicit RectTransform(SceneObject* owner) : Transform(owner) { isRect_ = true; }

    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    void SetAnchoredPosition(const Vector2& p) {
        anchoredPosition = p;
        Touch();
    }
    void SetSizeDelta(const Vector2& s) {
        sizeDelta = s;
        Touch();
    }
    void SetPivot(const Vector2& p) {
        pivot = p;
        Touch();
    }
    void SetAnchorMin(const Vector2& a) {
        anchorMin = a;
        Touch();
    }
    void SetAnchorMax(const Vector2& a) {
        anchorMax = a;
        Touch();
    }

    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }
    void SetOffsetMin(const Vector2& value);
    void SetOffsetMax(const Vector2& value);
    void SetAnchors(const Vector2& min, const Vector2& max) {
        anchorMin = min;
        anchorMax = max;
        Touch();
    }
    // Fills the parent with the given insets.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Sets the size along one axis in the parent's current size, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, inset from it, with the given size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle in the parent's rectangle space (origin at the parent's lower left).
    Rect RectInParent(const Vector2& parentSize) const;
    // The size of this rectangle given its parent's size.
    Vector2 SizeIn(const Vector2& parentSize) const {
        return (anchorMax - anchorMin) * parentSize + sizeDelta;
    }
    // Set by a canvas on its root rectangle: the size the whole canvas covers.
    void SetRootSize(const Vector2& size) { rootSize_ = size; }
    bool HasRootSize() const { return rootSize_.x >= 0; }
    // Size of the parent rectangle (the root size for a canvas root).
    Vector2 ParentSize() const;
    Vector2 Size() const { return rootSize_.x >= 0 ? rootSize_ : SizeIn(ParentSize()); }
    // The rectangle in its own space: origin at the pivot, in canvas units.
    Rect rect() const;
    // Rectangle in the root canvas space, lower left origin, ignoring rotations and scales.
    Rect WorldRect() const;
    // Corners through the transform chain (screen pixels for a screen-space canvas, as of
    // the last canvas update): lower left, upper left, upper right, lower right.
    void GetWorldCorners(Vector3 out[4]) const;
    void GetLocalCorners(Vector3 out[4]) const;

    // Where the pivot sits relative to the parent's pivot, from the rectangle fields.
    Vector2 PivotOffsetInParent(const Vector2& parentSize, const Vector2& parentPivot) const;
    // Canvas update steps: take over a localPosition moved by other code, then write
    // localPosition from the fields.
    void AdoptMovedLocalPosition(const Vector2& parentSize, const Vector2& parentPivot);
    void WriteLocalPosition(const Vector2& parentSize, const Vector2& parentPivot);

private:
    Vector2 rootSize_{-1, -1};
    Vector3 writtenLocal_{0, 0, 0};
    bool written_ = false;
};

inline RectTransform* Transform::AsRect() {
    return isRect_ ? static_cast<RectTransform*>(this) : nullptr;
}
inline const RectTransform* Transform::AsRect() const {
    return isRect_ ? static_cast<const RectTransform*>(this) : nullptr;
}

}  // namespace vx
