/*
 * Computes the platform's position as a function of time and passes the resulting velocity changes
 * to the rider. FixedUpdate samples PositionAt before and after advancing clock_, moves the
 * platform to the second point and takes the velocity from the difference. velocity_ keeps that
 * value for the next step's comparison and for a ball that enters in between.
 */
#include "mechanisms/MovingPlatform.h"

#include <cmath>

#include "mechanisms/MechanismSupport.h"
#include "platform/core/Time.h"
#include "platform/physics/RigidBody.h"

using namespace vx;

void MovingPlatform::Awake() {
    ExposeField("moving", moving);
    ExposeField("speed", speed);
    ExposeField("pause", pause);
    ExposeOperation("StartMoving", &MovingPlatform::StartMoving);
}

void MovingPlatform::Start() {
    body_ = GetComponent<RigidBody>();
    if (!path.empty()) transform()->SetPosition(path.front());
}

Vector3 MovingPlatform::PositionAt(double seconds) const {
    // With fewer than two points, or a speed of zero or less, there is nothing to travel;
    // returning here also keeps the division by speed below valid.
    if (path.size() < 2 || speed <= 0.0f) return path.empty() ? Vector3(0.0f) : path.front();
    std::vector<float> legs;
    float length = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) {
        legs.push_back(glm::length(path[i] - path[i - 1]));
        length += legs.back();
    }
    const double oneWay = length / speed;
    const double cycle = 2.0 * (oneWay + pause);
    // With one 6-unit leg, speed 2 and pause 1, oneWay is 3 and cycle is 8: t = 2.5 gives along =
    // 3, and t = 6 gives 6 - (6 - 2 - 3) * 2 = 4 on the way back.
    double t = std::fmod(std::max(0.0, seconds), cycle);
    // Pause at the start, go, pause at the end, come back.
    double along;  // distance from the first point
    if (t < pause)
        along = 0.0;
    else if (t < pause + oneWay)
        along = (t - pause) * speed;
    else if (t < 2.0 * pause + oneWay)
        along = length;
    else
        along = length - (t - 2.0 * pause - oneWay) * speed;
    for (size_t i = 0; i < legs.size(); ++i) {
        // The last leg takes whatever distance is left, so rounding cannot run past the path; a
        // zero-length leg uses fraction 0 instead of dividing by zero.
        if (along <= legs[i] || i + 1 == legs.size()) {
            const float f = legs[i] > 0.0f ? static_cast<float>(along / legs[i]) : 0.0f;
            return path[i] + (path[i + 1] - path[i]) * std::min(1.0f, std::max(0.0f, f));
        }
        along -= legs[i];
    }
    return path.back();
}

void MovingPlatform::FixedUpdate() {
    Vector3 v(0.0f);
    if (moving && path.size() >= 2) {
        const Vector3 from = PositionAt(clock_);
        clock_ += Time::fixedDeltaTime;
        const Vector3 to = PositionAt(clock_);
        v = (to - from) / Time::fixedDeltaTime;
        if (body_)
            body_->MovePosition(to);
        else
            transform()->SetPosition(to);
    }
    // Runs for a standing platform too: v is then zero, so a stop gives the rider the opposite of
    // the last velocity.
    if (rider) {
        const Vector3 change = v - velocity_;
        if (glm::length(change) > 0.0f) rider->AddForce(change, ForceMode::VelocityChange);
    }
    velocity_ = v;
}

void MovingPlatform::OnTriggerEnter(Collider& other) {
    if (!mechanisms::IsPlayer(other) || rider) return;
    rider = other.attachedRigidbody();
    // The ball keeps its own roll and takes the platform's speed on top.
    if (rider && glm::length(velocity_) > 0.0f)
        rider->AddForce(velocity_, ForceMode::VelocityChange);
}

void MovingPlatform::OnTriggerExit(Collider& other) {
    if (mechanisms::IsPlayer(other) && rider.get() == other.attachedRigidbody()) rider.reset();
}
