/*
 * Builds the small world the thumbnail browser tests run in: an engine on a hand-advanced clock,
 * the scene state and the catalogue as disabled components, and services that point into a
 * temporary folder. The constructor works in order of need: flags, folders, the store inside them,
 * the services that carry the store, then the scene objects. Tests fill the catalogue through
 * AddVre and put image files into the data folder through WriteImage.
 */
#pragma once
// A lobby without its rig: "_Scripts" with a viewer state machine held still
// (switched off, its state set by the test), a catalogue with a list the test
// fills, "UI", and the data folders and preferences of a temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/FPRV2.h"
#include "content/SceneGroup.h"
#include "content/VRE.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/PreferencesStore.h"
#include "platform/Services.h"
#include "standalone/StandaloneViewUtils.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "ui/SG_GUIMaster.h"
#include "ui/VRE_Button.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace uitest {

// These flags are statics and outlive a fixture, so a test that leaves isHidden set would change
// the tests after it in the same process. The fixture therefore resets them both before and after
// a test.
inline void ResetProcessFlags() {
    standalone::StandaloneViewUtils::isTutorialOpen = false;
    standalone::StandaloneViewUtils::isUpdatePanelOpen = false;
    standalone::StandaloneViewUtils::isOfflinePanelOpen = false;
    ui::VRE_Button::isLoadingThumb = false;
    ui::SG_GUIMaster::isHidden = false;
}

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        ResetProcessFlags();
        // The store opens its file inside data, so the folder has to exist first.
        std::filesystem::create_directories(tmp.file("data"));
        std::filesystem::create_directories(tmp.file("app"));
        std::string error;
        prefs = platform::PreferencesStore::Open(tmp.file("data/prefs.db"), error);
        platform::Services s;
        s.preferences = prefs.get();
        s.persistentDataPath = tmp.file("data");
        s.appDataPath = tmp.file("app");
        services = std::make_unique<platform::ScopedServices>(s);
        engine.CreateObject("UI");
        engine::SceneObject& scripts = engine.CreateObject(viewer::VR_SceneMaster::kObjectName);
        sceneMaster = &scripts.AddComponent<viewer::VR_SceneMaster>();
        sceneMaster->SetEnabled(false);
        sceneMaster->sceneState = device::VRSceneState::VR_LOBBY;
        catalogue = &engine.CreateObject("VREMaster").AddComponent<viewer::VREMaster>();
        catalogue->SetEnabled(false);
        // AddVre pushes into this list, so it has to be there before a test body runs.
        catalogue->vres = std::make_shared<viewer::VreList>();
        sceneMaster->vreMaster = catalogue;
    }
    ~UiFixture() override { ResetProcessFlags(); }

    // An experience with one group of `renders` renders named slug-1, slug-2, ...
    std::shared_ptr<content::VRE> AddVre(const std::string& slug, const std::string& name, int renders = 1) {
        auto vre = std::make_shared<content::VRE>();
        vre->slug = slug;
        vre->name = name;
        auto sg = std::make_shared<content::SceneGroup>();
        sg->slug = slug + "-group";
        sg->name = name + " group";
        sg->vre_slug = slug;
        sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
        // Slugs count from 1 and positions in fprs from 0: with slug "v" and seven renders, index
        // 4 holds v-5.
        for (int i = 1; i <= renders; ++i) {
            auto fpr = std::make_shared<content::FPRV2>();
            fpr->slug = slug + "-" + std::to_string(i);
            fpr->name = name + " " + std::to_string(i);
            sg->fprs->push_back(fpr);
        }
        vre->sgs = content::MakeArray<std::shared_ptr<content::SceneGroup>>();
        vre->sgs->push_back(sg);
        // The list and the caller share one object, so a test can go on renaming or re-indexing
        // the experience after it is in the catalogue.
        catalogue->vres->push_back(vre);
        return vre;
    }

    bool WriteImage(const std::string& name, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return testsupport::WriteSolidPng(tmp.file("data/" + name), w, h, r, g, b);
    }

    // Members go in reverse order: the engine first, then the services, then the store they hold a
    // raw pointer to, and the folder last. Keep this order when adding members.
    testsupport::TempDir tmp;
    std::unique_ptr<platform::PreferencesStore> prefs;
    std::unique_ptr<platform::ScopedServices> services;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    viewer::VR_SceneMaster* sceneMaster = nullptr;
    viewer::VREMaster* catalogue = nullptr;
};

}  // namespace uitest
