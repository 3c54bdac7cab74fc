// A lobby's binding against the local content service, end to end: the real
// driver and client, the panel, and a catalogue double that receives the list.
#include <gtest/gtest.h>

#include "LobbyDoubles.h"
#include "ServiceFixture.h"
#include "binding/BindingHandshakeMasterV2.h"
#include "content-service/FaultPlan.h"
#include "support/LocalHttpServer.h"

namespace bindingtest {
namespace {

using binding::BindingServiceClientV2;
using binding::VRBH_State;

class BindingIntegrationTest : public ServiceFixture {
protected:
    void BuildLobby() {
        engine::SceneObject& scripts = engine->CreateObject("_Scripts");
        client = &scripts.AddComponent<BindingServiceClientV2>();
        driver = &scripts.AddComponent<binding::BindingHandshakeMasterV2>();
        catalogue = &engine->CreateObject("VREMaster").AddComponent<FakeCatalogue>();
        engine->CreateObject("Slideshow").AddComponent<FakeCarousel>();
        parts = PanelParts::Build(*engine);
        driver->vreMaster = binding::SeamRef<binding::IExperienceCatalogue>::Of(*catalogue);
        driver->bindingPanel = parts.panel;
        Frame();
        driver->StartUp();
        Frame();
    }

    // The scene master's periodic binding check: InitiateBind every 5 s
    // until the client reaches `state`.
    bool BindUntil(VRBH_State state, double seconds = 60) {
        double sinceCheck = 5;
        for (double t = 0; t < seconds; t += 0.02) {
            if (client->state() == state && !client->isCheckRunning()) return true;
            if (sinceCheck >= 5) {
                driver->InitiateBind(true);
                sinceCheck = 0;
            }
            Frame();
            http->WaitForActivity(2);
            sinceCheck += 0.02;
        }
        return client->state() == state;
    }

    std::string Code() const { return client->deviceIdentifier()->longCode; }

    BindingServiceClientV2* client = nullptr;
    binding::BindingHandshakeMasterV2* driver = nullptr;
    FakeCatalogue* catalogue = nullptr;
    PanelParts parts;
};

TEST_F(BindingIntegrationTest, ANewDeviceWalksTheBindingStates) {
    PutExperience(VreJson({.slug = "A", .groups = {GroupSpec{"ga", {RenderSpec{.slug = "ra"}}}}}));
    BuildLobby();
    EXPECT_EQ(client->state(), VRBH_State::UNASSIGNED) << "no stored record";

    // A new identity registers and shows a pairing code.
    ASSERT_TRUE(BindUntil(VRBH_State::UNBOUND));
    ASSERT_TRUE(StepUntil([&] { return !driver->GetShortCode().empty(); }));
    const std::string firstCode = Code();
    ASSERT_TRUE(service->Device(firstCode));
    analytics::SegmentIOMaster::getInstance().SetupIdentifyTraits(firstCode);

    // The service fails for a device never bound: EXPIRED, then a new identity.
    service->SetDeviceMode(firstCode, contentservice::DeviceMode::ServerError);
    ASSERT_TRUE(BindUntil(VRBH_State::EXPIRED));
    Frame();
    EXPECT_EQ(analyticsClient->Count("Expired"), 1u);
    ASSERT_TRUE(BindUntil(VRBH_State::UNBOUND));
    ASSERT_NE(Code(), firstCode);
    ASSERT_TRUE(StepUntil([&] { return !driver->GetShortCode().empty(); }));

    // The owner binds it by its pairing code on the web site.
    auto bound = service->BindByShortCode(driver->GetShortCode(), std::string("owner@example.com"), "Olive Owner");
    ASSERT_EQ(bound, Code());
    std::string error;
    ASSERT_TRUE(service->SetDeviceVres(Code(), {"A"}, error)) << error;
    ASSERT_TRUE(BindUntil(VRBH_State::BOUND));
    Frame();
    ASSERT_TRUE(catalogue->list);
    ASSERT_EQ(catalogue->list->size(), 1u);
    EXPECT_EQ(catalogue->list->front()->slug, "A");
    EXPECT_EQ(catalogue->list, client->deviceIdentifier()->vres);
    EXPECT_EQ(client->deviceIdentifier()->owner, "owner@example.com");
    Seconds(2.1);
    EXPECT_EQ(parts.title->text(), "Connect");
    EXPECT_EQ(parts.owner->text(), "<b>owner@example.com</b>");

    // A restart keeps the record; the next check is bound again.
    const std::string code = Code();
    Relaunch();
    BuildLobby();
    EXPECT_EQ(client->deviceIdentifier()->longCode, code);
    EXPECT_EQ(client->deviceIdentifier()->vres->size(), 1u);
    ASSERT_TRUE(BindUntil(VRBH_State::BOUND));
    Frame();
    ASSERT_TRUE(catalogue->list);
    EXPECT_EQ(catalogue->list->size(), 1u);
    analytics::SegmentIOMaster::getInstance().SetupIdentifyTraits(code);

    // The service goes down: NOTCONNECTED, then bound again once it is back.
    int closedPort = 0;
    {
        testsupport::LocalHttpServer gone;
        closedPort = gone.port();
    }
    content::Configuration::SetContentHost("http://127.0.0.1:" + std::to_string(closedPort));
    ASSERT_TRUE(BindUntil(VRBH_State::NOTCONNECTED));
    Frames(2);
    EXPECT_EQ(parts.title->text(), "Unable to connect");
    content::Configuration::SetContentHost(service->BaseUrl());
    ASSERT_TRUE(BindUntil(VRBH_State::BOUND));

    // The service forgets the device: DROPPED, for the rest of the scene.
    ASSERT_TRUE(service->DropDevice(code));
    ASSERT_TRUE(BindUntil(VRBH_State::DROPPED));
    Frame();
    EXPECT_EQ(analyticsClient->Count("Dropped"), 1u);
    EXPECT_FALSE(BindUntil(VRBH_State::BOUND, 15));
    EXPECT_EQ(client->state(), VRBH_State::DROPPED);

    // Nothing in the log ever held the token.
    for (const auto& d : service->Devices()) EXPECT_FALSE(LogsContain(d["auth_token"].get<std::string>()));
}

}  // namespace
}  // namespace bindingtest
