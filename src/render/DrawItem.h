#pragma once
// The plain data an eye pass draws: meshes with materials in the world, and
// overlays in the eye's screen space after them.
#include <cstdint>
#include <memory>

#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"

namespace render {

struct DrawItem {
    std::shared_ptr<const engine::Mesh> mesh;
    int subMesh = 0;
    std::shared_ptr<const engine::Material> material;
    // Object to world in the engine's frame (see ModelMatrix).
    glm::mat4 model{1.0f};
    // 0..31; drawn only by cameras whose culling mask has this bit.
    int layer = 0;
    // Blended items draw in ascending order; ties keep the list order.
    int sortingOrder = 0;
    // Multiplies the alpha of blended shaders (a canvas group's alpha).
    float groupAlpha = 1.0f;
};

// A rectangle in the eye's view, (0, 0) bottom-left and (1, 1) top-right,
// drawn after the eye's items with blending and no depth test: the fade
// overlay and the watermarks.
struct OverlayItem {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    // Multiplies the texture; alone when there is no texture.
    engine::Color color = engine::Color::Black();
    engine::TexturePtr texture;

    // The whole eye in one colour; its alpha is the fade.
    static OverlayItem Fade(const engine::Color& color) { return OverlayItem{0, 0, 1, 1, color, nullptr}; }
    static OverlayItem Quad(float x, float y, float width, float height, engine::TexturePtr texture,
                            const engine::Color& tint = engine::Color::White()) {
        return OverlayItem{x, y, width, height, tint, std::move(texture)};
    }
};

}  // namespace render
