#pragma once
// Starts the content service in-process on a free loopback port with a manual
// clock and a temporary data folder, and talks to it as a viewer would.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "content-service/ContentService.h"
#include "engine/Clock.h"
#include "support/TempDir.h"

namespace toolstest {

using contentservice::Json;

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override { StartService(false); }
    void TearDown() override {
        if (service) service->Stop();
    }

    void StartService(bool generate, int faceSize = 64, std::optional<std::filesystem::path> facesDir = std::nullopt) {
        contentservice::Options options;
        options.dataDir = tmp.path() / "data";
        options.clock = clock;
        options.generate = generate;
        options.faceSize = faceSize;
        options.facesDir = std::move(facesDir);
        service = std::make_unique<contentservice::ContentService>(options);
        ASSERT_TRUE(service->Start()) << service->error();
        http = std::make_unique<httplib::Client>("127.0.0.1", service->port());
        http->set_url_encode(false);  // send targets exactly as written
    }

    static std::string StatePath(const std::string& code) {
        return "/api/v3/devices/" + code + "/?device_code=" + code + "&mode=ziview";
    }
    static std::string LivePath(const std::string& code) {
        return "/api/v3/devices/" + code + "?device_code=" + code + "&mode=livestream_info";
    }

    // Registers as a viewer does; the answer's document.
    // `encodedName` is form-encoded already.
    Json Register(const std::string& code, const std::string& encodedName = "Kitchen+%26+Hall") {
        auto res = http->Post("/api/v3/devices/register-device/",
                              "code=" + code + "&name=" + encodedName + "&model=Pixel+7&viewer_type=AC&app_build_version=2.1.0.5",
                              "application/x-www-form-urlencoded");
        EXPECT_TRUE(res);
        if (!res) return Json();
        EXPECT_EQ(res->status, 201) << res->body;
        return Json::parse(res->body, nullptr, false);
    }

    // Registers and binds `code` to an owner.
    Json RegisterAndBind(const std::string& code, const std::string& owner = "owner@example.com") {
        Json doc = Register(code);
        EXPECT_TRUE(service->BindDevice(code, owner, "Olive Owner"));
        return doc;
    }

    static Json Body(const httplib::Result& res) { return res ? Json::parse(res->body, nullptr, false) : Json(); }

    testsupport::TempDir tmp;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();  // 2026-01-01T00:00:00Z
    std::unique_ptr<contentservice::ContentService> service;
    std::unique_ptr<httplib::Client> http;
};

}  // namespace toolstest
