#pragma once
// Draws a mesh with a material at its object's transform. The material is a shared
// pointer: assigning another one (a new ball skin) takes effect at the next frame.
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderables.h"

namespace vx {

class MeshRenderer : public Component {
public:
    MeshPtr mesh;
    MaterialPtr material;
    bool castShadows = true;
    bool receiveShadows = true;

    MeshRenderer() = default;
    MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)), material(std::move(mat)) {}

    // The mesh's bounds carried into the world, empty without a mesh.
    Bounds worldBounds() const;

    ~MeshRenderer() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderSlot renderSlot_;
};

}  // namespace vx
