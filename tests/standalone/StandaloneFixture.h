#pragma once
// The standalone viewer's parts over the viewer fixture (manual clock,
// recording tracker and room client, temporary data folder) with a
// preferences store, and two stand-in scenes: "MainLobby" (index 0) with a
// recording rig and the scene loader on the intent object, and
// "StandaloneViewer" (index 1) with the viewer master, its menu and a catalogue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "binding/BindingDeviceIdentifier.h"
#include "binding/BindingServiceClientV2.h"
#include "platform/PreferencesStore.h"
#include "platform/Services.h"
#include "standalone/DeepLinkKit.h"
#include "standalone/StandaloneIntents.h"
#include "standalone/StandaloneViewGuiMaster.h"
#include "standalone/StandaloneViewMaster.h"
#include "standalone/StandaloneViewSceneLoader.h"
#include "standalone/StandaloneViewUtils.h"
#include "viewer/ViewerFixture.h"

namespace stdltest {

using Utils = standalone::StandaloneViewUtils;
using Startup = standalone::StandaloneViewUtils::StartupState;
using State = standalone::StandaloneViewMaster::StdlViewState;

// Counts the loads of each scene; kept across them.
class LoadCounter : public engine::Component {
public:
    std::vector<int> loads;

protected:
    void OnSceneLoaded(int index) override { loads.push_back(index); }
};

class StandaloneTest : public viewertest::ViewerTest {
protected:
    StandaloneTest() {
        std::string error;
        prefs = platform::PreferencesStore::Open(data.file("prefs.db"), error);
        EXPECT_TRUE(prefs) << error;
        platform::Services s = platform::Services::Current();
        s.preferences = prefs.get();
        platform::Services::Install(s);
        standalone::DeepLinkKit::Installed().reset();
        auto& counterObject = engine.CreateObject("LoadCounter");
        engine.DontDestroyOnLoad(counterObject);
        counter = &counterObject.AddComponent<LoadCounter>();
    }
    ~StandaloneTest() override { standalone::DeepLinkKit::Installed().reset(); }

    // Keeps a device record in the data folder, as the lobby's binding client leaves it.
    void SaveRecord(const std::string& slug, const std::string& code,
                    std::vector<std::shared_ptr<content::VRE>> vres = {}) {
        auto& object = engine.CreateObject("RecordWriter");
        auto& client = object.AddComponent<binding::BindingServiceClientV2>();
        auto record = client.deviceIdentifier();
        record->slug = slug;
        record->longCode = code;
        *record->vres = std::move(vres);
        client.SaveDeviceIdentifier();
        client.WaitForSaves();
        engine.DestroyImmediate(object);
    }

    void AddStubScenes(bool processQueue = false) {
        engine.AddScene("MainLobby", [this](engine::Engine& e) {
            auto& rig = e.CreateObject("CameraRig").AddComponent<viewertest::FakeRig>();
            rig.Build(e);
            rigHandle = &rig;
            auto& loader = e.CreateObject(standalone::kIntentObjectName).AddComponent<standalone::StandaloneViewSceneLoader>();
            loader.VR_CameraRig = viewer::Link<viewer::CameraRig>(rig);
        });
        engine.AddScene("StandaloneViewer", [this, processQueue](engine::Engine& e) {
            auto& rig = e.CreateObject("CameraRig").AddComponent<viewertest::FakeRig>();
            rig.Build(e);
            rigHandle = &rig;
            auto& vm = e.CreateObject("Catalogue").AddComponent<viewer::VREMaster>();
            vm.VR_CameraRig = viewer::Link<viewer::CameraRig>(rig);
            if (!processQueue) vm.downloadManager = queue;
            auto& intents = e.CreateObject(standalone::kIntentObjectName);
            auto& master = intents.AddComponent<standalone::StandaloneViewMaster>();
            auto& gui = intents.AddComponent<standalone::StandaloneViewGuiMaster>();
            master.vreMaster = &vm;
            master.guiMaster = &gui;
            master.VR_CameraRig = viewer::Link<viewer::CameraRig>(rig);
            gui.viewMaster = &master;
            gui.vreMaster = &vm;
        });
    }

    // Loads a scene and runs its first frame, with a tracker that records.
    void Open(int index) {
        engine.LoadScene(index);
        Frame();
        analytics::SegmentIOMaster::getInstance().userId = "device-1";
    }
    standalone::StandaloneViewSceneLoader* loader() const {
        return engine.FindObjectOfType<standalone::StandaloneViewSceneLoader>();
    }
    standalone::StandaloneViewMaster* master() const { return engine.FindObjectOfType<standalone::StandaloneViewMaster>(); }
    std::string Pref(const char* key) const { return prefs->GetString(key, "<absent>"); }
    int Loads(int index) const {
        int n = 0;
        for (int i : counter->loads) n += i == index;
        return n;
    }

    std::unique_ptr<platform::PreferencesStore> prefs;
    LoadCounter* counter = nullptr;
};

}  // namespace stdltest
