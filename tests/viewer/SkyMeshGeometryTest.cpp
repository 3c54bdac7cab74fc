/*
 * Checks the generated sky meshes by their numbers: counts, vertex positions, winding and texture
 * coordinates. A six-face mesh holds one submesh per face, each a square grid with its own block
 * of vertices, in the order of kFaceCentres; the tests find a vertex by face offset plus row times
 * row length plus column. The viewer sits at the origin, so directions and winding are judged from
 * there.
 */
#include "viewer/SkyMeshGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace viewer {
namespace {

using engine::Vector3;

// For s segments a face has (s + 1) x (s + 1) vertices and 2 x s x s triangles. With s = 4 that is
// 25 vertices and 32 triangles, so 150 vertices for the six faces.
struct GeometryCase {
    SkyShape shape;
    int segments;
    std::size_t vertices;   // whole mesh
    std::size_t triangles;  // per face
};

class SkyMeshCounts : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(SkyMeshCounts, SixSeparateFacesOfTheGrid) {
    const GeometryCase& c = GetParam();
    engine::MeshPtr mesh = SkyMeshGeometry::BuildSixFace(c.shape, c.segments);
    ASSERT_EQ(mesh->subMeshCount(), 6);
    EXPECT_EQ(mesh->vertices().size(), c.vertices);
    EXPECT_EQ(mesh->uv().size(), c.vertices);
    const std::size_t perFace = c.vertices / 6;
    for (int f = 0; f < 6; ++f) {
        const auto& tris = mesh->GetTriangles(f);
        EXPECT_EQ(tris.size(), 3 * c.triangles) << "face " << f;
        // Each face indexes only its own block of vertices.
        for (std::uint32_t index : tris) {
            EXPECT_GE(index, f * perFace);
            EXPECT_LT(index, (f + 1) * perFace);
        }
    }
}

// 103 segments give 6 x 104 x 104 = 64,896 vertices, which 16-bit indices can still reach; 104
// segments give 66,150, which they cannot. The 128-segment case has 99,846 vertices and so needs
// the wider indices.
INSTANTIATE_TEST_SUITE_P(Counts, SkyMeshCounts,
                         ::testing::Values(GeometryCase{SkyShape::Sphere, 32, 6534, 2048},
                                           GeometryCase{SkyShape::Cube, 32, 6534, 2048},
                                           GeometryCase{SkyShape::Sphere, 1, 24, 2},
                                           GeometryCase{SkyShape::Cube, 4, 150, 32},
                                           // Above 103 segments the indices need 32 bits.
                                           GeometryCase{SkyShape::Sphere, 128, 6 * 129 * 129, 2 * 128 * 128}));

// The direction each face's centre must point at.
const Vector3 kFaceCentres[6] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(SkyMeshGeometry, FacesFaceTheirDirectionsInTableOrder) {
    // Two segments: vertex 4 of each face is the grid's centre.
    engine::MeshPtr mesh = SkyMeshGeometry::BuildSixFace(SkyShape::Cube, 2);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        // A 3 x 3 grid has 9 vertices, so face 2 starts at 18 and its centre is vertex 22.
        ExpectNear(mesh->vertices()[static_cast<std::size_t>(f * 9 + 4)], kFaceCentres[f]);
    }
}

TEST(SkyMeshGeometry, SphereVerticesLieOnTheUnitSphereWithCornersOnTheDiagonals) {
    engine::MeshPtr mesh = SkyMeshGeometry::BuildSixFace(SkyShape::Sphere, 32);
    for (const Vector3& v : mesh->vertices()) EXPECT_NEAR(glm::length(v), 1.0f, 1e-5f);
    // Front face corners: rows/columns 0 and 32 of a 33 x 33 grid.
    const float d = 1.0f / std::sqrt(3.0f);
    // The cube corner (-1, -1, 1) has length sqrt(3), so bringing it onto the unit sphere leaves
    // about 0.577 on each axis.
    ExpectNear(mesh->vertices()[0], {-d, -d, d});
    ExpectNear(mesh->vertices()[32], {d, -d, d});
    ExpectNear(mesh->vertices()[33 * 32], {-d, d, d});
    ExpectNear(mesh->vertices()[33 * 33 - 1], {d, d, d});
}

