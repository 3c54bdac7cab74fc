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
    // A panoramic video frame on a sphere seen from inside (its triangles wound
    // clockwise as seen from the centre), drawn first like skies. The mesh's uv: u = longitude / 360, straight ahead (+z) at 0.5 and
    // growing to the right (+x) as seen from the centre; v = 0 at the bottom
    // pole, 1 at the top. A half sphere is the front half with the same uvs
    // (u 0.25..0.75). "_Arc" degrees of longitude (360 when unset) span the
    // picture about u = 0.5, black beyond; the eye drawn samples
    // "_LeftEyeRect" or "_RightEyeRect", (x, y, width, height) as fractions of
    // "_MainTex" from its top-left corner (the whole frame when unset), times
    // "_Tint" as for skies.
    VideoSphere,
    Unknown,
};

enum class RenderQueue { Background = 0, Geometry = 1, Transparent = 2 };

ShaderKind ShaderKindOf(std::string_view shaderName);
RenderQueue QueueOf(ShaderKind kind);

}  // namespace render
