/*
 * Builds one frame's draw lists from the component registries. Gather empties the lists, refills
 * them in registration order, lets MarkStill judge which meshes have stopped changing, then sorts
 * the cameras and picks the light. The items hold raw component pointers, so they must be gathered
 * anew before each frame is drawn. Only the track table and its frame counter carry over between
 * frames, and stillness is measured against them.
 */
#include "platform/render/Renderables.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteRenderer.h"

namespace vx {

// Built on first use, so a component can register however early it is enabled.
RenderList<MeshRenderer>& Renderables::Meshes() {
    static RenderList<MeshRenderer> list;
    return list;
}
RenderList<SpriteRenderer>& Renderables::Sprites() {
    static RenderList<SpriteRenderer> list;
    return list;
}
RenderList<ParticleSystem>& Renderables::Particles() {
    static RenderList<ParticleSystem> list;
    return list;
}
RenderList<Camera>& Renderables::Cameras() {
    static RenderList<Camera> list;
    return list;
}
RenderList<Light>& Renderables::Lights() {
    static RenderList<Light> list;
    return list;
}

namespace render {
namespace {

// Masking keeps the shift below 32, so layers wrap: layer 33 gives the same bit as layer 1.
uint32_t LayerBit(const SceneObject& o) {
    return 1u << (static_cast<uint32_t>(o.layer) & 31u);
}

// Listed components leave at the end of the frame they were destroyed in; until then
// they are no longer drawn.
bool Draws(const Component* c) {
    return !c->IsDestroying();
}

}  // namespace

void FrameItems::Gather() {
    meshes.clear();
    sprites.clear();
    particles.clear();
    cameras.clear();
    // Renderers without a mesh are dropped here; MarkStill relies on that when it reads the mesh
    // version unchecked.
    for (MeshRenderer* mr : Renderables::Meshes().Items())
        if (Draws(mr) && mr->mesh)
            meshes.push_back(
                {mr, mr->transform()->localToWorldMatrix(), LayerBit(*mr->sceneObject())});
    for (SpriteRenderer* sr : Renderables::Sprites().Items())
        if (Draws(sr))
            sprites.push_back(
                {sr, sr->transform()->localToWorldMatrix(), LayerBit(*sr->sceneObject())});
    for (ParticleSystem* ps : Renderables::Particles().Items())
        if (Draws(ps) && !ps->particles().empty() && !ps->sceneObject()->rectTransform())
            particles.push_back({ps, LayerBit(*ps->sceneObject())});
    // Runs once the mesh list is complete, since it writes the still flag into those items.
    MarkStill();
    for (Camera* cam : Renderables::Cameras().Items())
        if (Draws(cam)) cameras.push_back(cam);
    // Lower depth draws first; equal depths keep the order they were enabled in.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    light = FrameLight{};
    Light* sun = nullptr;
    // One light serves the frame: the first listed one not being destroyed.
    for (Light* l : Renderables::Lights().Items())
        if (Draws(l)) {
            sun = l;
            break;
        }
    if (sun) {
        light.present = true;
        light.toLight = -sun->direction();
        light.color = LinearColor(sun->color) * sun->intensity;
        light.shadows = sun->shadows != LightShadows::None;
        light.shadowStrength = Mathf::Clamp01(sun->shadowStrength);
        light.shadowBias = sun->shadowBias;
        // The light's frame: its rotation, placed at the origin; the ortho box is fitted later.
        light.viewProj = glm::inverse(glm::mat4_cast(sun->transform()->rotation()));
    }
}

void FrameItems::MarkStill() {
    constexpr int64_t kStillFrames = 3;
    const int64_t frame = ++frame_;
    // A mesh first seen or last changed in frame 10 becomes still in frame 13, when 13 - 10
    // reaches kStillFrames. The material is compared by pointer, so editing its colour does not
    // restart the count.
    for (MeshItem& m : meshes) {
        const MeshRenderer& r = *m.renderer;
        const Track now{m.model, r.mesh.get(), r.mesh->version(), r.material.get(), frame, frame};
        auto [it, added] = tracks_.try_emplace(&r, now);
        Track& t = it->second;
        if (!added && (t.model != now.model || t.mesh != now.mesh ||
                       t.meshVersion != now.meshVersion || t.material != now.material)) {
            const int64_t since = frame;
            t = now;
            t.stableSince = since;
        }
        t.lastSeen = frame;
        m.still = !added && frame - t.stableSince >= kStillFrames;
    }
    // Drops renderers not gathered this frame; one that returns later starts counting afresh.
    for (auto it = tracks_.begin(); it != tracks_.end();)
        it = it->second.lastSeen == frame ? std::next(it) : tracks_.erase(it);
}

bool IsSteady(const MeshItem& m) {
    const Material* mat = m.renderer->material.get();
    return m.still && (!mat || mat->shading != Shading::Water);
}

// A missing material counts as opaque and lit.
bool IsOpaqueLit(const MeshItem& m) {
    const Material* mat = m.renderer->material.get();
    return !mat || (!mat->blended() && mat->shading == Shading::Lit);
}

}  // namespace render
}  // namespace vx
