#pragma once
// Stereo test panoramas and the small pictures beside them: cube faces with a
// grid, a colour per face and a label naming face and eye; thumbnails with a
// title; logos with a transparent surround. Equal inputs give equal pixels.
#include <string>
#include <string_view>

#include "imagegen/FaceNames.h"
#include "imagegen/Image.h"
#include "imagegen/TextPainter.h"

namespace imagegen {

struct FaceOptions {
    int size = 1024;        // square edge in pixels
    std::string subtitle;   // a smaller second line, e.g. the render's name
    float hueShift = 0.0f;  // degrees, so renders of one experience can be told apart
};

class Generator {
public:
    explicit Generator(const std::string& fontPath = DefaultFontPath());

    // RGB. The label and centre mark sit a little right in the left eye and a
    // little left in the right eye, so they read in front of the grid in stereo.
    Image DrawFace(Eye eye, Face face, const FaceOptions& options);
    // RGB card with the title over a colour drawn from the title.
    Image DrawThumbnail(std::string_view title, int width = 320, int height = 200);
    // RGBA badge with the text; the corners are fully transparent.
    Image DrawLogo(std::string_view text, int width = 256, int height = 128);

    // Horizontal shift of the label in pixels for a face of `size` (positive: to the right).
    static int Disparity(Eye eye, int size);
    static float FaceHue(Face face);

private:
    TextPainter text_;
};

}  // namespace imagegen
