#pragma once
// The look of the game's menus and dialogs, and small builders for their UI objects. Sizes
// are in the 1080 x 1920 portrait reference of the canvases.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Text.h"

namespace vx {
class Image;
class Animator;
}  // namespace vx

namespace UiKit {

// Deep indigo panels, white type, gold for coins, green to go on, red to stop.
inline const vx::Color kInk = vx::Color::FromBytes(28, 30, 74);
inline const vx::Color kInkDeep = vx::Color::FromBytes(16, 18, 48);
inline const vx::Color kGold = vx::Color::FromBytes(255, 214, 64);
inline const vx::Color kGreen = vx::Color::FromBytes(35, 164, 85);
inline const vx::Color kRed = vx::Color::FromBytes(214, 60, 70);
inline const vx::Color kOrange = vx::Color::FromBytes(247, 136, 31);
inline const vx::Color kPurple = vx::Color::FromBytes(132, 71, 224);
inline const vx::Color kSoftWhite = vx::Color::FromBytes(226, 230, 255);
inline const vx::Color kShade = vx::Color(0.01f, 0.01f, 0.05f, 0.72f);

vx::SceneObject* UI(const std::string& name, vx::SceneObject* parent);
// Anchors one point of the parent, puts the pivot there, offset by pos.
vx::RectTransform* Place(vx::SceneObject* o, vx::Vector2 anchor, vx::Vector2 pos, vx::Vector2 size);
// A picture that takes no clicks.
vx::Image* Picture(vx::SceneObject* o, const vx::SpritePtr& sprite,
                   vx::Color color = vx::Color::White());
// A rounded panel body.
vx::Image* Rounded(vx::SceneObject* o, vx::Color color, float cornerScale = 1.0f);
// A bold label.
vx::Text* Label(const std::string& name, vx::SceneObject* parent, const std::string& text,
                float size, vx::Color color = vx::Color::White(),
                vx::TextAlignment align = vx::TextAlignment::MiddleCenter);
// A rounded button with a caption label named name + "Text".
vx::SceneObject* TextButton(const std::string& name, vx::SceneObject* parent, vx::Color color,
                            const std::string& caption, vx::Vector2 size, float fontSize = 64);
// A full-screen canvas root.
vx::SceneObject* CanvasRoot(const std::string& name, int sortingOrder);

// Dialog animator on o: "In" plays when the object is shown (pop or slide up from below),
// the trigger "Out" plays "Out" (shrink and fade). Real time, so it works while the game
// stands still. The object gets a CanvasGroup for the fades.
enum class Motion { Fade, Pop, SlideUp };
vx::Animator* AddDialogAnimator(vx::SceneObject* o, Motion motion);

}  // namespace UiKit
