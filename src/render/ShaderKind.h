#pragma once
// The shaders the renderer knows, found by a material's shader name.
#include <string_view>

namespace render {

enum class ShaderKind {
    // "_MainTex" times "_Tint" (x2, so the default grey 0.5 leaves it unchanged),
    // turned about y by 180 - "_Rotation" degrees (180, or none set, shows the
    // faces as made); drawn first, from inside.
    Sky,
    // "_MainTex", opaque.
    UnlitTexture,
    // "_Color", opaque.
    UnlitColor,
    // "_MainTex" times "_Color" times the vertex colour, alpha blended.
    UiDefault,
    // "_Color", alpha blended (the fade overlay's material).
    TransparentColor,
    Unknown,
};

enum class RenderQueue { Background = 0, Geometry = 1, Transparent = 2 };

ShaderKind ShaderKindOf(std::string_view shaderName);
RenderQueue QueueOf(ShaderKind kind);

}  // namespace render
