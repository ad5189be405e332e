#pragma once
// Internal to the physics module: the one world behind the components. Bullet stays behind
// WorldInternal.h and the world's source files; this header is what the components call.
#include "platform/physics/Physics.h"

namespace vx {
class Collider;
class RigidBody;

namespace detail {

// Created on first use; it then hooks itself on the engine's physics step and reset.
void AddCollider(Collider* c);
void RemoveCollider(Collider* c);
void AddBody(RigidBody* b);
void RemoveBody(RigidBody* b);
// From the destructors, for a component freed while still in the world (never expected).
void ForgetCollider(Collider* c);
void ForgetBody(RigidBody* b);

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
             bool hitTriggers);

}  // namespace detail
}  // namespace vx
