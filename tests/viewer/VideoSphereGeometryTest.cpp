/*
 * Checks the sphere and half-sphere meshes that a 360 or 180 degree video is drawn on, looking
 * only at the vertices, texture coordinates and indices they hold. Make builds either shape at one
 * radius, so the tests can run the same checks on both. Nearest turns a direction into a vertex
 * index, which links a place on the sphere to its texture coordinate. The tests cover counts and
 * degenerate triangles, then the mapping of the frame, the winding, and last the agreement between
 * the two shapes.
 */
#include "viewer/VideoSphereGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace viewer {
namespace {

using engine::Vector2;
using engine::Vector3;

// At this size neighbouring floats lie about 6e-5 apart, so position tolerances such as 1e-2 leave
// room for rounding while staying far below the spacing of the vertices.
constexpr float kRadius = 900.0f;
constexpr float kDegrees = 180.0f / 3.14159265358979f;

engine::MeshPtr Make(bool half, int longitude, int latitude) {
    return half ? VideoSphereGeometry::BuildHalfSphere(kRadius, longitude, latitude)
                : VideoSphereGeometry::BuildSphere(kRadius, longitude, latitude);
}

struct CountCase {
    bool half;
    int longitude, latitude;
    // Each pole fan has one triangle per column and each band between two rings has two, so the
    // total is 2 * longitude * (latitude - 1). For 8 by 4 that is 16 in the fans and 32 in the two
    // bands, 48 in all.
    std::size_t vertices, triangles;
};

class VideoSphereCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(VideoSphereCounts, RingsAndPoleFansOnTheRadiusWithoutDegenerateTriangles) {
    const CountCase& c = GetParam();
    engine::MeshPtr mesh = Make(c.half, c.longitude, c.latitude);
    ASSERT_EQ(mesh->subMeshCount(), 1);
    EXPECT_EQ(mesh->vertices().size(), c.vertices);
    EXPECT_EQ(mesh->uv().size(), c.vertices);
    const auto& tris = mesh->GetTriangles(0);
    // Fatal on a mismatch, because the loop below reads indices in threes and relies on a whole
    // number of triangles.
    ASSERT_EQ(tris.size(), 3 * c.triangles);
    for (const Vector3& v : mesh->vertices()) EXPECT_NEAR(glm::length(v), kRadius, kRadius * 1e-5f);
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        // Checked before the indices are used, so a bad one stops the test instead of reading past
        // the vertex array.
        ASSERT_LT(std::max({tris[t], tris[t + 1], tris[t + 2]}), mesh->vertices().size());
        const Vector3& p0 = mesh->vertices()[tris[t]];
        const Vector3& p1 = mesh->vertices()[tris[t + 1]];
        const Vector3& p2 = mesh->vertices()[tris[t + 2]];
        // The cross product's length is twice the triangle's area. It drops to zero when two
        // corners coincide, as they would if the pole rows were built from full quads.
        EXPECT_GT(glm::length(glm::cross(p1 - p0, p2 - p0)), 1e-3f) << "triangle " << t / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, VideoSphereCounts,
    ::testing::Values(
        // Two pole fans of one vertex per column, latitude - 1 rings of longitude + 1.
        CountCase{false, 8, 4, 2 * 8 + 3 * 9, 2 * 8 * 3}, CountCase{false, 64, 32, 2 * 64 + 31 * 65, 2 * 64 * 31},
        CountCase{true, 4, 2, 2 * 4 + 1 * 5, 2 * 4 * 1}, CountCase{true, 32, 32, 2 * 32 + 31 * 33, 2 * 32 * 31},
        // Below the minimums: three columns (two for the half) and two rows.
        CountCase{false, 1, 0, 2 * 3 + 1 * 4, 2 * 3 * 1}, CountCase{true, -5, 1, 2 * 2 + 1 * 3, 2 * 2 * 1}));

// The vertex nearest to the direction.
std::size_t Nearest(const engine::Mesh& mesh, const Vector3& direction) {
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < mesh.vertices().size(); ++i) {
        // The direction must have unit length, since it is scaled by the radius to give the target
        // point.
        const float d = glm::distance(mesh.vertices()[i], kRadius * direction);
        // Strictly less keeps the lowest index when several vertices share a point, as they do at
        // a pole.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    EXPECT_LT(bestDistance, 1e-2f) << "a vertex lies in that direction";
    return best;
}

TEST(VideoSphereGeometry, AheadIsTheMiddleOfTheFrameRightIsFurtherAlongAndUpIsTheTop) {
    struct Case {
        Vector3 direction;
        float u, v;  // u < 0: any u (a pole)
        bool onHalf;
    };
    const std::vector<Case> cases{
        {{0, 0, 1}, 0.5f, 0.5f, true},
        {{1, 0, 0}, 0.75f, 0.5f, true},
        {{-1, 0, 0}, 0.25f, 0.5f, true},
        {{std::sqrt(0.5f), 0, std::sqrt(0.5f)}, 0.625f, 0.5f, true},
        {{0, std::sqrt(0.5f), std::sqrt(0.5f)}, 0.5f, 0.75f, true},
        {{0, -std::sqrt(0.5f), std::sqrt(0.5f)}, 0.5f, 0.25f, true},
        {{0, 1, 0}, -1.0f, 1.0f, true},
        {{0, -1, 0}, -1.0f, 0.0f, true},
    };
    // Column and row counts that put a vertex on each direction.
    for (const bool half : {false, true}) {
        // Both grids step by 22.5 degrees: 8 columns over 180, 16 over 360, and 8 rows over 180.
        // The 45 degree directions therefore fall on the second step from the middle. Expected u
        // is 0.5 + longitude / 360, so 45 degrees right gives 0.625.
        engine::MeshPtr mesh = Make(half, half ? 8 : 16, 8);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (half ? "half" : "whole") << " sphere, direction " << c.direction.x
                                            << " " << c.direction.y << " " << c.direction.z);
            const Vector2 uv = mesh->uv()[Nearest(*mesh, c.direction)];
            if (c.u >= 0.0f) {
                EXPECT_NEAR(uv.x, c.u, 1e-5f);
            }
            EXPECT_NEAR(uv.y, c.v, 1e-5f);
        }
    }
    // Behind is the seam: both ends of the frame meet there.
    engine::MeshPtr whole = Make(false, 16, 8);
    // Two vertices must share the point behind, one with each end of u. With a single shared
    // vertex the last column would run backwards through nearly the whole frame. The comparison
    // also fixes their order in the mesh.
    std::vector<float> seam;
    for (std::size_t i = 0; i < whole->vertices().size(); ++i) {
        if (glm::distance(whole->vertices()[i], Vector3(0, 0, -kRadius)) < 1e-2f) seam.push_back(whole->uv()[i].x);
    }
    EXPECT_EQ(seam, (std::vector<float>{0.0f, 1.0f}));
}

