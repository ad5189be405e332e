// Opaque meshes, near to far: hidden pixels (the board's base under its tiles) then fail
// the depth test before they are shaded, which a software rasteriser feels most.
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderContext.h"

namespace vx::render {

void OpaquePass::Collect(const FrameItems& items, const CameraView& cv) {
    order_.clear();
    for (const MeshItem& m : items.meshes) {
        if (!(m.layerBit & cv.mask)) continue;
        const Material* mat = m.renderer->material.get();
        if (mat && mat->blended()) continue;
        Vector3 c = Vector3(m.model * Vector4(m.renderer->mesh->bounds().center(), 1.0f));
        order_.push_back({glm::length(c - cv.position), &m});
    }
    std::sort(order_.begin(), order_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

void OpaquePass::Draw(LitProgram& lit, GpuCache& cache, const Material& fallback, bool shadowOn,
                      RenderStats& stats) {
    SetBlend(false, false);
    for (const auto& [distance, m] : order_) {
        GpuMesh* g = cache.MeshFor(m->renderer->mesh);
        if (!g) continue;
        const Material& mat = m->renderer->material ? *m->renderer->material : fallback;
        Vector4 uv(mat.textureScale, mat.textureOffset);
        lit.Draw(stats, *g, m->model, mat, m->renderer->receiveShadows, shadowOn,
                 cache.TextureFor(mat.texture), uv, Color::White(), false, false);
    }
}

}  // namespace vx::render
