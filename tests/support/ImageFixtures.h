/*
 * Makes pixel buffers in memory and writes image or raw files from them. Pixels are four bytes
 * each, red, green, blue and alpha, in rows without padding. The writers report success as a bool
 * and drop the encoder's error text.
 */
#pragma once
// Small image files for tests, made with the project's own encoder.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ImageEncoder.h"

namespace testsupport {

inline std::vector<std::uint8_t> SolidPixels(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                             std::uint8_t a = 255) {
    // Both sides are widened before multiplying, so a large image does not overflow int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return px;
}

// Every pixel different, alpha included, so a lossless round trip shows any misplaced byte.
inline std::vector<std::uint8_t> PatternPixels(int width, int height) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Byte c of pixel p is 41p + 7c modulo 256: pixel 0 is 0, 7, 14, 21 and pixel 1 is 41, 48, 55,
    // 62. The pattern starts again after 256 pixels.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 7 + i / 4 * 13) & 0xFF);
    return px;
}

// An existing file is replaced. A path that cannot be opened sets the stream's fail state, so the
// result is false.
inline bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline bool WriteSolidJpeg(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g,
                           std::uint8_t b) {
    std::string error;
    return platform::ImageEncoder::WriteJpeg(path, width, height, SolidPixels(width, height, r, g, b), 95, error);
}

inline bool WriteSolidPng(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g,
                          std::uint8_t b, std::uint8_t a = 255) {
    std::string error;
    return platform::ImageEncoder::WritePng(path, width, height, SolidPixels(width, height, r, g, b, a), error);
}

}  // namespace testsupport
