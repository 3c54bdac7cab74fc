#pragma once
// The immediate-mode on-screen GUI of the developer components. After every
// LateUpdate the layer runs one pass: each DevGuiClient describes its labels
// and buttons for this frame in screen pixels (top-left origin), and a button
// call answers whether that button was clicked since the last pass. The pass
// is shown as a world-space canvas held in front of the main camera (one
// pixel one millimetre at 1.5 m), drawn by the renderer like any panel; its
// buttons are engine buttons, so gaze or pointer clicks reach them.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Rect.h"

namespace engine {
class Button;
class Engine;
class Text;
}

namespace devtools {

class DevGui {
public:
    struct Widget {
        enum class Kind { Label, Button } kind = Kind::Label;
        engine::Rect rect;  // pixels, from the top-left corner
        std::string text;
    };
    static constexpr float kLineHeight = 22.0f;
    static constexpr float kLabelWidth = 400.0f;

    // At the automatic layout position: one line under the other from (0, 0).
    void Label(const std::string& text);
    bool Button(const engine::Rect& pixels, const std::string& caption);

    const std::vector<Widget>& widgets() const { return widgets_; }

private:
    friend class DevGuiLayer;
    std::vector<Widget> widgets_;
    // Slots clicked since the last pass, by widget position.
    std::vector<bool> clicked_;
    float layoutY_ = 0.0f;
};

class DevGuiClient : public engine::Component {
public:
    virtual void OnGUI(DevGui& gui) = 0;
};

class DevGuiLayer : public engine::Component {
public:
    static constexpr float kMetresPerPixel = 0.001f;
    static constexpr float kDistance = 1.5f;

    std::string TypeName() const override { return "DevGuiLayer"; }
    // Made on first use with its kept object.
    static DevGuiLayer& Of(engine::Engine& engine);

    // The last pass.
    const DevGui& gui() const { return gui_; }
    // A click on the button drawn at that position of the last pass, as the
    // pointer would give it.
    void Click(std::size_t widget);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    struct Slot {
        engine::Handle<engine::SceneObject> object;
        engine::Handle<engine::Text> text;
        engine::Handle<engine::Button> button;
    };
    void Show();
    Slot& SlotAt(std::size_t index);
    DevGui gui_;
    std::vector<bool> clicks_;
    engine::Handle<engine::SceneObject> canvas_;
    std::vector<Slot> slots_;
};

}  // namespace devtools
