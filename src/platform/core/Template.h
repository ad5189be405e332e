#pragma once
// A Template is a named factory that builds a fresh object tree: our stand-in for
// copying a template object. Instantiate builds it inside a build, so the new
// components are configured before their Awake.
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace vx {

class SceneObject;
class Transform;

class Template {
public:
    using BuildFn = std::function<SceneObject*(SceneObject* parent)>;
    Template() = default;
    Template(std::string name, BuildFn build) : name_(std::move(name)), build_(std::move(build)) {}

    explicit operator bool() const { return static_cast<bool>(build_); }
    const std::string& name() const { return name_; }
    // Builds the tree under parent (null: a root of the target scene).
    SceneObject* Build(SceneObject* parent) const { return build_ ? build_(parent) : nullptr; }

private:
    std::string name_;
    BuildFn build_;
};

// An empty template is logged and gives null.
SceneObject* Instantiate(const Template& t, SceneObject* parent = nullptr);
SceneObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent = nullptr);

}  // namespace vx
