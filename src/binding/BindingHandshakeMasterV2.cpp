/*
 * Turns what the lobby asks for into calls on the binding client that sits on the same object, and
 * reacts to the client's state by comparing it each frame with the one seen last. The record and
 * the state stay with the client and are read anew on each call, because the client may replace
 * its record at any time. Awake must find the client before StartUp loads the record and starts
 * the first check. When the state becomes BOUND, the record's experience list and branded lobby go
 * on to the catalogue, and the binding panel hears of each change that is noticed.
 */
#include "binding/BindingHandshakeMasterV2.h"

#include "analytics/SegmentIOMaster.h"
#include "analytics/SegmentioModel.h"
#include "binding/BindingServiceClientV2.h"
#include "engine/Engine.h"

namespace binding {

// Without a client on the object the reference stays empty; the methods below test for that and
// then do nothing or return an empty value.
void BindingHandshakeMasterV2::Awake() {
    if (auto* client = GetComponent<IBindingServiceClient>()) {
        bindingServiceClient = SeamRef<IBindingServiceClient>(dynamic_cast<engine::Component*>(client));
    }
}

void BindingHandshakeMasterV2::Start() { segmentAnalytics = &analytics::SegmentIOMaster::getInstance(); }

void BindingHandshakeMasterV2::StartUp() {
    if (auto* client = bindingServiceClient.get()) {
        // The load must come first: it moves the state to UNBOUND when a saved record is found,
        // and StartCheckIsBound starts only from UNBOUND or NOTCONNECTED.
        client->LoadLocalDeviceIdentifier();
        client->StartCheckIsBound(true);
    }
    // Any state other than STARTUP then counts as a change in the next Update.
    prevVRBHState = VRBH_State::STARTUP;
    slideshow = FindSeam<ICarousel>(engine());
}

void BindingHandshakeMasterV2::InitiateBind(bool getVREsOnBound) {
    IBindingServiceClient* client = bindingServiceClient.get();
    if (!client) return;
    switch (client->state()) {
        case VRBH_State::UNASSIGNED:
        case VRBH_State::EXPIRED:
            StartCoroutine(client->GenerateDeviceIdentifier());
            break;
        case VRBH_State::UNBOUND:
            client->StartCheckIsBound(getVREsOnBound);
            break;
        case VRBH_State::NOTCONNECTED:
            // With no long code a check would send no request, so a new identity is made; with
            // one, the same code is tried again.
            if (!client->deviceIdentifier() || client->deviceIdentifier()->longCode.empty()) {
                StartCoroutine(client->GenerateDeviceIdentifier());
            } else {
                client->StartCheckIsBound(getVREsOnBound);
            }
            break;
        default:
            // Refresh acts only on BOUND or on a BINDING with no running check, so a DROPPED
            // device stays dropped here.
            client->Refresh();
            break;
    }
}

void BindingHandshakeMasterV2::InitiateRebind() {
    auto* client = dynamic_cast<BindingServiceClientV2*>(bindingServiceClient.get());
    if (client) StartCoroutine(client->GenerateBindingCode());
}

void BindingHandshakeMasterV2::ResetBindingPanel() {
    VR_Gui_BindingPanel* panel = bindingPanel.get();
    if (!panel) return;
    panel->ResetFirstLoadFlag();
    StartCoroutine(panel->UpdateUI(VRBH_State::BINDING, GetDeviceIdentifier(), 0.0f, nullptr));
}

void BindingHandshakeMasterV2::CheckIsCollabMode() {
    if (auto* client = bindingServiceClient.get()) client->StartCheckIsCollab();
}

VRBH_State BindingHandshakeMasterV2::GetBindingState() const {
    auto* client = bindingServiceClient.get();
    return client ? client->state() : VRBH_State::UNASSIGNED;
}

std::string BindingHandshakeMasterV2::GetShortCode() const {
    auto record = GetDeviceIdentifier();
    if (GetBindingState() == VRBH_State::UNASSIGNED || !record) return {};
    return record->shortCode;
}

std::shared_ptr<BindingDeviceIdentifier> BindingHandshakeMasterV2::GetDeviceIdentifier() const {
    auto* client = bindingServiceClient.get();
    return client ? client->deviceIdentifier() : nullptr;
}

void BindingHandshakeMasterV2::DeleteAllBindings(bool /*copyRebind2Bind*/) {
    auto* client = bindingServiceClient.get();
    if (!client) return;
    // Running requests are stopped before the record goes, and the state ends as UNASSIGNED, from
    // which the next InitiateBind makes a new device code.
    client->StopAll();
    client->DropDeviceIdentifier();
    client->DropBackupDeviceIdentifier();
}

void BindingHandshakeMasterV2::OnApplicationQuit() {
    auto* client = bindingServiceClient.get();
    if (!client) return;
    client->SaveDeviceIdentifier();
    // A save is written in the background, so the quit waits here until the writers are idle.
    if (auto* v2 = dynamic_cast<BindingServiceClientV2*>(client)) v2->WaitForSaves();
}

void BindingHandshakeMasterV2::Track(const std::string& eventName) {
    analytics::SegmentIOMaster* tracker = segmentAnalytics.get();
    if (!tracker) return;
    tracker->track(
        eventName,
        analytics::Segmentio::Model::Properties().Put("category", "Binding").Put("label", "BindingHandshake").Put("value", 0),
        true);
}

void BindingHandshakeMasterV2::SetDebugLabel(std::string text) {
    debugState_ = std::move(text);
    if (auto* target = txtDebugState.get()) target->SetText(debugState_);
}

void BindingHandshakeMasterV2::HandOver(const BindingDeviceIdentifier& record) {
    IExperienceCatalogue* catalogue = vreMaster.get();
    if (!catalogue) return;
    const VreListPtr shown = catalogue->vres();
    const VreListPtr list = record.vres;
    // A showcase list in use stays while the device has no experiences of its own.
    const bool showcaseInUse = shown && !shown->empty() && (!list || list->empty()) && shown->front() &&
                               shown->front()->isShowcase;
    // With three showcase entries shown and an empty record list, the catalogue keeps its list,
    // lobby and thumbnails; one experience of the device's own is enough to replace them.
    if (showcaseInUse) return;
    if (auto* carousel = slideshow.get()) carousel->SetButtonsQuantity(list ? static_cast<int>(list->size()) : 0);
    catalogue->SetVres(list);
    catalogue->SetBrandedLobby(record.brandedLobby);
    catalogue->QueueFPRThumbDownload();
}

void BindingHandshakeMasterV2::Update() {
    IBindingServiceClient* client = bindingServiceClient.get();
    if (!client) return;
    const VRBH_State state = client->state();
    // Only the state found at frame time counts: one that is entered and left between two frames
    // is not reported.
    if (state == prevVRBHState) return;

    auto record = client->deviceIdentifier();
    float delay = 0.0f;
    switch (state) {
        case VRBH_State::UNASSIGNED: SetDebugLabel("<b>Id not assigned</b>\n"); break;
        case VRBH_State::UNBOUND: SetDebugLabel("<b>Device not bound</b>\n"); break;
        case VRBH_State::BINDING: SetDebugLabel("<b>Waiting for binding</b>\n"); break;
        case VRBH_State::EXPIRED:
            SetDebugLabel("<b>Device not bound, ttl expired</b>\n");
            Track("Expired");
            break;
        case VRBH_State::DROPPED: Track("Dropped"); break;
        case VRBH_State::BOUND:
            SetDebugLabel("<b>Device is bound</b>\n");
            if (record) HandOver(*record);
            delay = 2.0f;
            break;
        default: break;
    }
    if (VR_Gui_BindingPanel* panel = bindingPanel.get()) StartCoroutine(panel->UpdateUI(state, record, delay, record));
    // Marked as seen even when no panel is linked, so each change is handled once.
    prevVRBHState = state;
}

}  // namespace binding
