#pragma once
// The root of a user interface: a tree of RectTransforms drawn over (or with) a camera.
//
// Scaling: a canvas is designed at referenceResolution (portrait 1080 x 1920 by default) and
// scaled to the window. The default match mode is Expand: the scale is the smaller of
// width / 1080 and height / 1920, so the whole design stays visible on any window shape.
// On screens narrower than 9:16 (phones) that is matching the width, and the canvas grows
// taller than 1920 units; on wider windows it is matching the height. MatchWidthOrHeight
// with matchWidthOrHeight (0 width .. 1 height, blended in log space) and Shrink are there
// for canvases that want them; ConstantPixelSize uses constantScaleFactor.
//
// Each canvas update (the render phase before drawing, the input phase before pointer rays
// once a pointer is in use, and ForceUpdateCanvases) sizes every root canvas to Screen::width and
// height, runs the content-size fitters and layout groups, and writes the transforms of UI
// objects so world positions are screen pixels (origin lower left): the root sits at the
// screen's centre scaled by scaleFactor(). Screen-space camera canvases are laid out the same
// way; the drawer draws them with their camera rather than over everything.
//
// A nested canvas with overrideSorting draws (and takes pointer rays) in its own sorting
// order, as drop-down lists do to lie over the rest of the screen.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/UIRoles.h"

namespace vx {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Higher orders draw later, on top, and get pointer events first.
    int sortingOrder = 0;
    // Nested canvases: draw in their own sortingOrder instead of their parent's place.
    bool overrideSorting = false;
    // Screen-space camera canvases: the camera object that draws them, and how far in
    // front of it the canvas plane lies.
    Ref<SceneObject> worldCamera;
    float planeDistance = 100.0f;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0.0f;
    float constantScaleFactor = 1.0f;

    Canvas();
    ~Canvas() override;
    void Awake() override;

    // Screen pixels per canvas unit, as of the last update (a nested canvas: its root's).
    float scaleFactor() const;
    // The canvas's size in canvas units (the root rectangle's size).
    Vector2 size() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The scale a root canvas gets on a screen of that many pixels.
    float ScaleFor(Vector2 screenPixels) const;

    // Lays out every canvas now (sizes, fitters, layout groups, transforms).
    static void ForceUpdateCanvases();
    // The same, once something that moves layouts changed since the last layout: a
    // RectTransform, the screen size, a canvas's scale, a UI object or component made,
    // destroyed or switched, a text (Transform::layoutChanges). A change no setter sees (a
    // layout group's spacing, a font size, a sprite at run time) calls
    // Transform::NoteLayoutChange.
    static void UpdateCanvasesIfChanged();
    // Every enabled canvas on an active object of a loaded scene.
    static std::vector<Canvas*> AllActive();

private:
    friend struct CanvasUpdater;
    float scale_ = 1.0f;
};

// Opacity and input of a whole subtree: alpha multiplies into every graphic below it;
// interactable false makes every control below it ignore input; blocksRaycasts false lets
// pointer rays pass through its graphics. ignoreParentGroups stops the groups above it.
class CanvasGroup : public Component {
public:
    CanvasGroup() { AddRoles(ui::kRole<CanvasGroup>); }
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Clips the graphics below it to its rectangle (a scroll view's viewport); pointer rays
// outside the rectangle do not reach them either.
class RectMask2D : public Component {
public:
    RectMask2D() { AddRoles(ui::kRole<RectMask2D>); }
};

// What the groups above an object allow, multiplied and combined.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const SceneObject* object);

// Screen points and rectangles (screen pixels, origin lower left).
namespace RectTransformUtility {
// The screen point in the rectangle's own space (origin at its pivot); false when the
// rectangle is degenerate.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                        Vector2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint);
// The screen position of a world point of a screen-space canvas (its x and y).
inline Vector2 WorldToScreenPoint(const Vector3& worldPoint) {
    return {worldPoint.x, worldPoint.y};
}
// Axis-aligned screen bounds of a rectangle, as of the last canvas update.
Rect ScreenRect(const RectTransform* rect);
}  // namespace RectTransformUtility

}  // namespace vx
