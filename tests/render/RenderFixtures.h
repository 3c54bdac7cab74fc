/*
 * Turns integer colours into textures, materials and draw items, and turns drawn bytes back into
 * integer colours that can be compared. Both directions meet in Rgba, whose channels are ints, so
 * a difference of two channels can go negative without wrapping. The sky helpers agree on one face
 * order, front, right, back, left, up, down, which serves as sub-mesh number and as index into the
 * colour list. The fixture makes its renderer in SetUp, and its pixel readers use that pointer
 * unchecked, so they belong in test bodies and not in constructors.
 */
#pragma once
// Meshes, materials and pixel access shared by the renderer tests.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "render/GlRenderer.h"

namespace rendertest {

using Rgba = std::array<int, 4>;

// Expects tightly packed rows of four bytes per pixel. With a width of 64, pixel (2, 1) starts at
// (1 * 64 + 2) * 4 = 264. The index is not checked, so x must stay below the width and y below the
// height.
inline Rgba PixelAt(const std::vector<std::uint8_t>& rows, render::FrameSize size, int x, int y) {
    auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(x)) * 4;
    return {rows[i], rows[i + 1], rows[i + 2], rows[i + 3]};
}

// Colour channels within `tolerance` (alpha not compared).
inline ::testing::AssertionResult RgbNear(const Rgba& actual, const Rgba& expected, int tolerance = 3) {
    // The tolerance is inclusive: with the default 3, 252 passes for 255 and 251 does not. The
    // first channel that is off ends the loop, but the message gives all three.
    for (int c = 0; c < 3; ++c) {
        if (std::abs(actual[static_cast<std::size_t>(c)] - expected[static_cast<std::size_t>(c)]) > tolerance) {
            return ::testing::AssertionFailure() << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                                 << "), want (" << expected[0] << ", " << expected[1] << ", "
                                                 << expected[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A sky of six flat faces (front, right, back, left, up, down as sub-meshes
// 0..5), each a grid of s x s cells at distance 1, wound clockwise as seen
// from the centre.
inline std::shared_ptr<engine::Mesh> MakeSkyCube(int s = 2) {
    // Each entry turns the front face at z = 1 into place: 90 about Up takes its centre (0, 0, 1)
    // to (1, 0, 0), and -90 about Right takes it to (0, 1, 0).
    const engine::Quaternion rotations[6] = {
        engine::Quat::Identity(),
        engine::Quat::AngleAxis(90, engine::Vec3::Up),
        engine::Quat::AngleAxis(180, engine::Vec3::Up),
        engine::Quat::AngleAxis(270, engine::Vec3::Up),
        engine::Quat::AngleAxis(-90, engine::Vec3::Right),
        engine::Quat::AngleAxis(90, engine::Vec3::Right),
    };
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector2> uv;
    for (int face = 0; face < 6; ++face) {
        // Faces share no vertices, because each needs its own uv from 0 to 1 along the edges. With
        // s = 2 a face has 9 vertices, so face 1 starts at index 9.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (int r = 0; r <= s; ++r) {
            for (int c = 0; c <= s; ++c) {
                // The products are float before the division by s, so no cell is lost to integer
                // division: s = 2 gives -1, 0 and 1.
                engine::Vector3 p(-1.0f + 2.0f * c / s, -1.0f + 2.0f * r / s, 1.0f);
                vertices.push_back(rotations[face] * p);
                uv.emplace_back(static_cast<float>(c) / s, static_cast<float>(r) / s);
            }
        }
        std::vector<std::uint32_t> tris;
        for (int r = 0; r < s; ++r) {
            for (int c = 0; c < s; ++c) {
                // a is a cell's lower left corner and b the one above it, a row of s + 1 vertices
                // further on. With s = 2 the first cell gives the triangles 0, 3, 1 and 3, 4, 1.
                std::uint32_t a = base + static_cast<std::uint32_t>(r * (s + 1) + c);
                std::uint32_t b = a + static_cast<std::uint32_t>(s + 1);
                tris.insert(tris.end(), {a, b, a + 1, b, b + 1, a + 1});
            }
        }
        mesh->SetTriangles(std::move(tris), face);
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetUV(std::move(uv));
    return mesh;
}

// A square of side 2h at distance z ahead, facing a camera at the origin.
inline std::shared_ptr<engine::Mesh> MakeQuad(float z = 2.0f, float h = 1.0f) {
    auto mesh = std::make_shared<engine::Mesh>();
    // Order: lower left, upper left, lower right, upper right. The triangles 0, 1, 2 and 1, 3, 2
    // then run clockwise for a viewer at the origin looking along +z, like the sky faces.
    mesh->SetVertices({{-h, -h, z}, {-h, h, z}, {h, -h, z}, {h, h, z}});
    mesh->SetUV({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    mesh->SetTriangles({0, 1, 2, 1, 3, 2}, 0);
    return mesh;
}

inline std::shared_ptr<engine::Material> MakeMaterial(const std::string& shader, engine::TexturePtr texture = nullptr) {
    auto m = std::make_shared<engine::Material>(shader);
    if (texture) m->SetMainTexture(std::move(texture));
    return m;
}

// Channels are either 0 or 255, so two different colours here are a full 255 apart in at least one
// channel and no small tolerance can confuse them.
struct Colors {
    static constexpr Rgba kRed{255, 0, 0, 255};
    static constexpr Rgba kGreen{0, 255, 0, 255};
    static constexpr Rgba kBlue{0, 0, 255, 255};
    static constexpr Rgba kYellow{255, 255, 0, 255};
    static constexpr Rgba kCyan{0, 255, 255, 255};
    static constexpr Rgba kMagenta{255, 0, 255, 255};
    static constexpr Rgba kWhite{255, 255, 255, 255};
    static constexpr Rgba kBlack{0, 0, 0, 255};
};

// Channels are narrowed to bytes, so they must lie in 0 to 255; 256 would become 0.
inline engine::TexturePtr SolidTexture(const Rgba& c, int size = 4) {
    return engine::Texture::Solid(size, size, static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                  static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[3]));
}

// The six faces of MakeSkyCube in solid colours: front red, right green,
// back blue, left yellow, up cyan, down magenta.
inline std::vector<render::DrawItem> SkyItems(const std::shared_ptr<engine::Mesh>& mesh, int layer = 0,
                                              const std::string& shader = "Skybox/UndistortSkyMesh") {
    const Rgba faces[6] = {Colors::kRed, Colors::kGreen, Colors::kBlue, Colors::kYellow, Colors::kCyan,
                           Colors::kMagenta};
    std::vector<render::DrawItem> items;
    for (int i = 0; i < 6; ++i) {
        render::DrawItem item;
        item.mesh = mesh;
        item.subMesh = i;
        item.material = MakeMaterial(shader, SolidTexture(faces[i]));
        // The scale moves the faces from distance 1 to distance 10 around the origin, without
        // turning them.
        item.model = render::ModelMatrix(engine::Vec3::Zero, engine::Quat::Identity(), engine::Vector3(10.0f));
        item.layer = layer;
        items.push_back(std::move(item));
    }
    return items;
}

// A headless renderer with small eyes, or the test is skipped when this
// machine has no EGL.
class GlRendererTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, which is why the bodies
    // need no null check on the renderer.
    void SetUp() override {
        std::string error;
        renderer = render::GlRenderer::CreateHeadless(options, error);
        if (!renderer) GTEST_SKIP() << "no headless GL here: " << error;
    }

    std::vector<std::uint8_t> Eye(render::Eye eye = render::Eye::Left) { return renderer->ReadEyePixels(eye); }
    // Reads back the whole eye view for one pixel. To sample many points, call Eye once and index
    // the result with PixelAt.
    Rgba EyePixel(int x, int y, render::Eye eye = render::Eye::Left) {
        return PixelAt(Eye(eye), renderer->eyeSize(), x, y);
    }
    Rgba Center(render::Eye eye = render::Eye::Left) {
        return EyePixel(renderer->eyeSize().width / 2, renderer->eyeSize().height / 2, eye);
    }

    // SetUp reads this when it creates the renderer, so a derived fixture that wants other sizes
    // must change it in its constructor.
    render::GlRendererOptions options{{64, 64}, {128, 64}, 16, 16};
    std::unique_ptr<render::GlRenderer> renderer;
};

}  // namespace rendertest
