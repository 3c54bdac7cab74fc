/*
 * Checks what the binding panel shows as the binding state moves, by changing a fake client's
 * state and letting the driver pass the change on in the next frame. The fixture starts in BINDING
 * with a filled record, so each test begins on the contacting view with the first-load flag
 * already spent. BOUND leads to the connect view after two seconds, while NOTCONNECTED shows its
 * view within two frames. Most checks therefore step time to just before or after those points and
 * read the texts and visibility from the shared panel parts.
 */
#include "binding/VR_Gui_BindingPanel.h"

#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "LobbyDoubles.h"

namespace bindingtest {
namespace {

using binding::VRBH_State;

// The panel as the driver feeds it on each change of the binding state.
class BindingPanelTest : public BindingFixture {
protected:
    // The panel, the record and the state are all set before the closing Frame, because that frame
    // is when the driver first sees BINDING and feeds the panel. Anything set later would miss the
    // first view.
    void SetUp() override {
        BindingFixture::SetUp();
        engine::SceneObject& scripts = engine->CreateObject("_Scripts");
        client = &scripts.AddComponent<FakeClient>();
        driver = &scripts.AddComponent<binding::BindingHandshakeMasterV2>();
        parts = PanelParts::Build(*engine);
        driver->bindingPanel = parts.panel;
        client->record->owner = "owner@example.com";
        client->record->model = "Pixel 7";
        client->record->friendly_model = "Pixel Seven";
        client->record->shortCode = "AB12CD";
        client->current = VRBH_State::BINDING;
        Frame();
    }
    // The driver reacts to a change of state, so passing the state that is already current feeds
    // the panel nothing new.
    void Become(VRBH_State s) {
        client->current = s;
        Frame();
    }
    bool Contacting() const { return parts.title->text() == "Contacting Zirko"; }

