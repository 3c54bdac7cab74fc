/*
 * Runs a test against real HTTP traffic while simulated time stays under the test's control. SetUp
 * starts the service, installs the HTTP client for the process, points the content host at the
 * service, then registers a device and saves its slug and code before adding the scenes. Tests
 * open a scene, step it with NetFrame or NetRunUntil so that answers can arrive, and read back
 * what the service received through Sent.
 */
#pragma once
// The standalone parts against the local content service started in-process
// on loopback, with its demo catalogue: a registered device whose record lies
// in the data folder, the HTTP client on the manual clock, and the process's
// download queue.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "StandaloneFixture.h"
#include "content-service/ContentService.h"
#include "content/Configuration.h"
#include "content/DownloadManager.h"
#include "platform/HttpClient.h"

namespace stdltest {

using contentservice::Json;

class ServiceTest : public StandaloneTest {
protected:
    void SetUp() override {
        contentservice::Options options;
        options.dataDir = data.path() / "service";
        options.generate = true;
        options.faceSize = 64;
        service = std::make_unique<contentservice::ContentService>(options);
        ASSERT_TRUE(service->Start()) << service->error();
        engine.AddFrameService(http);
        platform::Services s = platform::Services::Current();
        s.http = &http;
        platform::Services::Install(s);
        content::Configuration::SetContentHost(service->BaseUrl());

        // A separate blocking client registers the device, so the record exists before any scene
        // or frame runs.
        httplib::Client client("127.0.0.1", service->port());
        auto res = client.Post("/api/v3/devices/register-device/", "code=dev0code&name=Viewer&model=Desk&viewer_type=AC",
                               "application/x-www-form-urlencoded");
        ASSERT_TRUE(res && res->status == 201);
        const Json doc = Json::parse(res->body);
        code = "dev0code";
        slug = doc.at("slug").get<std::string>();
        SaveRecord(slug, code);
        AddStubScenes(true);
    }
    void TearDown() override {
        engine.ApplicationQuit();
        engine.RemoveFrameService(http);
        content::Configuration::ResetSettings();
        if (service) service->Stop();
    }

    // Waits briefly in real time while requests are open; otherwise the manual clock could run
    // through many frames before a loopback answer arrives.
    void NetFrame(double dt = 0.02) {
        if (http.activeCount() > 0) http.WaitForActivity(5);
        Frame(dt);
    }
    // The limit is simulated time: 2.0 s gives 100 frames of 0.02 s. The condition is asked once
    // more after the last frame, so success there still counts.
    bool NetRunUntil(const std::function<bool()>& done, double seconds) {
        const int frames = static_cast<int>(seconds / 0.02);
        for (int i = 0; i < frames && !done(); ++i) NetFrame();
        return done();
    }
    std::vector<contentservice::RecordedRequest> Sent(const std::string& route) const {
        std::vector<contentservice::RecordedRequest> out;
        for (const auto& r : service->Requests()) {
            if (r.route == route) out.push_back(r);
        }
        return out;
    }
    std::string CacheFile() const { return data.file("stdl_view.temp"); }

    // The deleter does nothing because the fixture owns the clock.
    platform::HttpClient http{std::shared_ptr<const engine::Clock>(&clock, [](const engine::Clock*) {})};
    std::unique_ptr<contentservice::ContentService> service;
    std::string code;
    std::string slug;
};

}  // namespace stdltest
