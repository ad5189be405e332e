#pragma once
// An object of a scene: name, tag, active flags, a transform, and components.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace vx {

class Scene;

class SceneObject : public Object {
public:
    // Made by Create; owned by its scene.
    SceneObject(std::string name, Scene* scene, bool rectTransform);
    ~SceneObject() override;

    // A new active object in the scene being built (or the active scene), under parent if
    // given. A UI object gets a RectTransform.
    static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
    static SceneObject* CreateUI(std::string name, SceneObject* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform* transform() const { return transform_.get(); }
    RectTransform* rectTransform() const;  // null for a plain transform
    Scene* scene() const { return scene_; }
    SceneObject* parent() const;

    // Components. The new component's Awake and OnEnable run at once when the object is
    // active and no scene or template is being built; otherwise when that build ends or
    // the object is first activated.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first. Inactive objects are skipped
    // unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Walk(includeInactive, [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Walk(includeInactive, [&](const SceneObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // A direct child by name (or a path "A/B"), inactive ones included.
    SceneObject* FindChild(std::string_view nameOrPath) const;
    // A descendant by name at any depth, inactive ones included.
    SceneObject* FindDescendant(std::string_view name) const;

    // Finds over every loaded scene. Plain forms see active objects only, as an engine does.
    static SceneObject* Find(std::string_view nameOrPath);
    static SceneObject* FindIncludingInactive(std::string_view nameOrPath);
    static SceneObject* FindWithTag(std::string_view tag);
    static std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag,
                                                            bool includeInactive = false);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        ForEachLoaded(includeInactive, [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        ForEachLoaded(includeInactive, [&](const SceneObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }

    // Depth-first walk of this object and its descendants; fn returns false to stop.
    // Returns false when stopped.
    template <class Fn>
    bool Walk(bool includeInactive, Fn&& fn) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (IsDestroying()) return true;
        if (!fn(*this)) return false;
        for (Transform* child : transform_->children())
            if (!child->sceneObject()->Walk(includeInactive, fn)) return false;
        return true;
    }
    template <class Fn>
    static void ForEachLoaded(bool includeInactive, Fn&& fn) {
        ForEachLoadedRoot([&](SceneObject* root) { return root->Walk(includeInactive, fn); });
    }
    // Roots of the run-long scene, then of the active scene; fn returns false to stop.
    static void ForEachLoadedRoot(const std::function<bool(SceneObject*)>& fn);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> c);
    void RefreshActiveInHierarchy();
    void MoveToScene(Scene* target);

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Scene* scene_;
    size_t sceneIndex_ = 0;
    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return object_ ? object_->GetComponent<T>() : nullptr;
}

}  // namespace vx
