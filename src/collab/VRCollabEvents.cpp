// Events the collaboration client sends and obeys.
#include <cmath>

#include "collab/CollabEuler.h"
#include "collab/DirIndicator.h"
#include "collab/VRCollabNetworkManager.h"
#include "device/DeviceScreenScaler.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/Services.h"

namespace collab {

namespace {

// The result points into the table, so it is valid only while the table lives and stays unchanged.
// Null covers both a missing key and a value of another kind.
const std::string* Text(const PropertyTable& t, const char* key) {
    const PropertyValue* v = t.find_value(key);
    return v ? v->text() : nullptr;
}
const PropertyTable* Table(const PropertyTable& t, const char* key) {
    const PropertyValue* v = t.find_value(key);
    return v ? v->table() : nullptr;
}
// Any numeric kind, or numeric text.
std::optional<float> Number(const PropertyTable& t, const char* key) {
    // Senders may write 1.5 as a number or as the text "1.5"; both are accepted. An infinite or
    // NaN number is refused, so it cannot reach a position or rotation.
    const PropertyValue* v = t.find_value(key);
    if (!v) return std::nullopt;
    if (auto n = v->number(); n && std::isfinite(*n)) return static_cast<float>(*n);
    if (const auto* s = v->text())
        if (auto n = ParseNumberText(*s)) return static_cast<float>(*n);
    return std::nullopt;
}

// The first pass drops a backslash that stands before a quote and keeps other backslashes; the
// second turns %23 into #. So fill=\"%23ff0000\" becomes fill="#ff0000".
std::string UnescapeSvg(const std::string& svg) {
    std::string out;
    out.reserve(svg.size());
    for (std::size_t i = 0; i < svg.size(); ++i) {
        if (svg[i] == '\\' && i + 1 < svg.size() && svg[i + 1] == '"') continue;
        out += svg[i];
    }
    std::string result;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 3, "%23") == 0) {
            result += '#';
            // Together with the loop's own step this skips all three characters of %23.
            i += 2;
        } else {
            result += out[i];
        }
    }
    return result;
}

}  // namespace

// Uses the client without a check, so the senders here test connected() and inRoom() first. The
// last argument depends on the role: 0 for the presenter, 1 for others.
void VRCollabNetworkManager::Raise(std::uint8_t code, const PropertyTable& content) {
    client->RaiseEvent(code, content, static_cast<std::uint8_t>(amPresenter ? 0 : 1));
}

// A loop belongs to one join. When joinGeneration_ moves on, the old loop ends at its next
// wake-up, so a rejoin does not leave two loops sending.
engine::Routine VRCollabNetworkManager::RotationUpdateLoop(std::uint64_t generation) {
    while (generation == joinGeneration_ && inRoom()) {
        SendRotMessage();
        // Despite its name, updateFrequency is the pause in seconds between sends.
        co_await engine::WaitForSeconds(updateFrequency);
    }
}

void VRCollabNetworkManager::SendRotMessage() {
    if (!connected() || !inRoom() || !VR_CameraRig) return;
    const engine::Quaternion head = VR_CameraRig->headPoseOrientation();
    // prevRot changes only after a send, so slow turns add up: three steps of 0.4 about one axis
    // reach 1.2 and the third is sent.
    const engine::Vector3 d = engine::Quat::EulerAngles(prevRot) - engine::Quat::EulerAngles(head);
    if (glm::length(d) < 1.0f) return;
    const engine::Vector3 a = VR_CameraRig->acceleration();
    // True when gravity falls almost wholly along z, as for a device lying on a table: (0.05,
    // -0.1, -0.98) counts as flat.
    const bool flat = (a.z > 0.7f || a.z < -0.7f) && a.x > -0.3f && a.x <= 0.3f && a.y > -0.3f && a.y <= 0.3f;
    if (flat) {
        // Counts flat updates that passed the movement test, not seconds. With idleTriggerDelay at
        // 5, five are still sent and the sixth is held back; one update that is not flat starts
        // the count again.
        idleDelay += 1;
        if (idleDelay > idleTriggerDelay) return;
    } else {
        idleDelay = 0;
    }
    PropertyTable payload{{"message", "0"},
                          {"euler", EulerText(engine::Quat::EulerAngles(head))},
                          {"senderName", senderName}};
    // Without a scene host the slugs are left out. A lobby that shows no render reports "lobby"
    // for both, while a viewer reports its current slugs.
    if (sceneHost) {
        const bool shows = sceneHost->ShowsRender() || sceneHost->IsViewer();
        payload["vre_slug"] = shows ? sceneHost->CurVRESlug() : std::string("lobby");
        payload["fpr_slug"] = shows ? sceneHost->CurFPRSlug() : std::string("lobby");
    }
    Raise(10, payload);
    prevRot = head;
}

