/*
 * Computes the eight corners of a camera's frustum and joins them with twelve edges. Each drawing
 * first destroys the line objects of the one before, then takes the corners from plane
 * intersections. The edges go out as short-lived debug lines, as line objects, or both, depending
 * on two flags. With both flags off, a drawing only removes the earlier lines.
 */
#include "devtools/FrustumViewer.h"

#include <utility>

#include "devtools/DebugLines.h"
#include "devtools/LineRendererMesh.h"
#include "engine/Camera.h"
#include "engine/Engine.h"

namespace devtools {

void FrustumViewer::Start() {
    points.clear();
    tempObjs.clear();
}

void FrustumViewer::DrawFrustum(const engine::Camera& camera) {
    // A line object may already be gone, so each handle is resolved before its object is
    // destroyed.
    for (auto& object : tempObjs) {
        if (auto* o = object.get()) engine().Destroy(*o);
    }
    tempObjs.clear();

    std::array<Plane, 6> planes = CalculateFrustumPlanes(camera);
    // Left, bottom, right, top: the sides in turn around the frustum.
    std::swap(planes[1], planes[2]);
    const Plane& nearPlane = planes[4];
    const Plane& farPlane = planes[5];
    engine::Vector3 nearCorners[4];
    engine::Vector3 farCorners[4];
    // Neighbouring sides i and k share a corner: 0 is left-bottom, 1 bottom-right, 2 right-top and
    // 3 top-left. Without the swap, left would be paired with right, which has no corner in common
    // with it.
    for (int i = 0; i < 4; ++i) {
        const int k = (i + 1) % 4;
        nearCorners[i] = Plane3Intersect(nearPlane, planes[i], planes[k]);
        farCorners[i] = Plane3Intersect(farPlane, planes[i], planes[k]);
    }
    // Debug lines last one frame's time, so they need drawing again every frame to stay visible.
    const float lasting = engine().frameTime().deltaTime;
    for (int i = 0; i < 4; ++i) {
        const int k = (i + 1) % 4;
        if (drawDebug) {
            DebugLines::DrawLine(engine(), nearCorners[i], nearCorners[k], {1, 0, 0, 1}, lasting);
            DebugLines::DrawLine(engine(), farCorners[i], farCorners[k], {0, 0, 1, 1}, lasting);
            DebugLines::DrawLine(engine(), nearCorners[i], farCorners[i], {0, 1, 0, 1}, lasting);
        }
        if (drawRuntime) {
            points.insert(points.end(), {nearCorners[i], nearCorners[k], farCorners[i], farCorners[k],
                                         nearCorners[i], farCorners[i]});
        }
    }
    if (!drawRuntime) return;
    // Points are taken in pairs, 24 points making 12 lines. Writing the bound as i + 1 also keeps
    // an empty list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        auto& object = engine().CreateObject("FrustumLine");
        auto& line = object.AddComponent<LineRendererMesh>();
        line.startColor = line.endColor = {0, 1, 0, 1};
        line.startWidth = line.endWidth = 0.05f;
        line.SetPosition(0, points[i]);
        line.SetPosition(1, points[i + 1]);
        line.Rebuild();
        tempObjs.emplace_back(&object);
    }
    points.clear();
}

}  // namespace devtools
