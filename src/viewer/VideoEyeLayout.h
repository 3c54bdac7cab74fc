#pragma once
// How a video frame is split between the eyes, per frame layout, and the
// sphere materials that carry that split to the renderer. Stacked clips
// hold the left eye on top, side-by-side clips the left eye on the left.
//
// A video sphere material has the shader kShader and:
//   "_MainTex"       the frame (the player's picture or the render texture)
//   "_Tint"          colour; grey 0.5 shows the picture as it is, black hides it
//   "_LeftEyeRect"   the part of the frame the left eye camera samples, as
//   "_RightEyeRect"  (x, y, width, height) in the colour's (r, g, b, a),
//                    fractions of the frame from its top-left corner
//   "_Arc"           degrees of longitude the picture spans (360, or 180 on a half sphere)
// A material made for one eye (a sphere seen by that eye's camera only)
// holds that eye's rectangle in both entries.
#include <optional>

#include "engine/Material.h"
#include "engine/Texture.h"
#include "viewer/Video3dManager.h"

namespace viewer {

enum class VideoEye { Left = 0, Right = 1 };

struct EyeFrameRegion {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    friend bool operator==(const EyeFrameRegion&, const EyeFrameRegion&) = default;
};

class VideoEyeLayout {
public:
    static constexpr const char* kShader = "Video/StereoSphere";

    static EyeFrameRegion RegionOf(Video3dManager::VideoFormat format, VideoEye eye);
    static float ArcOf(Video3dManager::VideoFormat format);

    // A sphere material for the layout, seen by both eyes or by `eye` only.
    static engine::MaterialPtr MakeMaterial(Video3dManager::VideoFormat format, std::optional<VideoEye> eye = {},
                                            engine::TexturePtr frame = nullptr);
    // What a material says the eye samples; none when it is not a video sphere material.
    static std::optional<EyeFrameRegion> RegionIn(const engine::Material& material, VideoEye eye);
};

}  // namespace viewer
