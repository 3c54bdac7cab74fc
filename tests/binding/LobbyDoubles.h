/*
 * Provides engine components that implement the lobby interfaces with plain public fields, so a
 * test can set what the code under test reads and then look at what it did. The catalogue and the
 * client append the calls they note to a list, which keeps their order; the carousel and the
 * spinner keep just a last value or counters. PanelParts::Build creates a binding panel with its
 * child objects and connects them, so the panel can be driven and its texts read directly.
 */
#pragma once
// Test doubles for the lobby components the binding driver and panels talk
// to, and a binding client whose state the test sets.
#include <memory>
#include <string>
#include <vector>

#include "binding/BindingHandshakeMasterV2.h"
#include "binding/IBindingServiceClient.h"
#include "binding/LobbyNeighbours.h"
#include "binding/VR_Gui_BindingPanel.h"
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Text.h"

namespace bindingtest {

// Setters and the download request write to one shared list, so a test can check that the
// experiences arrived before their thumbnails were queued. Reading vres() leaves no note.
class FakeCatalogue : public engine::Component, public binding::IExperienceCatalogue {
public:
    binding::VreListPtr list;
    std::shared_ptr<content::FPRV2> lobby;
    // Counts the requests only; nothing is downloaded and list is not touched.
    int queued = 0;
    std::vector<std::string> calls;

    binding::VreListPtr vres() const override { return list; }
    void SetVres(binding::VreListPtr l) override {
        calls.push_back("vres");
        list = std::move(l);
    }
    void SetBrandedLobby(std::shared_ptr<content::FPRV2> l) override {
        calls.push_back("brandedLobby");
        lobby = std::move(l);
    }
    void QueueFPRThumbDownload() override {
        calls.push_back("QueueFPRThumbDownload");
        ++queued;
    }
};

class FakeCarousel : public engine::Component, public binding::ICarousel {
public:
    // Stays at -1 until the first call, which tells "never set" from a count of 0.
    int buttonsQuantity = -1;
    void SetButtonsQuantity(int count) override { buttonsQuantity = count; }
};

class FakeSpinner : public engine::Component, public binding::ISpinner {
public:
    bool visible = false;
    // Counts changes of visibility, not calls: two FadeIn() in a row give 1, and FadeOut() on a
    // hidden spinner leaves fadeOuts at 0.
    int fadeIns = 0;
    int fadeOuts = 0;
    // As the spinner does: a fade acts only when the visibility changes.
    void FadeIn() override {
        if (visible) return;
        visible = true;
        ++fadeIns;
    }
    void FadeOut() override {
        if (!visible) return;
        visible = false;
        ++fadeOuts;
    }
};

class FakeClient : public engine::Component, public binding::IBindingServiceClient {
public:
    // No method changes this. The test moves the client from state to state by assigning it, and
    // state() hands it back.
    binding::VRBH_State current = binding::VRBH_State::UNASSIGNED;
    // Starts as an empty record and not as null, so code that reads it straight away has an object
    // to work on.
    std::shared_ptr<binding::BindingDeviceIdentifier> record = std::make_shared<binding::BindingDeviceIdentifier>();
    std::vector<std::string> calls;

