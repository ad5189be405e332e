// Opaque meshes, near to far: hidden pixels (the board's base under its tiles) then fail
// the depth test before they are shaded, which a software rasteriser feels most.
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderContext.h"

namespace vx::render {

bool InView(const Bounds& world, const Matrix4& viewProj) {
    if (world.empty()) return false;
    Vector3 corners[8];
    world.Corners(corners);
    // Outside when every corner lies beyond the same one of the six clip planes.
    unsigned all = 0x3F;
    for (const Vector3& c : corners) {
        const Vector4 p = viewProj * Vector4(c, 1.0f);
        unsigned out = 0;
        if (p.x < -p.w) out |= 1;
        if (p.x > p.w) out |= 2;
        if (p.y < -p.w) out |= 4;
        if (p.y > p.w) out |= 8;
        if (p.z < -p.w) out |= 16;
        if (p.z > p.w) out |= 32;
        all &= out;
        if (!all) return true;
    }
    return false;
}

Bounds WorldBounds(const MeshItem& m) {
    Bounds b = m.renderer->mesh->bounds().Transformed(m.model);
    b.Expand(0.05f);
    return b;
}

void OpaquePass::Collect(const FrameItems& items, const CameraView& cv) {
    order_.clear();
    for (const MeshItem& m : items.meshes) {
        if (!(m.layerBit & cv.mask)) continue;
        const Material* mat = m.renderer->material.get();
        if (mat && mat->blended()) continue;
        // Meshes out of the view cost a software rasteriser their vertices and setup.
        if (!InView(WorldBounds(m), cv.viewProj)) continue;
        Vector3 c = Vector3(m.model * Vector4(m.renderer->mesh->bounds().center(), 1.0f));
        order_.push_back({glm::length(c - cv.position), &m});
    }
    std::sort(order_.begin(), order_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<const MeshItem*> OpaquePass::Steady() const {
    std::vector<const MeshItem*> out;
    for (const auto& entry : order_)
        if (IsSteady(*entry.second)) out.push_back(entry.second);
    return out;
}

void OpaquePass::Draw(LitProgram& lit, GpuCache& cache, const Material& fallback, bool shadowOn,
                      RenderStats& stats, Which which) {
    SetBlend(false, false);
    for (const auto& [distance, m] : order_) {
        const bool steady = IsSteady(*m);
        if (which == Which::Moving && steady) continue;
        if (which == Which::Steady && !steady) continue;
        GpuMesh* g = cache.MeshFor(m->renderer->mesh);
        if (!g) continue;
        const Material& mat = m->renderer->material ? *m->renderer->material : fallback;
        Vector4 uv(mat.textureScale, mat.textureOffset);
        lit.Draw(stats, *g, m->model, mat, m->renderer->receiveShadows, shadowOn,
                 cache.TextureFor(mat.texture), uv, Color::White(), false, false);
    }
}

}  // namespace vx::render
