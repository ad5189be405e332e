// Rigid bodies: their Bullet body and compound shape, mass, what the step pushes into Bullet
// and pulls back to the transforms, and the velocity of kinematic moves.
#include <algorithm>
#include <cmath>

#include "platform/physics/WorldInternal.h"

namespace vx::detail {

namespace {

// Bullet damps by (1 - d)^dt; the engine divides by (1 + drag dt) each step.
float BulletDamping(float drag, float dt) {
    // Without drag there is nothing to convert, and a zero step would divide by zero below.
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    float keep = 1.0f / (1.0f + drag * dt);
    // Bullet raises (1 - d) to the power dt, so the per-step factor is raised to 1 / dt first.
    // Drag 1 at dt 0.02 keeps 0.9804 a step; to the 50th that is 0.3715, so d is 0.6285, and
    // Bullet's own power brings back 0.9804.
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

// Faster than this, a kinematic move is taken for a jump (a reset), not a motion.
constexpr float kTeleportSpeed = 50.0f;

}  // namespace

// Takes the given pose as the reference with zero velocity, so that the first measurement does not
// run from a pose of an earlier life of the track.
void KinematicTrack::Start(uint64_t stamp, const btTransform& pose, double time) {
    started = true;
    stepStamp = stamp;
    stepPose = pose;
    stepTime = time;
    linear = angular = btVector3(0, 0, 0);
}

// Derives the velocity from the pose seen at the last call to the one given now. It has to be
// called on steps without motion too: the equal poses then bring the velocity back to zero.
void KinematicTrack::Observe(uint64_t stamp, const btTransform& pose, bool scripted, float dt) {
    if (!started) Start(stamp, pose, Time::time);
    float elapsed = dt;
    // True when the transform changed since the last step but not since the frame began, so the
    // move was not made in the fixed step. Such a move is spread over the time since the last
    // observation: 0.3 units over 0.06 s is a speed of 5, where a dt of 0.02 would give 15.
    bool movedInFrame = stamp != stepStamp && stamp == frameStamp;
    if (!scripted && movedInFrame && Time::time - stepTime > 1e-6)
        elapsed = static_cast<float>(Time::time - stepTime);
    btTransformUtil::calculateVelocity(stepPose, pose, elapsed, linear, angular);
    // At a dt of 0.02 a move of more than 1 unit counts as a jump. The spin is dropped with it, so
    // a reset does not fling what touches the body.
    if (linear.length2() > kTeleportSpeed * kTeleportSpeed) linear = angular = btVector3(0, 0, 0);
    // The reference moves on even after a jump, so the next step measures from the new place.
    stepStamp = stamp;
    stepPose = pose;
    stepTime = Time::time;
}

// Where transforms stood when the frame began, to tell moves made in the fixed step from
// moves made in the frame (see KinematicTrack). Only colliders that moved since the last
// step need it; the others stand where that step left them (TakeMoved).
void PhysicsWorldImpl::FrameStart() {
    // Dynamic bodies are stamped as well, so one that turns kinematic later in the frame already
    // has a stamp for Observe to compare with.
    for (auto& b : bodies) b->track.frameStamp = ChainStamp(b->rb->transform());
    TakeMoved();
    for (ColliderEntry* e : toSync) {
        if (e->placement == Placement::Batch || e->placement == Placement::Standalone)
            e->track.frameStamp = ChainStamp(e->collider->transform());
        e->frameStampFrame = Time::frameCount;
    }
}

// Bullet has just derived kinematic velocities from the pose change over one step; ours
// know how long the change really took.
void PhysicsWorldImpl::PreTick(btDynamicsWorld* w, btScalar) {
    // The cast is unchecked: the world's user info must hold this PhysicsWorldImpl.
    auto* self = static_cast<PhysicsWorldImpl*>(w->getWorldUserInfo());
    for (auto& b : self->bodies) {
        if (!b->kinematic || !b->body) continue;
        b->body->setLinearVelocity(b->track.linear);
        b->body->setAngularVelocity(b->track.angular);
    }
    for (ColliderEntry* e : self->movers) {
        // Entries in movers must own a btRigidBody, as nothing here checks the object's type.
        auto* r = static_cast<btRigidBody*>(e->object.get());
        r->setLinearVelocity(e->track.linear);
        r->setAngularVelocity(e->track.angular);
    }
}

// Sets Bullet's flags, mass and inertia for the body's current mode. CreateBody leaves this to
// RebuildCompound, which calls it once the new compound is in place.
void PhysicsWorldImpl::ApplyMass(BodyEntry& b) {
    btRigidBody& r = *b.body;
    if (b.kinematic) {
        MakeKinematic(r);
    } else {
        // Bullet treats mass 0 as static, so a dynamic body gets a tiny mass instead.
        float m = std::max(b.rb->mass, 1e-7f);
        // setMassProps does not clear the kinematic flag, so a body that turns dynamic must lose
        // it here.
        r.setCollisionFlags(r.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                      btCollisionObject::CF_KINEMATIC_OBJECT));
        r.setMassProps(m, Inertia(b, m));
    }
    // setMassProps changes only the local inertia; the world tensor, which PushDynamic uses for
    // angular impulses, has to be derived again.
    r.updateInertiaTensor();
    // The raw mass is kept, not the raised one. SyncBody compares it with the component's mass,
    // and a mass of 0 would otherwise look changed at every sync.
    b.massApplied = b.rb->mass;
}

// Makes the Bullet body with a placeholder shape and does not add it to the world. The dirty flag
// set at the end lets RebuildCompound supply the real shape and mass and add it.
void PhysicsWorldImpl::CreateBody(BodyEntry& b) {
    b.empty = std::make_unique<btEmptyShape>();
    b.compound = std::make_unique<btCompoundShape>();
    b.compound->addChildShape(btTransform::getIdentity(), b.empty.get());
    // Entry i of childMap names the collider behind child i of the compound; null stands for the
    // empty shape. Resolve depends on the two staying in step.
    b.childMap.assign(1, nullptr);
    // There is no motion state: PushBodies and PullBodies carry the poses across themselves.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.compound.get());
    Transform* t = b.rb->transform();
    info.m_startWorldTransform = btTransform(Bt(t->rotation()), Bt(t->position()));
    b.body = std::make_unique<btRigidBody>(info);
    b.info = ObjectInfo{ObjectInfo::Kind::Body, nullptr, &b, false, false};
    // Bullet keeps a pointer into the entry, so the entry must not change its address while the
    // body exists.
    b.body->setUserPointer(&b.info);
    // Bullet calls the contact-added callback only for pairs where an object carries this flag;
    // OnContactAdded needs it to set friction and bounce.
    b.body->setCollisionFlags(b.body->getCollisionFlags() |
                              btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Otherwise adding the body to the world would overwrite its gravity, which PushDynamic sets
    // for each body from useGravity.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setSleepingThresholds(0.1f, 0.1f);
    b.chain = ChainStamp(t);
    b.written = b.body->getWorldTransform();
    b.scale = t->lossyScale();
    b.compoundDirty = true;
}

// Re-adds the body with a fresh compound of its members; pairs and manifolds of the old
// shape go with it.
void PhysicsWorldImpl::RebuildCompound(BodyEntry& b) {
    if (b.inWorld) world->removeRigidBody(b.body.get());
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
    b.childMap.clear();
    for (ColliderEntry* e : b.members) {
        // The pose relative to the body is refreshed here, so members that moved under the body
        // land in their new place.
        e->local = RelativePose(*e->collider, b);
        compound->addChildShape(e->local, e->shape.get());
        b.childMap.push_back(e);
    }
    // A compound always has a child, so a body without colliders can still be simulated and fall.
    if (b.members.empty()) {
        compound->addChildShape(btTransform::getIdentity(), b.empty.get());
        b.childMap.push_back(nullptr);
    }
    b.body->setCollisionShape(compound.get());
    // The old compound moves to the retired list instead of being freed here, after the body has
    // let go of it.
    if (b.compound) retiredCompounds.push_back(std::move(b.compound));
    b.compound = std::move(compound);
    ApplyMass(b);
    // Sweep fast bodies so that they do not pass through thin walls; a body without
    // colliders touches nothing.
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 d = hi - lo;
    // The floor keeps flat or empty shapes from giving a zero size.
    float smallest = std::max(std::min({d.x(), d.y(), d.z()}), 1e-3f);
    // The sweep starts once a step moves the body by more than half its thinnest side; a threshold
    // of 0 turns it off. A 1 x 0.2 x 1 box sweeps beyond 0.1 units a step, with a sphere of radius
    // 0.08 that fits inside it.
    b.body->setCcdMotionThreshold(b.members.empty() ? 0.0f : 0.5f * smallest);
    b.body->setCcdSweptSphereRadius(0.4f * smallest);
    AddBodyToWorld(b);
    b.compoundDirty = false;
}

void PhysicsWorldImpl::AddBodyToWorld(BodyEntry& b) {
    b.info.dynamic = !b.kinematic;
    // Triggers are Bullet objects of their own, so the body's mode has to be copied to them.
    for (ColliderEntry* t : b.triggers) t->info.dynamic = !b.kinematic;
    world->addRigidBody(b.body.get(), FilterGroup(), FilterMask());
    if (b.kinematic) {
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else if (b.body->getActivationState() == DISABLE_DEACTIVATION) {
        // DISABLE_DEACTIVATION resists setActivationState, so it is forced off; a body back from
        // kinematic could not fall asleep otherwise.
        b.body->forceActivationState(ACTIVE_TAG);
    }
    b.inWorld = true;
}

void PhysicsWorldImpl::RebuildDirtyCompounds() {
    for (auto& b : bodies)
        if (b->compoundDirty && b->body) RebuildCompound(*b);
}

// Brings the entry in line with its component: creates the body if needed, then follows changes of
// mode, mass and scale. PushBodies uses the Bullet body unchecked, so this must have run first.
void PhysicsWorldImpl::SyncBody(BodyEntry& b) {
    RigidBody& rb = *b.rb;
    if (!b.body) {
        b.kinematic = rb.kinematic_;
        CreateBody(b);
    }
    if (rb.kinematic_ != b.kinematic) {
        if (b.inWorld) world->removeRigidBody(b.body.get());
        // Cleared before a possible RebuildCompound, which would otherwise remove the body a
        // second time.
        b.inWorld = false;
        b.kinematic = rb.kinematic_;
        // Makes Observe start afresh, so that motion from the dynamic phase is not read as a
        // kinematic velocity.
        b.track.started = false;
        ApplyMass(b);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        // Both branches add the body back, and just once.
        if (b.compoundDirty) {
            RebuildCompound(b);
        } else {
            AddBodyToWorld(b);
        }
        if (!b.kinematic) b.body->activate(true);
    }
    // A dirty compound is left out because its rebuild applies the mass anyway.
    if (rb.mass != b.massApplied && !b.compoundDirty) ApplyMass(b);
    Vector3 s = rb.transform()->lossyScale();
    b.scaleChanged = s != b.scale;
    b.scale = s;
}

// Runs before the step. The pose starts as Bullet's own, gives way to the transform if that was
// changed from outside, and then to a requested move, so a move request wins over both.
void PhysicsWorldImpl::PushBodies(float dt) {
    btVector3 g = Bt(Physics::gravity);
    for (auto& bp : bodies) {
        BodyEntry& b = *bp;
        RigidBody& rb = *b.rb;
        btRigidBody& r = *b.body;
        Transform* t = rb.transform();
        uint64_t chain = ChainStamp(t);
        btTransform pose = r.getWorldTransform();
        // PullBodies stores a new stamp after its own writes, so a difference here means that
        // something else moved the transform or one above it.
        bool teleport = chain != b.chain;
        if (teleport) pose = btTransform(Bt(t->rotation()), Bt(t->position()));
        // Remembered for PullBodies, since the request flags are cleared below.
        b.pendingMove = rb.hasMovePosition_ || rb.hasMoveRotation_;
        if (rb.hasMovePosition_) pose.setOrigin(Bt(rb.movePosition_));
        if (rb.hasMoveRotation_) pose.setRotation(Bt(rb.moveRotation_));
        rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
        b.moveTarget = pose;
        b.chain = chain;
        if (b.kinematic) {
            b.track.Observe(chain, pose, b.pendingMove, dt);
            if (teleport || b.pendingMove) r.setWorldTransform(pose);
        } else {
            PushDynamic(b, pose, teleport || b.pendingMove, dt, g);
        }
        // Triggers are not children of the compound and follow by hand, once the body has its pose
        // for this step.
        for (ColliderEntry* e : b.triggers)
            e->object->setWorldTransform(r.getWorldTransform() * e->local);
    }
}

// Loads a dynamic body with what the component gathered since the last step: velocity changes,
// forces and requests.
void PhysicsWorldImpl::PushDynamic(BodyEntry& b, const btTransform& pose, bool teleport, float dt,
                                   const btVector3& g) {
    RigidBody& rb = *b.rb;
    btRigidBody& r = *b.body;
    if (teleport) {
        // This also updates the world inertia, so the torque sums below use the new rotation.
        r.setCenterOfMassTransform(pose);
        r.activate(true);
    }
    r.setDamping(BulletDamping(rb.drag, dt), BulletDamping(rb.angularDrag, dt));
    r.setGravity(rb.useGravity ? g : btVector3(0, 0, 0));
    auto c = rb.constraints_;
    using RC = RigidbodyConstraints;
    btVector3 lin(HasFlag(c, RC::FreezePositionX) ? 0.f : 1.f,
                  HasFlag(c, RC::FreezePositionY) ? 0.f : 1.f,
                  HasFlag(c, RC::FreezePositionZ) ? 0.f : 1.f);
    btVector3 ang(HasFlag(c, RC::FreezeRotationX) ? 0.f : 1.f,
                  HasFlag(c, RC::FreezeRotationY) ? 0.f : 1.f,
                  HasFlag(c, RC::FreezeRotationZ) ? 0.f : 1.f);
    r.setLinearFactor(lin);
    r.setAngularFactor(ang);

    // Inertia in world space, for torque given as angular acceleration or impulse.
    btMatrix3x3 basis = r.getWorldTransform().getBasis();
    btVector3 invLocal = r.getInvInertiaDiagLocal();
    // Turns a world-space vector into inertia times that vector: into local axes, divided by the
    // inverse inertia, and back. An inverse of 0.5 and an acceleration of 3 give a torque of 6; an
    // axis with inverse 0 yields none.
    auto inertiaTimes = [&](const btVector3& v) {
        btVector3 l = v * basis;  // to local
        btVector3 s(invLocal.x() > 0 ? l.x() / invLocal.x() : 0.f,
                    invLocal.y() > 0 ? l.y() / invLocal.y() : 0.f,
                    invLocal.z() > 0 ? l.z() / invLocal.z() : 0.f);
        return basis * s;
    };
    // The linear factor scales forces and impulses but not a velocity set directly, so frozen axes
    // are cleared here.
    btVector3 v = Bt(rb.velocity_ + rb.deltaVelocity_) * lin;
    btVector3 w = Bt(rb.angularVelocity_ + rb.deltaAngularVelocity_) +
                  r.getInvInertiaTensorWorld() * Bt(rb.angularImpulse_);
    w *= ang;
    float maxW = std::max(rb.maxAngularVelocity, 0.0f);
    // With a limit of 7, (6, 8, 0) has length 10 and becomes (4.2, 5.6, 0). The strict comparison
    // also keeps a zero spin from being divided by its length.
    if (w.length2() > maxW * maxW) w *= maxW / w.length();
    r.setLinearVelocity(v);
    r.setAngularVelocity(w);
    r.applyCentralForce(Bt(rb.force_));
    r.applyTorque(Bt(rb.torque_) + inertiaTimes(Bt(rb.angularAcceleration_)));
    if (rb.sleepRequest_) {
        r.setActivationState(ISLAND_SLEEPING);
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
    }
    // Comes after the sleep request, so with both set the body ends awake, though its velocities
    // are already zero.
    if (rb.wakeRequest_) r.activate(true);
    // These inputs count for one step; left in place they would be applied again at the next.
    rb.force_ = rb.deltaVelocity_ = rb.torque_ = Vector3(0.0f);
    rb.angularAcceleration_ = rb.angularImpulse_ = rb.deltaAngularVelocity_ = Vector3(0.0f);
    rb.sleepRequest_ = rb.wakeRequest_ = false;
    // VelocityOf reports this velocity in contact events, so handlers see the speed before the
    // impact and not the solver's result.
    b.velocityBefore = Vx(r.getLinearVelocity());
    b.positionBefore = r.getWorldTransform().getOrigin();
}

// Runs after the step and writes results to transforms and components. The velocities stored here
// are what PushDynamic starts from next time.
void PhysicsWorldImpl::PullBodies() {
    for (auto& bp : bodies) {
        BodyEntry& b = *bp;
        RigidBody& rb = *b.rb;
        btRigidBody& r = *b.body;
        Transform* t = rb.transform();
        if (b.kinematic) {
            b.velocityBefore = Vx(r.getLinearVelocity());
            // Without a requested move the transform itself leads a kinematic body, so there is
            // nothing to write back.
            if (b.pendingMove) {
                t->SetPositionAndRotation(Vx(b.moveTarget.getOrigin()),
                                          Vx(b.moveTarget.getRotation()));
                b.chain = ChainStamp(t);
            }
            b.pendingMove = false;
            continue;
        }
        btTransform pose = r.getWorldTransform();
        // Frozen axes stay exactly where they were.
        btVector3 lin = r.getLinearFactor();
        btVector3 o = pose.getOrigin();
        for (int k = 0; k < 3; ++k)
            if (lin[k] == 0.0f) o[k] = b.positionBefore[k];
        pose.setOrigin(o);
        // A body at rest leaves its transform untouched, and with it the stamps of the chain. A
        // pending move is written even if the step ended on the pose written last.
        if (!(pose.getOrigin() == b.written.getOrigin() &&
              pose.getRotation() == b.written.getRotation()) ||
            b.pendingMove) {
            // Bullet is corrected only if a frozen axis drifted.
            if (o != r.getWorldTransform().getOrigin()) r.setCenterOfMassTransform(pose);
            t->SetPositionAndRotation(Vx(pose.getOrigin()), Vx(pose.getRotation()));
            b.written = pose;
            b.chain = ChainStamp(t);
        }
        b.pendingMove = false;
        btVector3 w = r.getAngularVelocity();
        float maxW = std::max(rb.maxAngularVelocity, 0.0f);
        // Contacts in the step can spin the body past the limit that PushDynamic applied.
        if (w.length2() > maxW * maxW) {
            w *= maxW / w.length();
            r.setAngularVelocity(w);
        }
        rb.velocity_ = Vx(r.getLinearVelocity());
        rb.angularVelocity_ = Vx(w);
        rb.sleeping_ = r.getActivationState() == ISLAND_SLEEPING;
    }
}

}  // namespace vx::detail
