#include "platform/render/MeshRenderer.h"

#include "platform/core/Transform.h"

namespace vx {

Bounds MeshRenderer::worldBounds() const {
    if (!mesh || !transform()) return Bounds();
    return mesh->bounds().Transformed(transform()->localToWorldMatrix());
}

}  // namespace vx
