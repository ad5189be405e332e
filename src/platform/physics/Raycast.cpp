// Ray queries against the world, up to date with the components at the time of the call.
#include <algorithm>

#include "platform/physics/WorldInternal.h"

namespace vx::detail {

bool PhysicsWorldImpl::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                               float maxDistance, bool hitTriggers) {
    if (colliders.empty() && !world) return false;
    float len = glm::length(direction);
    // Written as a negated comparison so that a NaN distance is turned down too.
    if (len < 1e-9f || !(maxDistance > 0.0f)) return false;
    Sync();
    // The ray is first tested against bounding boxes, which would still be at the old place for
    // objects that Sync has just moved.
    world->updateAabbs();
    Vector3 dir = direction / len;
    // An infinite distance is cut to 1e6, as Bullet needs a finite end point. The hit fraction is
    // relative to this reach: 0.25 of a reach of 40 gives a distance of 10.
    float reach = std::min(maxDistance, 1e6f);
    btVector3 from = Bt(origin), to = Bt(origin + dir * reach);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t, bool triggers)
            : ClosestRayResultCallback(f, t), hitTriggers(triggers) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
            ObjectInfo* info = Info(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return info && (hitTriggers || !info->trigger);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // One Bullet object can stand for many colliders, so the part that was hit is kept for
            // Resolve. Bullet reports only hits nearer than the last, so the final index belongs
            // to the closest one.
            index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
        bool hitTriggers;
        int index = -1;
    } cb(from, to, hitTriggers);
    world->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    ColliderEntry* e = Resolve(cb.m_collisionObject, cb.index);
    if (!e) return false;
    if (hit) {
        hit->point = Vx(cb.m_hitPointWorld);
        hit->normal = glm::normalize(Vx(cb.m_hitNormalWorld));
        hit->distance = cb.m_closestHitFraction * reach;
        hit->collider = e->collider;
        hit->rigidbody = e->body ? e->body->rb : nullptr;
        hit->transform = e->collider->transform();
    }
    return true;
}

}  // namespace vx::detail

namespace vx {

namespace {
// The global setting counts only for UseGlobal and is read at each call; Collide overrides it.
bool HitsTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, QueryTriggerInteraction triggers) {
    return detail::Raycast(origin, direction, &hit, maxDistance, HitsTriggers(triggers));
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      QueryTriggerInteraction triggers) {
    return detail::Raycast(origin, direction, nullptr, maxDistance, HitsTriggers(triggers));
}

}  // namespace vx
