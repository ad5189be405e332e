/*
 * Gives the ball's renderer the material of the chosen skin at start, painting its texture first
 * if needed; without a renderer, settings or a matching material, nothing changes.
 */
#include "shop/MaterialManager.h"

#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "settings/GlobalSettings.h"
#include "shop/BallSkins.h"

void MaterialManager::Start() {
    auto* rend = GetComponent<vx::MeshRenderer>();
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!rend || !gs) return;
    const int i = gs->currentSkinIndex;
    if (i >= 0 && i < static_cast<int>(gs->ballMaterial.size()) && gs->ballMaterial[i]) {
        BallSkins::Paint(gs->ballMaterial[i]);
        rend->material = gs->ballMaterial[i];
        appliedSkin = i;
    }
}
