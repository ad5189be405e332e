/*
 * Keeps lights listed in Renderables while they are enabled, so that the scene's main light can be
 * found by a scan of that list, and restores the scene-wide light settings.
 */
#include "platform/render/Light.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace vx {

Light::~Light() {
    Renderables::Lights().Remove(renderSlot_);
}
void Light::OnEnable() {
    Renderables::Lights().Add(this, renderSlot_);
}
void Light::OnDisable() {
    Renderables::Lights().Remove(renderSlot_);
}

Light* Light::Main() {
    for (Light* l : Renderables::Lights().Items())
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

Vector3 Light::direction() const {
    return transform() ? glm::normalize(transform()->forward()) : Vector3(0, -1, 0);
}

void RenderSettings::ResetToDefaults() {
    ambientSkyColor = Color(0.36f, 0.40f, 0.55f, 1.0f);
    ambientGroundColor = Color(0.16f, 0.12f, 0.14f, 1.0f);
    ambientIntensity = 1.0f;
    rimColor = Color(0.35f, 0.45f, 0.85f, 1.0f);
    rimStrength = 0.35f;
    // Goes through the setter so that the version rises and the sky is remade.
    SetStarField(StarFieldSettings{});
}

}  // namespace vx
