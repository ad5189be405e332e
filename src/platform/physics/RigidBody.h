#pragma once
// A body moved by the physics world. Its shape is the colliders on its object and on child
// objects that have no body of their own. Its centre of mass is the transform's origin.
//
// Forces, impulses and velocity changes collect until the next physics step, as an engine
// does: velocity() reads the last step's value (or what SetVelocity set) until then.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace vx {

namespace detail {
struct PhysicsWorldImpl;
}

class RigidBody : public Component {
public:
    float mass = 1.0f;
    // Linear damping: each step the velocity is divided by (1 + drag * dt).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Spin is capped at this rate (radians per second), as engines do.
    float maxAngularVelocity = 7.0f;

    Vector3 velocity() const { return velocity_; }
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const { return angularVelocity_; }  // radians per second
    void SetAngularVelocity(const Vector3& w);

    // A kinematic body is not moved by forces or contacts: it follows its transform (moved by
    // game code, tweens or MovePosition) and pushes and carries dynamic bodies.
    bool isKinematic() const { return kinematic_; }
    void SetIsKinematic(bool value);

    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints c);

    // World pose (the transform's, or a pending MovePosition/MoveRotation target).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports: sets the transform; velocity is kept.
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    // Moves there during the next step; a kinematic body sweeps, so it drags what rests on it.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    // Ignored on a kinematic body.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Pushes away from `position` along the line to the centre of mass, whose start is
    // lowered by upwardsModifier. The strength falls off linearly from full at the centre to
    // zero at `radius`, measured to the nearest point of the body's colliders; radius 0
    // applies full strength at any distance.
    void AddExplosionForce(float explosionForce, const Vector3& position, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // Sleep stops the body (velocities zero, pending forces dropped) until a force, a
    // velocity, WakeUp, a teleport or a moving body touching it wakes it. Resting bodies fall
    // asleep on their own.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const { return sleeping_; }

    void OnEnable() override;
    void OnDisable() override;
    ~RigidBody() override;

private:
    friend struct detail::PhysicsWorldImpl;
    void Wake();

    Vector3 velocity_{0.0f};
    Vector3 angularVelocity_{0.0f};
    bool kinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;

    // Collected until the next step.
    Vector3 force_{0.0f};          // newtons (Force, and Acceleration times mass)
    Vector3 deltaVelocity_{0.0f};  // Impulse / mass, VelocityChange
    Vector3 torque_{0.0f};
    Vector3 angularAcceleration_{0.0f};
    Vector3 angularImpulse_{0.0f};
    Vector3 deltaAngularVelocity_{0.0f};

    bool sleeping_ = false;
    bool sleepRequest_ = false;
    bool wakeRequest_ = false;
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vector3 movePosition_{0.0f};
    Quaternion moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};

    uint64_t physicsId_ = 0;
};

}  // namespace vx
