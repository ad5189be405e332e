/*
 * Lists a mesh renderer in the shared mesh registry on enable and takes it out on disable and
 * again on destruction, through one slot.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Transform.h"

namespace vx {

Bounds MeshRenderer::worldBounds() const {
    if (!mesh || !transform()) return Bounds();
    return mesh->bounds().Transformed(transform()->localToWorldMatrix());
}

MeshRenderer::~MeshRenderer() {
    Renderables::Meshes().Remove(renderSlot_);
}
void MeshRenderer::OnEnable() {
    Renderables::Meshes().Add(this, renderSlot_);
}
void MeshRenderer::OnDisable() {
    Renderables::Meshes().Remove(renderSlot_);
}

}  // namespace vx
