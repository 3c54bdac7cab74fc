// Player and room properties of the collaboration client.
#include <cmath>

#include "collab/VRCollabNetworkManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/DeviceBridge.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "poi/MarkupEvaluator.h"
#include "poi/VR_HotspotManager.h"
#include "standalone/StandaloneViewUtils.h"
#include "ui/SG_GUIMaster.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "viewer/ViewType.h"

namespace collab {

using standalone::StandaloneViewUtils;

// The client must be set, which JoinCreateRoom checks before calling. The display name comes from
// the first source that fits: the name saved for this session, the record's own display name, then
// the first word of the owner's name, and "Unnamed" if there is none.
void VRCollabNetworkManager::SetPlayerProperties() {
    try {
        // Without a scene host the record is a default one, and its empty fields then lead to the
        // later choices below.
        CollabDeviceFacts record = sceneHost ? sceneHost->DeviceFacts() : CollabDeviceFacts{};
        client->SetLocalPlayerName(record.longCode + "_Device");
        PropertyTable props{{"friendly_name", record.name},
                            {"type", "client"},
                            {"mode", "ziview_mode_participant"},
                            {"app_build_version", buildVersion}};
        std::string displayName;
        platform::Preferences* prefs = platform::Services::Current().preferences;
        // A saved name counts only if it was saved under the current session code; one from an
        // earlier session is passed over.
        if (prefs && prefs->HasKey("ls_name") && prefs->HasKey("ls_session_code") &&
            prefs->GetString("ls_session_code") == StandaloneViewUtils::lsSessionCode) {
            displayName = prefs->GetString("ls_name");
            engine::Debug::Log("NAME-SESSION MATCH");
        } else if (!record.ls_display_name.empty()) {
            displayName = record.ls_display_name;
            engine::Debug::Log("NAME-SESSION API LSDN MATCH");
        } else if (record.owner_full_name.empty()) {
            displayName = "Unnamed";
            engine::Debug::Log("NAME-SESSION MISMATCH");
        } else {
            // The first piece at white space; a leading blank gives "".
            const auto end = record.owner_full_name.find_first_of(" \t\r\n\f\v");
            // "Blue Room" gives "Blue". Without white space the search returns npos and substr
            // takes the whole name.
            displayName = record.owner_full_name.substr(0, end);
            engine::Debug::Log("NAME-SESSION API LSUN MATCH");
        }
        props["display_name"] = displayName;
        client->SetLocalPlayerProperties(props, true);
    } catch (const std::exception&) {
        // A failure is only logged and JoinCreateRoom still goes on to join; OnJoinedRoom then
        // fills in a display name if none is set.
        engine::Debug::LogWarning("VRCollabNetworkManager: Unable to set player properties");
    }
}

void VRCollabNetworkManager::SendFPRViewMessage(const std::string& vreSlug, const std::string& fprSlug,
                                                viewer::ViewType viewType) {
    if (!connected() || !inRoom()) return;
    // Everyone in the room publishes what they are viewing. Only the presenter also writes the
    // room keys below, which the others follow in OnPhotonCustomRoomPropertiesChanged.
    client->SetLocalPlayerProperties({{"vre_viewing", vreSlug}, {"fpr_viewing", fprSlug}}, false);
    if (AmIPresenter()) {
        client->SetRoomProperties({{"cur_fpr", fprSlug},
                                   {"cur_vre", vreSlug},
                                   {"nav_method", std::string(viewer::ViewTypeNavMethod(viewType))}},
                                  false);
    }
}

void VRCollabNetworkManager::SendBatteryLevel() {
    if (!connected() || !inRoom() || !sceneHost) return;
    const CollabDeviceFacts record = sceneHost->DeviceFacts();
    platform::DeviceBridge* device = platform::Services::Current().device;
    // Half charge stands in when there is no device bridge. The comparison below includes the
    // limit: a level equal to the threshold already reports low battery.
    const float level = device ? device->GetBatteryLevel() : 0.5f;
    client->SetRoomProperties({{"low_battery", level <= record.lowBatteryThres}, {"battery_level", level}}, false);
}

engine::Routine VRCollabNetworkManager::LowBatteryUpdateLoop(std::uint64_t generation) {
    // Sends once straight after the join and then every 60 seconds. The generation test matters
    // when a room is left and joined again within one wait: inRoom() is true again, but the old
    // loop must end so that two do not run side by side.
    while (generation == joinGeneration_ && inRoom()) {
        SendBatteryLevel();
        co_await engine::WaitForSeconds(60.0);
    }
}

void VRCollabNetworkManager::HandleChangedParticipantAudioEnabled(bool participantAudioEnabled) {
    // The presenter's own sources keep playing; only participants are silenced, and switching the
    // flag on starts nothing.
    if (!AmIPresenter() && !participantAudioEnabled && audspotEvaluator) audspotEvaluator->StopAllSources();
}

// Runs every frame from Update. The allow_nav lock is rewritten each time, while the other
// settings act only when the room's value changes.
void VRCollabNetworkManager::ApplyStandingProperties() {
    const PropertyTable room = inRoom() ? client->roomProperties() : PropertyTable{};
    const PropertyValue* allowNav = room.find_value("allow_nav");
    // Only an explicit false locks. A missing key, a value of another kind or being outside a room
    // all unlock, so the lock cannot outlast the room.
    const bool locked = allowNav && allowNav->boolean() && !*allowNav->boolean();
    ui::VR_Gui_GazeToggledDragMenu::isHidden = locked;
    poi::VR_HotspotManager::IsHidden = locked;
    StandaloneViewUtils::allowDeeplinks = !locked;

    if (inRoom()) {
        isStateDirty = true;
        // Acts on a change only. Setting the layout every frame would keep undoing what
        // ShowFollowerState does to the same layouts and flags.
        if (const PropertyValue* v = room.find_value("allow_vre_nav"); v && v->boolean() && *v->boolean() != prevAllowVreNav) {
            prevAllowVreNav = *v->boolean();
            if (auto* p_ = layoutSentinelMaster.get()) p_->LayoutSetActive("LayoutVRENav", prevAllowVreNav);
        }
        if (const PropertyValue* v = room.find_value("allow_fpr_nav"); v && v->boolean() && *v->boolean() != prevAllowFprNav) {
            // Remembered even if no layout master is there to obey; OnSceneLoaded sets it back to
            // true, so the value is applied again once a new scene has its layouts.
            prevAllowFprNav = *v->boolean();
            if (auto* p_ = layoutSentinelMaster.get()) p_->LayoutSetActive("LayoutFPRNav", prevAllowFprNav);
            poi::VR_HotspotManager::IsSoftHidden = !prevAllowFprNav;
            ui::SG_GUIMaster::isHidden = !prevAllowFprNav;
        }
        if (const PropertyValue* v = room.find_value("hud_enabled"); v && v->boolean()) hudEnabled = *v->boolean();
    } else if (isStateDirty) {
        isStateDirty = false;
        prevAllowVreNav = prevAllowFprNav = true;
        poi::VR_HotspotManager::IsSoftHidden = false;
        ui::SG_GUIMaster::isHidden = false;
        if (layoutSentinelMaster) {
            layoutSentinelMaster->LayoutSetActive("LayoutFPRNav", true);
            layoutSentinelMaster->LayoutSetActive("LayoutVRENav", true);
        }
    }
}

// Withdraws (true) or gives back (false) the participant's render navigation.
void VRCollabNetworkManager::ShowFollowerState(bool following) {
    // prevAllowFprNav is left alone on purpose of the caller's state: ApplyStandingProperties goes
    // on comparing the room's allow_fpr_nav with its own last value.
    if (auto* p_ = layoutSentinelMaster.get()) p_->LayoutSetActive("LayoutFPRNav", !following);
    poi::VR_HotspotManager::IsSoftHidden = following;
    ui::SG_GUIMaster::isHidden = following;
}

// Takes room changes and also, from OnPhotonPlayerConnected, the player properties of an arriving
// host. The steps run in order: presenter, then mode, then navigation, then the end of the
// session, so a later step overrides what an earlier one set.
void VRCollabNetworkManager::OnPhotonCustomRoomPropertiesChanged(const PropertyTable& table) {
    engine::Debug::Log("OnPhotonCustomRoomPropertiesChanged " + platform::ToText(table));
    // Absent keys read as "", values of another kind as none.
    auto read = [&](const char* key) -> std::optional<std::string> {
        const PropertyValue* v = table.find_value(key);
        if (!v) return std::string();
        if (const auto* s = v->text()) return *s;
        return std::nullopt;
    };
    const auto curVre = read("cur_vre");
    const auto curFpr = read("cur_fpr");
    const auto navMethod = read("nav_method");
    const auto mode = read("collaborate_mode");

    auto presenterOf = [&]() -> std::optional<double> {
        const PropertyValue* v = table.find_value("presenter");
        if (!v) return std::nullopt;
        return v->number();
    };
    auto toActor = [](double n) -> std::optional<int> {
        // Same limits as in RoomPresenter; a number that fits no actor leaves the presenter as it
        // was.
        if (!std::isfinite(n) || n <= -2147483649.0 || n >= 2147483648.0) return std::nullopt;
        return static_cast<int>(n);
    };

    if (collabMode == CollabMode::COLLABORATE) {
        if (auto value = presenterOf(); value && toActor(*value)) {
            engine::Debug::Log("OnPhotonCustomRoomPropertiesChanged: presenter : " + platform::NumberText(*value));
            isStateDirty = true;
            presenterId = *toActor(*value);
            // AmIPresenter asks the client's current room properties, not this table.
            if (AmIPresenter()) {
                amPresenter = true;
                ClearDirIndicators();
                ShowFollowerState(false);
                Toast("You are now the Presenter");
                CloseCollabPanels();
            } else if (*value == 0) {
                amPresenter = false;
                ClearDirIndicators();
                ShowFollowerState(false);
            } else {
                amPresenter = false;
                // A record already held for this presenter is kept, together with the rotation it
                // has gathered. For a new presenter the others are cleared first, so one record at
                // most remains.
                if (!playerDirIndicators.count(presenterId)) {
                    ClearDirIndicators();
                    AddPresenterIndicator(presenterId);
                }
                ShowFollowerState(true);
                auto it = playerDirIndicators.find(presenterId);
                // The presenter may not be in the player list, in which case no record was made
                // and the toast falls back to the number.
                const PropertyValue* name =
                    it != playerDirIndicators.end() ? it->second.player.properties.find_value("display_name") : nullptr;
                if (name && name->text()) Toast(*name->text() + " is now the Presenter");
                else Toast(platform::NumberText(*value) + " is now the Presenter");
            }
        }
    }

    // Comes after the presenter step, so "explore" in the same table wins and navigation is given
    // back even if a presenter was just named.
    if (mode && *mode == "explore") {
        amPresenter = false;
        ClearDirIndicators();
        ShowFollowerState(false);
        CloseCollabPanels();
    } else if (mode && *mode == "present") {
        amPresenter = false;
        // Reads the presenter again because, unlike the step above, this one also runs in kiosk
        // mode.
        if (auto value = presenterOf(); value && toActor(*value)) {
            presenterId = *toActor(*value);
            if (!playerDirIndicators.count(presenterId)) {
                ClearDirIndicators();
                AddPresenterIndicator(presenterId);
            }
        }
        ShowFollowerState(true);
        CloseCollabPanels();
    }

    // Must follow the presenter steps, since FollowNavigation may take its yaw from the
    // presenter's record. A slug of another kind stops the move; a nav_method of another kind
    // counts as "".
    if (curVre && curFpr) FollowNavigation(*curVre, *curFpr, navMethod.value_or(""));

    if (collabMode == CollabMode::COLLABORATE) {
        const PropertyValue* ended = table.find_value("ended");
        if (ended && ended->boolean() && *ended->boolean()) {
            Toast("Host has ended the session");
            if (auto* p_ = layoutSentinelMaster.get()) p_->LayoutSetActive("LayoutFPRNav", false);
            poi::VR_HotspotManager::IsSoftHidden = false;
            ui::SG_GUIMaster::isHidden = false;
            if (InViewer()) {
                sceneHost->Exit(1.0f);
                // The room name is read while still in the room. With lsRoomId set, autoConnect
                // has to be false before Disconnect, or CheckReconnection would lead the client
                // straight back into the ended session.
                StandaloneViewUtils::lsRoomId = client->roomName();
                autoConnect = false;
                Disconnect();
            }
        }
    }
    if (const PropertyValue* v = table.find_value("participant_audio_enabled"); v && v->boolean())
        HandleChangedParticipantAudioEnabled(*v->boolean());
    if (const PropertyValue* v = table.find_value("show_markup"); v && v->boolean()) {
        // Showing only clears the flag; hiding also tears down the markup that is on display.
        poi::MarkupEvaluator::isHidden = !*v->boolean();
        if (!*v->boolean() && markupEvaluator) markupEvaluator->TearDownMarkup(true);
    }
}

void VRCollabNetworkManager::FollowNavigation(std::string vre, const std::string& fpr, const std::string& navMethod) {
    // A change may carry only the render. With "a" as the last followed project, a table holding
    // just cur_fpr "b" leads to project "a", render "b".
    if (!fpr.empty() && vre.empty()) vre = StandaloneViewUtils::collabVRESlug;
    // Being at that render already ends the call here, so a repeated property change neither
    // reloads the scene nor closes panels.
    if (vre.empty() || fpr.empty() || !sceneHost || sceneHost->CurFPRSlug() == fpr) return;
    const std::string& scene = engine().activeSceneName();
    // Outside the viewer the intent is handed over at once; the followed slugs, method and yaw are
    // not recorded on this path.
    if (scene == "MainLobby" || !sceneHost->IsViewer()) {
        sceneHost->OnCollabIntentReceive(vre, fpr);
    } else {
        // Has to run before collabVRESlug is overwritten below. With no earlier slug, as after a
        // disconnect, there is no change to announce.
        if (collabMode == CollabMode::COLLABORATE && !StandaloneViewUtils::collabVRESlug.empty() &&
            StandaloneViewUtils::collabVRESlug != vre)
            Toast("Host is changing Projects");
        StandaloneViewUtils::collabVRESlug = vre;
        StandaloneViewUtils::collabFPRSlug = fpr;
        auto indicatorYaw = [&]() -> std::optional<float> {
            if (playerDirIndicators.empty()) return std::nullopt;
            // The map is ordered by actor number, so rbegin is the highest one; with a single
            // presenter record it is that record.
            float y = engine::Quat::EulerAngles(playerDirIndicators.rbegin()->second.oldRotation).y;
            return y;
        };
        if (navMethod == "hotspot") {
            StandaloneViewUtils::collabNavMethod = viewer::ViewType::COLLAB_HOTSPOT;
            // The hotspot's own yaw is preferred and the presenter's last rotation is the
            // substitute. If neither exists, collabNavHostY keeps its earlier value.
            if (auto yaw = sceneHost->HotspotYawTo(fpr)) StandaloneViewUtils::collabNavHostY = *yaw;
            else if (auto y = indicatorYaw()) StandaloneViewUtils::collabNavHostY = *y;
        } else if (navMethod == "floorplan") {
            StandaloneViewUtils::collabNavMethod = viewer::ViewType::COLLAB_FLOORPLAN_HOTSPOT;
            if (auto y = indicatorYaw()) StandaloneViewUtils::collabNavHostY = *y;
        } else {
            StandaloneViewUtils::collabNavMethod = viewer::ViewType::DEFAULT;
        }
        // The slugs, method and yaw are all stored by now, so the host can read them while it
        // handles the intent.
        sceneHost->OnCollabIntentReceive(vre, fpr);
    }
    CloseCollabPanels();
}

void VRCollabNetworkManager::OnPhotonPlayerConnected(const RoomPlayer& player) {
    if (collabMode != CollabMode::COLLABORATE) return;
    // Logs carry the actor number, mode and display name only: the player
    // name holds the device's code.
    auto field = [&](const char* key) {
        const PropertyValue* v = player.properties.find_value(key);
        // Absent and non-text values both read as "", so such a player is never taken for the
        // host.
        return v && v->text() ? *v->text() : std::string();
    };
    engine::Debug::Log("OnPhotonPlayerConnected #" + std::to_string(player.actorNumber) + " " + field("mode") + " " +
                       field("display_name"));
    if (field("mode") == "ziview_mode_host") {
        if (InViewer()) sceneHost->SetViewing();
        // The host's player properties are treated like a room change, so a late host's presenter,
        // mode or view takes effect on arrival.
        OnPhotonCustomRoomPropertiesChanged(player.properties);
    }
}

void VRCollabNetworkManager::OnPhotonPlayerDisconnected(const RoomPlayer& player) {
    if (collabMode != CollabMode::COLLABORATE) return;
    auto field = [&](const char* key) {
        const PropertyValue* v = player.properties.find_value(key);
        // Absent stays apart from "" here, because the toast below falls back to the actor number
        // only when there is no name at all.
        return v && v->text() ? std::optional<std::string>(*v->text()) : std::nullopt;
    };
    engine::Debug::Log("OnPhotonPlayerDisconnected: #" + std::to_string(player.actorNumber) + " " +
                       field("mode").value_or("") + " " + field("display_name").value_or(""));
    if (auto it = playerDirIndicators.find(player.actorNumber); it != playerDirIndicators.end()) {
        engine::Debug::Log("~ #" + std::to_string(it->second.player.actorNumber));
        // The anchor goes first: erasing the record drops the handle that leads to it.
        if (auto* anchor = it->second.dirIndicatorAnchor.get()) engine().Destroy(*anchor);
        playerDirIndicators.erase(it);
    }
    if (field("mode").value_or("") == "ziview_mode_host") {
        Toast("Host has disconnected");
        if (InViewer()) sceneHost->SetWaiting();
        ClearDirIndicators();
        // Without the host, participants stay in the follower state: render navigation is
        // withdrawn until a later change gives it back.
        ShowFollowerState(true);
    } else if (auto name = field("display_name")) {
        Toast(*name + " has left the session");
    } else {
        Toast(std::to_string(player.actorNumber) + " has left the session");
    }
}

}  // namespace collab
