#include "ui/BallPreview.h"

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/SphereImage.h"

using namespace vx;

BallPreview::BallPreview() {
    ExposeField("angle", angle);
}

SpritePtr BallPreview::Frame(const MaterialPtr& material, float angleDegrees, int size) {
    // Keyed by the texture too: a skin painted when first needed gets fresh pictures.
    static std::map<std::tuple<const Material*, const Sprite*, int>,
                    std::pair<std::weak_ptr<const Material>, SpritePtr>>
        cache;
    if (!material) return nullptr;
    float a = std::fmod(angleDegrees, 360.0f);
    if (a < 0) a += 360.0f;
    const int step = static_cast<int>(a / (360.0f / kSteps)) % kSteps;
    const auto key = std::make_tuple(material.get(), material->texture.get(), step * 1000 + size);
    auto it = cache.find(key);
    // A material freed and another made at its address must not get the old pictures.
    if (it != cache.end() && it->second.first.lock() == material) return it->second.second;
    SpritePtr s = ShadeSphere(material.get(), step * (360.0f / kSteps), 20.0f, size);
    cache[key] = {material, s};
    return s;
}

void BallPreview::LateUpdate() {
    if (!material) return;
    if (auto* image = GetComponent<Image>()) image->sprite = Frame(material, angle);
}
