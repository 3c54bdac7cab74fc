/*
 * Runs the immediate-mode pass and mirrors its widget list onto pooled canvas objects. LateUpdate
 * hands the gathered clicks to the DevGui, lets each live client describe its widgets, then calls
 * Show, which fits slot i to widget i. A click on slot i is noted in clicks_ at index i and
 * answered by the Button call that takes index i in the next pass. Widget position is thus the
 * only link between a click and its caller.
 */
#include "devtools/DevGui.h"

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"

namespace devtools {

namespace {

struct DevGuiSlot {
    engine::Handle<DevGuiLayer> layer;
};

constexpr float kCanvasWidth = 1920.0f;
constexpr float kCanvasHeight = 1080.0f;

}  // namespace

void DevGui::Label(const std::string& text) {
    // Labels stack by line height: the third one in a pass, across all clients, lies at y = 44.
    // Buttons don't move this position.
    widgets_.push_back({Widget::Kind::Label, {0.0f, layoutY_, kLabelWidth, kLineHeight}, text});
    layoutY_ += kLineHeight;
}

bool DevGui::Button(const engine::Rect& pixels, const std::string& caption) {
    // The index counts labels as well as buttons. A client that adds or drops widgets between two
    // passes shifts the later indices, and with them the buttons that pending clicks are matched
    // to.
    const std::size_t at = widgets_.size();
    widgets_.push_back({Widget::Kind::Button, pixels, caption});
    return at < clicked_.size() && clicked_[at];
}

DevGuiLayer& DevGuiLayer::Of(engine::Engine& engine) {
    auto& slot = engine.Facility<DevGuiSlot>();
    if (DevGuiLayer* live = slot.layer.get(); live && !live->destroying()) return *live;
    auto& object = engine.CreateObject("DevGui");
    engine.DontDestroyOnLoad(object);
    auto& layer = object.AddComponent<DevGuiLayer>();
    slot.layer = &layer;
    return layer;
}

void DevGuiLayer::Click(std::size_t widget) {
    // Positions past the last pass and positions of labels are ignored.
    if (widget >= gui_.widgets().size() || gui_.widgets()[widget].kind != DevGui::Widget::Kind::Button) return;
    if (clicks_.size() <= widget) clicks_.resize(widget + 1, false);
    clicks_[widget] = true;
}

void DevGuiLayer::Awake() {
    auto& canvas = engine().CreateObject("DevGuiCanvas", &gameObject());
    canvas.SetLayer(engine::Layers::UI);
    auto& rect = canvas.AddComponent<engine::RectTransform>();
    rect.sizeDelta = {kCanvasWidth, kCanvasHeight};
    // One unit of the canvas is a pixel, so 1920 by 1080 becomes 1.92 m by 1.08 m.
    canvas.transform().SetLocalScale(engine::Vector3(kMetresPerPixel));
    canvas.AddComponent<engine::Canvas>().sortingOrder = 1000;
    canvas.AddComponent<engine::GraphicRaycaster>();
    canvas.AddComponent<engine::CanvasGroup>();
    canvas_ = &canvas;
}

DevGuiLayer::Slot& DevGuiLayer::SlotAt(std::size_t index) {
    // Slots are made in order on first need and kept, so the n caught by the click listener stays
    // equal to the widget position the slot shows.
    while (slots_.size() <= index) {
        const std::size_t n = slots_.size();
        auto& o = engine().CreateObject("Widget" + std::to_string(n), canvas_.get());
        o.SetLayer(engine::Layers::UI);
        auto& rect = o.AddComponent<engine::RectTransform>();
        // Anchors and pivot sit at the top-left corner, which lets Show place a widget by its
        // pixel offset from there.
        rect.anchorMin = rect.anchorMax = {0.0f, 1.0f};
        rect.pivot = {0.0f, 1.0f};
        auto& background = o.AddComponent<engine::Image>();
        background.color = {0.2f, 0.2f, 0.2f, 0.8f};
        auto& button = o.AddComponent<engine::Button>();
        // The listener uses this, so it is bound to the layer's lifetime.
        button.onClick.AddListener(lifetime(), [this, n] {
            if (clicks_.size() <= n) clicks_.resize(n + 1, false);
            clicks_[n] = true;
        });
        auto& caption = engine().CreateObject("Text", &o);
        caption.SetLayer(engine::Layers::UI);
        auto& captionRect = caption.AddComponent<engine::RectTransform>();
        // Anchors at opposite corners with no extra size make the caption fill its widget,
        // whatever size Show gives it.
        captionRect.anchorMin = {0.0f, 0.0f};
        captionRect.anchorMax = {1.0f, 1.0f};
        captionRect.sizeDelta = {0.0f, 0.0f};
        auto& text = caption.AddComponent<engine::Text>();
        text.SetFontSize(18);
        // Only the button faces take the pointer; labels never stand in front of what is behind them.
        text.raycastTarget = false;
        slots_.push_back({&o, &text, &button});
    }
    return slots_[index];
}

void DevGuiLayer::LateUpdate() {
    gui_.widgets_.clear();
    gui_.layoutY_ = 0.0f;
    // Clicks move over before the clients run, so one made during the pass waits for the next. The
    // clear afterwards is needed because a moved-from vector has no promised content.
    gui_.clicked_ = std::move(clicks_);
    clicks_.clear();
    const engine::Handle<DevGuiLayer> self(this);
    std::vector<engine::Handle<DevGuiClient>> clients;
    for (DevGuiClient* client : engine().FindObjectsOfType<DevGuiClient>()) clients.emplace_back(client);
    // A client may remove others, or this layer, from inside its pass.
    for (const auto& handle : clients) {
        DevGuiClient* client = handle.get();
        if (!client || client->destroying() || !client->isActiveAndEnabled()) continue;
        client->OnGUI(gui_);
        // The handle is asked first: if the client destroyed this layer, no member may be touched
        // any more.
        if (!self.get() || destroying()) return;
    }
    gui_.clicked_.clear();
    Show();
}

void DevGuiLayer::Show() {
    engine::SceneObject* canvas = canvas_.get();
    if (!canvas) return;
    // The pose is renewed each pass to follow the view; without a main camera the canvas stays
    // where it was.
    if (engine::Camera* camera = engine::Camera::main(engine())) {
        const engine::Transform& view = camera->transform();
        canvas->transform().SetPosition(view.position() + view.forward() * kDistance);
        canvas->transform().SetRotation(view.rotation());
        if (auto* c = canvas->GetComponent<engine::Canvas>()) c->worldCamera = camera;
    }
    const auto& widgets = gui_.widgets();
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        Slot& slot = SlotAt(i);
        engine::SceneObject* o = slot.object.get();
        if (!o) continue;
        o->SetActive(true);
        if (auto* rect = o->GetComponent<engine::RectTransform>()) {
            rect->sizeDelta = {widgets[i].rect.width, widgets[i].rect.height};
            // Pixels count downwards but anchored positions upwards, so y = 44 becomes −44.
            rect->SetAnchoredPosition({widgets[i].rect.x, -widgets[i].rect.y});
        }
        const bool isButton = widgets[i].kind == DevGui::Widget::Kind::Button;
        if (auto* face = o->GetComponent<engine::Image>()) {
            // A slot may show a label in one pass and a button in the next, so face, pointer
            // target and button are set every time.
            face->SetEnabled(isButton);
            face->raycastTarget = isButton;
        }
        if (auto* button = slot.button.get()) button->SetEnabled(isButton);
        if (auto* text = slot.text.get()) text->SetText(widgets[i].text);
    }
    // Slots left over from a longer pass are hidden, not destroyed, and return when needed.
    for (std::size_t i = widgets.size(); i < slots_.size(); ++i) {
        if (auto* o = slots_[i].object.get()) o->SetActive(false);
    }
}

}  // namespace devtools
