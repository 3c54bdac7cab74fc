// The lobby scene as the app assembles it, headless, against the local content
// service: from a fresh data folder the device registers and binds, its list
// downloads in order, and a render then shows on the eye sky meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "LobbyServiceFixture.h"
#include "binding/BindingHandshakeMasterV2.h"
#include "content/ContentServices.h"
#include "engine/Layers.h"
#include "engine/MeshRenderer.h"
#include "ui/VR_GuiMaster.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace {

using contentservice::Json;

class LobbyIntegrationTest : public lobbytest::LobbyServiceTest {
protected:
    static std::size_t FirstIndex(const std::vector<std::string>& list, const std::function<bool(const std::string&)>& f) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (f(list[i])) return i;
        }
        return list.size();
    }
    static std::size_t LastIndex(const std::vector<std::string>& list, const std::function<bool(const std::string&)>& f) {
        std::size_t last = 0;
        bool any = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (f(list[i])) {
                last = i;
                any = true;
            }
        }
        return any ? last : list.size();
    }
};

// A face file ends in "_" + eye + face + ".jpg".
bool IsFace(const std::string& path) {
    const std::size_t n = path.size();
    return n > 8 && path.compare(n - 4, 4, ".jpg") == 0 && path[n - 7] == '_' &&
           (path[n - 6] == 'l' || path[n - 6] == 'r') && std::string("rludfb").find(path[n - 5]) != std::string::npos;
}

TEST_F(LobbyIntegrationTest, AFreshDeviceBindsDownloadsItsListInOrderAndShowsARender) {
    engine.LoadScene(app::kMainLobbyScene);
    Frame();
    auto* sm = engine.FindObjectOfType<viewer::VR_SceneMaster>();
    auto* vm = engine.FindObjectOfType<viewer::VREMaster>();
    ASSERT_NE(sm, nullptr);
    ASSERT_NE(vm, nullptr);

    // The lobby registers a new device code.
    ASSERT_TRUE(RunUntil([&] { return service->Devices().size() == 1; }, 20.0));
    const std::string code = service->Devices()[0]["code"];
    ASSERT_FALSE(code.empty());
    std::string error;
    ASSERT_TRUE(service->SetDeviceVres(code, {"demo-harbour", "demo-gallery"}, error)) << error;
    // A branded lobby whose faces are the studio render's.
    Json lobby = {{"slug", "brand"}, {"modified", "2026-01-01T00:00:00Z"}};
    const char* faceKeys[] = {"right", "left", "top", "bottom", "front", "back"};
    const char* faceLetters = "rludfb";
    for (int f = 0; f < 6; ++f) {
        for (const char* eye : {"left", "right"}) {
            lobby[std::string(faceKeys[f]) + "_" + eye + "_eye"] =
                std::string("{base}/files/demo-studio/studio-main-1_") + eye[0] + faceLetters[f] + ".jpg";
        }
    }
    ASSERT_TRUE(service->SetDeviceFields(code, Json{{"lobby_info", lobby}}));
    ASSERT_TRUE(service->BindDevice(code, "owner@example.com", "Olive Owner"));

    // The periodic check learns that it is bound and hands the list over.
    ASSERT_TRUE(RunUntil([&] { return vm->vres && vm->vres->size() == 2; }, 30.0));
    ASSERT_TRUE(RunUntil(
        [&] { return !vm->IsDownloading() && vm->vres->at(0)->isLoaded && vm->vres->at(1)->isLoaded; }, 120.0));
    EXPECT_EQ(vm->vres->at(0)->slug, "demo-harbour");

    const std::vector<std::string> files = FileRequests();
    ASSERT_FALSE(files.empty());
    auto isLobby = [](const std::string& p) { return p.rfind("demo-studio/", 0) == 0; };
    auto isHarbour = [](const std::string& p) { return p.rfind("demo-harbour/", 0) == 0 && IsFace(p); };
    auto isGallery = [](const std::string& p) { return p.rfind("demo-gallery/", 0) == 0 && IsFace(p); };
    // Thumbnails and logos first, then the branded lobby, then each experience in list order.
    ASSERT_GE(files.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(files.begin(), files.begin() + 4),
              (std::vector<std::string>{"demo-harbour/harbour-pier-1.thumb.jpg", "company/zirko-demo.png",
                                        "demo-gallery/gallery-hall-1.thumb.jpg", "company/zirko-demo.png"}));
    EXPECT_EQ(FirstIndex(files, isLobby), 4u);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), isLobby), 12);
    EXPECT_LT(LastIndex(files, isLobby), FirstIndex(files, isHarbour));
    EXPECT_LT(LastIndex(files, isHarbour), FirstIndex(files, isGallery));
    EXPECT_EQ(std::count_if(files.begin(), files.end(), isHarbour), 3 * 12);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), isGallery), 2 * 12);
    // The files lie in the cache under their names.
    EXPECT_TRUE(std::filesystem::exists(tmp.file("data/harbour-pier-1_lf")));
    EXPECT_TRUE(std::filesystem::exists(tmp.file("data/demo-harbour.logo")));
    EXPECT_TRUE(std::filesystem::exists(tmp.file("data/brand_lob_rb")));
    EXPECT_TRUE(vm->brandedLobby && vm->brandedLobby->hasLoaded);
    EXPECT_TRUE(std::filesystem::exists(tmp.file("data/vrcss.dat")));

    // A render of it on the sky meshes, twelve decoded faces.
    vm->SetVREIdx(0);
    sm->guiMaster()->EnableFPRMode(false);
    ASSERT_TRUE(RunUntil(
        [&] {
            decoder->WaitUntilIdle(std::chrono::milliseconds(200));
            return vm->HasLoaded();
        },
        10.0));
    EXPECT_EQ(vm->CurFPRSlug(), "harbour-pier-1");
    auto* left = vm->LSkyMesh.get();
    auto* right = vm->RSkyMesh.get();
    ASSERT_TRUE(left && right);
    ASSERT_EQ(left->sharedMaterials.size(), 6u);
    ASSERT_EQ(right->sharedMaterials.size(), 6u);
    std::set<const engine::Texture*> faces;
    for (auto* renderer : {left, right}) {
        for (const auto& material : renderer->sharedMaterials) {
            const auto texture = material->mainTexture();
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->width(), 64);
            EXPECT_EQ(texture->height(), 64);
            faces.insert(texture.get());
        }
    }
    EXPECT_EQ(faces.size(), 12u);
    EXPECT_EQ(left->gameObject().layer(), engine::Layers::LSky);
    EXPECT_EQ(right->gameObject().layer(), engine::Layers::RSky);
}

}  // namespace
