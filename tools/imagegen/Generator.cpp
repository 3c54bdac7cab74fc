/*
 * Draws the test pictures by layering shapes and text on an Image, background first and text last,
 * so later calls cover earlier ones. Sizes are fractions of the picture's edges, with lower bounds
 * for several that a small picture would round to zero. Each drawing asks text_ for a height that
 * fits before it draws text, and the thumbnail and logo take their hue from the text itself.
 */
#include "imagegen/Generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace imagegen {

namespace {

float HueOf(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return static_cast<float>(h % 360u);
}

const Color kWhite{255, 255, 255, 255};
const Color kShadow{0, 0, 0, 170};

}  // namespace

Generator::Generator(const std::string& fontPath) : text_(fontPath) {}

float Generator::FaceHue(Face face) {
    switch (face) {
        case Face::Front: return 25.0f;   // orange
        case Face::Right: return 120.0f;  // green
        case Face::Back: return 275.0f;   // purple
        case Face::Left: return 350.0f;   // red
        case Face::Up: return 200.0f;     // sky blue
        case Face::Down: return 55.0f;    // yellow
    }
    return 0.0f;
}

int Generator::Disparity(Eye eye, int size) {
    // At 1024 pixels this is 10, so the mark sits 10 right of centre in one eye and 10 left in the
    // other. The minimum of 1 keeps some depth in faces under 96 pixels.
    const int d = std::max(1, size / 96);
    return eye == Eye::Left ? d : -d;
}

Image Generator::DrawFace(Eye eye, Face face, const FaceOptions& options) {
    const int s = options.size;
    // From 16 up, s / 16 is at least 1, so the centre mark keeps its arms.
    if (s < 16) throw std::invalid_argument("face size below 16 pixels");
    const float hue = FaceHue(face) + options.hueShift;
    Image img(s, s, 3, FromHsv(hue, 0.55f, 0.80f));

    const Color line = FromHsv(hue, 0.65f, 0.38f);
    const int lw = std::max(1, s / 256);
    constexpr int kCells = 8;
    for (int i = 0; i <= kCells; ++i) {
        const int p = i * s / kCells;
        const int w = (i == 0 || i == kCells) ? 2 * lw : lw;
        // The outer lines are double width and lie wholly inside the image; inner ones are centred
        // on p. With s = 1024, lw is 4: the first covers 0 to 7, the second 126 to 129, the last
        // 1016 to 1023.
        const int at = i == kCells ? s - w : (i == 0 ? 0 : p - w / 2);
        img.FillRect(at, 0, w, s, line);
        img.FillRect(0, at, s, w, line);
    }

    const int shift = Disparity(eye, s);
    const int arm = s / 16;
    img.FillRect(s / 2 + shift - arm, s / 2 - lw, 2 * arm, 2 * lw, kWhite);
    img.FillRect(s / 2 + shift - lw, s / 2 - arm, 2 * lw, 2 * arm, kWhite);

    const std::string label = FaceLabel(eye, face);
    const int labelHeight = text_.FitHeight(label, s / 6, s * 4 / 5);
    const int drop = std::max(1, s / 200);
    // The shadow, 5 pixels down and right at 1024, goes first so the white text covers it.
    text_.DrawCentred(img, label, s / 2 + shift + drop, s * 3 / 10 + drop, labelHeight, kShadow);
    text_.DrawCentred(img, label, s / 2 + shift, s * 3 / 10, labelHeight, kWhite);
    if (!options.subtitle.empty()) {
        const int subHeight = text_.FitHeight(options.subtitle, s / 16, s * 4 / 5);
        text_.DrawCentred(img, options.subtitle, s / 2 + shift + drop, s * 7 / 10 + drop, subHeight, kShadow);
        text_.DrawCentred(img, options.subtitle, s / 2 + shift, s * 7 / 10, subHeight, kWhite);
    }
    return img;
}

Image Generator::DrawThumbnail(std::string_view title, int width, int height) {
    const float hue = HueOf(title);
    Image img(width, height, 3);
    const Color top = FromHsv(hue, 0.6f, 0.80f), bottom = FromHsv(hue, 0.7f, 0.35f);
    // The divisor is at least 1, so a one-row card does not divide by zero.
    for (int y = 0; y < height; ++y)
        img.FillRect(0, y, width, 1, Mix(top, bottom, static_cast<float>(y) / static_cast<float>(std::max(1, height - 1))));
    const int frame = std::max(1, std::min(width, height) / 50);
    const Color edge{255, 255, 255, 255};
    img.FillRect(0, 0, width, frame, edge);
    img.FillRect(0, height - frame, width, frame, edge);
    img.FillRect(0, 0, frame, height, edge);
    img.FillRect(width - frame, 0, frame, height, edge);
    const int th = text_.FitHeight(title, height / 5, width * 17 / 20);
    text_.DrawCentred(img, title, width / 2 + 2, height / 2 + 2, th, kShadow);
    text_.DrawCentred(img, title, width / 2, height / 2, th, kWhite);
    return img;
}

Image Generator::DrawLogo(std::string_view text, int width, int height) {
    Image img(width, height, 4, Color{0, 0, 0, 0});
    const Color fill = FromHsv(HueOf(text), 0.7f, 0.55f);
    const float inset = std::max(2.0f, static_cast<float>(std::min(width, height)) / 16.0f);
    const float radius = static_cast<float>(std::min(width, height)) / 4.0f;
    // Signed distance to a rounded rectangle, sampled at pixel centres for a soft edge.
    const float hx = static_cast<float>(width) / 2.0f - inset, hy = static_cast<float>(height) / 2.0f - inset;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Taking absolute offsets from the centre folds the four corners into one. px and py
            // measure how far the pixel lies past the inner rectangle, which is smaller than the
            // badge by radius on each side.
            const float px = std::fabs(static_cast<float>(x) + 0.5f - static_cast<float>(width) / 2.0f) - (hx - radius);
            const float py = std::fabs(static_cast<float>(y) + 0.5f - static_cast<float>(height) / 2.0f) - (hy - radius);
            const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) + std::min(std::max(px, py), 0.0f);
            // Coverage is 0.5 on the outline, 1 from half a pixel inside it and 0 from half a
            // pixel outside.
            const float coverage = std::clamp(radius - outside + 0.5f, 0.0f, 1.0f);
            if (coverage > 0.0f) img.Blend(x, y, fill, coverage);
        }
    }
    const int th = text_.FitHeight(text, height / 3, static_cast<int>(2.0f * (hx - inset)));
    text_.DrawCentred(img, text, width / 2, height / 2, th, kWhite);
    return img;
}

}  // namespace imagegen
