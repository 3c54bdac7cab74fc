#pragma once
// Draws a camera's frustum as lines: debug lines (near edges red, far edges
// blue, the four long edges green) and, as scene objects, green line
// renderers 0.05 wide that the next drawing replaces.
#include <vector>

#include "devtools/FrustumGeometry.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class Camera;
}

namespace devtools {

class FrustumViewer : public engine::Component {
public:
    std::string TypeName() const override { return "FrustumViewer"; }

    std::vector<engine::Vector3> points;
    std::vector<engine::Handle<engine::SceneObject>> tempObjs;
    bool drawDebug = false;
    bool drawRuntime = false;

    void DrawFrustum(const engine::Camera& camera);
    static engine::Vector3 Plane3Intersect(const Plane& p1, const Plane& p2, const Plane& p3) {
        return devtools::Plane3Intersect(p1, p2, p3);
    }

protected:
    void Start() override;
};

}  // namespace devtools
