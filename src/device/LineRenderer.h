#pragma once
// A straight line between two world points with a colour at each end, for
// the renderer to draw (the controller's laser).
#include <array>

#include "engine/Component.h"
#include "engine/Math.h"

namespace device {

class LineRenderer : public engine::Component {
public:
    std::array<engine::Vector3, 2> positions{};
    engine::Color startColor = engine::Color::White();
    engine::Color endColor = engine::Color::White();

    void SetPosition(std::size_t index, const engine::Vector3& position) {
        if (index < positions.size()) positions[index] = position;
    }
};

}  // namespace device
