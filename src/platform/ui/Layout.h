#pragma once
// Automatic layout: groups that place their children in a row, a column or a grid,
// fitters that size a rectangle to its content, and per-child overrides. Like placing them
// by hand, a group writes its children's anchors, anchoredPosition and sizeDelta, so a
// group switched off leaves them where it put them. Canvas updates run the layout: fitters
// and groups from the root down, each group after its own fitter.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoles.h"

namespace vx {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Per-child sizes for layout groups; a negative value leaves that size to the child.
class LayoutElement : public Component {
public:
    LayoutElement() { AddRoles(ui::kRole<LayoutElement>); }
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Component {
public:
    LayoutGroup() { AddRoles(ui::kRole<LayoutGroup>); }
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children in this group's current rectangle.
    virtual void SetLayout() = 0;
    // The group's own minimum, preferred and flexible size along an axis (0 x, 1 y).
    virtual float MinSize(int axis) const = 0;
    virtual float PreferredSize(int axis) const = 0;
    virtual float FlexibleSize(int) const { return 0; }

protected:
    // Active children taking part in the layout.
    std::vector<RectTransform*> Children() const;
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true, childControlHeight = true;
    bool childForceExpandWidth = true, childForceExpandHeight = true;

    void SetLayout() override;
    float MinSize(int axis) const override;
    float PreferredSize(int axis) const override;
    float FlexibleSize(int axis) const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    struct Totals {
        float min, preferred, flexible;
    };
    Totals CalcAlongAxis(int axis) const;
    void SetAlongAxis(int axis);
    void ChildSizes(RectTransform* child, int axis, float& min, float& preferred,
                    float& flexible) const;
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of one size, filled row by row (or column by column) from a corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout() override;
    float MinSize(int axis) const override;
    float PreferredSize(int axis) const override;

    // Where cell `index` of `count` goes: its lower-left corner relative to the group's
    // upper-left corner (x right, y down) for the group's current size. For tests and tools.
    Vector2 CellOffset(int index, int count) const;

private:
    void CellCounts(int count, int& columns, int& rows) const;
};

// Sizes its own rectangle to its content's minimum or preferred size (a text, a layout
// group, an image).
class ContentSizeFitter : public Component {
public:
    ContentSizeFitter() { AddRoles(ui::kRole<ContentSizeFitter>); }
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Applies the fit now (canvas updates call it).
    void Fit();
};

namespace LayoutUtility {
// Sizes of an object's layout content along an axis (0 x, 1 y): its layout group, text or
// image, overridden by a LayoutElement.
float GetMinSize(const RectTransform* rect, int axis);
float GetPreferredSize(const RectTransform* rect, int axis);
float GetFlexibleSize(const RectTransform* rect, int axis);
// Whether a layout reads this object's content size: a size fitter on it or a layout group
// on it or above it (groups nest). A content change elsewhere moves no layout.
bool ContentSizeIsRead(const SceneObject* object);
}  // namespace LayoutUtility

}  // namespace vx
