/*
 * Holds the state of a body and gathers what game code asks of it; nothing here calls Bullet or
 * advances time. Forces, move targets and the requests to sleep or wake only set fields, which
 * PhysicsWorldImpl can reach as a friend of the class. Enabling and disabling the component enter
 * it in the world and take it out. Teleports differ: they write to the transform at once.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>
#include <limits>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace vx {

namespace {
bool IsZero(const Vector3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
}  // namespace

void RigidBody::OnEnable() {
    detail::AddBody(this);
}
RigidBody::~RigidBody() {
    if (physicsId_) detail::ForgetBody(this);
}

void RigidBody::OnDisable() {
    detail::RemoveBody(this);
}

// Cancels a Sleep that is still pending, as Sleep cancels a pending wake: the later call wins.
void RigidBody::Wake() {
    sleeping_ = false;
    sleepRequest_ = false;
    wakeRequest_ = true;
}

void RigidBody::SetVelocity(const Vector3& v) {
    if (kinematic_) return;
    velocity_ = v;
    // A zero velocity is stored but does not wake the body, so code that sets zero every frame
    // lets it sleep.
    if (!IsZero(v)) Wake();
}

void RigidBody::SetAngularVelocity(const Vector3& w) {
    if (kinematic_) return;
    angularVelocity_ = w;
    if (!IsZero(w)) Wake();
}

void RigidBody::SetIsKinematic(bool value) {
    if (kinematic_ == value) return;
    kinematic_ = value;
    // A real change of mode drops velocities and pending forces, so nothing gathered before it
    // acts afterwards. Setting the same value again returns early and keeps them.
    velocity_ = angularVelocity_ = Vector3(0.0f);
    force_ = deltaVelocity_ = torque_ = Vector3(0.0f);
    angularAcceleration_ = angularImpulse_ = deltaAngularVelocity_ = Vector3(0.0f);
    if (!value) Wake();
}

void RigidBody::SetConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    Wake();
}

Vector3 RigidBody::position() const {
    return hasMovePosition_ ? movePosition_ : transform()->position();
}

Quaternion RigidBody::rotation() const {
    return hasMoveRotation_ ? moveRotation_ : transform()->rotation();
}

void RigidBody::SetPosition(const Vector3& p) {
    // Otherwise the older target would still be pending after the teleport. A pending rotation is
    // left alone.
    hasMovePosition_ = false;
    transform()->SetPosition(p);
}

void RigidBody::SetRotation(const Quaternion& q) {
    hasMoveRotation_ = false;
    transform()->SetRotation(q);
}

void RigidBody::MovePosition(const Vector3& p) {
    movePosition_ = p;
    hasMovePosition_ = true;
}

void RigidBody::MoveRotation(const Quaternion& q) {
    moveRotation_ = glm::normalize(q);
    hasMoveRotation_ = true;
}

void RigidBody::AddForce(const Vector3& f, ForceMode mode) {
    if (kinematic_ || IsZero(f)) return;
    // The floor avoids dividing by a zero mass. With mass 2, an Impulse of 10 adds 5 to the
    // velocity change, and an Acceleration of 3 adds 6 to the force.
    float m = std::max(mass, 1e-7f);
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            force_ += f * m;
            break;
        case ForceMode::Impulse:
            deltaVelocity_ += f / m;
            break;
        case ForceMode::VelocityChange:
            deltaVelocity_ += f;
            break;
    }
    Wake();
}

void RigidBody::AddTorque(const Vector3& t, ForceMode mode) {
    if (kinematic_ || IsZero(t)) return;
    // Each mode keeps its own sum, since converting between them takes the inertia, which this
    // class does not hold.
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            angularAcceleration_ += t;
            break;
        case ForceMode::Impulse:
            angularImpulse_ += t;
            break;
        case ForceMode::VelocityChange:
            deltaAngularVelocity_ += t;
            break;
    }
    Wake();
}

void RigidBody::AddExplosionForce(float explosionForce, const Vector3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (kinematic_ || !isActiveAndEnabled()) return;
    Vector3 centre = transform()->position();
    float falloff = 1.0f;
    if (radius > 0.0f) {
        // Distance to the body's surface, so a touching body feels the blast.
        float dist = std::numeric_limits<float>::infinity();
        for (Collider* c : sceneObject()->GetComponentsInChildren<Collider>())
            if (c->enabled() && c->attachedRigidbody() == this)
                dist = std::min(dist, glm::length(c->ClosestPoint(position) - position));
        // Still infinite when no enabled collider belongs to this body; the distance to its origin
        // is used instead.
        if (std::isinf(dist)) dist = glm::length(centre - position);
        if (dist >= radius) return;
        // With radius 10 and a distance of 4, 0.6 of the force is left.
        falloff = 1.0f - dist / radius;
    }
    Vector3 dir = centre - (position - Vector3(0.0f, upwardsModifier, 0.0f));
    float len = glm::length(dir);
    // With the body's origin at the lowered start there is no direction to push in, so nothing is
    // applied.
    if (len < 1e-6f) return;
    AddForce(dir * (explosionForce * falloff / len), mode);
}

void RigidBody::Sleep() {
    if (kinematic_) return;
    velocity_ = angularVelocity_ = Vector3(0.0f);
    force_ = deltaVelocity_ = torque_ = Vector3(0.0f);
    angularAcceleration_ = angularImpulse_ = deltaAngularVelocity_ = Vector3(0.0f);
    sleeping_ = true;
    sleepRequest_ = true;
    wakeRequest_ = false;
}

void RigidBody::WakeUp() {
    Wake();
}

}  // namespace vx
