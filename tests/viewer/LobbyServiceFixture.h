#pragma once
// The lobby scene as the app assembles it, headless, against the local content
// service started in-process on loopback: a fresh data folder, the one set of
// platform services, the manual clock driven frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "content-service/ContentService.h"
#include "content/Configuration.h"
#include "content/TexUtils.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/DataFolders.h"
#include "platform/FaceDecoderPool.h"
#include "platform/FakeDeviceBridge.h"
#include "platform/HttpClient.h"
#include "platform/PreferencesStore.h"
#include "platform/Services.h"
#include "support/TempDir.h"

namespace lobbytest {

class LobbyServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        contentservice::Options options;
        options.dataDir = tmp.path() / "service";
        options.generate = true;
        options.faceSize = 64;
        service = std::make_unique<contentservice::ContentService>(options);
        ASSERT_TRUE(service->Start()) << service->error();
        std::string error;
        ASSERT_TRUE(service->SetShowcase({}, error)) << error;  // only the device's own list downloads

        std::filesystem::create_directories(tmp.path() / "data");
        std::filesystem::create_directories(tmp.path() / "app");
        folders = platform::DataFolders::Open(tmp.file("data"), tmp.file("app"), error);
        ASSERT_TRUE(folders) << error;
        prefs = platform::PreferencesStore::Open(tmp.file("data/prefs.db"), error);
        ASSERT_TRUE(prefs) << error;
        // A device that has run before: no first-launch tutorial over the lobby.
        prefs->SetInt("isFirstLaunch", 0);
        engine.AddFrameService(http);
        decoder = std::make_unique<platform::FaceDecoderPool>(engine.inbox(), "FprTexPtrReceiver");

        platform::Services s = MoreServices();
        s.preferences = prefs.get();
        s.http = &http;
        s.device = &device;
        s.faceDecoder = decoder.get();
        s.persistentDataPath = folders->persistentDataPath();
        s.appDataPath = folders->appDataPath();
        services = std::make_unique<platform::ScopedServices>(s);
        content::Configuration::SetContentHost(service->BaseUrl());
        content::TexUtils::Init();
        app::RegisterScenes(engine);
    }
    void TearDown() override {
        engine.ApplicationQuit();
        decoder->Stop();
        engine.RemoveFrameService(http);
        services.reset();
        content::Configuration::ResetSettings();
        if (service) service->Stop();
    }
    // Services a fixture adds to the common set.
    virtual platform::Services MoreServices() { return {}; }

    void Frame() {
        if (http.activeCount() > 0) http.WaitForActivity(5);
        clock.Advance(0.02);
        engine.Step();
    }
    // Frames until `done` holds, at most `seconds` of game time.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const int frames = static_cast<int>(seconds / 0.02);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void RunFor(double seconds) {
        const int frames = static_cast<int>(seconds / 0.02 + 0.5);
        for (int i = 0; i < frames; ++i) Frame();
    }
    // The device code the lobby registered with the service.
    std::string RegisteredDevice() {
        if (!RunUntil([&] { return service->Devices().size() == 1; }, 20.0)) return {};
        return service->Devices()[0]["code"];
    }
    std::vector<std::string> FileRequests() const {
        std::vector<std::string> out;
        for (const auto& r : service->Requests()) {
            if (r.path.rfind("/files/", 0) == 0) out.push_back(r.path.substr(7));
        }
        return out;
    }

    testsupport::TempDir tmp;
    std::unique_ptr<contentservice::ContentService> service;
    std::optional<platform::DataFolders> folders;
    std::unique_ptr<platform::PreferencesStore> prefs;
    platform::FakeDeviceBridge device;
    engine::ManualClock clock;
    platform::HttpClient http;
    engine::Engine engine{clock};
    std::unique_ptr<platform::FaceDecoderPool> decoder;
    std::unique_ptr<platform::ScopedServices> services;
};

}  // namespace lobbytest
