/*
 * Turns the visible banner's height and the screen's safe area into offsets in canvas units,
 * worked out at Awake and again in each LateUpdate, and writes them to the rectangle it sits on.
 */
#include "levelselect/BannerInset.h"

#include <cmath>

#include "platform/ads/Advertising.h"
#include "platform/core/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "services/AdMobLoader.h"

using namespace vx;

float BannerInset::BannerPixels() {
    AdMobLoader* loader = AdMobLoader::Instance();
    if (!loader || !loader->bannerView || !loader->bannerView->IsVisible()) return 0.0f;
    return loader->bannerView->size().height * ads::Advertising::DeviceScale();
}

void BannerInset::Apply() {
    RectTransform* r = sceneObject()->rectTransform();
    auto* canvas = sceneObject()->GetComponentInParent<Canvas>();
    if (!r || !canvas) return;
    Canvas* root = canvas->rootCanvas() ? canvas->rootCanvas() : canvas;
    const float scale = root->ScaleFor(Vector2(Screen::width, Screen::height));
    if (scale <= 0) return;
    const Rect safe = Screen::safeArea;
    // The larger of the two counts, they aren't added: a 150 pixel banner over a 60 pixel unsafe
    // strip at scale 1.5 gives 150 / 1.5 = 100 units, plus extraBottom.
    const float bottomPx = std::max(BannerPixels(), safe.y);
    const float topPx = std::max(0.0f, Screen::height - (safe.y + safe.height));
    const Vector2 min(0.0f, bottomPx / scale + extraBottom);
    const Vector2 max(0.0f, -(topPx / scale + extraTop));
    r->SetAnchors({0, 0}, {1, 1});
    if (r->offsetMin() != min) r->SetOffsetMin(min);
    if (r->offsetMax() != max) r->SetOffsetMax(max);
}
