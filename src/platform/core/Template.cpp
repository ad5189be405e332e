/*
 * Runs a template's factory inside a build scope, which stays open until the finished tree is
 * returned, and can place the new root in world space.
 */
#include "platform/core/Template.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace vx {

SceneObject* Instantiate(const Template& t, SceneObject* parent) {
    if (!t) {
        Log::Error("Instantiate: empty template" + (t.name().empty() ? "" : " '" + t.name() + "'"));
        return nullptr;
    }
    BuildScope build;
    return t.Build(parent);
}

SceneObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent) {
    if (!t) return Instantiate(t, parent);
    BuildScope build;
    SceneObject* o = t.Build(parent);
    // The factory may return null, so the pose is applied only to a real object.
    if (o) o->transform()->SetPositionAndRotation(position, rotation);
    return o;
}

}  // namespace vx
