#pragma once
// The process-wide notification queue on its kept object "VR_Toaster": any
// part asks it for a toast, and it shows the queued toasts one at a time, in
// the order asked for, on the toast panel of the current scene, which it
// finds again after each scene load. Toasts asked for before its first frame,
// or while no scene has a toast panel, wait in the queue.
#include <deque>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace ui {

class VR_Gui_Toast;

// One queued toast.
struct BREAD {
    std::string message;
    std::string iconName;  // empty for none
};

class VR_Gui_Toaster : public engine::Component {
public:
    static constexpr const char* kObjectName = "VR_Toaster";

    std::string TypeName() const override { return "VR_Gui_Toaster"; }

    static VR_Gui_Toaster& instance();

    engine::Handle<VR_Gui_Toast> guiToast;

    // Queues a toast and returns at once.
    void Toast(const std::string& message, const std::string& iconName);
    const std::deque<BREAD>& loaf() const { return loaf_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnSceneLoaded(int sceneIndex) override;

private:
    void FindPanel();
    std::deque<BREAD> loaf_;
    bool duplicate_ = false;
};

}  // namespace ui
