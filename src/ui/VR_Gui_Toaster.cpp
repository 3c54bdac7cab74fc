#include "ui/VR_Gui_Toaster.h"

#include "engine/Engine.h"
#include "engine/Handle.h"

namespace ui {

namespace {

engine::Handle<VR_Gui_Toaster>& Current() {
    static engine::Handle<VR_Gui_Toaster> current;
    return current;
}

}  // namespace

VR_Gui_Toaster& VR_Gui_Toaster::instance() {
    if (auto* t = Current().get(); t && !t->destroying()) return *t;
    engine::SceneObject& object = engine::Engine::Current()->CreateObject(kObjectName);
    return object.AddComponent<VR_Gui_Toaster>();
}

void VR_Gui_Toaster::Awake() {
    if (auto* t = Current().get(); t && t != this && !t->destroying()) return;
    Current() = engine::Handle<VR_Gui_Toaster>(this);
    engine().DontDestroyOnLoad(gameObject());
}

void VR_Gui_Toaster::OnDestroy() {
    if (Current().get() == this) Current().reset();
}

void VR_Gui_Toaster::Toast(const std::string& message, const std::string& iconName) {
    queue_.emplace_back(message, iconName);
}

}  // namespace ui
