#pragma once
// What the renderer draws, kept by registration: meshes, sprites, particle systems, cameras
// and lights add themselves in OnEnable and leave in OnDisable (or when freed), so a frame
// walks short typed lists instead of the scene with a type test per component.
//
// Lists keep the order components were enabled in; a removal leaves a hole that the next
// walk closes, so removing is constant time and walking stays in order.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

class MeshRenderer;
class SpriteRenderer;
class ParticleSystem;
class Camera;
class Light;

// A component's place in its list; SIZE_MAX when not listed.
struct RenderSlot {
    size_t index = SIZE_MAX;
};

template <class T>
class RenderList {
public:
    void Add(T* item, RenderSlot& slot) {
        if (slot.index != SIZE_MAX) return;
        slot.index = items_.size();
        items_.push_back(item);
        slots_.push_back(&slot);
    }
    void Remove(RenderSlot& slot) {
        if (slot.index < items_.size() && slots_[slot.index] == &slot) {
            items_[slot.index] = nullptr;
            slots_[slot.index] = nullptr;
            holes_ = true;
        }
        slot.index = SIZE_MAX;
    }
    // The listed items in order. Valid until the next Add or Remove.
    const std::vector<T*>& Items() {
        Compact();
        return items_;
    }

private:
    void Compact() {
        if (!holes_) return;
        size_t w = 0;
        for (size_t r = 0; r < items_.size(); ++r) {
            if (!items_[r]) continue;
            items_[w] = items_[r];
            slots_[w] = slots_[r];
            slots_[w]->index = w;
            ++w;
        }
        items_.resize(w);
        slots_.resize(w);
        holes_ = false;
    }
    std::vector<T*> items_;
    std::vector<RenderSlot*> slots_;
    bool holes_ = false;
};

struct Renderables {
    static RenderList<MeshRenderer>& Meshes();
    static RenderList<SpriteRenderer>& Sprites();
    static RenderList<ParticleSystem>& Particles();
    static RenderList<Camera>& Cameras();
    static RenderList<Light>& Lights();
};

}  // namespace vx
