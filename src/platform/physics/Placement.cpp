// Where each collider goes in Bullet (see WorldInternal.h), and how a placed collider
// follows changes of its component and moves of its transform.
#include <algorithm>
#include <cmath>

#include "platform/physics/WorldInternal.h"

namespace vx::detail {

namespace {

// A unit quaternion and its negative are the same rotation, so the dot product is near 1 or -1 for
// equal turns and the inner fabs accepts both. The 1e-12 is compared with a squared length:
// origins count as the same while they are less than 1e-6 apart.
bool NearlySame(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

}  // namespace

// A body settles the matter first, so a collider that belongs to one never reaches the batch.
// Without a body, only a solid box or mesh that has not moved may be batched; a sphere, a capsule,
// a trigger or a moving collider gets an object of its own.
Placement PhysicsWorldImpl::Decide(const Collider& c, BodyEntry* body, bool moving) {
    if (body) return c.isTrigger ? Placement::AttachedTrigger : Placement::Compound;
    bool batchable = c.kind() == Collider::Kind::Box || c.kind() == Collider::Kind::Mesh;
    return (!c.isTrigger && batchable && !moving && !c.toggles_) ? Placement::Batch
                                                                 : Placement::Standalone;
}

// Expects an entry that holds no placement: SyncCollider calls Unplace first. The scale noted here
// is the one the shape is built at, and SyncCollider compares against it later to see whether the
// shape must be made again.
void PhysicsWorldImpl::Place(ColliderEntry& e, Placement p, BodyEntry* body) {
    Collider& c = *e.collider;
    e.placement = p;
    e.body = body;
    e.scale = c.transform()->lossyScale();
    switch (p) {
        case Placement::None:
            break;
        case Placement::Compound: {
            CreateShape(e, true);
            // Members stay sorted by id, so their order does not depend on when each collider
            // joined the body.
            auto pos = std::lower_bound(
                body->members.begin(), body->members.end(), &e,
                [](const ColliderEntry* a, const ColliderEntry* b) { return a->id < b->id; });
            body->members.insert(pos, &e);
            body->compoundDirty = true;
            break;
        }
        case Placement::AttachedTrigger: {
            CreateShape(e, true);
            e.local = RelativePose(c, *body);
            // Bullet gets a pointer to this info, so the entry must stay at its address while the
            // object is in the world.
            e.info = ObjectInfo{ObjectInfo::Kind::Single, &e, body, true, !body->kinematic};
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(e.shape.get());
            obj->setUserPointer(&e.info);
            obj->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
            // Bullet skips a pair when both objects are inactive. A trigger that stays active is
            // still tested against a body asleep inside it.
            obj->forceActivationState(DISABLE_DEACTIVATION);
            obj->setWorldTransform(body->body->getWorldTransform() * e.local);
            world->addCollisionObject(obj.get(), FilterGroup(), FilterMask());
            e.object = std::move(obj);
            body->triggers.push_back(&e);
            break;
        }
        case Placement::Batch:
            // No shape or object is made here. RebuildBatch collects the colliders with this
            // placement, so one rebuild serves any number of changes.
            batch.dirty = true;
            break;
        case Placement::Standalone: {
            CreateShape(e, false);
            btTransform now = StaticPose(c);
            // A moving collider that was placed before starts at its last pose and is set to the
            // new one further down, after it has joined the world.
            btTransform start = (e.moving && e.hasPose) ? e.pose : now;
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, ShapeOf(e));
            info.m_startWorldTransform = start;
            info.m_friction = c.material.friction;
            info.m_restitution = c.material.bounciness;
            auto rigid = std::make_unique<btRigidBody>(info);
            e.info = ObjectInfo{ObjectInfo::Kind::Single, &e, nullptr, c.isTrigger, false};
            rigid->setUserPointer(&e.info);
            int flags = rigid->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
            if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            rigid->setCollisionFlags(flags);
            // Must come before the body is added: Bullet sorts bodies into static and non-static
            // ones as they join the world.
            if (e.moving) MakeKinematic(*rigid);
            world->addRigidBody(rigid.get(), FilterGroup(), FilterMask());
            if (e.moving) {
                rigid->forceActivationState(DISABLE_DEACTIVATION);
                rigid->setWorldTransform(now);
                if (!e.track.started) e.track.Start(e.previousChain, start, lastStepTime);
            }
            e.pose = now;
            e.hasPose = true;
            e.object = std::move(rigid);
            break;
        }
    }
}

// Setting a mass of zero makes Bullet raise the static flag, so the flags are read and changed
// only after that call.
void PhysicsWorldImpl::MakeKinematic(btRigidBody& r) {
    r.setMassProps(0.0f, btVector3(0, 0, 0));
    int flags = r.getCollisionFlags();
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    r.setCollisionFlags(flags);
}

// Undoes Place and leaves the entry at None. Object, shape and mesh go to the retired lists
// instead of being freed here, because a compound that is only marked dirty may still point at the
// shape.
void PhysicsWorldImpl::Unplace(ColliderEntry& e) {
    switch (e.placement) {
        case Placement::None:
            break;
        case Placement::Compound: {
            auto& m = e.body->members;
            m.erase(std::remove(m.begin(), m.end(), &e), m.end());
            e.body->compoundDirty = true;
            break;
        }
        case Placement::AttachedTrigger: {
            auto& t = e.body->triggers;
            t.erase(std::remove(t.begin(), t.end(), &e), t.end());
            world->removeCollisionObject(e.object.get());
            break;
        }
        case Placement::Batch:
            batch.dirty = true;
            break;
        case Placement::Standalone:
            world->removeRigidBody(static_cast<btRigidBody*>(e.object.get()));
            break;
    }
    if (e.object) retiredObjects.push_back(std::move(e.object));
    if (e.shape) retired.push_back(std::move(e.shape));
    if (e.mesh) retiredMeshes.push_back(std::move(e.mesh));
    e.placement = Placement::None;
    e.body = nullptr;
}

void PhysicsWorldImpl::SyncCollider(ColliderEntry& e) {
    Collider& c = *e.collider;
    Transform* t = c.transform();
    bool placed = e.placement != Placement::None;
    // The stamp stands for the state of the transform chain. While it is unchanged and attachDirty
    // is not set, the search for a body is skipped.
    uint64_t stamp = ChainStamp(t, e.body ? e.body->rb->transform() : nullptr);
    bool moved = !placed || stamp != e.chain;
    BodyEntry* want = e.body;
    if (moved || attachDirty) want = FindBody(c);
    // The next call takes the stamp up to the new body, so the one stored now must be taken the
    // same way, or the two could not be compared.
    if (want != e.body) stamp = ChainStamp(t, want ? want->rb->transform() : nullptr);
    ShapeKey key = KeyOf(c);
    bool reshaped = !placed || !(key == e.key) || want != e.body;
    if (!reshaped && (moved || (want && want->scaleChanged))) reshaped = t->lossyScale() != e.scale;
    bool wasStatic = e.placement == Placement::Batch || e.placement == Placement::Standalone;
    // The first move of a collider without a body sets this flag. A batched box then gets
    // Standalone from Decide and leaves the merged mesh, so later moves do not rebuild it.
    if (placed && wasStatic && !want && moved) e.moving = true;
    Placement p = Decide(c, want, e.moving);
    e.key = key;
    // Saved before the new stamp overwrites it: Place and Move hand the old one to the track as
    // its start.
    e.previousChain = e.chain;
    e.chain = stamp;
    if (reshaped || p != e.placement) {
        Unplace(e);
        Place(e, p, want);
    } else if (moved) {
        Move(e);
    }
}

void PhysicsWorldImpl::Move(ColliderEntry& e) {
    switch (e.placement) {
        case Placement::Compound: {
            btTransform local = RelativePose(*e.collider, *e.body);
            // A negligible change ends here, which spares the compound update and the new mass.
            if (NearlySame(local, e.local)) break;
            e.local = local;
            BodyEntry& b = *e.body;
            auto at = std::find(b.childMap.begin(), b.childMap.end(), &e);
            // An index in childMap holds only for the compound as last built. If the entry is not
            // in it, or a rebuild is due anyway, the rebuild is left to pick up the new pose.
            if (at == b.childMap.end() || b.compoundDirty) {
                b.compoundDirty = true;
                break;
            }
            b.compound->updateChildTransform(static_cast<int>(at - b.childMap.begin()), local);
            ApplyMass(b);
            break;
        }
        case Placement::AttachedTrigger:
            e.local = RelativePose(*e.collider, *e.body);
            break;
        case Placement::Standalone: {
            auto* r = static_cast<btRigidBody*>(e.object.get());
            // Reached when a static collider that could not be batched, such as a sphere, moves
            // for the first time. It is taken out and added again because Bullet files static and
            // kinematic bodies differently on joining.
            if (!r->isKinematicObject()) {
                world->removeRigidBody(r);
                MakeKinematic(*r);
                world->addRigidBody(r, FilterGroup(), FilterMask());
                r->forceActivationState(DISABLE_DEACTIVATION);
            }
            // Needs the old pose, so it runs before e.pose is replaced.
            if (!e.track.started) e.track.Start(e.previousChain, e.pose, lastStepTime);
            e.pose = StaticPose(*e.collider);
            r->setWorldTransform(e.pose);
            break;
        }
        default:
            break;
    }
}

}  // namespace vx::detail