TEST(SkyMeshGeometry, CubeAndSingleSegmentSphereAreFlatSquaresAtDistanceOne) {
    // A one-segment sphere has only corners, and they stay at the cube's corners: on the unit
    // sphere they would lie about 0.577 along the face's axis and fail the distance check.
    for (auto [shape, segments] : {std::pair{SkyShape::Cube, 8}, std::pair{SkyShape::Sphere, 1}}) {
        engine::MeshPtr mesh = SkyMeshGeometry::BuildSixFace(shape, segments);
        const std::size_t perFace = mesh->vertices().size() / 6;
        for (int f = 0; f < 6; ++f) {
            for (std::size_t i = 0; i < perFace; ++i) {
                const Vector3& v = mesh->vertices()[static_cast<std::size_t>(f) * perFace + i];
                EXPECT_NEAR(glm::dot(v, kFaceCentres[f]), 1.0f, 1e-5f);
                EXPECT_LE(std::abs(v.x), 1.0f + 1e-5f);
                EXPECT_LE(std::abs(v.y), 1.0f + 1e-5f);
                EXPECT_LE(std::abs(v.z), 1.0f + 1e-5f);
            }
        }
    }
}

TEST(SkyMeshGeometry, EveryTriangleIsWoundToFaceTheCentre) {
    for (SkyShape shape : {SkyShape::Sphere, SkyShape::Cube}) {
        engine::MeshPtr mesh = SkyMeshGeometry::BuildSixFace(shape, 6);
        for (int f = 0; f < 6; ++f) {
            const auto& tris = mesh->GetTriangles(f);
            for (std::size_t t = 0; t < tris.size(); t += 3) {
                const Vector3& p0 = mesh->vertices()[tris[t]];
                const Vector3& p1 = mesh->vertices()[tris[t + 1]];
                const Vector3& p2 = mesh->vertices()[tris[t + 2]];
                // In the engine's left-handed frame a triangle whose cross
                // product points at the viewer runs clockwise for that viewer.
                const Vector3 n = glm::cross(p1 - p0, p2 - p0);
                // The mean of the three points is the direction from the origin to the triangle,
                // so a negative dot product means its normal points back at the viewer there.
                EXPECT_LT(glm::dot(n, (p0 + p1 + p2) / 3.0f), 0.0f) << "face " << f << " triangle " << t / 3;
            }
        }
    }
}

TEST(SkyMeshGeometry, FrontFaceOrderAndTextureCoordinates) {
    engine::MeshPtr face = SkyMeshGeometry::BuildFrontFace(SkyShape::Cube, 2);
    ASSERT_EQ(face->vertices().size(), 9u);
    // Row 0 is the bottom, column 0 the left, seen from the centre.
    ExpectNear(face->vertices()[0], {-1, -1, 1});
    ExpectNear(face->vertices()[2], {1, -1, 1});
    ExpectNear(face->vertices()[6], {-1, 1, 1});
    // Index 5 is row 1, column 2 of the 3 x 3 grid, hence (2/2, 1/2); index 7 is row 2, column 1,
    // hence (1/2, 2/2).
    EXPECT_EQ(face->uv()[5], engine::Vector2(1.0f, 0.5f));
    EXPECT_EQ(face->uv()[7], engine::Vector2(0.5f, 1.0f));
    // The first cell has corners 0 and 1 below, 3 and 4 above; its two triangles share the
    // diagonal from 3 to 1.
    const std::vector<std::uint32_t> firstCell{0, 3, 1, 3, 4, 1};
    const auto& tris = face->GetTriangles(0);
    EXPECT_EQ(std::vector<std::uint32_t>(tris.begin(), tris.begin() + 6), firstCell);
}

TEST(SkyMeshGeometry, AdjacentSphereFacesMeetWithoutGaps) {
    engine::MeshPtr mesh = SkyMeshGeometry::BuildSixFace(SkyShape::Sphere, 16);
    // 16 segments need 17 vertices per side. The right face is second in the table, so its block
    // starts at 289: in row 0, front vertex 16 must coincide with vertex 289.
    const std::size_t perFace = 17 * 17;
    // The right column of the front face is the left column of the right face.
    for (int r = 0; r <= 16; ++r) {
        const Vector3& front = mesh->vertices()[static_cast<std::size_t>(r * 17 + 16)];
        const Vector3& right = mesh->vertices()[perFace + static_cast<std::size_t>(r * 17)];
        ExpectNear(front, right);
    }
}

}  // namespace
}  // namespace viewer
