/*
 * Turns a frame layout into the rectangle each eye samples and packs both rectangles, with arc and
 * tint, into a sphere material. MakeMaterial writes what RegionOf and ArcOf return, and RegionIn
 * reads a rectangle back from such a material, so both must keep to the same property names and
 * channel order.
 */
#include "viewer/VideoEyeLayout.h"

#include <utility>

namespace viewer {

namespace {

const char* RectProperty(VideoEye eye) { return eye == VideoEye::Left ? "_LeftEyeRect" : "_RightEyeRect"; }

engine::Color AsColor(const EyeFrameRegion& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

EyeFrameRegion VideoEyeLayout::RegionOf(Video3dManager::VideoFormat format, VideoEye eye) {
    // Offset of the eye's half, used on one axis only: for the right eye vt_3dv gives (0, 0.5, 1,
    // 0.5) and vt_180x180_3dh gives (0.5, 0, 0.5, 1).
    const float second = eye == VideoEye::Left ? 0.0f : 0.5f;
    switch (format) {
        case Video3dManager::VideoFormat::vt_mono360: return {0.0f, 0.0f, 1.0f, 1.0f};
        case Video3dManager::VideoFormat::vt_3dv: return {0.0f, second, 1.0f, 0.5f};
        case Video3dManager::VideoFormat::vt_180x180_3dh: return {second, 0.0f, 0.5f, 1.0f};
    }
    // A value outside the enum gets the whole frame, from the struct's defaults.
    return {};
}

float VideoEyeLayout::ArcOf(Video3dManager::VideoFormat format) {
    return format == Video3dManager::VideoFormat::vt_180x180_3dh ? 180.0f : 360.0f;
}

engine::MaterialPtr VideoEyeLayout::MakeMaterial(Video3dManager::VideoFormat format, std::optional<VideoEye> eye,
                                                 engine::TexturePtr frame) {
    auto material = std::make_shared<engine::Material>(kShader);
    for (const VideoEye seen : {VideoEye::Left, VideoEye::Right}) {
        material->SetColor(RectProperty(seen), AsColor(RegionOf(format, eye.value_or(seen))));
    }
    material->SetFloat("_Arc", ArcOf(format));
    material->SetColor("_Tint", engine::Color{0.5f, 0.5f, 0.5f, 0.5f});
    if (frame) material->SetMainTexture(std::move(frame));
    return material;
}

std::optional<EyeFrameRegion> VideoEyeLayout::RegionIn(const engine::Material& material, VideoEye eye) {
    if (material.shaderName() != kShader) return std::nullopt;
    const auto rect = material.GetColor(RectProperty(eye));
    if (!rect) return std::nullopt;
    return EyeFrameRegion{rect->r, rect->g, rect->b, rect->a};
}

}  // namespace viewer