void VRCollabNetworkManager::SendHeadTrackerMessage(bool status) {
    if (!connected() || !inRoom()) return;
    Raise(kHeadsetStatusEvent, {{"headsetstatus", status}});
}

// Playback is shared only by the presenter and only while participant audio is enabled. A mode
// other than PLAY or STOP sends nothing.
void VRCollabNetworkManager::SendAudspotPlayMessage(const std::string& id, PlaybackMode mode) {
    if (!connected() || !inRoom() || !AmIPresenter() || !ParticipantAudioEnabled()) return;
    if (mode == PlaybackMode::PLAY) Raise(40, {{"audspot", id}});
    else if (mode == PlaybackMode::STOP) Raise(41, {{"audspot", id}});
}

void VRCollabNetworkManager::SendFloorplanMessage(bool isOpen) {
    if (!connected() || !inRoom() || !AmIPresenter() || !ParticipantFloorplanEnabled()) return;
    // The code alone carries the state, so the payload is empty.
    Raise(isOpen ? 44 : 45, {});
}

namespace {
// OnEventHandler opens a panel from type_id inside hs_id and takes the kind from the event code,
// so the code and the kind given here must agree.
PropertyTable SpotPayload(const std::string& id, const std::string& kind, const std::string& instanceId) {
    return {{"slug", id}, {"hs_id", PropertyTable{{"type", kind}, {"type_id", instanceId}}}};
}
}  // namespace

void VRCollabNetworkManager::SendImagespotMessage(const std::string& id, const std::string& instanceId, bool isOpen) {
    if (!connected() || !inRoom() || !AmIPresenter() || !ParticipantAnnotationEnabled()) return;
    Raise(isOpen ? 46 : 47, SpotPayload(id, "imageasset", instanceId));
}

void VRCollabNetworkManager::SendTextspotMessage(const std::string& id, const std::string& instanceId, bool isOpen) {
    if (!connected() || !inRoom() || !AmIPresenter() || !ParticipantAnnotationEnabled()) return;
    Raise(isOpen ? 48 : 49, SpotPayload(id, "text", instanceId));
}

void VRCollabNetworkManager::SendVideospotMessage(const std::string& id, const std::string& instanceId, bool isOpen) {
    if (!connected() || !inRoom() || !AmIPresenter() || !ParticipantAnnotationEnabled()) return;
    Raise(isOpen ? 53 : 54, SpotPayload(id, "videoasset", instanceId));
}

void VRCollabNetworkManager::SendTextMarkupMessage(const std::string& id, bool isOpen) {
    if (!connected() || !inRoom() || !AmIPresenter() || !markupEvaluator) return;
    // The lookup covers only the render shown, which is why CurFPRSlug below can name the markup's
    // render.
    auto markup = markupEvaluator->FindShownText(id);
    if (!markup) return;
    // On the wire x and z are swapped and negated. Stored (1, 2, 3) travels as x -3, y 2, z -1,
    // and OnEventHandler undoes this for events 56 and 59; change both sides together.
    PropertyTable wire{{"id", markup->id},         {"z", -markup->x},           {"y", markup->y},
                       {"author", markup->author}, {"date", markup->date},      {"x", -markup->z},
                       {"body", markup->body}};
    Raise(isOpen ? 59 : 58, {{"fpr", markupEvaluator->CurFPRSlug()}, {"markup", wire}});
}

