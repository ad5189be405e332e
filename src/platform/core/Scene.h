#pragma once
// A scene owns its objects. The engine keeps the active scene and the run-long scene
// that holds objects kept across loads.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace vx {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // Root objects in hierarchy order.
    const std::vector<SceneObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    // Loaded scenes run; a scene still loading in the background does not.
    bool isLoaded() const { return loaded_; }

private:
    friend class Engine;
    friend class SceneObject;
    friend class Transform;
    void AddRoot(SceneObject* o, int index = -1);
    void RemoveRoot(SceneObject* o);

    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // flat ownership, unordered
    std::vector<SceneObject*> roots_;
    std::vector<Ref<Component>> pendingAwake_;  // added while building, awoken when it ends
    bool loaded_ = false;
};

}  // namespace vx
