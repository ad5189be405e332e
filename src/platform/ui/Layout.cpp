/*
 * Measures UI content and writes the result into rectangles. Size queries go down the tree: a
 * group asks LayoutUtility about a child, which asks the groups and graphics on that child, so a
 * nested group measures its own children in turn. The groups store no totals, so a query is worked
 * out again from the children as they are now. Placement is a separate step in which a group's
 * SetLayout overwrites its children's anchors, size and position, while a fitter changes just its
 * own size. Both handle x before y, because a height can depend on a width that was just written.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRoles.h"

namespace vx {
namespace {

template <class T>
T* EnabledOn(const SceneObject* o) {
    return ui::EnabledOn<T>(o);
}

bool Ignored(const RectTransform* rt) {
    LayoutElement* le = EnabledOn<LayoutElement>(rt->sceneObject());
    return le && le->ignoreLayout;
}

enum class Kind { Min, Preferred, Flexible };

// A LayoutElement value of 0 or more wins outright, even over larger content. With no such value
// the answer is the largest size among the enabled groups and graphics on the object, and never
// below 0.
float Size(const RectTransform* rt, int axis, Kind kind) {
    const SceneObject* o = rt->sceneObject();
    if (LayoutElement* le = EnabledOn<LayoutElement>(o)) {
        float v = kind == Kind::Min         ? (axis == 0 ? le->minWidth : le->minHeight)
                  : kind == Kind::Preferred ? (axis == 0 ? le->preferredWidth : le->preferredHeight)
                                            : (axis == 0 ? le->flexibleWidth : le->flexibleHeight);
        // Zero is a real override here; a negative value falls through to the content.
        if (v >= 0) return v;
    }
    float best = 0;
    for (auto& c : o->components()) {
        if (!c->enabled() || c->IsDestroying()) continue;
        if (auto* g = ui::As<LayoutGroup>(c.get())) {
            // Graphics have no flexible size, so for that kind a graphic adds nothing.
            best = std::max(best, kind == Kind::Min         ? g->MinSize(axis)
                                  : kind == Kind::Preferred ? g->PreferredSize(axis)
                                                            : g->FlexibleSize(axis));
        } else if (auto* gr = ui::As<Graphic>(c.get()); gr && kind != Kind::Flexible) {
            best = std::max(best, kind == Kind::Min
                                      ? (axis == 0 ? gr->minWidth() : gr->minHeight())
                                      : (axis == 0 ? gr->preferredWidth() : gr->preferredHeight()));
        }
    }
    return best;
}

}  // namespace

namespace LayoutUtility {
float GetMinSize(const RectTransform* rt, int axis) {
    return rt ? Size(rt, axis, Kind::Min) : 0;
}
// Walks from the object up to the root and stops at the first match. It tests roles alone, so a
// disabled group, or a fitter on an ancestor, also gives true.
bool ContentSizeIsRead(const SceneObject* object) {
    constexpr unsigned kReaders = ui::kRole<LayoutGroup> | ui::kRole<ContentSizeFitter>;
    for (const SceneObject* o = object; o; o = o->parent())
        for (auto& c : o->components())
            if (c->roles() & kReaders) return true;
    return false;
}

// The preferred size is never below the minimum: minimum 80 with preferred 50 gives 80.
float GetPreferredSize(const RectTransform* rt, int axis) {
    return rt ? std::max(Size(rt, axis, Kind::Min), Size(rt, axis, Kind::Preferred)) : 0;
}
float GetFlexibleSize(const RectTransform* rt, int axis) {
    return rt ? Size(rt, axis, Kind::Flexible) : 0;
}
}  // namespace LayoutUtility

// ---------------------------------------------------------------- LayoutGroup

std::vector<RectTransform*> LayoutGroup::Children() const {
    std::vector<RectTransform*> out;
    for (Transform* t : transform()->children()) {
        RectTransform* rt = t->AsRect();
        // Tests the child's own active flag, not its ancestors', so a group inside an inactive
        // parent can still measure its children. The list keeps the order of the transform's
        // children, which sets their places in the layout.
        if (!rt || !rt->sceneObject()->activeSelf() || rt->sceneObject()->IsDestroying()) continue;
        if (Ignored(rt)) continue;
        out.push_back(rt);
    }
    return out;
}

// Reads the anchor as an index into a 3 by 3 table, row by row from the top, and returns 0, 0.5 or
// 1 from left or top. Index 5 gives column 2 and row 1, so 1.0 on x and 0.5 on y.
float LayoutGroup::AlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Distance from the group's left or top edge to the start of a block of the given size. With 200
// available, 100 required and padding of 10 on both sides, the surplus is 80, so centred content
// starts at 10 + 40 = 50. A negative surplus is kept, so centred content that is too large sticks
// out on both sides.
float LayoutGroup::StartOffset(int axis, float required) const {
    auto* rt = sceneObject()->rectTransform();
    float available = rt ? rt->Size()[axis] : 0;
    float space = required + (axis == 0 ? padding.horizontal() : padding.vertical());
    float surplus = available - space;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

// pos is the distance from the parent's left edge, or down from its top edge, to the child's near
// edge. Both anchors are put on that edge so that sizeDelta equals the size, and the pivot is then
// added in. On y, pos 10, size 40 and pivot 0.5 give an anchoredPosition of -30. The other axis
// keeps its values.
void LayoutGroup::SetChildAlongAxis(RectTransform* c, int axis, float pos, float size) {
    Vector2 amin = c->anchorMin, amax = c->anchorMax, ap = c->anchoredPosition, sd = c->sizeDelta;
    amin[axis] = amax[axis] = axis == 0 ? 0.0f : 1.0f;
    sd[axis] = size;
    ap[axis] = axis == 0 ? pos + size * c->pivot.x : -pos - size * (1 - c->pivot.y);
    // The setters run just for values that differ, so a settled layout writes nothing. Size and
    // position are compared after the anchors are set, so a change made by SetAnchors would be put
    // right too.
    if (amin != c->anchorMin || amax != c->anchorMax) c->SetAnchors(amin, amax);
    if (sd != c->sizeDelta) c->SetSizeDelta(sd);
    if (ap != c->anchoredPosition) c->SetAnchoredPosition(ap);
}

// Keeps the child's size. sizeDelta can stand for it because the anchors are made to meet on this
// axis.
void LayoutGroup::SetChildAlongAxis(RectTransform* c, int axis, float pos) {
    SetChildAlongAxis(c, axis, pos, c->sizeDelta[axis]);
}

// ---------------------------------------------------------------- rows and columns

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* c, int axis, float& min,
                                                 float& pref, float& flex) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // An uncontrolled child counts with its present sizeDelta as both minimum and preferred size;
    // its content and LayoutElement sizes are not asked for.
    if (!control) {
        min = pref = c->sizeDelta[axis];
        flex = 0;
    } else {
        min = LayoutUtility::GetMinSize(c, axis);
        pref = LayoutUtility::GetPreferredSize(c, axis);
        flex = LayoutUtility::GetFlexibleSize(c, axis);
    }
    // Applies to uncontrolled children too: their slot grows while they keep their size and are
    // aligned inside it.
    if (expand) flex = std::max(flex, 1.0f);
}

HorizontalOrVerticalLayoutGroup::Totals HorizontalOrVerticalLayoutGroup::CalcAlongAxis(
    int axis) const {
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    // True when the axis runs across the group: x for a column, y for a row. Across, the largest
    // child decides; along, the children add up.
    bool other = vertical_ != (axis == 1);
    Totals t{pad, pad, 0};
    std::vector<RectTransform*> kids = Children();
    for (RectTransform* c : kids) {
        float mn, pr, fl;
        ChildSizes(c, axis, mn, pr, fl);
        if (other) {
            t.min = std::max(mn + pad, t.min);
            t.preferred = std::max(pr + pad, t.preferred);
            t.flexible = std::max(fl, t.flexible);
        } else {
            t.min += mn + spacing;
            t.preferred += pr + spacing;
            t.flexible += fl;
        }
    }
    // The loop adds a gap after each child, so the last one is taken off. Three children of 50
    // with spacing 10 and total padding 20 give 20 + 180 - 10 = 190. An empty group keeps just its
    // padding.
    if (!other && !kids.empty()) {
        t.min -= spacing;
        t.preferred -= spacing;
    }
    t.preferred = std::max(t.min, t.preferred);
    return t;
}

float HorizontalOrVerticalLayoutGroup::MinSize(int axis) const {
    return CalcAlongAxis(axis).min;
}
float HorizontalOrVerticalLayoutGroup::PreferredSize(int axis) const {
    return CalcAlongAxis(axis).preferred;
}
float HorizontalOrVerticalLayoutGroup::FlexibleSize(int axis) const {
    return CalcAlongAxis(axis).flexible;
}

void HorizontalOrVerticalLayoutGroup::SetAlongAxis(int axis) {
    auto* rt = sceneObject()->rectTransform();
    if (!rt) return;
    const float size = rt->Size()[axis];
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool other = vertical_ != (axis == 1);
    const float align = AlignmentOnAxis(axis);
    std::vector<RectTransform*> kids = Children();
    if (other) {
        float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* c : kids) {
            float mn, pr, fl;
            ChildSizes(c, axis, mn, pr, fl);
            // A child with a flexible size fills the inner space, others stop at their preferred
            // size. With inner 180, minimum 20 and preferred 100 the slot is 180 or 100.
            float required = Mathf::Clamp(inner, mn, fl > 0 ? size : pr);
            float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(c, axis, start, required);
            } else {
                SetChildAlongAxis(c, axis, start + (required - c->sizeDelta[axis]) * align);
            }
        }
        return;
    }
    Totals t = CalcAlongAxis(axis);
    float pos = axis == 0 ? padding.left : padding.top;
    float flexMultiplier = 0;
    float surplus = size - t.preferred;
    if (surplus > 0) {
        if (t.flexible == 0) {
            // Nothing can stretch, so the row moves as one block by the alignment. StartOffset
            // adds the padding itself, so it is taken out of the total first.
            pos = StartOffset(
                axis, t.preferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
        } else {
            // Space beyond the preferred total is shared by flexible weight: a surplus of 90 over
            // weights 1 and 2 gives 30 and 60.
            flexMultiplier = surplus / t.flexible;
        }
    }
    // How far the children grow from minimum to preferred: totals of 100 and 200 in a size of 150
    // give 0.5. Below the minimum total it is 0, so children keep their minimum and run over the
    // edge. Equal totals would divide by zero.
    float minMaxLerp =
        t.min != t.preferred ? Mathf::Clamp01((size - t.min) / (t.preferred - t.min)) : 0;
    for (RectTransform* c : kids) {
        float mn, pr, fl;
        ChildSizes(c, axis, mn, pr, fl);
        float childSize = Mathf::LerpUnclamped(mn, pr, minMaxLerp) + fl * flexMultiplier;
        if (control) {
            SetChildAlongAxis(c, axis, pos, childSize);
        } else {
            SetChildAlongAxis(c, axis, pos + (childSize - c->sizeDelta[axis]) * align);
        }
        // Advances by the slot, not by the child's own size, so an uncontrolled child doesn't
        // shift the ones after it.
        pos += childSize + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    // Widths go first: a nested flexible grid, for one, counts its rows from its current width
    // when asked for its height.
    SetAlongAxis(0);
    SetAlongAxis(1);
}

// ---------------------------------------------------------------- grid

void GridLayoutGroup::CellCounts(int n, int& cols, int& rows) const {
    auto* rt = sceneObject()->rectTransform();
    Vector2 size = rt ? rt->Size() : Vector2(0, 0);
    if (constraint == Constraint::FixedColumnCount) {
        cols = std::max(1, constraintCount);
        // Division rounded up: 7 children in 3 columns need 3 rows. A constraint count below 1 is
        // treated as 1.
        rows = std::max(1, (n + cols - 1) / cols);
        return;
    }
    if (constraint == Constraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
        cols = std::max(1, (n + rows - 1) / rows);
        return;
    }
    // The last cell needs no gap, so one gap is added to the space before dividing: 320 with cells
    // of 100 and gaps of 10 gives 330 / 110 = 3. The small extra keeps rounding from losing a cell
    // that just fits. In this mode the counts are what the rectangle holds, whatever n is.
    auto fit = [&](float avail, float cell, float gap) {
        // A step of zero or less would divide by zero or give a negative count, so the cells count
        // as practically unlimited.
        if (cell + gap <= 0) return 1 << 20;
        return std::max(1, static_cast<int>(std::floor((avail + gap + 0.001f) / (cell + gap))));
    };
    cols = fit(size.x - padding.horizontal(), cellSize.x, spacing.x);
    rows = fit(size.y - padding.vertical(), cellSize.y, spacing.y);
}

Vector2 GridLayoutGroup::CellOffset(int index, int n) const {
    int cols, rows;
    CellCounts(n, cols, rows);
    int cellsPerMain, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        cellsPerMain = cols;
        // Cuts the counts down to the cells in use, so that alignment works on the filled block.
        // Two children in a 4-column grid filled by rows make a block of 2 by 1. The inner max
        // keeps the upper limit at 1 when n is 0.
        actualX = Mathf::Clamp(cols, 1, std::max(1, n));
        actualY = Mathf::Clamp(rows, 1, std::max(1, (n + cellsPerMain - 1) / cellsPerMain));
    } else {
        cellsPerMain = rows;
        actualY = Mathf::Clamp(rows, 1, std::max(1, n));
        actualX = Mathf::Clamp(cols, 1, std::max(1, (n + cellsPerMain - 1) / cellsPerMain));
    }
    Vector2 required(actualX * cellSize.x + (actualX - 1) * spacing.x,
                     actualY * cellSize.y + (actualY - 1) * spacing.y);
    Vector2 start(StartOffset(0, required.x), StartOffset(1, required.y));
    int x, y;
    if (startAxis == Axis::Horizontal) {
        x = index % cellsPerMain;
        y = index / cellsPerMain;
    } else {
        x = index / cellsPerMain;
        y = index % cellsPerMain;
    }
    // The low bit of the corner means right and the next one lower. Either mirrors the index
    // within the used block: with 3 used columns and a right corner, the first cell gets x = 2.
    int corner = static_cast<int>(startCorner);
    if (corner % 2 == 1) x = actualX - 1 - x;
    if (corner / 2 == 1) y = actualY - 1 - y;
    return {start.x + (cellSize.x + spacing.x) * x, start.y + (cellSize.y + spacing.y) * y};
}

void GridLayoutGroup::SetLayout() {
    std::vector<RectTransform*> kids = Children();
    int n = static_cast<int>(kids.size());
    for (int i = 0; i < n; ++i) {
        Vector2 at = CellOffset(i, n);
        // Children always get the cell size; their own minimum, preferred and flexible sizes are
        // not read.
        SetChildAlongAxis(kids[i], 0, at.x, cellSize.x);
        SetChildAlongAxis(kids[i], 1, at.y, cellSize.y);
    }
}

float GridLayoutGroup::MinSize(int axis) const {
    int n = static_cast<int>(Children().size());
    if (axis == 0) {
        // A flexible grid can wrap down to a single column, so one column is its minimum width.
        int cols =
            constraint == Constraint::FixedColumnCount ? std::max(1, constraintCount)
            : constraint == Constraint::FixedRowCount
                ? std::max(1, (n + std::max(1, constraintCount) - 1) / std::max(1, constraintCount))
                : 1;
        return padding.horizontal() + (cellSize.x + spacing.x) * cols - spacing.x;
    }
    // The height has no smaller minimum, because the number of rows follows from the children and
    // the columns.
    return PreferredSize(1);
}

float GridLayoutGroup::PreferredSize(int axis) const {
    int n = static_cast<int>(Children().size());
    if (axis == 0) {
        int cols;
        if (constraint == Constraint::FixedColumnCount) {
            cols = std::max(1, constraintCount);
        } else if (constraint == Constraint::FixedRowCount) {
            int r = std::max(1, constraintCount);
            cols = std::max(1, (n + r - 1) / r);
        } else {
            // Aims at a roughly square grid: 7 children give a root of about 2.65, so 3 columns.
            cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
        }
        return padding.horizontal() + (cellSize.x + spacing.x) * cols - spacing.x;
    }
    int cols, rows;
    // In flexible mode the columns come from the rectangle's current width, so the width must be
    // set before this height is asked for.
    CellCounts(n, cols, rows);
    if (constraint == Constraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
    } else {
        // Replaces the row count from CellCounts, which in flexible mode says how many rows fit in
        // the present height, not how many the children need.
        rows = std::max(1, (n + cols - 1) / cols);
    }
    return padding.vertical() + (cellSize.y + spacing.y) * rows - spacing.y;
}

// ---------------------------------------------------------------- fitter

void ContentSizeFitter::Fit() {
    RectTransform* rt = sceneObject()->rectTransform();
    if (!rt) return;
    for (int axis = 0; axis < 2; ++axis) {
        FitMode mode = axis == 0 ? horizontalFit : verticalFit;
        if (mode == FitMode::Unconstrained) continue;
        float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis)
                                              : LayoutUtility::GetPreferredSize(rt, axis);
        float parent = rt->ParentSize()[axis];
        // sizeDelta is the size beyond the span of the anchors. With a parent of 400, anchors at
        // 0.25 and 0.75 and a wanted size of 260, it is 260 - 200 = 60.
        float delta = size - parent * (rt->anchorMax[axis] - rt->anchorMin[axis]);
        if (rt->sizeDelta[axis] != delta) {
            Vector2 sd = rt->sizeDelta;
            sd[axis] = delta;
            rt->SetSizeDelta(sd);
        }
    }
}

}  // namespace vx