// Works in two stages. The first switch acts on its events whoever sent them; after the
// IsPresenterSender check come the head direction and the second switch, for the presenter only.
// Where a case stands therefore decides whose event is obeyed. Missing partners or fields skip the
// step that needs them.
void VRCollabNetworkManager::OnEventHandler(std::uint8_t eventCode, const PropertyTable* content, int senderId) {
    engine::Debug::Log("<color=cyan>VRCollabNetworkManager:OnEventHandler " + std::to_string(eventCode) + " | " +
                       std::to_string(senderId) + "</color>");
    // Stands in for absent content, so the lookups below find nothing instead of needing null
    // checks. It is static so that the reference stays valid.
    static const PropertyTable kNone;
    const PropertyTable& payload = content ? *content : kNone;
    ICollabMarkups* markups = markupEvaluator.get();

    switch (eventCode) {
        case 42:
            if (auto* p_ = audspotEvaluator.get()) p_->StopAllSources();
            break;
        case 50: {
            const PropertyTable* args = Table(payload, "args");
            const std::string* fpr = Text(payload, "fpr");
            if (!args || !Text(*args, "id") || !markups) break;
            const std::string id = *Text(*args, "id");
            auto x = Number(*args, "x"), y = Number(*args, "y"), aspect = Number(*args, "aspect");
            auto width = Number(*args, "width"), height = Number(*args, "height");
            auto pitch = Number(*args, "pitch"), yaw = Number(*args, "yaw");
            const std::string* svg = Text(*args, "svg");
            // Checked before anything is removed, so an incomplete add leaves an existing drawing
            // with this id in place.
            if (!fpr || !x || !y || !aspect || !width || !height || !pitch || !yaw || !svg) break;
            const DrawingMarkup markup{id, *x, *y, *aspect, *width, *height, *pitch, *yaw, UnescapeSvg(*svg)};
            // A repeated add replaces its copy, live and stored.
            markups->RemoveMarkup(id);
            // Drawing and storing are separate: a markup for another render of the experience is
            // only stored, ready for when that render is shown.
            if (markups->CurFPRSlug() == *fpr) markups->EvaluateMarkup(markup);
            if (markups->HasRender(*fpr)) markups->StoreDrawing(*fpr, markup);
            break;
        }
        case 51: {
            const PropertyTable* args = Table(payload, "args");
            if (!args || !Text(*args, "id") || !markups) break;
            const std::string id = *Text(*args, "id");
            markups->RemoveMarkup(id);
            const std::string* fpr = Text(payload, "fpr");
            // The live copy is already gone by now; the warning concerns the stored one, and also
            // appears when the event names no render.
            if (!fpr || !markups->RemoveStoredDrawing(*fpr, id))
                engine::Debug::LogWarning("VRCollabNetworkManager:Remove Markup: Cannot find markup with id :" + id);
            break;
        }
        case 52: {
            const std::string* fpr = Text(payload, "fpr");
            if (!fpr || !markups) break;
            // Clears the render it names; the live markups only when that render is shown.
            if (markups->CurFPRSlug() == *fpr) markups->TearDownMarkup(false);
            markups->ClearStored(*fpr);
            break;
        }
        case 56:
        case 59: {
            const PropertyTable* wire = Table(payload, "markup");
            if (!wire || !Text(*wire, "id") || !markups) break;
            const std::string id = *Text(*wire, "id");
            markups->RemoveMarkup(id);
            const std::string* fpr = Text(payload, "fpr");
            auto x = Number(*wire, "x"), y = Number(*wire, "y"), z = Number(*wire, "z");
            const std::string *author = Text(*wire, "author"), *date = Text(*wire, "date"), *body = Text(*wire, "body");
            if (fpr && x && y && z && author && date && body) {
                // Reverses the axis change of SendTextMarkupMessage: wire (-3, 2, -1) becomes (1,
                // 2, 3) again.
                const TextMarkup markup{id, -*z, *y, -*x, *author, *date, *body};
                if (markups->CurFPRSlug() == *fpr) {
                    markups->RemoveMarkup(id);
                    markups->EvaluateMarkup(markup);
                }
                if (markups->HasRender(*fpr)) markups->StoreText(*fpr, markup);
            }
            // Runs after the markup has been evaluated and stored, so an event 59 for a markup
            // this client lacked can still load it.
            markups->LoadTextMarkup(id);
            break;
        }
        case 57: {
            const PropertyTable* wire = Table(payload, "markup");
            if (!wire || !Text(*wire, "id") || !markups) break;
            const std::string id = *Text(*wire, "id");
            markups->RemoveMarkup(id);
            const std::string* fpr = Text(payload, "fpr");
            if (!fpr || !markups->RemoveStoredText(*fpr, id))
                engine::Debug::LogWarning(
                    "VRCollabNetworkManager:Remove Text Markup: Cannot find text markup with id :" + id);
            break;
        }
        case 58:
            // The payload is not read: whichever text markup is open gets closed.
            if (markups) markups->CloseTextMarkup();
            break;
        default: break;
    }

    if (!IsPresenterSender(senderId)) return;

    // Depends on the payload, not the code: any presenter event with "euler" moves the indicator.
    // The sender must already have an entry in playerDirIndicators, as none is added here.
    if (const std::string* euler = Text(payload, "euler")) {
        auto it = playerDirIndicators.find(senderId);
        if (it != playerDirIndicators.end()) {
            PlayerDirIndicator& entry = it->second;
            // Made on first use; if the template yields no object, the next head direction tries
            // again.
            if (!entry.dirIndicatorAnchor && !dirIndicatorAnchorPrefab.empty()) {
                if (engine::SceneObject* anchor = engine().Instantiate(dirIndicatorAnchorPrefab)) {
                    anchor->transform().SetPosition({0.0f, 1.4f, 0.0f});
                    anchor->transform().SetRotation(engine::Quat::Identity());
                    entry.dirIndicatorAnchor = engine::Handle<engine::SceneObject>(anchor);
                    if (auto* ind = anchor->GetComponentInChildren<DirIndicator>()) {
                        if (auto* scaler = engine().FindObjectOfType<device::DeviceSpecScaler>())
                            ind->SetScale(scaler->CanvasScale());
                        ind->UpdateDirIndText("Presenter");
                    }
                }
            }
            entry.syncTime = 0;
            // Starts from where the anchor is now, not from the last target, so an event that
            // arrives in mid-turn causes no jump.
            if (auto* anchor = entry.dirIndicatorAnchor.get()) entry.oldRotation = anchor->transform().rotation();
            // Text that does not parse keeps the previous target.
            if (auto angles = ParseEulerText(*euler)) entry.newRotation = engine::Quat::Euler(*angles);
            else engine::Debug::LogWarning("VRCollabNetworkManager: head direction does not parse: " + *euler);
        }
    }

    switch (eventCode) {
        case 40:
        case 41:
            if (const std::string* id = Text(payload, "audspot"); id && audspotEvaluator)
                audspotEvaluator->CollabPlayback(*id, eventCode == 40);
            break;
        case 43: {
            // A viewer ignores the spotlight until it is viewing; a lobby, or a client with no
            // scene host, goes on to the checks below.
            if (const ICollabSceneHost* host = sceneHost.get(); host && host->IsViewer() && !host->IsViewing()) break;
            auto pitch = Number(payload, "pitch"), yaw = Number(payload, "yaw");
            if (!pitch || !yaw || !spotlight) break;
            spotlight->StartSpotlight({*pitch, *yaw, 0.0f});
            engine::Debug::Log("SPOTLIGHT_PITCH_YAW |" + platform::NumberText(*pitch) + "/" + platform::NumberText(*yaw));
            break;
        }
        case 44:
            if (auto* p_ = panels.get()) p_->OpenFloorplan(true);
            break;
        case 45:
            if (auto* p_ = panels.get(); p_ && p_->FloorplanIsOpen()) p_->CloseFloorplan();
            // Event 45 also closes the scene-group browser, even when the floorplan itself was not
            // open.
            if (auto* p_ = panels.get(); p_ && p_->SceneGroupsOpen()) p_->SceneGroupsClosePressed();
            break;
        case 46:
        case 48:
        case 53: {
            const PropertyTable* hs = Table(payload, "hs_id");
            const std::string* typeId = hs ? Text(*hs, "type_id") : nullptr;
            if (!typeId || !panels) break;
            // The code picks the kind; the "type" text inside hs_id is not consulted.
            panels->OpenSpotPanel(eventCode == 46 ? "imageasset" : eventCode == 48 ? "text" : "videoasset", *typeId);
            break;
        }
        case 47:
            if (auto* p_ = panels.get()) p_->CloseSpotPanel("imageasset");
            break;
        case 49:
            if (auto* p_ = panels.get(); p_ && p_->SpotPanelOpen("text")) p_->CloseSpotPanel("text");
            break;
        case 54:
            if (auto* p_ = panels.get(); p_ && p_->SpotPanelOpen("videoasset")) p_->CloseSpotPanel("videoasset");
            break;
        default: break;
    }
}

