#pragma once
// Text labels. Text is the engine's plain label; RichText also understands a few tags
// (<color=#RRGGBB>, <b>, <size=N>). Drawing comes with the UI renderer; the text, colour
// and layout fields are what game code sets and reads.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vx {

enum class TextAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter,
                           MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string value);
    Color color = Color::White();
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;
    bool raycastTarget = false;
    // Grows on every change of the text, so renderers re-shape only when needed.
    uint64_t version() const { return version_; }

private:
    std::string text_;
    uint64_t version_ = 0;
};

class RichText : public Text {
public:
    // The text without its tags, as a player reads it.
    std::string PlainText() const;
};

}  // namespace vx
