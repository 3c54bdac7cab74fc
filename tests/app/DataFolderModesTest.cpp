// The data folder holds the device's code, which the service trades for the
// device's token, the token itself and the key that protects it. After a real
// start-up against the local content service (registered, paired, the list
// downloaded) the folder and everything in it are its owner's alone, and no
// log line carries the code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RigFixture.h"
#include "app/Application.h"
#include "binding/TokenVault.h"
#include "content-service/ContentService.h"
#include "content/Configuration.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/HttpClient.h"
#include "platform/PreferencesStore.h"
#include "platform/Services.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Pairs the device once it registers, then ends the run once the token key
// exists and the list has had time to arrive.
class PairingProbe : public engine::Component {
public:
    contentservice::ContentService* service = nullptr;
    app::Application* application = nullptr;
    std::string keyPath;
    std::string code;
    int frames = 0;

protected:
    void Update() override {
        if (platform::HttpClient* http = platform::Services::Current().http; http && http->activeCount() > 0) {
            http->WaitForActivity(5);
        }
        if (++frames > kFrameLimit || (settled_ > 0 && --settled_ == 0)) {
            application->RequestQuit();
            return;
        }
        if (code.empty()) {
            const auto devices = service->Devices();
            if (devices.empty()) return;
            code = devices[0]["code"].get<std::string>();
            std::string error;
            service->BindDevice(code, "owner@example.com", "Olive Owner");
            service->SetDeviceVres(code, {"demo-harbour"}, error);
        }
        if (settled_ == 0 && fs::exists(keyPath)) settled_ = 60;
    }

private:
    static constexpr int kFrameLimit = 1500;
    int settled_ = 0;
};

// The permission bits in octal, "0600".
std::string Mode(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "0%03o", st.st_mode & 0777);
    return text;
}

TEST(DataFolderModesTest, AfterAStartTheFolderAndItsFilesAreTheOwnersAlone) {
    ::setenv("LP_NUM_THREADS", "0", 0);
    apptest::ResetDeviceLayer();
    testsupport::TempDir dir;
    contentservice::Options serviceOptions;
    serviceOptions.dataDir = dir.path() / "service";
    serviceOptions.generate = true;
    serviceOptions.faceSize = 16;
    contentservice::ContentService service(serviceOptions);
    ASSERT_TRUE(service.Start()) << service.error();

    const fs::path data = dir.path() / "data";
    app::AppOptions options;
    options.headless = true;
    options.dataDir = data.string();
    options.fixedDt = 0.05;
    options.contentHost = service.BaseUrl();
    options.timeHost = service.BaseUrl();
    options.ntpHost = "127.0.0.1:9";
    app::Application::FrameSizes sizes;
    sizes.frame = {64, 36};
    sizes.eye = {32, 32};
    std::string error;
    engine::ScopedLogCapture log;
    auto application = app::Application::Create(options, sizes, error);
    if (!application && error.find("headless") != std::string::npos) GTEST_SKIP() << error;
    ASSERT_TRUE(application) << error;
    application->preferences().SetInt("isFirstLaunch", 0);
    auto& probeObject = application->engine().CreateObject("PairingProbe");
    application->engine().DontDestroyOnLoad(probeObject);
    auto& probe = probeObject.AddComponent<PairingProbe>();
    probe.service = &service;
    probe.application = application.get();
    probe.keyPath = binding::TokenVault::KeyPathFor(data.string());
    EXPECT_EQ(application->Run(), 0);
    const std::string code = probe.code;
    const int frames = probe.frames;
    application.reset();
    content::Configuration::SetContentHost(content::Configuration::DEFAULT_CONTENT_HOST);
    service.Stop();
    apptest::ResetDeviceLayer();

    ASSERT_FALSE(code.empty()) << "the device never registered (" << frames << " frames)";
    // The files that hold the code, the token and its key are all there.
    for (const char* name : {platform::PreferencesStore::kFileName, "vrcss.dat", "backup_binding.bak",
                             "keystore/device_token.key"}) {
        EXPECT_TRUE(fs::is_regular_file(data / name)) << name << " (" << frames << " frames)";
    }
    EXPECT_EQ(Mode(data), "0700") << "the data folder";
    std::vector<std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        const std::string name = fs::relative(entry.path(), data).string();
        seen.push_back(name);
        EXPECT_EQ(Mode(entry.path()), entry.is_directory() ? "0700" : "0600") << name;
    }
    EXPECT_GE(seen.size(), 4u);

    EXPECT_FALSE(log->Contains(code)) << "the device code is in the log";
}

}  // namespace
