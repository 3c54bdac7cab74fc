#pragma once
// The binding fixture with the local content service running in-process on
// 127.0.0.1, sharing the test's manual clock, and the content host pointed at it.
#include <httplib.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "BindingFixture.h"
#include "binding/BindingServiceClientV2.h"
#include "content-service/ContentService.h"

namespace bindingtest {

class ServiceFixture : public BindingFixture {
protected:
    void SetUp() override {
        BindingFixture::SetUp();
        StartService();
    }
    void TearDown() override {
        if (service) service->Stop();
        BindingFixture::TearDown();
    }

    void StartService(int pairingSeconds = 600) {
        if (service) service->Stop();
        contentservice::Options options;
        options.dataDir = tmp.path() / "service";
        options.clock = clock;
        options.pairingCodeSeconds = pairingSeconds;
        service = std::make_unique<contentservice::ContentService>(options);
        ASSERT_TRUE(service->Start()) << service->error();
        // The service's Stop can miss a listener that has not begun to listen
        // yet; one answered request shows it has.
        httplib::Client web(std::string("127.0.0.1"), service->port());
        bool up = false;
        for (int i = 0; i < 500 && !up; ++i) {
            auto res = web.Get("/utc/now");
            up = res && res->status == 200;
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(up) << "the content service does not answer";
        service->ClearRequests();
        content::Configuration::SetContentHost(service->BaseUrl());
    }

    binding::BindingServiceClientV2& NewClient() {
        auto& c = engine->CreateObject("_Scripts").AddComponent<binding::BindingServiceClientV2>();
        Frame();  // Start
        return c;
    }

    // A client whose record has this device code, in UNBOUND.
    binding::BindingServiceClientV2& ClientWithCode(const std::string& code, bool hasBeenBound = false) {
        auto& c = NewClient();
        auto record = std::make_shared<binding::BindingDeviceIdentifier>();
        record->longCode = code;
        record->hasBeenBound = hasBeenBound;
        c.SetDeviceIdentifier(record);
        // The tracker drops events until it knows the device.
        analytics::SegmentIOMaster::getInstance().SetupIdentifyTraits(code);
        return c;
    }

    // Registers the device as a viewer would, straight to the service.
    void RegisterAtService(const std::string& code) {
        httplib::Client web(std::string("127.0.0.1"), service->port());
        auto res = web.Post("/api/v3/devices/register-device/", "code=" + code + "&name=n&model=m&viewer_type=AC&app_build_version=2.1.0.0",
                             "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201);
    }

    void PutExperience(const Json& doc) {
        std::string error;
        ASSERT_TRUE(service->PutExperience(contentservice::Json::parse(doc.dump()), error)) << error;
    }

    std::vector<contentservice::RecordedRequest> Calls(const std::string& route) const {
        std::vector<contentservice::RecordedRequest> out;
        for (auto& r : service->Requests()) {
            if (r.route == route) out.push_back(r);
        }
        return out;
    }

    bool CheckDone(binding::BindingServiceClientV2& c, double dt = 0.02) {
        return StepUntil([&] { return !c.isCheckRunning(); }, 4000, dt);
    }

    std::unique_ptr<contentservice::ContentService> service;
};

}  // namespace bindingtest
