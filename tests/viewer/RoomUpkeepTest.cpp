/*
 * Checks how the viewer keeps a client's network room in line with the bound record: which room it
 * should be in, whether it may connect at all, and when an idle connection is dropped. Each test
 * edits the record, or the connection state through Connect, then runs frames and reads the
 * ordered call log in rooms. SetUp leaves a bound record with one experience and an empty log.
 */
#include <gtest/gtest.h>

#include "viewer/LobbyFixture.h"

namespace viewertest {
namespace {

using Calls = std::vector<std::string>;

class RoomUpkeepTest : public LobbyTest {
protected:
    void SetUp() override {
        BuildLobby(List({}));
        driver->record->hasBeenBound = true;
        driver->record->vres = List({GridExperience("a", 1, 1)});
        Frame();
        rooms->calls.clear();
    }
    // Both sides are set: the connection is put in the room and the manager holds the same name as
    // its queued one.
    void Connect(const std::string& room) {
        rooms->PutInRoom(room);
        collab::VRCollabNetworkManager::instance().queuedRoomName = room;
    }
};

TEST_F(RoomUpkeepTest, AKioskRoomConnectsADisconnectedClientAndSwitchesWhenTheNameChanges) {
    driver->record->ziview = "Kiosk-1";
    driver->record->ziview_api_key = "kiosk-app";
    driver->record->session_mode = "kiosk";
    Frame();
    ASSERT_EQ(rooms->calls.size(), 1u);
    EXPECT_EQ(rooms->calls[0].rfind("Connect ", 0), 0u);
    EXPECT_EQ(rooms->connection.appId, "kiosk-app");
    EXPECT_EQ(collab::VRCollabNetworkManager::instance().GetCollabMode(),
              collab::VRCollabNetworkManager::CollabMode::KIOSK);
    Frames(3);  // connecting: nothing more
    EXPECT_EQ(rooms->calls.size(), 1u);

    Connect("Kiosk-1");
    rooms->calls.clear();
    driver->record->ziview = "Kiosk-2";
    Frame();
    // The old room is left before the new one is joined, and the name reaches the join in lower
    // case.
    EXPECT_EQ(rooms->calls, (Calls{"Leave", "PlayerProps", "Join kiosk-2"}));  // player properties go with each join
}

TEST_F(RoomUpkeepTest, CollaborateModeKeepsAConnectedClientInTheRoomButNeverConnects) {
    driver->record->ziview = "Session";
    driver->record->session_mode = "collaborate";
    Frames(5);
    EXPECT_TRUE(rooms->calls.empty());
    Connect("Other");
    Frame();
    EXPECT_EQ(rooms->calls, (Calls{"Leave", "PlayerProps", "Join session"}));
    EXPECT_EQ(collab::VRCollabNetworkManager::instance().GetCollabMode(),
              collab::VRCollabNetworkManager::CollabMode::COLLABORATE);
}

TEST_F(RoomUpkeepTest, AConnectedClientIsDisconnectedAfterFiveSecondsWithoutARoom) {
    Connect("Kiosk-1");
    driver->record->ziview.clear();
    // The two runs bracket the five second limit: 4.9 s is still short of it, 5.1 s is past it.
    RunFor(4.9);
    EXPECT_TRUE(rooms->calls.empty());
    RunFor(0.2);
    EXPECT_EQ(rooms->calls, Calls{"Disconnect"});
    EXPECT_FLOAT_EQ(sm->collabCurTimeout, sm->collabTimeout);
}

TEST_F(RoomUpkeepTest, TheCountdownStandsWhileDisconnectedAndRestartsWhileARoomIsNamed) {
    Connect("Kiosk-1");
    driver->record->ziview.clear();
    RunFor(3.0);
    const float left = sm->collabCurTimeout;
    EXPECT_NEAR(left, 2.0f, 0.05f);
    rooms->isConnected = false;  // the connection dropped by itself
    RunFor(10.0);
    // Ten seconds would have used up the 2 s left, so an unchanged value shows that the countdown
    // does not run while disconnected.
    EXPECT_FLOAT_EQ(sm->collabCurTimeout, left);
    rooms->isConnected = true;
    driver->record->ziview = "Kiosk-1";
    Frame();
    EXPECT_FLOAT_EQ(sm->collabCurTimeout, 5.0f);
    driver->record->ziview.clear();
    // Without the restart only about 2 s would remain, and the disconnect would come well inside
    // these 4.9 s.
    RunFor(4.9);
    EXPECT_TRUE(std::find(rooms->calls.begin(), rooms->calls.end(), "Disconnect") == rooms->calls.end());
    RunFor(0.2);
    EXPECT_FALSE(std::find(rooms->calls.begin(), rooms->calls.end(), "Disconnect") == rooms->calls.end());
}

TEST_F(RoomUpkeepTest, TheUpkeepRunsInEveryState) {
    driver->record->ziview = "Kiosk-1";
    driver->record->session_mode = "kiosk";
    sm->SetSceneState(State::VR_PANEL_DETAIL);
    Frame();
    EXPECT_EQ(rooms->calls.size(), 1u);
}

}  // namespace
}  // namespace viewertest