// Turns each anchor smoothly towards the last direction received, since events arrive less often
// than frames are drawn.
void VRCollabNetworkManager::LateUpdate() {
    if (collabMode != CollabMode::COLLABORATE) return;
    const float dt = engine().frameTime().deltaTime;
    for (auto& [actor, entry] : playerDirIndicators) {
        // The factor 4 completes a turn in a quarter of a second: at 0.02 s per frame syncTime
        // grows by 0.08 and passes 1 on the 13th frame.
        entry.syncTime += dt * 4.0f;
        engine::SceneObject* anchor = entry.dirIndicatorAnchor.get();
        if (!anchor) continue;
        // syncTime keeps growing between events, so the fraction is capped at 1; the anchor then
        // rests exactly on newRotation and this step is skipped.
        if (anchor->transform().rotation() != entry.newRotation)
            anchor->transform().SetRotation(
                engine::Quat::Slerp(entry.oldRotation, entry.newRotation, std::min(entry.syncTime, 1.0f)));
        const ICollabSceneHost* host = sceneHost.get();
        const bool downloading = host && host->IsViewer() && host->IsDownloading();
        // Set every frame, so the indicator returns by itself once the HUD is on and the download
        // has ended. The arrow and label are not children of the anchor; DirIndicator::OnDisable
        // hides them.
        anchor->SetActive(hudEnabled && !downloading);
    }
}

}  // namespace collab
