#pragma once
// The process-wide notification queue on its kept object "VR_Toaster". Toasts
// are queued as (message, icon name) pairs and shown later one at a time in
// queue order; the showing comes with the panels.
#include <deque>
#include <string>
#include <utility>

#include "engine/Component.h"

namespace ui {

class VR_Gui_Toaster : public engine::Component {
public:
    static constexpr const char* kObjectName = "VR_Toaster";

    std::string TypeName() const override { return "VR_Gui_Toaster"; }

    static VR_Gui_Toaster& instance();

    void Toast(const std::string& message, const std::string& iconName);
    const std::deque<std::pair<std::string, std::string>>& queued() const { return queue_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::deque<std::pair<std::string, std::string>> queue_;
};

}  // namespace ui
