/*
 * Maps a material's shader name to a kind, and the kind to one of three draw queues. Names must
 * match exactly, including case; a name not in the table becomes Unknown, which is queued with the
 * opaque geometry.
 */
#include "render/ShaderKind.h"

#include <array>
#include <utility>

namespace render {

ShaderKind ShaderKindOf(std::string_view shaderName) {
    static constexpr std::array<std::pair<std::string_view, ShaderKind>, 7> kNames{{
        {"Skybox/Cube", ShaderKind::Sky},
        {"Skybox/UndistortSkyMesh", ShaderKind::Sky},
        {"Unlit/Texture", ShaderKind::UnlitTexture},
        {"Unlit/Color", ShaderKind::UnlitColor},
        {"UI/Default", ShaderKind::UiDefault},
        {"Oculus/Unlit Transparent Color", ShaderKind::TransparentColor},
        {"Video/StereoSphere", ShaderKind::VideoSphere},
    }};
    for (const auto& [name, kind] : kNames) {
        if (name == shaderName) return kind;
    }
    return ShaderKind::Unknown;
}

RenderQueue QueueOf(ShaderKind kind) {
    // There is no default label, so compilers can warn when a new kind is not handled here.
    switch (kind) {
        case ShaderKind::Sky:
        case ShaderKind::VideoSphere:
            return RenderQueue::Background;
        case ShaderKind::UiDefault:
        case ShaderKind::TransparentColor:
            return RenderQueue::Transparent;
        case ShaderKind::UnlitTexture:
        case ShaderKind::UnlitColor:
        case ShaderKind::Unknown:
            break;
    }
    return RenderQueue::Geometry;
}

}  // namespace render
