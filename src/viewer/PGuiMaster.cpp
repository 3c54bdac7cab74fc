/*
 * Drives the start screen: Start creates the binding client, loads the device record and picks the
 * next binding step from the client's state, after which the three button handlers act on their
 * own.
 */
#include "viewer/PGuiMaster.h"

#include "binding/BindingServiceClientV2.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/DeviceServices.h"

namespace viewer {

void PGuiMaster::Awake() { cg = GetComponent<engine::CanvasGroup>(); }

void PGuiMaster::Start() {
    // The client has to exist before the next two calls, since both return at once without it.
    bsc = &AddComponent<binding::BindingServiceClientV2>();
    StartUp();
    InitiateBind(true);
}

void PGuiMaster::StartUp() {
    auto* client = bsc.get();
    if (!client) return;
    client->LoadLocalDeviceIdentifier();
    client->StartCheckIsBound(true);
}

void PGuiMaster::InitiateBind(bool getVREsOnBound) {
    auto* client = bsc.get();
    if (!client) return;
    using binding::VRBH_State;
    // A device without a usable identity gets a new one, an unbound one is checked, and states not
    // listed are refreshed.
    switch (client->state()) {
        case VRBH_State::UNASSIGNED:
        case VRBH_State::EXPIRED: StartCoroutine(client->GenerateDeviceIdentifier()); break;
        case VRBH_State::UNBOUND: client->StartCheckIsBound(getVREsOnBound); break;
        case VRBH_State::NOTCONNECTED: {
            // This screen decides on the pairing code; the lobby's driver on the device code.
            auto record = client->deviceIdentifier();
            // For example, a record with an empty shortCode requests a new identifier, while one
            // that has a code goes on to the bound check.
            if (!record || record->shortCode.empty()) {
                StartCoroutine(client->GenerateDeviceIdentifier());
            } else {
                client->StartCheckIsBound(getVREsOnBound);
            }
            break;
        }
        default: client->Refresh(); break;
    }
}

void PGuiMaster::btn1Pressed() {
    engine::Debug::Log("btn1Pressed");
    if (const auto& open = platform::DeviceServices::Current().openViewerSetup) open();
}

void PGuiMaster::btn2Pressed() {
    engine::Debug::Log("btn2Pressed");
    // The scene loads asynchronously, so the screen is hidden and stops taking input at once;
    // otherwise a second press could start another load.
    if (auto* group = cg.get()) {
        group->SetAlpha(0.0f);
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    engine().LoadSceneAsync(kLobbyScene);
}

void PGuiMaster::btn3Pressed() {
    engine::Debug::Log("btn3Pressed");
    if (auto* client = bsc.get()) StartCoroutine(client->GenerateBindingCode());
}

}  // namespace viewer
