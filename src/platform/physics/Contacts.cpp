// Contacts and triggers: the pairs touching after each step, their enter, stay and exit
// events, and the dispatch of those events to the components of both objects.
#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/physics/WorldInternal.h"

namespace vx::detail {

// Finds the collider behind a Bullet object and the child or triangle index of a contact. The
// result can be null, so callers have to check it.
ColliderEntry* PhysicsWorldImpl::Resolve(const btCollisionObject* o, int index) {
    ObjectInfo* info = Info(o);
    if (!info) return nullptr;
    switch (info->kind) {
        case ObjectInfo::Kind::Single:
            return info->entry;
        case ObjectInfo::Kind::Body: {
            auto& map = info->body->childMap;
            if (index >= 0 && static_cast<size_t>(index) < map.size()) return map[index];
            // Without a usable index the collider is certain only if the body has a single child;
            // that child may be the empty shape, whose entry is null.
            return map.size() == 1 ? map[0] : nullptr;
        }
        case ObjectInfo::Kind::Batch:
            if (index < 0 || static_cast<size_t>(index) >= batch.owner.size()) return nullptr;
            // The batch stores the owner's id, not a pointer, so the lookup can come back null.
            return FindCollider(batch.owner[static_cast<size_t>(index)]);
    }
    return nullptr;
}

// Bullet calls this while it adds a contact point, before the solver runs, so the friction and
// bounce set here count in the same step.
bool PhysicsWorldImpl::OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                      int index0, const btCollisionObjectWrapper* w1, int part1,
                                      int index1) {
    SmoothSeamContact(cp, w0, w1, part1, index1);
    // The callback gets no world from Bullet, so it takes the one in current; without one,
    // Bullet's own values stay.
    if (PhysicsWorldImpl* self = current) {
        ColliderEntry* a = self->Resolve(w0->getCollisionObject(), index0);
        ColliderEntry* b = self->Resolve(w1->getCollisionObject(), index1);
        if (a && b) {
            const PhysicMaterial& ma = a->collider->material;
            const PhysicMaterial& mb = b->collider->material;
            // Averages replace Bullet's products: frictions of 0.2 and 0.6 give 0.4 instead of
            // 0.12.
            cp.m_combinedFriction = 0.5f * (ma.friction + mb.friction);
            cp.m_combinedRestitution = 0.5f * (ma.bounciness + mb.bounciness);
        }
    }
    return true;
}

// For a collider on a body this is the velocity PushDynamic or PullBodies stored, not one read
// from Bullet now, which the impact has already changed. A collider without a body has a velocity
// only if it stands alone and moves.
Vector3 PhysicsWorldImpl::VelocityOf(const ColliderEntry& e) const {
    if (e.body) return e.body->velocityBefore;
    if (e.placement == Placement::Standalone && e.moving)
        return Vx(static_cast<const btRigidBody*>(e.object.get())->getLinearVelocity());
    return Vector3(0.0f);
}

// Awake enough to report a staying contact: a kinematic or awake dynamic body.
bool PhysicsWorldImpl::Awake(const ColliderEntry& e) {
    return e.body && (e.body->kinematic || e.body->body->isActive());
}

// Copies the ids, references and velocities out of the entries, so that the event can still be
// dispatched after an entry is gone. The ids let Dispatch tell whether a collider left the world
// meanwhile.
ContactEvent PhysicsWorldImpl::MakeEvent(EventKind kind, const ColliderEntry& a,
                                         const ColliderEntry& b,
                                         std::vector<ContactPoint> contacts) {
    RigidBody* ra = a.body ? a.body->rb : nullptr;
    RigidBody* rbb = b.body ? b.body->rb : nullptr;
    return ContactEvent{kind,
                        a.id,
                        b.id,
                        Ref<Collider>(a.collider),
                        Ref<Collider>(b.collider),
                        Ref<RigidBody>(ra),
                        Ref<RigidBody>(rbb),
                        VelocityOf(a),
                        VelocityOf(b),
                        std::move(contacts)};
}

// The pairs of a collider that leaves the world, as exit events.
std::vector<ContactEvent> PhysicsWorldImpl::EndPairsOf(const ColliderEntry& e) {
    // The entry must still be found by its id when this runs, or its pairs vanish without exit
    // events. The events are returned for the caller to dispatch, after pairs has been replaced.
    std::vector<ContactEvent> out;
    std::vector<PairState> kept;
    for (auto& p : pairs) {
        if (p.a != e.id && p.b != e.id) {
            kept.push_back(std::move(p));
            continue;
        }
        ColliderEntry* a = FindCollider(p.a);
        ColliderEntry* b = FindCollider(p.b);
        // What rested on it must notice that it is gone.
        for (ColliderEntry* x : {a, b})
            if (x && x != &e && x->body && !x->body->kinematic && x->body->body)
                x->body->body->activate(true);
        // If the partner can no longer be found, the pair is dropped without an event.
        if (a && b)
            out.push_back(MakeEvent(p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit,
                                    *a, *b, std::move(p.contacts)));
    }
    pairs = std::move(kept);
    return out;
}

