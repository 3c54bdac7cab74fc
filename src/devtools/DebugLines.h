#pragma once
// Debug lines: straight coloured lines that last a given time, drawn by the
// renderer through one mesh on the kept object "DebugLines" (a sub-mesh and
// an "Unlit/Color" material per colour), rebuilt in LateUpdate from the lines
// still alive on the engine's game time. A line of no duration lasts one frame.
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

namespace engine {
class Engine;
}

namespace devtools {

struct DebugLine {
    engine::Vector3 from{0.0f};
    engine::Vector3 to{0.0f};
    engine::Color color;
    // Game time after which the line is gone.
    double until = 0.0;
};

class DebugLines : public engine::Component {
public:
    static constexpr float kWidth = 0.02f;

    std::string TypeName() const override { return "DebugLines"; }

    // Made on first use with its kept object.
    static DebugLines& Of(engine::Engine& engine);
    static void DrawLine(engine::Engine& engine, const engine::Vector3& from, const engine::Vector3& to,
                         const engine::Color& color, float duration = 0.0f);

    const std::vector<DebugLine>& lines() const { return lines_; }
    const engine::MeshPtr& mesh() const { return mesh_; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Add(DebugLine line);
    std::vector<DebugLine> lines_;
    engine::MeshPtr mesh_;
    std::vector<engine::MaterialPtr> materials_;
};

}  // namespace devtools
