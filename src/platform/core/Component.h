#pragma once
// Script components: the hooks the engine calls, sequences, scheduled calls, and a
// small registry of named operations and inspectable fields (animation events,
// scheduled calls by name, the scenario runner and tools use it).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/TimedSequence.h"

namespace vx {

class SceneObject;
class Transform;
class Collider;
struct Collision;
struct PointerEventData;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject* sceneObject() const { return object_; }
    Transform* transform() const;

    // A disabled component gets no Start, Update, FixedUpdate or LateUpdate.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // The class name without namespaces, e.g. "FallInHole".
    std::string TypeName() const;

    // Hooks, in the frame order of the engine. The per-frame ones left as they are here note
    // so on their first call, and the engine stops calling them for this component: a frame
    // costs what the components that do per-frame work need.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { notOverridden_ |= 1u << kFixedUpdateHook; }
    virtual void Update() { notOverridden_ |= 1u << kUpdateHook; }
    virtual void LateUpdate() { notOverridden_ |= 1u << kLateUpdateHook; }
    virtual void OnPostRender() { notOverridden_ |= 1u << kPostRenderHook; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // The contact hooks left as they are here note so too, and physics events pass this
    // component by from then on.
    enum ContactHook {
        kTriggerEnterHook,
        kTriggerExitHook,
        kCollisionEnterHook,
        kCollisionStayHook,
        kCollisionExitHook
    };
    virtual void OnTriggerEnter(Collider& /*other*/) { noContactHook_ |= 1u << kTriggerEnterHook; }
    virtual void OnTriggerExit(Collider& /*other*/) { noContactHook_ |= 1u << kTriggerExitHook; }
    virtual void OnCollisionEnter(const Collision& /*collision*/) {
        noContactHook_ |= 1u << kCollisionEnterHook;
    }
    virtual void OnCollisionStay(const Collision& /*collision*/) {
        noContactHook_ |= 1u << kCollisionStayHook;
    }
    virtual void OnCollisionExit(const Collision& /*collision*/) {
        noContactHook_ |= 1u << kCollisionExitHook;
    }
    // False once the hook has shown itself to be the base's.
    bool MayHandle(ContactHook hook) const { return !((noContactHook_ >> hook) & 1u); }

    virtual void OnPointerDown(PointerEventData& /*e*/) {}
    virtual void OnPointerUp(PointerEventData& /*e*/) {}
    virtual void OnPointerClick(PointerEventData& /*e*/) {}
    virtual void OnPointerEnter(PointerEventData& /*e*/) {}
    virtual void OnPointerExit(PointerEventData& /*e*/) {}
    virtual void OnBeginDrag(PointerEventData& /*e*/) {}
    virtual void OnDrag(PointerEventData& /*e*/) {}
    virtual void OnEndDrag(PointerEventData& /*e*/) {}
    // Which pointer hooks this component wants; the UI routes events only to these.
    virtual bool HandlesPointer() const { return false; }

    // Bits a module gives its kinds of component (the UI: graphics, layout groups ...), so
    // that loops over many objects find a kind without a type test.
    unsigned roles() const { return roles_; }

    // Sequences run until they end, are stopped, or the component is destroyed or its
    // object deactivated.
    SequenceId StartSequence(TimedSequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();
    int RunningSequenceCount() const;

    // Scheduled calls of this component's own operations, in game time. A pending call
    // is never cancelled; it ends only with the component.
    template <class C>
    void Invoke(void (C::*op)(), float delaySeconds) {
        static_assert(std::is_base_of_v<Component, C>);
        Schedule([this, op] { (static_cast<C*>(this)->*op)(); }, delaySeconds, -1.0f, "");
    }
    template <class C>
    void InvokeRepeating(void (C::*op)(), float delaySeconds, float intervalSeconds) {
        static_assert(std::is_base_of_v<Component, C>);
        Schedule([this, op] { (static_cast<C*>(this)->*op)(); }, delaySeconds, intervalSeconds, "");
    }
    // By the name an operation was exposed under; an unknown name is logged.
    void Invoke(std::string_view operation, float delaySeconds);
    void InvokeRepeating(std::string_view operation, float delaySeconds, float intervalSeconds);
    int PendingCallCount() const;

    // Named operations (for animation events and calls by name).
    void ExposeOperation(std::string name, std::function<void()> op);
    template <class C>
    void ExposeOperation(std::string name, void (C::*op)()) {
        ExposeOperation(std::move(name), [this, op] { (static_cast<C*>(this)->*op)(); });
    }
    bool HasOperation(std::string_view name) const;
    bool CallOperation(std::string_view name);

    // Inspectable fields, read and written as text.
    void ExposeField(std::string name, bool& field);
    void ExposeField(std::string name, int& field);
    void ExposeField(std::string name, float& field);
    void ExposeField(std::string name, double& field);
    void ExposeField(std::string name, std::string& field);
    bool HasField(std::string_view name) const;
    bool GetField(std::string_view name, std::string& out) const;
    bool SetField(std::string_view name, std::string_view text);
    std::vector<std::string> FieldNames() const;

    // Shortcuts to the object's components.
    template <class T>
    T* GetComponent() const;

protected:
    void AddRoles(unsigned bits) { roles_ |= bits; }

private:
    friend class Engine;
    friend class SceneObject;
    void Schedule(std::function<void()> fn, float delay, float interval, std::string name);

    struct FieldAccess {
        std::string name;
        std::function<std::string()> get;
        std::function<bool(std::string_view)> set;
    };
    struct NamedOperation {
        std::string name;
        std::function<void()> op;
    };

    // The per-frame hooks, each with the engine's list of the components it calls.
    enum FrameHook { kStartHook, kFixedUpdateHook, kUpdateHook, kLateUpdateHook, kPostRenderHook };
    static constexpr int kFrameHookCount = 5;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
    size_t registryIndex_ = SIZE_MAX;
    unsigned roles_ = 0;
    unsigned notOverridden_ = 0;  // FrameHook bits of base hooks that ran
    unsigned noContactHook_ = 0;  // ContactHook bits of base hooks that ran
    // Where the component sits in each hook's list: an index, kPendingSlot (on the list of
    // those to merge in, see Engine::HookList), or kNoSlot (not listed).
    uint32_t hookSlot_[kFrameHookCount] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot};
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    static constexpr uint32_t kPendingSlot = UINT32_MAX - 1;
    uint64_t order_ = 0;  // registration order: the order hooks are called in
    std::vector<NamedOperation> operations_;
    std::vector<FieldAccess> fields_;
};

}  // namespace vx

// GetComponent<T> of a component is defined with SceneObject; every user of Component gets it.
#include "platform/core/SceneObject.h"