    // Despite the name it shares the given record instead of copying it, just as
    // SetDeviceIdentifier does, so later changes are seen on both sides.
    void CopyFromDeviceIdentifier(std::shared_ptr<binding::BindingDeviceIdentifier> bdi) override { record = bdi; }
    std::shared_ptr<binding::BindingDeviceIdentifier> deviceIdentifier() const override { return record; }
    void SetDeviceIdentifier(std::shared_ptr<binding::BindingDeviceIdentifier> bdi) override { record = bdi; }
    void DropBackupDeviceIdentifier() override { calls.push_back("DropBackupDeviceIdentifier"); }
    // Notes the call but keeps record, so a test that needs the record gone has to reset it
    // itself.
    void DropDeviceIdentifier() override { calls.push_back("DropDeviceIdentifier"); }
    engine::Routine GenerateDeviceIdentifier() override {
        // Stands inside a coroutine body, so the note is made when the routine runs, which need
        // not be when it is created.
        calls.push_back("GenerateDeviceIdentifier");
        co_return;
    }
    void GenerateDummyDeviceIdentifier() override {}
    engine::Routine GetAllVREs() override { co_return; }
    void LoadLocalDeviceIdentifier() override { calls.push_back("LoadLocalDeviceIdentifier"); }
    void Refresh() override { calls.push_back("Refresh"); }
    void SaveDeviceIdentifier() override { calls.push_back("SaveDeviceIdentifier"); }
    void SetSaveStateName(const std::string&) override {}
    // The argument becomes part of the note, for example "StartCheckIsBound(true)", so one string
    // comparison covers both the call and its flag.
    void StartCheckIsBound(bool getVREsOnBound) override {
        calls.push_back(std::string("StartCheckIsBound(") + (getVREsOnBound ? "true" : "false") + ")");
    }
    // Leaves no trace in calls, like the other empty bodies here; a test cannot tell from the list
    // whether it was called.
    void StartIsBoundLoop() override {}
    binding::VRBH_State state() const override { return current; }
    void StopAll() override { calls.push_back("StopAll"); }
    void UnbindDevice() override {}
    engine::Routine Unbind() override { co_return; }
    void StartCheckIsCollab() override { calls.push_back("StartCheckIsCollab"); }
};

// The binding panel with a text object for each of its lines.
struct PanelParts {
    // These pointers own nothing and are valid only as long as the objects created in the engine
    // passed to Build().
    binding::VR_Gui_BindingPanel* panel = nullptr;
    FakeSpinner* spinner = nullptr;
    engine::CanvasGroup* plug = nullptr;
    engine::SceneObject* plugObject = nullptr;
    engine::Text* title = nullptr;
    engine::Text* message = nullptr;
    engine::Text* shortCode = nullptr;
    engine::Text* email = nullptr;
    engine::Text* account = nullptr;
    engine::Text* owner = nullptr;
    engine::Text* name = nullptr;
    engine::Text* deviceName = nullptr;

    static PanelParts Build(engine::Engine& engine) {
        PanelParts p;
        engine::SceneObject& root = engine.CreateObject("BindingPanel");
        p.panel = &root.AddComponent<binding::VR_Gui_BindingPanel>();
        // Each text gets its own child object under the panel's root, named after its line.
        auto text = [&](const char* n) { return &engine.CreateObject(n, &root).AddComponent<engine::Text>(); };
        p.title = text("Title");
        p.message = text("Message");
        p.shortCode = text("ShortCode");
        p.email = text("Email");
        p.account = text("Account");
        p.owner = text("Owner");
        p.name = text("Name");
        p.deviceName = text("DeviceName");
        // The object is kept beside its canvas group because the panel has a separate field for
        // each.
        p.plugObject = &engine.CreateObject("Plug", &root);
        p.plug = &p.plugObject->AddComponent<engine::CanvasGroup>();
        p.spinner = &engine.CreateObject("Spinner", &root).AddComponent<FakeSpinner>();
        p.panel->txtTitle = p.title;
        p.panel->txtMessage = p.message;
        p.panel->txtShortCode = p.shortCode;
        p.panel->txtEmail = p.email;
        p.panel->txtAccount = p.account;
        p.panel->txtOwner = p.owner;
        p.panel->txtName = p.name;
        p.panel->txtDeviceName = p.deviceName;
        p.panel->cg_imgPlug = p.plug;
        p.panel->imgPlugTrans = p.plugObject;
        // The panel refers to its spinner through the ISpinner interface, so the fake is wrapped
        // here, while p.spinner keeps the concrete type for reading the counters.
        p.panel->spinner = binding::SeamRef<binding::ISpinner>::Of(*p.spinner);
        return p;
    }
};

}  // namespace bindingtest
