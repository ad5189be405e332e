#pragma once
// A simple picture grid of ball skins: a picture per catalogue position, a mark on the chosen
// one. Choosing an owned skin only moves the mark; an unowned one costs a flat price that
// needs strictly more coins than it (2001 buy at 2000, 2000 do not) and is refused silently
// otherwise. The grid sets only the chosen index; the shop list sets the multiplier and the
// slow-motion time. CheckMark puts a mark on the saved skin's picture.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class AudioSource;
class RectTransform;
class Text;
}  // namespace vx

class SkinManager : public vx::Component {
public:
    static constexpr int kSkinPrice = 2000;

    std::vector<vx::Ref<vx::SceneObject>> skinPicture;
    vx::Ref<vx::SceneObject> checkMark;
    vx::Ref<vx::Text> currencyTextTop, currencyTextBottom;
    vx::Ref<vx::RectTransform> rectTransform;
    vx::Ref<vx::AudioSource> audioSource;

    void Start() override;
    void SelectSkin(int skinIndex);
    void BuySkin(int skinIndex);

private:
    void PlayClickSound();
};

class CheckMark : public vx::Component {
public:
    std::vector<vx::Ref<vx::SceneObject>> skinPicture;
    vx::Ref<vx::RectTransform> rectTransform;

    void Start() override;
};

// Moves a mark under a picture, at its middle; nothing when the index has no picture.
void PutMarkOn(vx::RectTransform* mark, const std::vector<vx::Ref<vx::SceneObject>>& pictures,
               int index);
