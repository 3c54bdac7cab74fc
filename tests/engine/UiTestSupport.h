#pragma once
// A small world for the UI tests: a main camera at the origin looking along
// +z, an event system with a pointer module, world-space canvases one metre
// per unit, and a component that records the pointer events it gets.
#include <gtest/gtest.h>

#include <string>

#include "EngineTestSupport.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventHandlers.h"
#include "engine/EventSystem.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/PointerInputModule.h"
#include "engine/RectTransform.h"

namespace enginetest {

// Records "name.Enter", "name.Exit", "name.Down", "name.Up", "name.Click".
class PointerLog : public engine::Component,
                   public engine::IPointerEnterHandler,
                   public engine::IPointerExitHandler,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler {
public:
    explicit PointerLog(Log& log) : log_(log) {}
    void OnPointerEnter(engine::PointerEventData&) override { Note("Enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Note("Exit"); }
    void OnPointerDown(engine::PointerEventData&) override { Note("Down"); }
    void OnPointerUp(engine::PointerEventData&) override { Note("Up"); }

protected:
    void Note(const char* what) { log_.push_back(gameObject().name() + "." + what); }
    Log& log_;
};

// A click handler that records its clicks.
class ClickLog : public engine::Component, public engine::IPointerClickHandler {
public:
    explicit ClickLog(Log& log) : log_(log) {}
    void OnPointerClick(engine::PointerEventData&) override { log_.push_back(gameObject().name() + ".Click"); }

private:
    Log& log_;
};

class UiTest : public EngineTest {
public:
    using EngineTest::engine;
    using EngineTest::log;

    engine::SceneObject& cameraObject = engine.CreateObject("UI Camera");
    engine::Camera& camera = MakeCamera();
    engine::SceneObject& eventObject = engine.CreateObject("EventSystem");
    engine::EventSystem& eventSystem = eventObject.AddComponent<engine::EventSystem>();
    engine::PointerInputModule& module = eventObject.AddComponent<engine::PointerInputModule>();

    // A canvas `size` metres wide and high, centred at `center`, facing +z.
    engine::SceneObject& MakeCanvas(const std::string& name, const engine::Vector3& center,
                                    engine::Vector2 size = {4.0f, 4.0f}, int sortingOrder = 0) {
        engine::SceneObject& o = engine.CreateObject(name);
        o.transform().SetPosition(center);
        auto& rt = o.AddComponent<engine::RectTransform>();
        rt.sizeDelta = size;
        auto& canvas = o.AddComponent<engine::Canvas>();
        canvas.sortingOrder = sortingOrder;
        canvas.worldCamera = camera;
        o.AddComponent<engine::GraphicRaycaster>();
        return o;
    }

    // An image object under `parent`, its pivot at `local`, `size` units.
    engine::SceneObject& MakeImage(engine::SceneObject& parent, const std::string& name,
                                   const engine::Vector3& local = {0, 0, 0}, engine::Vector2 size = {1.0f, 1.0f}) {
        engine::SceneObject& o = engine.CreateObject(name, &parent);
        o.transform().SetLocalPosition(local);
        o.AddComponent<engine::RectTransform>().sizeDelta = size;
        o.AddComponent<engine::Image>();
        return o;
    }

    // An object without a graphic (a grouping node).
    engine::SceneObject& MakeNode(engine::SceneObject& parent, const std::string& name) {
        engine::SceneObject& o = engine.CreateObject(name, &parent);
        o.AddComponent<engine::RectTransform>().sizeDelta = {0.0f, 0.0f};
        return o;
    }

    // Turns the camera to look at a world point.
    void Aim(const engine::Vector3& point) { cameraObject.transform().LookAt(point); }

    // Names of this update's hits, nearest first.
    std::vector<std::string> HitNames() const {
        std::vector<std::string> out;
        for (const auto& r : module.raycastResults()) out.push_back(r.gameObject ? r.gameObject->name() : "?");
        return out;
    }

private:
    engine::Camera& MakeCamera() {
        cameraObject.SetTag("MainCamera");
        return cameraObject.AddComponent<engine::Camera>();
    }
};

}  // namespace enginetest
