/*
 * Tests how the handshake driver reacts to its client's binding state, with doubles around it so
 * that no service is asked. A test sets the fake client's state and steps a frame; the driver
 * compares that state with the last one it saw and, on a change, updates the label, sends events,
 * hands the experience list to the catalogue and carousel and informs the panel. Requests in the
 * other direction are checked through the call names that the fake client records. Tests that look
 * at the carousel call StartUp first, because the driver finds it there.
 */
#include "binding/BindingHandshakeMasterV2.h"

#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "LobbyDoubles.h"

namespace bindingtest {
namespace {

using binding::BindingHandshakeMasterV2;
using binding::VRBH_State;

class BindingHandshakeMasterV2Test : public BindingFixture {
protected:
    void SetUp() override {
        // Must come first, since it creates the engine that the objects below are added to.
        BindingFixture::SetUp();
        engine::SceneObject& scripts = engine->CreateObject("_Scripts");
        // Neither the client nor the carousel is assigned to the driver below, so both have to be
        // in the scene for it to find.
        client = &scripts.AddComponent<FakeClient>();
        driver = &scripts.AddComponent<BindingHandshakeMasterV2>();
        catalogue = &engine->CreateObject("VREMaster").AddComponent<FakeCatalogue>();
        carousel = &engine->CreateObject("Slideshow").AddComponent<FakeCarousel>();
        label = &engine->CreateObject("DebugState").AddComponent<engine::Text>();
        parts = PanelParts::Build(*engine);
        driver->vreMaster = binding::SeamRef<binding::IExperienceCatalogue>::Of(*catalogue);
        driver->bindingPanel = parts.panel;
        driver->txtDebugState = label;
        Frame();
    }

    // Sets the client's state and runs one frame, as the loop would see it.
    void Become(VRBH_State s) {
        client->current = s;
        Frame();
    }