    FakeClient* client = nullptr;
    binding::BindingHandshakeMasterV2* driver = nullptr;
    PanelParts parts;
};

TEST_F(BindingPanelTest, TheFirstBindingShowsTheContactingViewOnce) {
    EXPECT_TRUE(Contacting());
    EXPECT_TRUE(parts.spinner->visible);
    EXPECT_EQ(parts.plug->alpha(), 0.0f);
    EXPECT_EQ(parts.email->text(), "");
    EXPECT_EQ(parts.shortCode->text(), "");
    EXPECT_FALSE(parts.panel->isFirstLoad);
}

TEST_F(BindingPanelTest, ConnectViewTwoSecondsAfterBound) {
    struct Row {
        const char* friendly;
        const char* expected;
    };
    // An empty friendly name falls back to the model, so "" gives "Pixel 7" inside the same bold
    // tags and suffix.
    const Row rows[] = {{"Pixel Seven", "<b>Pixel Seven - AC</b>"}, {"", "<b>Pixel 7 - AC</b>"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.friendly);
        client->record->friendly_model = row.friendly;
        // The second row starts with the connect view still showing and the client still BOUND.
        // The reset clears the title, which the check at 1.9 s relies on, and going through
        // BINDING makes BOUND a change again.
        driver->ResetBindingPanel();
        Become(VRBH_State::BINDING);
        Become(VRBH_State::BOUND);
        Seconds(1.9);
        EXPECT_NE(parts.title->text(), "Connect");
        Seconds(0.2);
        EXPECT_EQ(parts.title->text(), "Connect");
        EXPECT_EQ(parts.message->text(), "Want to pair to a different account? Your new pairing code is:");
        EXPECT_EQ(parts.deviceName->text(), row.expected);
        EXPECT_EQ(parts.shortCode->text(), "AB12CD");
        EXPECT_EQ(parts.owner->text(), "<b>owner@example.com</b>");
        EXPECT_EQ(parts.account->text(), "Account: ");
        EXPECT_EQ(parts.name->text(), "Device: ");
        EXPECT_EQ(parts.email->text(), "This headset is currently paired to:");
        EXPECT_EQ(parts.plug->alpha(), 1.0f);
        EXPECT_EQ(parts.plugObject->transform().localPosition(), (engine::Vector3{-0.54f, -0.75f, 0.0f}));
        EXPECT_FALSE(parts.spinner->visible);
    }
}

TEST_F(BindingPanelTest, BoundThenNotConnectedWithinTwoSecondsEndsOnTheRoutineThatFinishedLast) {
    Become(VRBH_State::BOUND);
    Seconds(0.5);
    // The routine started by BOUND is still waiting and is not cancelled. NOTCONNECTED draws at
    // once, then about 2.5 s after BOUND the older routine finishes and overwrites the title.
    Become(VRBH_State::NOTCONNECTED);
    Frames(2);
    EXPECT_EQ(parts.title->text(), "Unable to connect");
    EXPECT_EQ(parts.message->text(),
              "In order to send new VR experiences to this device, we require an internet connection:");
    EXPECT_EQ(parts.plugObject->transform().localPosition(), (engine::Vector3{0.0f, -0.9f, 0.0f}));
    Seconds(2);
    EXPECT_EQ(parts.title->text(), "Connect");
}

TEST_F(BindingPanelTest, OpeningThePanelWhileBoundShowsContactingUntilTheStateChanges) {
    Become(VRBH_State::BOUND);
    Seconds(2.1);
    ASSERT_EQ(parts.title->text(), "Connect");
    driver->ResetBindingPanel();
    EXPECT_TRUE(Contacting()) << "at once, inside the start call";
    EXPECT_TRUE(parts.spinner->visible);
    EXPECT_EQ(parts.deviceName->text(), "");
    EXPECT_EQ(parts.plug->alpha(), 0.0f);
    // Longer than the two second delay, so no connect view is still on its way. The state has not
    // changed since the reset, and the driver sends nothing further.
    Seconds(5);
    EXPECT_TRUE(Contacting());
    // A later BINDING with the flag spent changes nothing.
    Become(VRBH_State::BINDING);
    EXPECT_TRUE(Contacting());
}

TEST_F(BindingPanelTest, TheDeviceLineAfterNotConnected) {
    // After a reset the device line is empty and stays so.
    driver->ResetBindingPanel();
    Become(VRBH_State::NOTCONNECTED);
    Frames(2);
    EXPECT_EQ(parts.title->text(), "Unable to connect");
    EXPECT_EQ(parts.deviceName->text(), "");
    // After a "Connect" view it keeps the name shown.
    Become(VRBH_State::BOUND);
    // Lets the connect view finish, since that is what fills the device line. NOTCONNECTED then
    // replaces the title and leaves the line alone.
    Seconds(2.1);
    Become(VRBH_State::NOTCONNECTED);
    Frames(2);
    EXPECT_EQ(parts.title->text(), "Unable to connect");
    EXPECT_EQ(parts.deviceName->text(), "<b>Pixel Seven - AC</b>");
}

TEST_F(BindingPanelTest, AnEmptyOwnerShowsAnEmptyBoldLine) {
    // The owner has no fallback, unlike the friendly name. The tags are written around the empty
    // text.
    client->record->owner = "";
    Become(VRBH_State::BOUND);
    Seconds(2.1);
    EXPECT_EQ(parts.owner->text(), "<b></b>");
}

TEST_F(BindingPanelTest, OtherStatesChangeNothing) {
    for (VRBH_State s : {VRBH_State::UNASSIGNED, VRBH_State::UNBOUND, VRBH_State::EXPIRED, VRBH_State::DROPPED}) {
        Become(s);
        Frames(3);
        EXPECT_TRUE(Contacting()) << binding::ToString(s);
    }
    // BOUND without a record for the code shows nothing either.
    engine::Component& host = engine->CreateObject("host").AddComponent<Host>();
    // Runs the panel's routine directly, without the driver, so that null can be passed as the
    // last argument. The two frames give the routine time to act if it were going to.
    host.StartCoroutine(parts.panel->UpdateUI(VRBH_State::BOUND, client->record, 0.0f, nullptr));
    Frames(2);
    EXPECT_TRUE(Contacting());
}

}  // namespace
}  // namespace bindingtest