TEST(VideoSphereGeometry, EveryVertexSitsWhereItsTextureCoordinateSays) {
    // Longitude from ahead towards the right, latitude from the horizon up.
    for (const bool half : {false, true}) {
        engine::MeshPtr mesh = Make(half, 24, 12);
        for (std::size_t i = 0; i < mesh->vertices().size(); ++i) {
            const Vector3 p = mesh->vertices()[i] / kRadius;
            const Vector2 uv = mesh->uv()[i];
            // Rounding can leave p.y slightly beyond 1, where asin would return NaN.
            const float latitude = std::asin(std::clamp(p.y, -1.0f, 1.0f)) * kDegrees;
            EXPECT_NEAR(latitude, (uv.y - 0.5f) * 180.0f, 1e-2f) << "vertex " << i;
            // With 15 degree rows the ring next to a pole has |y| of about 0.966, so only the
            // poles are skipped.
            if (std::abs(p.y) > 0.9999f) continue;  // a pole has every longitude
            float longitude = std::atan2(p.x, p.z) * kDegrees;
            const float expected = (uv.x - 0.5f) * 360.0f;
            // Straight behind, atan2 gives +180 or -180 depending on the sign of a tiny x, so the
            // side is taken from the texture coordinate.
            if (std::abs(std::abs(expected) - 180.0f) < 1e-3f) longitude = std::copysign(180.0f, expected);
            EXPECT_NEAR(longitude, expected, 1e-2f) << "vertex " << i;
        }
    }
}

TEST(VideoSphereGeometry, EveryTriangleIsWoundToFaceTheCentre) {
    for (const bool half : {false, true}) {
        // The 3 by 2 grid has a single ring and so consists of the two fans alone; the larger
        // grids add bands of quads.
        for (const auto& [longitude, latitude] : {std::pair{3, 2}, std::pair{8, 5}, std::pair{64, 32}}) {
            engine::MeshPtr mesh = Make(half, longitude, latitude);
            const auto& tris = mesh->GetTriangles(0);
            // The sphere is centred on the origin, so the sum of the corners points outward and
            // the cross product must oppose it. Zero counts as a failure too.
            int outward = 0;
            for (std::size_t t = 0; t < tris.size(); t += 3) {
                const Vector3& p0 = mesh->vertices()[tris[t]];
                const Vector3& p1 = mesh->vertices()[tris[t + 1]];
                const Vector3& p2 = mesh->vertices()[tris[t + 2]];
                // In the engine's left-handed frame a triangle whose cross
                // product points at the viewer runs clockwise for that viewer.
                if (glm::dot(glm::cross(p1 - p0, p2 - p0), p0 + p1 + p2) >= 0.0f) ++outward;
            }
            EXPECT_EQ(outward, 0) << (half ? "half" : "whole") << " sphere " << longitude << " x " << latitude;
        }
    }
}

TEST(VideoSphereGeometry, TheHalfSphereIsTheFrontOfTheWholeOne) {
    // 16 columns over 180 degrees and 32 over 360 both step by 11.25 degrees, so the half's
    // vertices coincide with vertices of the whole.
    engine::MeshPtr halfMesh = Make(true, 16, 8);
    engine::MeshPtr whole = Make(false, 32, 8);
    float minX = 0.0f, maxX = 0.0f;
    for (std::size_t i = 0; i < halfMesh->vertices().size(); ++i) {
        const Vector3& p = halfMesh->vertices()[i];
        const Vector2 uv = halfMesh->uv()[i];
        EXPECT_GE(p.z, -1e-3f) << "nothing behind the viewer";
        EXPECT_GE(uv.x, 0.25f);
        EXPECT_LE(uv.x, 0.75f);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        // The whole sphere of twice the columns has the same point with the
        // same coordinates (a pole has many: each column's fan vertex).
        if (std::abs(p.y) > 0.9999f * kRadius) continue;
        // Nearest itself reports a failure when the whole sphere has no vertex at this point.
        const std::size_t j = Nearest(*whole, p / kRadius);
        EXPECT_NEAR(whole->uv()[j].x, uv.x, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(whole->uv()[j].y, uv.y, 1e-5f) << "vertex " << i;
    }
    EXPECT_NEAR(minX, -kRadius, 1e-2f) << "it reaches the left";
    EXPECT_NEAR(maxX, kRadius, 1e-2f) << "and the right";
}

}  // namespace
}  // namespace viewer
