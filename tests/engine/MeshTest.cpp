/*
 * Checks the bookkeeping of a mesh: a revision number that rises with each kind of change,
 * sub-meshes that appear when written to, bounds worked out from the vertices, and a count of live
 * meshes.
 */
#include "engine/Mesh.h"

#include <gtest/gtest.h>

using engine::Mesh;
using engine::Vector3;

TEST(MeshTest, EveryChangeBumpsTheRevision) {
    Mesh mesh;
    std::uint64_t last = mesh.revision();
    // Moves last forward after each check, so every step is compared with the one before it and
    // not with the start. Only a rise is required, not a step of one.
    auto expectBumped = [&](const char* what) {
        EXPECT_GT(mesh.revision(), last) << what;
        last = mesh.revision();
    };
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    expectBumped("vertices");
    mesh.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    expectBumped("normals");
    mesh.SetUV({{0, 0}, {1, 0}, {0, 1}});
    expectBumped("uv");
    mesh.SetColors({engine::Color::White(), engine::Color::White(), engine::Color::White()});
    expectBumped("colours");
    mesh.SetTriangles({0, 1, 2}, 0);
    expectBumped("triangles");
    mesh.SetSubMeshCount(2);
    expectBumped("sub-mesh count");
    mesh.MarkChanged();
    expectBumped("marked");
}

TEST(MeshTest, SubMeshesGrowOnDemandAndMissingOnesAreEmpty) {
    Mesh mesh;
    // Writing index 2 on an empty mesh creates sub-meshes 0 and 1 as well, both empty.
    mesh.SetTriangles({0, 1, 2}, 2);
    EXPECT_EQ(mesh.subMeshCount(), 3);
    EXPECT_TRUE(mesh.GetTriangles(0).empty());
    EXPECT_EQ(mesh.GetTriangles(2).size(), 3u);
    EXPECT_TRUE(mesh.GetTriangles(3).empty());
    EXPECT_TRUE(mesh.GetTriangles(-1).empty());
    // A negative index is ignored and does not change the count.
    mesh.SetTriangles({0}, -1);
    EXPECT_EQ(mesh.subMeshCount(), 3);
    mesh.SetSubMeshCount(1);
    EXPECT_EQ(mesh.subMeshCount(), 1);
    EXPECT_TRUE(mesh.GetTriangles(2).empty());
}

TEST(MeshTest, BoundsEncloseTheVertices) {
    Mesh mesh;
    mesh.SetVertices({{-1, 2, 0}, {3, -2, 1}, {0, 0, 5}});
    EXPECT_EQ(mesh.bounds().min(), Vector3(-1, -2, 0));
    EXPECT_EQ(mesh.bounds().max(), Vector3(3, 2, 5));
    EXPECT_EQ(mesh.bounds().center, Vector3(1, 0, 2.5f));
    // Without vertices the bounds must shrink to size zero and not keep the old box.
    mesh.SetVertices({});
    EXPECT_EQ(mesh.bounds().size(), Vector3(0));
}

TEST(MeshTest, LiveCountFollowsMeshes) {
    const auto before = Mesh::LiveCount();
    {
        auto a = std::make_shared<Mesh>();
        auto b = std::make_shared<Mesh>();
        EXPECT_EQ(Mesh::LiveCount(), before + 2);
    }
    EXPECT_EQ(Mesh::LiveCount(), before);
}
