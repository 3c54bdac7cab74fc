/*
 * Answers two per-frame questions from the component registries: which active cameras draw and in
 * what order, and which mesh renderers one camera should draw. Both calls refill the caller's
 * vector with raw pointers and keep no state of their own.
 */
#include "engine/RenderScene.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"

namespace engine {

void RenderScene::CamerasInDepthOrder(Engine& engine, std::vector<Camera*>& out) {
    out.clear();
    engine.Facility<ComponentRegistry<Camera>>().ForEach([&](Camera& c) {
        if (c.isActiveAndEnabled()) out.push_back(&c);
    });
    // Insertion sort: stable, in place, and camera lists are short.
    for (std::size_t i = 1; i < out.size(); ++i) {
        Camera* c = out[i];
        std::size_t j = i;
        // Strictly greater, so equal depths keep the order they were found in: depths 1, 0, 0
        // become 0, 0, 1.
        while (j > 0 && out[j - 1]->depth > c->depth) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = c;
    }
}

void RenderScene::RenderersVisibleTo(const Camera& camera, std::vector<MeshRenderer*>& out) {
    out.clear();
    camera.engine().Facility<ComponentRegistry<MeshRenderer>>().ForEach([&](MeshRenderer& r) {
        if (!r.isActiveAndEnabled() || !camera.SeesLayer(r.gameObject().layer())) return;
        const MeshFilter* filter = r.meshFilter();
        if (filter && filter->sharedMesh) out.push_back(&r);
    });
}

}  // namespace engine
