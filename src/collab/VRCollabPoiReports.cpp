// The presenter's reports of the points of interest: spot panels, audio
// spots, the floorplan and text-markup notes, as room events.
#include <cstdint>

#include "collab/VRCollabNetworkManager.h"
#include "content/FPRV2.h"
#include "content/VRE.h"
#include "viewer/VREMaster.h"

namespace collab {

namespace {

bool RoomFlag(const RoomClient& client, const char* name) {
    const PropertyTable room = client.roomProperties();
    auto it = room.find(name);
    if (it == room.end()) return false;
    // get_if gives null for a value of another kind, so the number 1 or the text "true" reads as
    // false and only a real boolean switches a flag on.
    const bool* value = std::get_if<bool>(&it->second);
    return value && *value;
}

}  // namespace

bool VRCollabNetworkManager::ParticipantAudioEnabled() const {
    return collabMode != CollabMode::KIOSK && inRoom() && RoomFlag(*client, "participant_audio_enabled");
}
bool VRCollabNetworkManager::ParticipantFloorplanEnabled() const {
    return collabMode != CollabMode::KIOSK && inRoom() && RoomFlag(*client, "participant_floorplan_enabled");
}
bool VRCollabNetworkManager::ParticipantAnnotationEnabled() const {
    return collabMode != CollabMode::KIOSK && inRoom() && RoomFlag(*client, "participant_annotation_enabled");
}

void VRCollabNetworkManager::SendAudspotPlayMessage(const std::string& id, int mode) {
    // AmIPresenter is true in kiosk mode, but the participant flag reads false there, so a kiosk
    // client sends no audio events. The same holds for the floorplan and spot reports below.
    if (!connected() || !inRoom() || !AmIPresenter() || !ParticipantAudioEnabled()) return;
    // Mode 0 raises 40 and mode 2 raises 41. Mode 1 matches neither line and sends nothing.
    if (mode == 0) client->RaiseEvent(40, {{"audspot", id}}, 0);
    if (mode == 2) client->RaiseEvent(41, {{"audspot", id}}, 0);
}

void VRCollabNetworkManager::SendFloorplanMessage(bool isOpen) {
    if (!connected() || !inRoom() || !AmIPresenter() || !ParticipantFloorplanEnabled()) return;
    // Open or closed is told by the event code alone, so the table stays empty.
    client->RaiseEvent(isOpen ? 44 : 45, {}, 0);
}

namespace {

// The event tables are flat: the spot's "hs_id" table travels as two keys.
PropertyTable SpotPayload(const std::string& id, const char* type, const std::string& instanceId) {
    // For id "a", type "text" and instance "b" the table is slug "a", hs_id.type "text",
    // hs_id.type_id "b". The receiver has to read these dotted keys, not a nested table.
    return {{"slug", id}, {"hs_id.type", std::string(type)}, {"hs_id.type_id", instanceId}};
}

}  // namespace

void VRCollabNetworkManager::SendImagespotMessage(const std::string& id, const std::string& instanceId,
                                                  bool isOpen) {
    if (!connected() || !inRoom() || !AmIPresenter() || !ParticipantAnnotationEnabled()) return;
    client->RaiseEvent(isOpen ? 46 : 47, SpotPayload(id, "imageasset", instanceId), 0);
}

void VRCollabNetworkManager::SendTextspotMessage(const std::string& id, const std::string& instanceId,
                                                 bool isOpen) {
    if (!connected() || !inRoom() || !AmIPresenter() || !ParticipantAnnotationEnabled()) return;
    client->RaiseEvent(isOpen ? 48 : 49, SpotPayload(id, "text", instanceId), 0);
}

void VRCollabNetworkManager::SendVideospotMessage(const std::string& id, const std::string& instanceId,
                                                  bool isOpen) {
    if (!connected() || !inRoom() || !AmIPresenter() || !ParticipantAnnotationEnabled()) return;
    client->RaiseEvent(isOpen ? 53 : 54, SpotPayload(id, "videoasset", instanceId), 0);
}

void VRCollabNetworkManager::SendTextMarkupMessage(const std::string& id, bool isOpen) {
    // No participant flag is asked here, so a kiosk client in a room does send these.
    if (!connected() || !inRoom() || !AmIPresenter()) return;
    viewer::VREMaster* vm = viewer::VREMaster::instance();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    auto fpr = vre ? vre->GetCurFPR() : nullptr;
    // Each link of the chain may be null: no master, no project, no current render, or a render
    // without notes. All of them end here silently.
    if (!fpr || !fpr->fprTextMarkups) return;
    for (const content::FPRv2_TextMarkup& m : *fpr->fprTextMarkups) {
        if (m.id.value_or("") != id) continue;
        // The order is the reverse of the other pairs: the higher code means open.
        client->RaiseEvent(isOpen ? 59 : 58,
                           {{"fpr", fpr->slug},
                            {"markup.id", id},
                            {"markup.z", -m.x},
                            {"markup.y", m.y},
                            {"markup.author", m.author.value_or("")},
                            {"markup.date", m.date.value_or("")},
                            {"markup.x", -m.z},
                            {"markup.body", m.body.value_or("")}},
                           0);
        // Only the first note with this id is reported, even if another one carries the same id.
        return;
    }
}

}  // namespace collab
