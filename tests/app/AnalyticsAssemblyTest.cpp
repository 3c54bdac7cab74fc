/*
 * Starts the application headless, loads the first scene by hand, runs three fixed steps and then
 * looks at what the scene holds: the catalogue, its two sky meshes and the analytics singletons.
 * The singletons are reached through static calls, so the checks run while the application is
 * still alive. Triangles does the counting for the mesh checks.
 */
#include "app/AnalyticsAssembly.h"

#include <gtest/gtest.h>

#include "analytics/SegmentioClient.h"
#include "analytics/ZAHeatmapAnalytics.h"
#include "analytics/ZirkoAnalytics.h"
#include "app/Application.h"
#include "engine/MeshCollider.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "viewer/VREMaster.h"
#include "support/TempDir.h"

namespace {

// Sums over the sub-meshes, each giving a flat index list with three entries per triangle.
std::size_t Triangles(const engine::Mesh& mesh) {
    std::size_t n = 0;
    for (int i = 0; i < mesh.subMeshCount(); ++i) n += mesh.GetTriangles(i).size() / 3;
    return n;
}

TEST(AnalyticsAssemblyTest, LobbyCarriesTheAnalyticsAndALeftSkyTheHeatmapCanRead) {
    testsupport::TempDir dir;
    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.file("data");
    options.fixedDt = 0.02;
    std::string error;
    auto application = app::Application::Create(options, error);
    ASSERT_TRUE(application) << error;
    // Run is not used here, so the test has to load the scene and step the engine itself.
    application->engine().LoadScene(0);
    for (int i = 0; i < 3; ++i) application->engine().Step();

    viewer::VREMaster* catalogue = viewer::VREMaster::instance();
    ASSERT_NE(catalogue, nullptr);
    engine::MeshRenderer* leftSky = catalogue->LSkyMesh.get();
    engine::MeshRenderer* rightSky = catalogue->RSkyMesh.get();
    ASSERT_TRUE(leftSky && rightSky);
    engine::SceneObject* left = &leftSky->gameObject();
    engine::SceneObject* right = &rightSky->gameObject();
    EXPECT_NE(left->GetComponent<engine::MeshCollider>(), nullptr);
    EXPECT_EQ(right->GetComponent<engine::MeshCollider>(), nullptr);
    // 6912 triangles on the left against 12288 on the right; the sums take the sub-meshes
    // together, so the split between them goes unchecked.
    EXPECT_EQ(Triangles(*left->GetComponent<engine::MeshFilter>()->sharedMesh), 6u * 1152u);
    EXPECT_EQ(Triangles(*right->GetComponent<engine::MeshFilter>()->sharedMesh), 6u * 2048u);

    EXPECT_TRUE(analytics::ZirkoAnalytics::HasInstance());
    EXPECT_TRUE(analytics::ZAHeatmapAnalytics::HasInstance());
    EXPECT_TRUE(catalogue->zirkoAnalytics);  // the catalogue found the recorder
    // No analytics host or write key in the settings: no usage-event client, nothing sent.
    EXPECT_FALSE(analytics::Segmentio::Analytics::Client());
}

}  // namespace