    // The engine owns what these point to, so they do not survive a Shutdown or Relaunch.
    FakeClient* client = nullptr;
    BindingHandshakeMasterV2* driver = nullptr;
    FakeCatalogue* catalogue = nullptr;
    FakeCarousel* carousel = nullptr;
    engine::Text* label = nullptr;
    PanelParts parts;
};

TEST_F(BindingHandshakeMasterV2Test, InitiateBindByState) {
    struct Row {
        VRBH_State state;
        bool hasCode;
        const char* call;  // the client call it makes, null for none
    };
    // NOTCONNECTED is listed twice because the code decides there: with one the binding is
    // checked, without one a new identifier is generated.
    const Row rows[] = {
        {VRBH_State::UNASSIGNED, false, "GenerateDeviceIdentifier"},
        {VRBH_State::EXPIRED, true, "GenerateDeviceIdentifier"},
        {VRBH_State::UNBOUND, true, "StartCheckIsBound(false)"},
        {VRBH_State::NOTCONNECTED, true, "StartCheckIsBound(false)"},
        {VRBH_State::NOTCONNECTED, false, "GenerateDeviceIdentifier"},
        {VRBH_State::BINDING, true, "Refresh"},
        {VRBH_State::DROPPED, true, "Refresh"},
        {VRBH_State::BOUND, true, "Refresh"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(binding::ToString(row.state)) + (row.hasCode ? " with a code" : " without a code"));
        client->current = row.state;
        client->record->longCode = row.hasCode ? "0123456789abcdef0123456789abcdef" : "";
        // No frame runs in this loop, so after clearing, the list holds just what InitiateBind
        // itself called.
        client->calls.clear();
        driver->InitiateBind(false);
        // Fatal, because front() on an empty list would be undefined.
        ASSERT_EQ(client->calls.size(), 1u);
        EXPECT_EQ(client->calls.front(), row.call);
    }
}

TEST_F(BindingHandshakeMasterV2Test, StartUpLoadsAndChecksAndTheFirstFrameAlwaysCounts) {
    driver->StartUp();
    // Comparing the whole list also fixes the order: the stored record is loaded before the check
    // starts.
    EXPECT_EQ(client->calls, (std::vector<std::string>{"LoadLocalDeviceIdentifier", "StartCheckIsBound(true)"}));
    // STARTUP differs from the client's UNASSIGNED, so the next frame counts as a change although
    // the client never moved.
    EXPECT_EQ(driver->prevVRBHState, VRBH_State::STARTUP);
    Frame();
    EXPECT_EQ(label->text(), "<b>Id not assigned</b>\n");
    EXPECT_EQ(driver->prevVRBHState, VRBH_State::UNASSIGNED);
    // The carousel was found in the scene at start-up.
    client->record->vres->push_back(std::make_shared<content::VRE>());
    Become(VRBH_State::BOUND);
    EXPECT_EQ(carousel->buttonsQuantity, 1);
}

TEST_F(BindingHandshakeMasterV2Test, LabelsAndEventsPerNewState) {
    prefs->SetString("deviceIdentifierLongCode", "0123456789abcdef0123456789abcdef");
    // The tracker has its identity before the first row, as rows with an event expect it at the
    // recorder within the same frame.
    analytics::SegmentIOMaster::getInstance().SetupIdentifyTraits("0123456789abcdef0123456789abcdef");
    struct Row {
        VRBH_State state;
        const char* label;  // null: unchanged
        const char* event;
    };
    // Order matters: each state differs from the one before it, so every row is a real change for
    // the driver.
    const Row rows[] = {
        {VRBH_State::UNBOUND, "<b>Device not bound</b>\n", nullptr},
        {VRBH_State::BINDING, "<b>Waiting for binding</b>\n", nullptr},
        {VRBH_State::NOTCONNECTED, nullptr, nullptr},
        {VRBH_State::EXPIRED, "<b>Device not bound, ttl expired</b>\n", "Expired"},
        {VRBH_State::DROPPED, nullptr, "Dropped"},
        {VRBH_State::BOUND, "<b>Device is bound</b>\n", nullptr},
        {VRBH_State::UNASSIGNED, "<b>Id not assigned</b>\n", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(binding::ToString(row.state));
        // A marker text, so that a row without a label can prove that the driver left the text
        // alone.
        label->SetText("before");
        analyticsClient->tracks.clear();
        Become(row.state);
        EXPECT_EQ(label->text(), row.label ? row.label : "before");
        if (row.event) {
            ASSERT_EQ(analyticsClient->tracks.size(), 1u);
            EXPECT_EQ(analyticsClient->tracks.front().name, row.event);
            EXPECT_EQ(analyticsClient->tracks.front().properties,
                      Json::parse(R"({"category":"Binding","label":"BindingHandshake","value":0})"));
        } else {
            EXPECT_TRUE(analyticsClient->tracks.empty());
        }
        // The same state next frame is no change.
        analyticsClient->tracks.clear();
        // A different marker catches even a rewrite with the same text, which a comparison with
        // the row's label would miss.
        label->SetText("again");
        Frame();
        EXPECT_EQ(label->text(), "again");
        EXPECT_TRUE(analyticsClient->tracks.empty());
    }
}

TEST_F(BindingHandshakeMasterV2Test, EveryBoundChangeHandsTheListOver) {
    auto list = client->record->vres;
    list->push_back(std::make_shared<content::VRE>());
    list->push_back(std::make_shared<content::VRE>());
    client->record->brandedLobby = std::make_shared<content::FPRV2>();
    driver->StartUp();
    Become(VRBH_State::BINDING);
    Become(VRBH_State::BOUND);
    // The list and the lobby are set before thumbnails are queued, so the queue works on the new
    // list.
    EXPECT_EQ(catalogue->calls, (std::vector<std::string>{"vres", "brandedLobby", "QueueFPRThumbDownload"}));
    // Compares the shared pointers, not the contents.
    EXPECT_EQ(catalogue->list, list) << "shared, not copied";
    EXPECT_EQ(catalogue->lobby, client->record->brandedLobby);
    EXPECT_EQ(carousel->buttonsQuantity, 2);

    // A periodic check while bound passes through BINDING: a second hand-over,
    // with the list object the last merge made.
    auto merged = std::make_shared<binding::VreList>(*list);
    // Equal contents in a new object, so the pointer check below shows that the driver reads the
    // record's list again at each hand-over.
    client->record->vres = merged;
    Become(VRBH_State::BINDING);
    Become(VRBH_State::BOUND);
    EXPECT_EQ(catalogue->queued, 2);
    EXPECT_EQ(catalogue->list, merged);

    // A pass through UNBOUND between two frames is no change of its own.
    client->current = VRBH_State::UNBOUND;
    // Both assignments fall between two frames. The driver compares once per frame, sees BOUND as
    // before and hands nothing over, so the count stays at 2.
    client->current = VRBH_State::BOUND;
    Frame();
    EXPECT_EQ(catalogue->queued, 2);
}

TEST_F(BindingHandshakeMasterV2Test, AShowcaseListInUseStaysWhileTheDeviceHasNoExperiences) {
    auto showcase = std::make_shared<binding::VreList>();
    showcase->push_back(std::make_shared<content::VRE>());
    // The kept list is recognised by this flag on its experience, while the device's own list is
    // still empty.
    showcase->front()->isShowcase = true;
    catalogue->list = showcase;
    driver->StartUp();
    Become(VRBH_State::BOUND);
    EXPECT_EQ(catalogue->list, showcase);
    EXPECT_EQ(catalogue->queued, 0);
    // Still -1, so the carousel was not given a count, not even 0.
    EXPECT_EQ(carousel->buttonsQuantity, -1);
    // The panel is still told, with its 2 s delay.
    Seconds(1.9);
    EXPECT_EQ(parts.title->text(), "");
    Seconds(0.2);
    EXPECT_EQ(parts.title->text(), "Connect");

    // Once the device has its own experiences, they replace the showcase list.
    client->record->vres->push_back(std::make_shared<content::VRE>());
    // The driver already saw BOUND, so it has to see another state first or the next BOUND would
    // be no change.
    Become(VRBH_State::BINDING);
    Become(VRBH_State::BOUND);
    EXPECT_EQ(catalogue->list, client->record->vres);
}

TEST_F(BindingHandshakeMasterV2Test, ShortCodeAndRecordThroughTheDriver) {
    client->record->shortCode = "AB12CD";
    client->current = VRBH_State::UNASSIGNED;
    // The record holds a code, but it is not given out while the device is unassigned.
    EXPECT_EQ(driver->GetShortCode(), "");
    client->current = VRBH_State::UNBOUND;
    EXPECT_EQ(driver->GetShortCode(), "AB12CD");
    EXPECT_EQ(driver->GetDeviceIdentifier(), client->record);
    EXPECT_EQ(driver->GetBindingState(), VRBH_State::UNBOUND);
    driver->CheckIsCollabMode();
    driver->DeleteAllBindings(true);
    // The getters above leave no entry here. Running work is stopped before the record and then
    // its backup are dropped.
    EXPECT_EQ(client->calls, (std::vector<std::string>{"StartCheckIsCollab", "StopAll", "DropDeviceIdentifier",
                                                       "DropBackupDeviceIdentifier"}));
}

TEST_F(BindingHandshakeMasterV2Test, QuitSavesTheRecord) {
    // TearDown quits the engine again through Shutdown, but after the check below, so exactly one
    // save is expected. It also shows that SetUp's frame made no client calls.
    engine->ApplicationQuit();
    EXPECT_EQ(client->calls, (std::vector<std::string>{"SaveDeviceIdentifier"}));
}

}  // namespace
}  // namespace bindingtest
