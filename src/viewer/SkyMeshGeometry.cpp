/*
 * Generates the sky geometry from one front-facing grid. The single-face builder hands that grid
 * straight to a mesh, while the six-face builder rotates a copy of it for each face and shifts the
 * copied indices to match. No state is kept between calls, so each call returns a new mesh.
 */
#include "viewer/SkyMeshGeometry.h"

#include <cmath>
#include <string>
#include <vector>

namespace viewer {

namespace {

struct FaceData {
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector2> uv;
    std::vector<std::uint32_t> triangles;
};

FaceData Front(SkyShape shape, int segments) {
    const int s = segments < 1 ? 1 : segments;
    // A sphere with one segment stays a flat quad: such a face has only its four corners, and
    // normalizing them would merely shrink it to about 0.577 of its size.
    const bool round = shape == SkyShape::Sphere && s > 1;
    const auto side = static_cast<std::size_t>(s + 1);
    FaceData face;
    face.vertices.reserve(side * side);
    face.uv.reserve(side * side);
    // Float division throughout: integer steps would collapse the grid.
    const float fs = static_cast<float>(s);
    for (int r = 0; r <= s; ++r) {
        for (int c = 0; c <= s; ++c) {
            const float x = -1.0f + 2.0f * static_cast<float>(c) / fs;
            const float y = -1.0f + 2.0f * static_cast<float>(r) / fs;
            engine::Vector3 p(x, y, 1.0f);
            // Dividing by the length of (x, y, 1) puts the point on the unit sphere: the corner
            // (1, 1, 1) becomes about (0.577, 0.577, 0.577).
            if (round) p /= std::sqrt(x * x + y * y + 1.0f);
            face.vertices.push_back(p);
            face.uv.emplace_back(static_cast<float>(c) / fs, static_cast<float>(r) / fs);
        }
    }
    face.triangles.reserve(static_cast<std::size_t>(6 * s * s));
    const auto stride = static_cast<std::uint32_t>(s + 1);
    for (int r = 0; r < s; ++r) {
        for (int c = 0; c < s; ++c) {
            const std::uint32_t a = static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
            const std::uint32_t b = a + stride;
            // With s = 2 the stride is 3, so the first cell gives (0, 3, 1) and (3, 4, 1). Both
            // triangles must keep the same winding, which decides the side they are seen from.
            face.triangles.insert(face.triangles.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
    }
    return face;
}

}  // namespace

// A face number outside 1 to 5, including 0, gives the identity and so the front face.
engine::Quaternion SkyMeshGeometry::FaceRotation(int face) {
    switch (face) {
        case 1: return engine::Quat::Euler(0.0f, 90.0f, 0.0f);
        case 2: return engine::Quat::Euler(0.0f, 180.0f, 0.0f);
        case 3: return engine::Quat::Euler(0.0f, 270.0f, 0.0f);
        case 4: return engine::Quat::Euler(-90.0f, 0.0f, 0.0f);
        case 5: return engine::Quat::Euler(90.0f, 0.0f, 0.0f);
        default: return engine::Quat::Identity();
    }
}

engine::MeshPtr SkyMeshGeometry::BuildFrontFace(SkyShape shape, int segments) {
    FaceData face = Front(shape, segments);
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "SkyFace";
    mesh->SetVertices(std::move(face.vertices));
    mesh->SetUV(std::move(face.uv));
    mesh->SetTriangles(std::move(face.triangles), 0);
    return mesh;
}

engine::MeshPtr SkyMeshGeometry::BuildSixFace(SkyShape shape, int segments) {
    const FaceData front = Front(shape, segments);
    const std::size_t perFace = front.vertices.size();
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector2> uv;
    vertices.reserve(perFace * kFaceCount);
    uv.reserve(perFace * kFaceCount);
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "SkyMesh";
    mesh->SetSubMeshCount(kFaceCount);
    std::vector<std::vector<std::uint32_t>> subMeshes(kFaceCount);
    for (int f = 0; f < kFaceCount; ++f) {
        const engine::Quaternion q = FaceRotation(f);
        // Indices of a face start after the vertices already stored: with 32 segments a face has
        // 33 * 33 = 1089 vertices, so face 2 starts at 2178.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (std::size_t i = 0; i < perFace; ++i) {
            vertices.push_back(q * front.vertices[i]);
            uv.push_back(front.uv[i]);
        }
        auto& tris = subMeshes[static_cast<std::size_t>(f)];
        tris.reserve(front.triangles.size());
        for (std::uint32_t index : front.triangles) tris.push_back(base + index);
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetUV(std::move(uv));
    for (int f = 0; f < kFaceCount; ++f) mesh->SetTriangles(std::move(subMeshes[static_cast<std::size_t>(f)]), f);
    return mesh;
}

}  // namespace viewer