// Gathers the touching points, groups them into sorted pairs, and compares these with the pairs of
// the last step: new ones enter, missing ones exit, the rest stay. Handlers run only at the end,
// when the pair lists are settled.
void PhysicsWorldImpl::Events() {
    found.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderEntry* c0 = Resolve(m->getBody0(), pt.m_index0);
            ColliderEntry* c1 = Resolve(m->getBody1(), pt.m_index1);
            // Skips points whose collider is gone or unknown, and points between parts of one
            // collider.
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->key.trigger || c1->key.trigger;
            // Manifolds also keep points that are still apart. A trigger needs a distance of 0 or
            // less, while a solid contact may have a gap of up to kContactOffset.
            if (pt.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            // The lower id always goes first, so a pair has the same key whichever way round
            // Bullet holds it. Points on A and B are averaged and need no swap, but the normal
            // does: it then points from b to a in both cases.
            bool swap = c1->id < c0->id;
            PairContact pc;
            pc.a = swap ? c1->id : c0->id;
            pc.b = swap ? c0->id : c1->id;
            pc.trigger = trigger;
            pc.seq = static_cast<uint32_t>(found.size());
            pc.point.point = Vx((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from body 1 to body 0.
            pc.point.normal = Vx(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
            pc.point.separation = pt.getDistance();
            found.push_back(pc);
        }
    }
    // By pair, and in the order found within a pair (a stable sort that needs no buffer).
    std::sort(found.begin(), found.end(), [](const PairContact& x, const PairContact& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        return x.seq < y.seq;
    });
    // The pairs of this step go into the list of two steps ago, whose entries keep the room
    // of their contact lists.
    std::vector<PairState>& now = nextPairs;
    size_t used = 0;
    for (auto& pc : found) {
        // The points are sorted by pair, so comparing with the last pair is enough to know when a
        // new one begins.
        if (used == 0 || now[used - 1].a != pc.a || now[used - 1].b != pc.b) {
            if (used == now.size()) now.emplace_back();
            PairState& p = now[used++];
            p.a = pc.a;
            p.b = pc.b;
            p.trigger = pc.trigger;
            p.contacts.clear();
        }
        now[used - 1].contacts.push_back(pc.point);
    }
    // Cuts off leftovers if this step has fewer pairs than the reused list held.
    now.resize(used);

    // Triggers first, then contacts; each in pair order. Taken out of their members while
    // dispatched: an event's handler may end pairs, whose exit events dispatch at once.
    std::vector<ContactEvent> triggers = std::move(triggerEvents);
    std::vector<ContactEvent> contacts = std::move(contactEvents);
    triggers.clear();
    contacts.clear();
    auto emit = [&](EventKind kind, const PairState& p) {
        ColliderEntry* a = FindCollider(p.a);
        ColliderEntry* b = FindCollider(p.b);
        // A pair with a collider that can no longer be found gives no event.
        if (!a || !b) return;
        // Two sleeping bodies, or a sleeping one on static ground, stop reporting stays; enter and
        // exit are still reported.
        if (kind == EventKind::CollisionStay && !Awake(*a) && !Awake(*b)) return;
        const bool trigger = kind == EventKind::TriggerEnter || kind == EventKind::TriggerExit;
        (trigger ? triggers : contacts).push_back(MakeEvent(kind, *a, *b, p.contacts));
    };
    // Must order pairs just as the sort above does, or the merge below would miss matches.
    auto less = [](const PairState& x, const PairState& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    };
    size_t i = 0, j = 0;
    // Walks both sorted lists side by side. With (1,2) and (1,5) before and (1,5) and (3,4) now,
    // 1-2 exits, 1-5 stays and 3-4 enters. When one list runs out, the rest of the other is all
    // exits or all enters.
    while (i < pairs.size() || j < now.size()) {
        bool takeOld = j >= now.size() || (i < pairs.size() && less(pairs[i], now[j]));
        bool takeNew = i >= pairs.size() || (j < now.size() && less(now[j], pairs[i]));
        if (takeOld) {
            const PairState& p = pairs[i++];
            emit(p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, p);
        } else if (takeNew) {
            const PairState& p = now[j++];
            emit(p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p);
        } else {
            const PairState& old = pairs[i++];
            const PairState& p = now[j++];
            // A collider switched between trigger and solid while touching: the pair ends as the
            // old kind and starts as the new one. A lasting trigger pair gives no event.
            if (old.trigger != p.trigger) {
                emit(old.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, old);
                emit(p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p);
            } else if (!p.trigger) {
                emit(EventKind::CollisionStay, p);
            }
        }
    }
    // Swapped before any handler runs, so that a handler which removes a collider ends pairs of
    // this step and not of the last.
    std::swap(pairs, nextPairs);
    Dispatch(triggers);
    Dispatch(contacts);
    triggers.clear();
    contacts.clear();
    // Hands the buffers back with their capacity for the next step.
    triggerEvents = std::move(triggers);
    contactEvents = std::move(contacts);
}

// Builds the collision as one side sees it. Both colliders of the event must be alive, as the
// other one is dereferenced unchecked; Dispatch tests this before calling.
Collision PhysicsWorldImpl::MakeCollision(const ContactEvent& ev, bool toA) {
    Collision c;
    Collider* self = toA ? ev.ca.get() : ev.cb.get();
    Collider* other = toA ? ev.cb.get() : ev.ca.get();
    c.collider = other;
    c.rigidbody = (toA ? ev.refB : ev.refA).get();
    c.sceneObject = other->sceneObject();
    c.transform = other->transform();
    c.thisCollider = self;
    // The velocity of the other side minus the receiver's own: a receiver at 2 along x that meets
    // a wall at rest sees -2.
    c.relativeVelocity = toA ? ev.velB - ev.velA : ev.velA - ev.velB;
    // A copy, so that turning the normals for side b leaves the event as it was.
    c.contacts = ev.contacts;
    for (auto& p : c.contacts) {
        // The stored normal points from b to a, so it already points towards a as receiver and has
        // to be turned for b.
        if (!toA) p.normal = -p.normal;
        p.thisCollider = self;
        p.otherCollider = other;
    }
    return c;
}

namespace {
Component::ContactHook HookOf(EventKind kind) {
    switch (kind) {
        case EventKind::TriggerEnter:
            return Component::kTriggerEnterHook;
        case EventKind::TriggerExit:
            return Component::kTriggerExitHook;
        case EventKind::CollisionEnter:
            return Component::kCollisionEnterHook;
        case EventKind::CollisionStay:
            return Component::kCollisionStayHook;
        case EventKind::CollisionExit:
            // Leaves the switch for the return below, so every path returns a hook.
            break;
    }
    return Component::kCollisionExitHook;
}
}  // namespace

// Tells both sides of each event, in order. Handlers may destroy objects, end pairs or change
// components, so references are checked again after each point where one could have run.
void PhysicsWorldImpl::Dispatch(const std::vector<ContactEvent>& events) {
    // A handler may end pairs, which dispatches their exits at once: a buffer each depth.
    if (dispatchDepth == dispatchScratch.size()) dispatchScratch.emplace_back();
    // This reference is held while handlers run, and a nested call may append a buffer, so
    // dispatchScratch must keep its elements in place as it grows.
    std::vector<Ref<Component>>& comps = dispatchScratch[dispatchDepth++];
    for (const ContactEvent& ev : events) {
        const Component::ContactHook hook = HookOf(ev.kind);
        bool exit = ev.kind == EventKind::TriggerExit || ev.kind == EventKind::CollisionExit;
        for (int side = 0; side < 2; ++side) {
            // Read anew for each side, since handlers of the first may have destroyed a collider.
            Collider* a = ev.ca.get();
            Collider* b = ev.cb.get();
            if (!a || !b) break;
            // An enter or stay is void once either collider left the world meanwhile.
            if (!exit && (a->physicsId_ != ev.a || b->physicsId_ != ev.b)) break;
            bool toA = side == 0;
            Collider* self = toA ? a : b;
            Collider* other = toA ? b : a;
            RigidBody* body = (toA ? ev.refA : ev.refB).get();
            SceneObject* own = self->sceneObject();
            SceneObject* bodyObject = body ? body->sceneObject() : nullptr;
            Collision collision;
            bool built = false;
            // The collider's object hears first, then the body's object. A collider on a child of
            // the body reaches both; one on the body's own object is told just once.
            for (SceneObject* target : {own, bodyObject != own ? bodyObject : nullptr}) {
                if (!target || target->IsDestroying() || !target->activeInHierarchy() ||
                    !target->scene()->isLoaded())
                    continue;
                // Only those that may handle it; a component whose hook proves to be the
                // base's is passed by from then on.
                comps.clear();
                // The handlers are collected first, because calling them may change the component
                // list being walked.
                for (auto& c : target->components())
                    if (c->MayHandle(hook)) comps.emplace_back(c.get());
                for (auto& ref : comps) {
                    Component* comp = ref.get();
                    if (!comp || comp->IsDestroying()) continue;
                    // Either collider can die in an earlier handler, which would leave other
                    // dangling.
                    if (!ev.ca || !ev.cb) break;
                    switch (ev.kind) {
                        case EventKind::TriggerEnter:
                            comp->OnTriggerEnter(*other);
                            break;
                        case EventKind::TriggerExit:
                            comp->OnTriggerExit(*other);
                            break;
                        default: {
                            // Built at the first handler that needs it and shared by both objects
                            // of this side, so a contact nobody handles copies no points.
                            if (!built) {
                                collision = MakeCollision(ev, toA);
                                built = true;
                            }
                            if (ev.kind == EventKind::CollisionEnter) {
                                comp->OnCollisionEnter(collision);
                            } else if (ev.kind == EventKind::CollisionStay) {
                                comp->OnCollisionStay(collision);
                            } else {
                                comp->OnCollisionExit(collision);
                            }
                        }
                    }
                }
            }
        }
    }
    // Releases the references but keeps the room for the next dispatch at this depth.
    comps.clear();
    --dispatchDepth;
}

}  // namespace vx::detail
