// Frame time of the phone-in-viewer render on the headless GL backend, and
// the upload time of a render's twelve sky faces. Informational: on llvmpipe
// these measure the CPU rasteriser.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "render/GlRenderer.h"

#include "CheckedReporter.h"

namespace {

// One RGBA face is 1536 x 1536 x 4 = 9437184 bytes, or 9 MiB, so a round of twelve uploads 108
// MiB.
constexpr int kFaceSide = 1536;

// Six faces of s x s cells on the unit sphere, one sub-mesh each.
std::shared_ptr<engine::Mesh> SkySphere(int s) {
    // Each face is first built on the plane z = 1 and then turned into place: four turns about the
    // up axis and two about the right axis. The index here is also the sub-mesh number.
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
        // Index of this face's first vertex. With s = 32 a face has 33 x 33 = 1089 vertices, so
        // face 2 starts at 2178. Faces share no vertices along their edges, because each needs its
        // own UV range from 0 to 1.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (int r = 0; r <= s; ++r) {
            for (int c = 0; c <= s; ++c) {
                // Maps column and row from 0..s to -1..1, so c = 16 of 32 gives 0. Normalising
                // then pushes the point from the cube face onto the unit sphere.
                engine::Vector3 p(-1.0f + 2.0f * c / s, -1.0f + 2.0f * r / s, 1.0f);
                vertices.push_back(rotations[face] * glm::normalize(p));
                uv.emplace_back(static_cast<float>(c) / s, static_cast<float>(r) / s);
            }
        }
        std::vector<std::uint32_t> tris;
        for (int r = 0; r < s; ++r) {
            for (int c = 0; c < s; ++c) {
                // Here a is a cell's corner and b the vertex one row further. For s = 32, r = 1, c
                // = 2 they are base + 35 and base + 68, giving the triangles (35, 68, 36) and (68,
                // 69, 36) relative to base.
                std::uint32_t a = base + static_cast<std::uint32_t>(r * (s + 1) + c);
                std::uint32_t b = a + static_cast<std::uint32_t>(s + 1);
                tris.insert(tris.end(), {a, b, a + 1, b, b + 1, a + 1});
            }
        }
        mesh->SetTriangles(std::move(tris), face);
    }
    // The arrays are moved out only after the last face, since base is read from the size of the
    // growing vertex array.
    mesh->SetVertices(std::move(vertices));
    mesh->SetUV(std::move(uv));
    return mesh;
}

engine::TexturePtr Face(int seed, int side = kFaceSide) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // The casts wrap at 256: seed 7 starts red at 280 - 256 = 24. Blue is seed x 20, at most
        // 220 for seeds 0 to 11, so it does not wrap and the twelve faces all differ.
        px[i] = static_cast<std::uint8_t>(i / 4 + static_cast<std::size_t>(seed) * 40);
        px[i + 1] = static_cast<std::uint8_t>(i / 4096);
        px[i + 2] = static_cast<std::uint8_t>(seed * 20);
        px[i + 3] = 255;
    }
    return std::make_shared<engine::Texture>(side, side, std::move(px));
}

std::unique_ptr<render::GlRenderer> MakeRenderer(benchmark::State& state) {
    std::string error;
    auto renderer = render::GlRenderer::CreateHeadless({{1024, 1024}, {1920, 1080}, 40, 40}, error);
    // The reason is reported here, so callers only have to return when they get null.
    if (!renderer) benchsupport::Unavailable(state, "no headless GL: " + error);
    return renderer;
}

