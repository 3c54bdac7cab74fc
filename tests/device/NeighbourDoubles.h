/*
 * Replaces the menus, masters, panels and tiles around the tested components with small objects a
 * test can steer and inspect. Answers come from public fields that a test may change between
 * frames. Commands are written as text to a Calls list that the test owns and passes in by
 * reference. Fakes given the same list write to it in turn, so a test can check the order of calls
 * across several of them. That list must outlive each fake that refers to it.
 */
#pragma once
// Scripted stand-ins for the neighbouring components these tests reach by
// type: each records the calls it gets and answers what the test set.
#include <string>
#include <vector>

#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"

namespace devicetest {

using Calls = std::vector<std::string>;

// The setter writes the same field that a test reads, so an adjustment made by a component shows
// up directly in offset. The starting -1 is what remains when nothing adjusts it.
class FakeMenu final : public device::ILookDownMenu {
public:
    float pitch = 0.0f;
    float offset = -1.0f;
    float relativeTurn_x() const override { return pitch; }
    float verticalOffset() const override { return offset; }
    void SetVerticalOffset(float o) override { offset = o; }
};

class FakeMarkers final : public device::IMarkerEvaluator {
public:
    struct Marker {
        engine::Handle<engine::SceneObject> object;
        float alpha;
    };
    // The kind is fixed at construction, so one evaluator cannot change its kind during a test.
    explicit FakeMarkers(Kind k) : kind_(k) {}
    std::vector<Marker> markers;
    Kind kind() const override { return kind_; }
    std::size_t markerCount() const override { return markers.size(); }
    // The index is not checked here or in markerAlpha; it must be below markerCount().
    engine::SceneObject* markerObject(std::size_t i) const override { return markers[i].object.get(); }
    float markerAlpha(std::size_t i) const override { return markers[i].alpha; }

private:
    Kind kind_;
};

class FakeGuiMaster final : public device::ILobbyGuiMaster {
public:
    explicit FakeGuiMaster(Calls& calls) : calls_(calls) {}
    void NextFPR() override { calls_.push_back("NextFPR"); }
    void PrevFpr() override { calls_.push_back("PrevFpr"); }
    void DisableFPRMode() override { calls_.push_back("DisableFPRMode"); }
    void PanelInfoCloseClicked() override { calls_.push_back("PanelInfoCloseClicked"); }
    void PanelBindingCloseClicked() override { calls_.push_back("PanelBindingCloseClicked"); }

private:
    Calls& calls_;
};

class FakeSceneMaster final : public device::ISceneMaster {
public:
    // Starts in the lobby with no transition running, so a test sets only what differs from that.
    device::VRSceneState state = device::VRSceneState::VR_LOBBY;
    bool transitioning = false;
    engine::Handle<device::ILobbyGuiMaster> gui;
    device::VRSceneState SceneState() const override { return state; }
    bool isTransitioning() const override { return transitioning; }
    device::ILobbyGuiMaster* guiMaster() const override { return gui.get(); }
};

class FakeCatalogue final : public device::ICatalogue {
public:
    explicit FakeCatalogue(Calls& calls) : calls_(calls) {}
    // Both flags start true. The load calls below do not touch them, so a test that needs a
    // changed state must set it itself.
    bool lobby = true;
    bool loaded = true;
    bool IsLobby() const override { return lobby; }
    bool HasLoaded() const override { return loaded; }
    // The fade flag becomes part of the text, as in "LoadPrevCubemap fade" or "LoadPrevCubemap
    // cut". The answer is true every time, so a refused load cannot be played through this fake.
    bool LoadPrevCubemap(bool fade) override {
        calls_.push_back(std::string("LoadPrevCubemap ") + (fade ? "fade" : "cut"));
        return true;
    }
    bool LoadNextCubemap(bool fade) override {
        calls_.push_back(std::string("LoadNextCubemap ") + (fade ? "fade" : "cut"));
        return true;
    }

private:
    Calls& calls_;
};

class FakeStandaloneGui final : public device::IStandaloneGuiMaster {
public:
    explicit FakeStandaloneGui(Calls& calls) : calls_(calls) {}
    // The "stdl " prefix keeps these entries apart from those of FakeGuiMaster, whose methods have
    // the same names, when both share a list.
    void NextFPR() override { calls_.push_back("stdl NextFPR"); }
    void PrevFpr() override { calls_.push_back("stdl PrevFpr"); }

private:
    Calls& calls_;
};

class FakeStandaloneMaster final : public device::IStandaloneViewMaster {
public:
    bool transitioning = false;
    bool IsTransitioning() const override { return transitioning; }
};

class FakeMarkups final : public device::IMarkupEvaluator {
public:
    bool active = false;
    bool IsMarkupActive() const override { return active; }
};

class FakeTutorial final : public device::ITutorialPanels {
public:
    explicit FakeTutorial(Calls& calls) : calls_(calls) {}
    // The flags are written as digits in parameter order: true, false, true gives "CloseTutorial
    // 101", so one string comparison covers the call and its arguments.
    void CloseTutorial(bool cleanUp, bool clearFirstLaunch, bool setStateClosed) override {
        calls_.push_back("CloseTutorial " + std::to_string(cleanUp) + std::to_string(clearFirstLaunch) +
                         std::to_string(setStateClosed));
    }

private:
    Calls& calls_;
};

class FakeUpdatePanel final : public device::IUpdatePanel {
public:
    explicit FakeUpdatePanel(Calls& calls) : calls_(calls) {}
    void CloseUpdatePanel() override { calls_.push_back("CloseUpdatePanel"); }

private:
    Calls& calls_;
};

class FakeDetailPanel final : public device::IDetailPanel {
public:
    explicit FakeDetailPanel(Calls& calls) : calls_(calls) {}
    void CloseDetailPanel(bool backToLobby) override {
        calls_.push_back(std::string("CloseDetailPanel ") + (backToLobby ? "lobby" : "stay"));
    }

private:
    Calls& calls_;
};

class FakeAudio final : public device::IAudioMaster {
public:
    explicit FakeAudio(Calls& calls) : calls_(calls) {}
    void PlayOnSwipeSound() override { calls_.push_back("PlayOnSwipeSound"); }

private:
    Calls& calls_;
};

class FakeTile final : public device::ITileButton {
public:
    explicit FakeTile(Calls& calls) : calls_(calls) {}
    // Logs the parent's name, not its own, to tell tiles apart. The tile must therefore sit under
    // a parent, since the pointer is used unchecked.
    void Deactivate() override { calls_.push_back("Deactivate " + gameObject().parent()->name()); }

private:
    Calls& calls_;
};

// Offsets and the target angle as the carousel computes them, in integers.
class FakeCarousel final : public device::ICarousel {
public:
    int count = 1;
    // Stays within 0 to count - 1 as long as it is moved by the Go methods; a test that writes it
    // directly has to keep to that range.
    int at = 0;
    int separation = 20;
    std::vector<engine::Handle<engine::SceneObject>> tileObjects;
    engine::Handle<engine::SceneObject> parent;

    int buttonsQuantity() const override { return count; }
    int offset() const override { return at; }
    void GoFirst() override { at = 0; }
    // Moving left raises the offset and moving right lowers it. Both stop at the ends without
    // wrapping.
    void GoLeft() override {
        if (at + 1 < count) ++at;
    }
    void GoRight() override {
        if (at - 1 >= 0) --at;
    }
    // With three tiles 20 apart, offset 0 gives 10 + 40 - 30 = 20, offset 1 gives 0 and offset 2
    // gives -20. The halves are integer divisions, so an odd separation is cut: 15 / 2 counts as
    // 7.
    float GetOffsetTargetAngle() const override {
        return static_cast<float>(separation / 2 + separation * (count - at - 1) - count * separation / 2);
    }
    // Built anew from the handles on each call, in the order of tileObjects. Its length does not
    // depend on count, so a test must keep the two in step.
    std::vector<engine::SceneObject*> tiles() const override {
        std::vector<engine::SceneObject*> out;
        for (const auto& t : tileObjects) out.push_back(t.get());
        return out;
    }
    engine::SceneObject* slideshowParent() const override { return parent.get(); }
};

}  // namespace devicetest
