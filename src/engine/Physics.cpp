/*
 * Runs ray queries by brute force over the colliders in the engine's ComponentRegistry. One shared
 * filter drops disabled, masked-out and ignored trigger colliders before any geometry is tested;
 * each query then supplies what to do with the rest. Raycast() keeps a single best hit,
 * RaycastAll() builds a sorted list.
 */
#include "engine/Physics.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"

namespace engine {

namespace {

template <typename F>
void ForEachCandidate(Engine& engine, std::uint32_t layerMask, QueryTriggerInteraction triggers, F&& f) {
    engine.Facility<ComponentRegistry<Collider>>().ForEach([&](Collider& c) {
        if (!c.isActiveAndEnabled()) return;
        // The layer must share a bit with the mask, so a mask of 0 hits nothing.
        if ((layerMask & Layers::MaskOf(c.gameObject().layer())) == 0) return;
        if (c.isTrigger && triggers == QueryTriggerInteraction::Ignore) return;
        f(c);
    });
}

}  // namespace

bool Physics::Raycast(Engine& engine, const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    bool found = false;
    RaycastHit candidate;
    ForEachCandidate(engine, layerMask, triggers, [&](Collider& c) {
        if (!c.Raycast(ray, candidate, maxDistance)) return;
        // Until something is found, hit holds the caller's old values and must not be compared.
        // The strict test lets the collider visited first keep a tie.
        if (found && !(candidate.distance < hit.distance)) return;
        hit = candidate;
        // Set after the copy, which overwrites the whole hit.
        hit.collider = Handle<Collider>(c);
        found = true;
    });
    return found;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    Engine* engine = Engine::Current();
    return engine && Raycast(*engine, ray, hit, maxDistance, layerMask, triggers);
}

void Physics::RaycastAll(Engine& engine, const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance,
                         std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    hits.clear();
    RaycastHit candidate;
    ForEachCandidate(engine, layerMask, triggers, [&](Collider& c) {
        if (!c.Raycast(ray, candidate, maxDistance)) return;
        candidate.collider = Handle<Collider>(c);
        // Insert after every hit that is not farther: stable, nearest first.
        auto at = hits.end();
        while (at != hits.begin() && (at - 1)->distance > candidate.distance) --at;
        // With hits at 2 and 5, a new 3 goes between them and a new 5 goes last.
        hits.insert(at, candidate);
    });
}

}  // namespace engine