void BM_SideBySideDistortedFrame(benchmark::State& state) {
    auto renderer = MakeRenderer(state);
    if (!renderer) return;
    constexpr int kLeftSky = 8;
    constexpr int kRightSky = 9;
    // One mesh serves all twelve sky items; they differ in sub-mesh, material, texture and layer.
    auto sky = SkySphere(32);
    std::vector<render::DrawItem> items;
    for (int eye = 0; eye < 2; ++eye) {
        for (int face = 0; face < 6; ++face) {
            render::DrawItem item;
            item.mesh = sky;
            item.subMesh = face;
            auto material = std::make_shared<engine::Material>("Skybox/UndistortSkyMesh");
            // Seeds 0 to 5 go to the left eye and 6 to 11 to the right, so the frame samples
            // twelve separate full-size textures.
            material->SetMainTexture(Face(eye * 6 + face));
            material->SetFloat("_Rotation", 180.0f);
            item.material = material;
            item.model = render::ModelMatrix(engine::Vec3::Zero, engine::Quat::Identity(), engine::Vector3(950.0f));
            item.layer = eye == 0 ? kLeftSky : kRightSky;
            items.push_back(std::move(item));
        }
    }
    auto quad = std::make_shared<engine::Mesh>();
    quad->SetVertices({{-0.5f, -0.1f, 0}, {-0.5f, 0.1f, 0}, {0.5f, -0.1f, 0}, {0.5f, 0.1f, 0}});
    quad->SetUV({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    quad->SetTriangles({0, 1, 2, 1, 3, 2}, 0);
    for (int i = 0; i < 20; ++i) {
        render::DrawItem item;
        item.mesh = quad;
        auto material = std::make_shared<engine::Material>("UI/Default");
        material->SetMainTexture(engine::Texture::Solid(256, 64, 255, 255, 255, 200));
        item.material = material;
        // Angles run from -60 degrees at i = 0 to 54 at i = 19, and i % 4 spreads the labels over
        // four heights, 0 to 0.9. The alpha of 200 in their textures makes them translucent.
        const float angle = static_cast<float>(i - 10) * 6.0f;
        item.model = render::ModelMatrix({3.0f * std::sin(angle * engine::Mathf::Deg2Rad), 0.3f * (i % 4), 3.0f},
                                         engine::Quat::Euler(0, angle, 0));
        item.layer = 5;
        item.sortingOrder = i;
        items.push_back(std::move(item));
    }
    const auto& profile = renderer->viewerProfile();
    render::RenderCamera left;
    left.fov = render::EyeFrustum(profile, render::Eye::Left);
    left.position = {render::EyeOffsetX(profile, render::Eye::Left), 0, 0};
    // Clears only the other eye's sky bit, so each eye draws six of the twelve sky items and all
    // twenty labels.
    left.cullingMask = ~(1u << kRightSky);
    render::RenderCamera right;
    right.fov = render::EyeFrustum(profile, render::Eye::Right);
    right.position = {render::EyeOffsetX(profile, render::Eye::Right), 0, 0};
    right.cullingMask = ~(1u << kLeftSky);
    float yaw = 0.0f;
    for (auto _ : state) {
        // One degree per frame keeps the view changing, so the result is not tied to a single
        // direction.
        yaw += 1.0f;
        left.rotation = right.rotation = engine::Quat::Euler(0, yaw, 0);
        renderer->RenderEye(render::Eye::Left, left, items);
        renderer->RenderEye(render::Eye::Right, right, items);
        renderer->Composite();
        // GL calls may return before the work is done. Waiting inside the loop charges each frame
        // with its own rendering instead of leaving it to a later one.
        glFinish();
    }
}
BENCHMARK(BM_SideBySideDistortedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UploadTwelveFaces(benchmark::State& state) {
    auto renderer = MakeRenderer(state);
    if (!renderer) return;
    std::vector<engine::TexturePtr> faces;
    // Paired with an empty draw list, this camera gives the renderer an eye pass in which to
    // delete textures without drawing any items.
    const render::RenderCamera nothing;
    for (auto _ : state) {
        state.PauseTiming();
        // The last round's faces die here; the renderer deletes their GL
        // textures at its next eye, as it does after a render change.
        faces.clear();
        renderer->RenderEye(render::Eye::Left, nothing, {});
        // Finishes the deletions while the timer is paused, so they do not leak into the upload
        // time.
        glFinish();
        for (int i = 0; i < 12; ++i) faces.push_back(Face(i));
        state.ResumeTiming();
        for (const auto& face : faces) renderer->Upload(face);
        glFinish();
        state.PauseTiming();
        // Exactly twelve are expected: more would mean the last round's textures are still held,
        // fewer that an upload did not take place.
        if (renderer->residentTextureCount() != faces.size()) {
            state.SkipWithError("the GPU does not hold exactly this round's twelve faces");
            break;
        }
        state.ResumeTiming();
    }
    // Five iterations count 5 x 12 x 9437184 = 566231040 bytes, from which the library derives the
    // throughput.
    state.SetBytesProcessed(state.iterations() * 12 * kFaceSide * kFaceSide * 4);
}
// At least two rounds, so one of them frees the faces of the one before.
BENCHMARK(BM_UploadTwelveFaces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
