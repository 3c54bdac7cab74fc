/*
 * Builds the sphere and half sphere a video is shown on, as a grid of columns and rows whose
 * triangles face the centre. Both shapes come from Build and differ in the range of u they cover;
 * PointAt turns each (u, v) into a position, and the same pair is stored as the texture
 * coordinate.
 */
#include "viewer/VideoSphereGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace viewer {

namespace {

// Columns between uFrom and uTo; rows from the bottom pole to the top one.
engine::MeshPtr Build(const char* name, float radius, float uFrom, float uTo, int columns, int rows) {
    // Needs at least one column and two rows, as the caps at both poles are attached to a ring;
    // the public builders raise smaller counts to their minimums.
    const auto cols = static_cast<std::uint32_t>(columns);
    // One more vertex than columns: on the full sphere the first and last share a position but
    // carry u 0 and 1, so the last column does not run back across the picture.
    const auto ringSize = cols + 1;
    const float fcols = static_cast<float>(columns);
    const float frows = static_cast<float>(rows);
    auto uOf = [&](float column) { return uFrom + (uTo - uFrom) * column / fcols; };

    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector2> uv;
    // 4 columns and 3 rows give 2 * 4 + 2 * 5 = 18 vertices.
    const std::size_t count = 2 * cols + static_cast<std::size_t>(rows - 1) * ringSize;
    vertices.reserve(count);
    uv.reserve(count);
    auto add = [&](float u, float v) {
        vertices.push_back(VideoSphereGeometry::PointAt(radius, u, v));
        uv.emplace_back(u, v);
    };
    // Bottom pole, one vertex per column; then the rings; then the top pole.
    const std::uint32_t bottom = 0;
    // A pole vertex takes the u of its column's middle; with 4 columns on the full sphere these
    // are 0.125, 0.375, 0.625 and 0.875.
    for (std::uint32_t c = 0; c < cols; ++c) add(uOf(static_cast<float>(c) + 0.5f), 0.0f);
    const std::uint32_t firstRing = cols;
    for (int r = 1; r < rows; ++r) {
        const float v = static_cast<float>(r) / frows;
        for (std::uint32_t c = 0; c <= cols; ++c) add(uOf(static_cast<float>(c)), v);
    }
    const std::uint32_t top = static_cast<std::uint32_t>(vertices.size());
    for (std::uint32_t c = 0; c < cols; ++c) add(uOf(static_cast<float>(c) + 0.5f), 1.0f);

    // A cell of lower-left a, upper-left b is (a, b, a+1), (b, b+1, a+1):
    // clockwise seen from the centre, as u grows to the right and v upwards.
    auto ring = [&](int r) { return firstRing + static_cast<std::uint32_t>(r - 1) * ringSize; };
    std::vector<std::uint32_t> triangles;
    // For 4 columns and 3 rows 6 * 4 * 2 = 48 indices, or 16 triangles: 4 in each cap and 8
    // between the rings.
    triangles.reserve(static_cast<std::size_t>(6) * cols * static_cast<std::size_t>(rows - 1));
    for (std::uint32_t c = 0; c < cols; ++c) {
        const std::uint32_t b = ring(1) + c;
        triangles.insert(triangles.end(), {b, b + 1, bottom + c});
    }
    // With two rows there is a single ring, so this loop adds nothing and the two caps meet.
    for (int r = 1; r + 1 < rows; ++r) {
        for (std::uint32_t c = 0; c < cols; ++c) {
            const std::uint32_t a = ring(r) + c;
            const std::uint32_t b = ring(r + 1) + c;
            triangles.insert(triangles.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
    }
    for (std::uint32_t c = 0; c < cols; ++c) {
        const std::uint32_t a = ring(rows - 1) + c;
        triangles.insert(triangles.end(), {a, top + c, a + 1});
    }

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    mesh->SetVertices(std::move(vertices));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(std::move(triangles), 0);
    return mesh;
}

}  // namespace

// The middle of the picture, (0.5, 0.5), lies straight ahead at (0, 0, radius); u 0.75 is 90
// degrees to the right at (radius, 0, 0), and v 1 is the top pole.
engine::Vector3 VideoSphereGeometry::PointAt(float radius, float u, float v) {
    const float longitude = (u - 0.5f) * 2.0f * engine::Mathf::PI;
    const float latitude = (v - 0.5f) * engine::Mathf::PI;
    const float ring = std::cos(latitude);
    return radius * engine::Vector3(ring * std::sin(longitude), std::sin(latitude), ring * std::cos(longitude));
}

engine::MeshPtr VideoSphereGeometry::BuildSphere(float radius, int longitudeSegments, int latitudeSegments) {
    return Build("VideoSphere", radius, 0.0f, 1.0f, std::max(longitudeSegments, kMinSphereLongitudeSegments),
                 std::max(latitudeSegments, kMinLatitudeSegments));
}

engine::MeshPtr VideoSphereGeometry::BuildHalfSphere(float radius, int longitudeSegments, int latitudeSegments) {
    // u from 0.25 to 0.75 is longitude -90 to 90 degrees, the half in front. The coordinates stay
    // those of the full sphere and are not stretched to 0..1.
    return Build("VideoHalfSphere", radius, 0.25f, 0.75f, std::max(longitudeSegments, kMinHalfLongitudeSegments),
                 std::max(latitudeSegments, kMinLatitudeSegments));
}

}  // namespace viewer
