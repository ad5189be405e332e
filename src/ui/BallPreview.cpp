#include "ui/BallPreview.h"

#include <cmath>
#include <map>
#include <utility>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

using namespace vx;

BallPreview::BallPreview() {
    ExposeField("angle", angle);
}

namespace {

Color Sample(const Sprite& tex, float u, float v) {
    if (tex.width <= 0 || tex.height <= 0 || tex.pixels.empty()) return Color::White();
    int x = static_cast<int>(u * tex.width) % tex.width;
    int y = static_cast<int>(v * tex.height);
    if (x < 0) x += tex.width;
    y = std::clamp(y, 0, tex.height - 1);
    const uint8_t* p = &tex.pixels[(static_cast<size_t>(y) * tex.width + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
}

SpritePtr Render(const Material& m, float angleDegrees, int size) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "BallPreview";
    sprite->width = sprite->height = size;
    sprite->pixels.assign(static_cast<size_t>(size) * size * 4, 0);
    const float turn = angleDegrees * Mathf::Deg2Rad;
    const Vector3 light = glm::normalize(Vector3(-0.45f, 0.6f, 0.66f));
    const Vector3 halfway = glm::normalize(light + Vector3(0, 0, 1));
    const float radius = size * 0.5f - 1.0f;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            const float x = (px + 0.5f - size * 0.5f) / radius;
            const float y = (size * 0.5f - py - 0.5f) / radius;
            const float r2 = x * x + y * y;
            if (r2 > 1.0f + 2.0f / radius) continue;
            const float z = std::sqrt(std::max(0.0f, 1.0f - r2));
            const Vector3 n(x, y, z);
            // Texture place of the point on the turned ball.
            const float rx = x * std::cos(turn) + z * std::sin(turn);
            const float rz = -x * std::sin(turn) + z * std::cos(turn);
            const float u = std::atan2(rx, rz) / (2.0f * Mathf::PI) + 0.5f;
            const float v = std::acos(std::clamp(y, -1.0f, 1.0f)) / Mathf::PI;
            Color base = m.texture ? Sample(*m.texture, u, v) : Color::White();
            base = Color(base.r * m.color.r, base.g * m.color.g, base.b * m.color.b, 1.0f);
            const float diffuse = 0.32f + 0.68f * std::max(0.0f, glm::dot(n, light));
            const float spec = std::pow(std::max(0.0f, glm::dot(n, halfway)), 40.0f) *
                               (0.25f + 0.75f * m.smoothness);
            const float rim = std::pow(1.0f - z, 3.0f) * 0.25f;
            const float edge = std::clamp((1.0f - std::sqrt(r2)) * radius + 0.5f, 0.0f, 1.0f);
            uint8_t* out = &sprite->pixels[(static_cast<size_t>(py) * size + px) * 4];
            auto channel = [&](float c) {
                return static_cast<uint8_t>(std::clamp(c * diffuse + spec + rim, 0.0f, 1.0f) * 255);
            };
            out[0] = channel(base.r);
            out[1] = channel(base.g);
            out[2] = channel(base.b);
            out[3] = static_cast<uint8_t>(edge * 255);
        }
    return sprite;
}

}  // namespace

SpritePtr BallPreview::Frame(const MaterialPtr& material, float angleDegrees, int size) {
    static std::map<std::pair<const Material*, int>,
                    std::pair<std::weak_ptr<const Material>, SpritePtr>>
        cache;
    if (!material) return nullptr;
    float a = std::fmod(angleDegrees, 360.0f);
    if (a < 0) a += 360.0f;
    const int step = static_cast<int>(a / (360.0f / kSteps)) % kSteps;
    const auto key = std::make_pair(material.get(), step * 1000 + size);
    auto it = cache.find(key);
    // A material freed and another made at its address must not get the old pictures.
    if (it != cache.end() && it->second.first.lock() == material) return it->second.second;
    SpritePtr s = Render(*material, step * (360.0f / kSteps), size);
    cache[key] = {material, s};
    return s;
}

void BallPreview::LateUpdate() {
    if (!material) return;
    if (auto* image = GetComponent<Image>()) image->sprite = Frame(material, angle);
}
