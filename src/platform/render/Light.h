#pragma once
// The sun of a scene and the scene-wide light settings: ambient light from the sky and the
// ground, a rim light that lifts silhouettes off the dark background, and the star field
// that fills the screen behind everything for cameras that clear to the sky.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Renderables.h"

namespace vx {

enum class LightShadows { None, Hard, Soft };

// A directional light shining along its transform's forward (+Z).
class Light : public Component {
public:
    Color color = Color(1.0f, 0.96f, 0.88f, 1.0f);
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.75f;  // 0: no darkening, 1: only ambient light in shadow
    float shadowBias = 0.0015f;    // in the shadow map's depth range

    // The first enabled light on an active object, or null.
    static Light* Main();
    Vector3 direction() const;  // the way the light travels, normalised

    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderSlot renderSlot_;
};

struct StarFieldSettings {
    int starCount = 1800;
    uint32_t seed = 7;
    // The nebula: soft clouds of these colours over the deep background.
    Color deepColor = Color(0.015f, 0.018f, 0.055f, 1.0f);
    Color nebulaColorA = Color(0.50f, 0.14f, 0.62f, 1.0f);
    Color nebulaColorB = Color(0.08f, 0.36f, 0.66f, 1.0f);
    float nebulaStrength = 1.5f;
    float twinkle = 0.35f;  // how much the stars flicker, 0..1
    // A band of light low in the sky (an evening or a dawn): haze 0 shows none. It peaks a
    // little below the horizon, where a camera looking down at a board sees the sky.
    Color horizonColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    float haze = 0.0f;
};

struct RenderSettings {
    static inline Color ambientSkyColor = Color(0.36f, 0.40f, 0.55f, 1.0f);
    static inline Color ambientGroundColor = Color(0.16f, 0.12f, 0.14f, 1.0f);
    static inline float ambientIntensity = 1.0f;
    static inline Color rimColor = Color(0.35f, 0.45f, 0.85f, 1.0f);
    static inline float rimStrength = 0.35f;
    // Bumped on every change of starField, so the renderer remakes the sky.
    static inline StarFieldSettings starField;
    static inline int starFieldVersion = 0;
    static void SetStarField(const StarFieldSettings& s) {
        starField = s;
        ++starFieldVersion;
    }
    static void ResetToDefaults();
};

}  // namespace vx
