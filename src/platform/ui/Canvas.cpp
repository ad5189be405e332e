/*
 * Keeps a registry of canvases, lays out their rectangle trees for the window size, and lists
 * their graphics in drawing order. A canvas enters the registry in Awake() and leaves it in its
 * destructor; layout and walking start from the live root canvases found there.
 * ForceUpdateCanvases() gives each root its scale and size and then works down the tree, and
 * UpdateCanvasesIfChanged() skips that work while nothing has changed. WalkGraphics() and the
 * screen point helpers read the transforms as they stand, so they match the window only after a
 * layout.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIRoles.h"

namespace vx {
namespace {

// seq records the order of registration and breaks ties between canvases with equal sorting
// orders: the earlier one draws first, underneath.
struct Registered {
    Canvas* canvas;
    uint64_t seq;
};
// A static inside the function is built on first use, so it does not depend on the initialization
// order of other globals.
std::vector<Registered>& Registry() {
    static std::vector<Registered> r;
    return r;
}
// Starts at 1 because SeqOf() returns 0 for a canvas that is not registered.
uint64_t nextSeq = 1;

// The rectangle is part of the test because CanvasUpdater::Root() uses it without checking for
// null.
bool Live(const Canvas* c) {
    return c->isActiveAndEnabled() && c->sceneObject()->scene()->isLoaded() &&
           c->sceneObject()->rectTransform() != nullptr;
}

uint64_t SeqOf(const Canvas* c) {
    for (auto& r : Registry())
        if (r.canvas == c) return r.seq;
    return 0;
}

// A component already being destroyed counts as disabled, even though its object still lists it.
// Null gives false.
bool Enabled(const Component* c) {
    return c && c->enabled() && !c->IsDestroying();
}

template <class T>
T* EnabledComponent(const SceneObject* o) {
    return ui::EnabledOn<T>(o);
}

// Applied right to left: scale, then rotation, then translation. With scale 2 and position (10,
// 0), the point (1, 0) lands on (12, 0).
Matrix4 LocalMatrix(const Transform* t) {
    return glm::translate(Matrix4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
           glm::scale(Matrix4(1.0f), t->localScale());
}

}  // namespace

// ---------------------------------------------------------------- Canvas

Canvas::Canvas() {
    AddRoles(ui::kRole<Canvas>);
}

// Without this the registry would keep a dangling pointer that the next layout or walk would
// follow. A canvas that never registered is simply not found.
Canvas::~Canvas() {
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [this](const Registered& e) { return e.canvas == this; }),
            r.end());
}

void Canvas::Awake() {
    EventSystem::EnsureHooks();
    // The check keeps a canvas from being registered twice, which would lay it out and draw it
    // twice.
    if (SeqOf(this) == 0) Registry().push_back({this, nextSeq++});
}

// Climbs to the top instead of stopping at the first canvas found, so the outermost enabled one
// wins. Disabled canvases are passed over: a canvas whose ancestors are all disabled is its own
// root.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (SceneObject* o = sceneObject()->parent(); o; o = o->parent())
        if (Canvas* c = EnabledComponent<Canvas>(o)) root = c;
    return root;
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

// Only roots have their scale_ written by the layout; a nested canvas's own field stays at 1, so
// the root's is read.
float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    return root->scale_;
}

Vector2 Canvas::size() const {
    RectTransform* rt = sceneObject()->rectTransform();
    return rt ? rt->Size() : Vector2(0, 0);
}

// The result is above zero in each mode, with 1 standing in for unusable settings or an empty
// window. CanvasUpdater::Root() divides by it and the logarithms below need positive ratios.
float Canvas::ScaleFor(Vector2 screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    // For a 1080 x 1920 design on a 540 x 1920 screen, sx is 0.5 and sy is 1: Expand gives 0.5 and
    // Shrink gives 1.
    float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            float w = Mathf::Clamp01(matchWidthOrHeight);
            // Blending logarithms makes halving and doubling cancel out at the midpoint. With
            // ratios 0.5 and 1 and w = 0.5, the logs -1 and 0 blend to -0.5, a scale of about
            // 0.707.
            return std::exp2(Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), w));
        }
    }
}

std::vector<Canvas*> Canvas::AllActive() {
    std::vector<Canvas*> out;
    for (auto& r : Registry())
        if (Live(r.canvas)) out.push_back(r.canvas);
    return out;
}

// ---------------------------------------------------------------- layout

struct CanvasUpdater {
    // The rectangle children still there; layout makes and moves no objects, so the list
    // is walked as it stands, without a copy.
    static RectTransform* Kid(Transform* t) {
        RectTransform* c = t->AsRect();
        return c && !c->sceneObject()->IsDestroying() ? c : nullptr;
    }

    // Lays out the children of one rectangle, then recurses. The order matters: fitters run before
    // the group so that it can use fitted sizes, positions are written after both, and a child's
    // subtree comes last because it depends on the child's final size.
    static void Tree(RectTransform* rt) {
        const Vector2 size = rt->Size();
        const Vector2 pivot = rt->pivot;
        const std::vector<Transform*>& children = rt->children();
        for (Transform* t : children)
            if (RectTransform* c = Kid(t)) c->AdoptMovedLocalPosition(size, pivot);
        for (Transform* t : children) {
            RectTransform* c = Kid(t);
            // Inactive children are not fitted, but their positions are still written below.
            if (!c || !c->sceneObject()->activeInHierarchy()) continue;
            if (auto* fit = EnabledComponent<ContentSizeFitter>(c->sceneObject())) fit->Fit();
        }
        if (rt->sceneObject()->activeInHierarchy())
            if (auto* group = EnabledComponent<LayoutGroup>(rt->sceneObject())) group->SetLayout();
        for (Transform* t : children)
            if (RectTransform* c = Kid(t)) {
                c->WriteLocalPosition(size, pivot);
                Tree(c);
            }
    }

    // Takes a live root canvas. On a 540 x 1200 screen with the default settings, s is min(0.5,
    // 0.625) = 0.5, so the root becomes 1080 x 2400 units at scale 0.5, and a centred pivot puts
    // it at (270, 600).
    static void Root(Canvas* canvas) {
        RectTransform* rt = canvas->sceneObject()->rectTransform();
        Vector2 screen(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
        float s = canvas->ScaleFor(screen);
        // Stored before Tree() runs, so a scaleFactor() call during the layout gets the new value.
        canvas->scale_ = s;
        rt->SetRootSize(screen / s);
        Vector3 pos(screen.x * rt->pivot.x, screen.y * rt->pivot.y, 0);
        // Position and scale are set only when they differ, so a repeated layout leaves the root's
        // transform untouched.
        if (rt->localPosition() != pos) rt->SetLocalPosition(pos);
        Vector3 scale(s, s, 1);
        if (rt->localScale() != scale) rt->SetLocalScale(scale);
        Tree(rt);
    }
};

namespace {
uint64_t laidOutAt = 0;  // Transform::layoutChanges() after the last layout
// No window has this size, so the first UpdateCanvasesIfChanged() lays out.
Vector2 laidOutScreen{-1, -1};
}  // namespace

void Canvas::ForceUpdateCanvases() {
    auto& registry = Registry();
    for (size_t i = 0; i < registry.size(); ++i)  // by index: nothing may hold an entry
        if (Canvas* c = registry[i].canvas; Live(c) && c->isRootCanvas()) CanvasUpdater::Root(c);
    // Read after the layout, so changes counted while laying out are not taken for new ones; read
    // earlier, they could trigger another layout at the next check.
    laidOutAt = Transform::layoutChanges();
    laidOutScreen = Vector2(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
}

void Canvas::UpdateCanvasesIfChanged() {
    Vector2 screen(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
    bool changed = Transform::layoutChanges() != laidOutAt || screen != laidOutScreen;
    // The scale settings are plain public fields with no setter to count a change, so the scale
    // they give now is compared with the one last applied.
    if (!changed)
        for (auto& r : Registry())
            if (Live(r.canvas) && r.canvas->isRootCanvas() &&
                r.canvas->ScaleFor(screen) != r.canvas->scale_)
                changed = true;
    if (changed) ForceUpdateCanvases();
}

// ---------------------------------------------------------------- groups

GroupState GroupStateOf(const SceneObject* object) {
    // Starts with the object's own group and climbs. Two groups at alpha 0.5 give 0.25, while a
    // single false switches a flag off for good.
    GroupState st;
    for (const SceneObject* o = object; o; o = o->parent()) {
        CanvasGroup* g = EnabledComponent<CanvasGroup>(o);
        if (!g) continue;
        st.alpha *= g->alpha;
        st.interactable = st.interactable && g->interactable;
        st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts;
        // Tested after the group's own values are combined: it shuts out the groups above it, not
        // itself.
        if (g->ignoreParentGroups) break;
    }
    return st;
}

// ---------------------------------------------------------------- walking

namespace {

// What a parent hands down to its children. Each object changes its own copy, so siblings do not
// affect each other. clip has meaning only while clipped is true.
struct WalkState {
    Matrix4 matrix{1.0f};
    float alpha = 1;
    bool blocks = true;
    bool clipped = false;
    Rect clip;
};

// Transforms the four corners and takes their extremes, so a rotated rectangle gives its enclosing
// box: 10 x 20 at the origin, turned by 90 degrees, gives x -20, y 0, width 20, height 10.
Rect Bounds(const Matrix4& m, const Rect& r) {
    Vector2 lo(1e30f), hi(-1e30f);
    for (Vector2 p : {Vector2(r.x, r.y), Vector2(r.x, r.y + r.height),
                      Vector2(r.x + r.width, r.y + r.height), Vector2(r.x + r.width, r.y)}) {
        Vector2 q(m * Vector4(p, 0, 1));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet give a size of zero, never a negative one: spans 0..10 and
    // 20..30 give width 0.
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The graphics that sort as one unit: those of a root canvas, or of a nested canvas with
// overrideSorting. nested is 0 for a root and counts up from 1 for the others.
struct Batch {
    Canvas* canvas;
    int mode;
    int order;
    uint64_t seq;
    int nested;
    WalkState start;
    std::vector<GraphicVisit> visits;
};

// Collects graphics depth first, an object's own before its children's, so children draw on top.
// batch must be an element of batches, since its index is worked out from its address. An inactive
// object, or one without a rectangle, cuts off its whole subtree.
void Visit(SceneObject* o, const WalkState& parent, Batch& batch, std::vector<Batch>& batches,
           bool isBatchRoot, int& nestedCounter) {
    if (!o->activeInHierarchy() || o->IsDestroying()) return;
    RectTransform* rt = o->rectTransform();
    if (!rt) return;
    if (!isBatchRoot) {
        Canvas* nested = EnabledComponent<Canvas>(o);
        if (nested && nested->overrideSorting) {
            // The new batch inherits mode and seq, so only its sorting order moves it among the
            // others. It still starts from the parent's state: overriding the order does not
            // escape the groups, masks or transforms above.
            Batch b{nested, batch.mode, nested->sortingOrder, batch.seq, ++nestedCounter,
                    parent, {}};
            size_t index = batches.size();
            batches.push_back(std::move(b));
            // Passing true for isBatchRoot stops the same canvas from opening another batch
            // without end.
            Visit(o, parent, batches[index], batches, true, nestedCounter);
            return;
        }
    }
    WalkState st = parent;
    st.matrix =
        isBatchRoot && batch.nested == 0 ? LocalMatrix(rt) : parent.matrix * LocalMatrix(rt);
    Rect local = rt->rect();
    // Groups are handled in a loop of their own so that they apply to this object's graphics
    // wherever they stand in the component list. Under a parent alpha of 0.5, a group at 0.4 gives
    // 0.2, or 0.4 if it ignores parent groups.
    for (auto& comp : o->components()) {
        auto* g = ui::As<CanvasGroup>(comp.get());
        if (!g || !Enabled(g)) continue;
        st.alpha = g->ignoreParentGroups ? g->alpha : st.alpha * g->alpha;
        st.blocks = g->ignoreParentGroups ? g->blocksRaycasts : st.blocks && g->blocksRaycasts;
    }
    for (auto& comp : o->components()) {
        auto* g = ui::As<Graphic>(comp.get());
        if (!g || !Enabled(g)) continue;
        GraphicVisit v;
        v.graphic = g;
        v.canvas = batch.canvas;
        v.matrix = st.matrix;
        v.rect = local;
        v.alpha = st.alpha;
        v.blocksRaycasts = st.blocks;
        v.clipped = st.clipped;
        v.clip = st.clip;
        v.sortingOrder = batch.order;
        batch.visits.push_back(v);
    }
    // Comes after the object's own graphics were recorded, so a mask clips what lies below it and
    // not its own object. Masks inside masks narrow the clip further.
    if (EnabledComponent<RectMask2D>(o)) {
        Rect r = Bounds(st.matrix, local);
        st.clip = st.clipped ? Intersect(st.clip, r) : r;
        st.clipped = true;
    }
    // Batches may grow (and move) while children are visited: hold the batch by index.
    size_t self = static_cast<size_t>(&batch - batches.data());
    std::vector<Transform*> kids = rt->children();
    for (Transform* t : kids)
        Visit(t->sceneObject(), st, batches[self], batches, false, nestedCounter);
}

}  // namespace

// Gathers everything before the first call to fn, because a nested canvas with its own order may
// have to draw after a different root.
void WalkGraphics(const std::function<void(const GraphicVisit&)>& fn) {
    std::vector<Batch> batches;
    batches.reserve(16);
    for (auto& r : Registry()) {
        Canvas* c = r.canvas;
        if (!Live(c) || !c->isRootCanvas()) continue;
        // Camera canvases sort before overlay ones whatever their sortingOrder, so overlays end up
        // on top.
        int mode = c->renderMode == RenderMode::ScreenSpaceCamera ? 0 : 1;
        batches.push_back(Batch{c, mode, c->sortingOrder, r.seq, 0, {}, {}});
    }
    // Fixed before the walk, since Visit() appends nested batches that it fills itself; looping
    // over those too would collect their graphics twice.
    const size_t roots = batches.size();
    int nestedCounter = 0;
    for (size_t i = 0; i < roots; ++i)
        Visit(batches[i].canvas->sceneObject(), WalkState{}, batches[i], batches, true,
              nestedCounter);
    std::vector<size_t> order(batches.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // If root A has order 0 and a nested canvas of order 5, and root B has order 3, they draw as
    // A, B, nested. At equal orders within one root, the root's own batch comes first and nested
    // ones follow in walk order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Batch &x = batches[a], &y = batches[b];
        if (x.mode != y.mode) return x.mode < y.mode;
        if (x.order != y.order) return x.order < y.order;
        if (x.seq != y.seq) return x.seq < y.seq;
        return x.nested < y.nested;
    });
    for (size_t i : order)
        for (const GraphicVisit& v : batches[i].visits) fn(v);
}

// ---------------------------------------------------------------- screen points

namespace RectTransformUtility {

// Inverts the rectangle's matrix. With position (100, 50) and scale 0.5, the screen point (110,
// 60) becomes (20, 20). On failure local is left unwritten, so test the result before using it.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                        Vector2& local) {
    if (!rect) return false;
    Matrix4 m = rect->localToWorldMatrix();
    if (std::fabs(glm::determinant(Matrix4(m))) < 1e-12f) return false;
    Vector4 p = glm::inverse(m) * Vector4(screenPoint, 0, 1);
    local = Vector2(p.x, p.y);
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint) {
    Vector2 local;
    // The conversion must come first: local has a value only if it succeeded.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) &&
           rect->rect().Contains(local);
}

Rect ScreenRect(const RectTransform* rect) {
    if (!rect) return {};
    return Bounds(rect->localToWorldMatrix(), rect->rect());
}

}  // namespace RectTransformUtility

}  // namespace vx
