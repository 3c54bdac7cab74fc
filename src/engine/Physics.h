#pragma once
// Ray queries against the enabled colliders of an engine's active objects.
// The forms without an engine use Engine::Current().
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/Collider.h"
#include "engine/Layers.h"
#include "engine/Ray.h"

namespace engine {

class Engine;

enum class QueryTriggerInteraction { Collide, Ignore };

class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr std::uint32_t DefaultRaycastLayers = Layers::Everything;

    // The nearest hit within maxDistance on the layers of the mask; on equal
    // distances the collider made first wins.
    static bool Raycast(Engine& engine, const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        std::uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        std::uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    // Every collider's nearest hit, nearest first (cleared first).
    static void RaycastAll(Engine& engine, const Ray& ray, std::vector<RaycastHit>& hits,
                           float maxDistance = Infinity, std::uint32_t layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
};

}  // namespace engine
