#pragma once
// What an eye camera contributes to a frame: its pose in the engine's
// left-handed frame (x right, y up, z forward), its frustum, what it clears
// and which layers it sees.
#include <cstdint>
#include <optional>

#include "engine/Math.h"
#include "render/RenderTypes.h"

namespace render {

struct RenderCamera {
    engine::Vector3 position{0.0f};
    engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    FovTangents fov;
    float nearClip = 0.1f;
    float farClip = 1000.0f;
    // No colour: the previous contents stay.
    std::optional<engine::Color> clearColor = engine::Color::Black();
    bool clearDepth = true;
    // Bit n set: items on layer n are drawn.
    std::uint32_t cullingMask = 0xFFFFFFFFu;

    bool SeesLayer(int layer) const;
    // World to GL eye space: the engine's inverse pose followed by the z flip
    // into GL's right-handed frame.
    glm::mat4 ViewMatrix() const;
    // GL clip space from the asymmetric frustum.
    glm::mat4 ProjectionMatrix() const;
};

// Position, rotation and scale to a model matrix in the engine's frame.
glm::mat4 ModelMatrix(const engine::Vector3& position, const engine::Quaternion& rotation,
                      const engine::Vector3& scale = engine::Vector3(1.0f));

}  // namespace render
