#include "ui/VR_Gui_Toaster.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "ui/VR_Gui_Toast.h"

namespace ui {

namespace {

engine::Handle<VR_Gui_Toaster>& Current() {
    static engine::Handle<VR_Gui_Toaster> current;
    return current;
}

// The scenes that carry a toast panel: the lobby and the standalone viewer.
constexpr int kLobbyScene = 0;
constexpr int kStandaloneScene = 1;

}  // namespace

VR_Gui_Toaster& VR_Gui_Toaster::instance() {
    if (auto* t = Current().get(); t && !t->destroying()) return *t;
    engine::SceneObject& object = engine::Engine::Current()->CreateObject(kObjectName);
    return object.AddComponent<VR_Gui_Toaster>();
}

void VR_Gui_Toaster::Awake() {
    if (auto* t = Current().get(); t && t != this && !t->destroying()) {
        // One toaster per process: a later one (a newly loaded scene's) removes itself.
        duplicate_ = true;
        engine().Destroy(gameObject());
        return;
    }
    Current() = engine::Handle<VR_Gui_Toaster>(this);
    engine().DontDestroyOnLoad(gameObject());
    engine::Debug::Log("VR_Gui_Toaster: created");
}

void VR_Gui_Toaster::Start() {
    if (duplicate_) return;
    engine::Debug::Log("VR_Gui_Toaster: first frame");
    FindPanel();
}

void VR_Gui_Toaster::OnDestroy() {
    if (Current().get() == this) Current().reset();
}

void VR_Gui_Toaster::OnSceneLoaded(int sceneIndex) {
    if (duplicate_) return;
    engine::Debug::Log("VR_Gui_Toaster: scene loaded " + std::to_string(sceneIndex));
    if (sceneIndex == kLobbyScene || sceneIndex == kStandaloneScene) FindPanel();
}

void VR_Gui_Toaster::FindPanel() {
    guiToast.reset();
    for (VR_Gui_Toast* panel : engine().FindObjectsOfType<VR_Gui_Toast>(true)) {
        if (!panel->destroying()) {
            guiToast = panel;
            break;
        }
    }
}

void VR_Gui_Toaster::Toast(const std::string& message, const std::string& iconName) {
    loaf_.push_back(BREAD{message, iconName});
}

void VR_Gui_Toaster::Update() {
    if (duplicate_ || loaf_.empty()) return;
    VR_Gui_Toast* panel = guiToast.get();
    // Without a panel the toasts wait for the next scene's.
    if (!panel || panel->destroying() || panel->IsFading()) return;
    BREAD bread = std::move(loaf_.front());
    loaf_.pop_front();
    engine::Debug::Log("TOASTING... " + bread.message);
    panel->SetToast(bread);
    // Runs on the toaster, so a scene change during the hold does not cut it off.
    StartCoroutine(VR_Gui_Toast::FadeInOut(engine::Handle<VR_Gui_Toast>(panel)));
}

}  // namespace ui
