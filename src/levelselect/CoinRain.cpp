/*
 * Spawns all the coins at once in Start and leaves the rest to tweens: each coin gets a random
 * size, place, fall time and spin, and the whole object is destroyed after the longest fall.
 */
#include "levelselect/CoinRain.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Image.h"

using namespace vx;

void CoinRain::Start() {
    RectTransform* area = sceneObject()->rectTransform();
    const Vector2 size =
        area ? Vector2(area->rect().width, area->rect().height) : Vector2(1080, 1920);
    for (int i = 0; i < count; ++i) {
        SceneObject* c = SceneObject::CreateUI("RainCoin", sceneObject());
        RectTransform* r = c->rectTransform();
        r->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        const float side = Random::Range(60.0f, 110.0f);
        r->SetSizeDelta({side, side});
        const float x = Random::Range(-size.x * 0.48f, size.x * 0.48f);
        // The anchor is the top centre, so a positive y starts above the edge; the spread of up to
        // 0.35 of the height staggers the coins.
        r->SetAnchoredPosition({x, side + Random::Range(0.0f, size.y * 0.35f)});
        auto* img = c->AddComponent<Image>();
        img->sprite = coin;
        img->raycastTarget = false;
        const float fall = seconds * Random::Range(0.6f, 1.0f);
        DOAnchorPosY(r, -size.y - side, fall)->SetEase(Ease::InQuad)->SetUpdate(true);
        DOLocalRotate(c->transform(), Vector3(0, 0, Random::Range(-540.0f, 540.0f)), fall)
            ->SetRelative()
            ->SetUpdate(true);
        DOFade(img, 0.0f, 0.4f)->SetDelay(fall - 0.4f)->SetUpdate(true);
    }
    // No fall lasts longer than seconds, so every coin is down by then.
    Destroy(sceneObject(), seconds + 0.2f);
}
