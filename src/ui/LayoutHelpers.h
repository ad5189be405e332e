#pragma once
// Layout helpers: switches that let a layout component arrange its children once and then
// turn it off, and insets that keep panels clear of the banner or of a tall screen's top
// edge, with the camera's field of view by screen shape. r is the screen's height over its
// width in pixels.
#include "platform/core/Component.h"

// Grid layout on while enabled, off 3 s (real time) after each enabling.
class GridLayoutDisabler : public vx::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

// Content-size fitter on while enabled, off 0.5 s (real time) after each enabling.
class ContentSizeFitterDisabler : public vx::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

// Horizontal layout off 2 s (real time) after its first frame.
class HorizontalLayoutDisabler : public vx::Component {
public:
    void Start() override;
};

// Vertical layout off 2 s (real time) after its first frame.
class VerticalLayoutDisabler : public vx::Component {
public:
    void Start() override;
};

// Top inset of the banner's height.
class panelAutoResize : public vx::Component {
public:
    void Start() override;

private:
    float admobBannerHeight = 60.0f;
};

// Moves the panel down by the banner's height and reaches `bottom` further down.
class panelAutoResizeBottom : public vx::Component {
public:
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    void Start() override;

private:
    float admobBannerHeight = 60.0f;
};

// A level canvas's top inset by screen shape.
class MainLevelCanvasAutoResize : public vx::Component {
public:
    void Start() override;
    static float TopInsetFor(float r);
};

// The field of view of the camera on its object by screen shape.
class AspectRatioManager : public vx::Component {
public:
    void Start() override;
    static float FieldOfViewFor(float r);
};

// Height over width of the screen now.
float ScreenRatio();
