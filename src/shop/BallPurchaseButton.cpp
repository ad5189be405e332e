/*
 * Shows an entry's ball only while the entry is near the middle of the list. OnEnable works out
 * the state afresh, and LateUpdate then switches the ball only when the entry crosses the limit,
 * with isOutside holding the last state. LateUpdate also has visible balls painted, under a limit
 * that all entries share.
 */
#include "shop/BallPurchaseButton.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/SphereImage.h"
#include "shop/BallSkins.h"

using namespace vx;

void BallPurchaseButton::Awake() {
    ExposeField("unlocked", unlocked);
    ExposeField("isOutside", isOutside);
}

// Screen distance between the two centres, brought to canvas units and then to hundreds: 300
// pixels at scale factor 1.5 are 200 units, so 2. The fallback of 0 counts as inside, so an entry
// without a scroll view shows its ball.
float BallPurchaseButton::WorldHeight() const {
    auto* scroll = sceneObject()->GetComponentInParent<ScrollRect>();
    auto* canvas = sceneObject()->GetComponentInParent<Canvas>();
    if (!scroll || !canvas || canvas->scaleFactor() <= 0) return 0.0f;
    const RectTransform* view =
        scroll->viewport ? scroll->viewport.get() : scroll->sceneObject()->rectTransform();
    const Rect viewRect = RectTransformUtility::ScreenRect(view);
    const Rect mine = RectTransformUtility::ScreenRect(sceneObject()->rectTransform());
    return (mine.center().y - viewRect.center().y) / canvas->scaleFactor() / 100.0f;
}

void BallPurchaseButton::OnEnable() {
    const float y = WorldHeight();
    const bool inside = y >= -kVisibleHeight && y <= kVisibleHeight;
    if (ballSphere) ballSphere->SetActive(inside);
    isOutside = !inside;
}

void BallPurchaseButton::OnDisable() {
    if (ballSphere) ballSphere->SetActive(false);
}

namespace {

// Balls coming into view have their skins painted, a few a frame so a long list opens
// without a stall.
constexpr int kPaintsPerFrame = 2;

// The statics are common to all entries, so a third ball in one frame waits for a later one. A
// material that has a texture is left alone.
void PaintWhenShown(const Ref<SceneObject>& sphere) {
    static int64_t frame = -1;
    static int painted = 0;
    if (!sphere || !sphere->activeInHierarchy()) return;
    auto* image = sphere->GetComponent<SphereImage>();
    if (!image || !image->material || image->material->texture) return;
    if (frame != Time::frameCount) {
        frame = Time::frameCount;
        painted = 0;
    }
    if (painted >= kPaintsPerFrame) return;
    if (BallSkins::Paint(image->material)) ++painted;
}

}  // namespace

void BallPurchaseButton::LateUpdate() {
    // Runs before the switch below, so a ball shown in this call is painted in a later frame at
    // the earliest.
    PaintWhenShown(ballSphere);
    const float y = WorldHeight();
    if (!isOutside && (y > kVisibleHeight || y < -kVisibleHeight)) {
        if (ballSphere) ballSphere->SetActive(false);
        isOutside = true;
    } else if (isOutside && y >= -kVisibleHeight && y <= kVisibleHeight) {
        if (ballSphere) ballSphere->SetActive(true);
        isOutside = false;
    }
}
