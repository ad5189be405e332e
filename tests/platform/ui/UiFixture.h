#pragma once
// A canvas on a 1080 x 1920 screen and helpers to build UI objects and drive the pointer.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace vx::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Screen::SetSize(1080, 1920);
        canvasObject = SceneObject::CreateUI("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        Canvas::ForceUpdateCanvases();
    }
    void TearDown() override {
        Engine::Get().Reset();
        Screen::SetSize(1080, 1920);
    }

    // A UI object centred at (x, y) canvas units from the parent's lower left, w x h.
    static SceneObject* Box(const char* name, SceneObject* parent, float x, float y, float w,
                            float h) {
        SceneObject* o = SceneObject::CreateUI(name, parent);
        RectTransform* rt = o->rectTransform();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetSizeDelta({w, h});
        rt->SetAnchoredPosition({x, y});
        return o;
    }
    static Image* Picture(SceneObject* o, Color c = Color::White()) {
        Image* img = o->AddComponent<Image>();
        img->color = c;
        return img;
    }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(1.0 / 60.0);
    }
    // Screen pixels of a canvas point (the canvas is 1080 x 1920 units on a 1080 x 1920 screen
    // unless a test resizes it).
    static void PointerAt(Vector2 p) { Input::FeedPointer(p); }
    static void ClickAt(Vector2 p) {
        Input::FeedPointer(p);
        Input::FeedMouseButton(0, true);
        Frames();
        Input::FeedMouseButton(0, false);
        Frames();
    }

    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace vx::test
