/*
 * Registers builders for the three objects behind the presenter's direction indicator. The
 * anchor's point carries a DirIndicator that names the arrow and label templates, and its Start
 * instantiates them, so all three must be registered before an anchor is used. The builders
 * capture the engine by reference, so it must outlive them.
 */
#include "collab/DirIndicatorTemplates.h"

#include "collab/DirIndicator.h"
#include "collab/VR_Gui_DirIndText.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"

namespace collab {

namespace {

// 100 canvas units are 5 cm at the placement depth just past the near plane.
constexpr float kCanvasScale = 0.0005f;

// At this scale a 40 by 40 canvas is 2 cm square. Raycasts are let through so the indicator does
// not block pointing at what lies behind it.
void Canvas(engine::SceneObject& o, engine::Vector2 size) {
    o.SetLayer(engine::Layers::UI);
    o.AddComponent<engine::Canvas>();
    o.AddComponent<engine::CanvasGroup>().blocksRaycasts = false;
    if (auto* rect = o.GetComponent<engine::RectTransform>()) rect->sizeDelta = size;
    o.transform().SetLocalScale(engine::Vector3(kCanvasScale));
}

}  // namespace

void RegisterDirIndicatorTemplates(engine::Engine& engine) {
    engine.RegisterTemplate(kDirIndicatorArrowTemplate, [&engine](engine::SceneObject& root) {
        Canvas(root, {40, 40});
        engine::SceneObject& head = engine.CreateObject("Arrow", &root);
        head.SetLayer(engine::Layers::UI);
        head.AddComponent<engine::Image>().color = engine::Color{1.0f, 0.8f, 0.1f, 0.9f};
    });
    engine.RegisterTemplate(kDirIndicatorLabelTemplate, [&engine](engine::SceneObject& root) {
        Canvas(root, {160, 40});
        engine::SceneObject& label = engine.CreateObject("Label", &root);
        label.SetLayer(engine::Layers::UI);
        auto& text = label.AddComponent<engine::Text>();
        text.SetText("Presenter");
        // The holder sits on the root because DirIndicator::ShowLabel looks for it on the
        // instantiated object itself.
        root.AddComponent<VR_Gui_DirIndText>().name = engine::Handle<engine::Text>(&text);
    });
    engine.RegisterTemplate(kDirIndicatorAnchorTemplate, [&engine](engine::SceneObject& root) {
        engine::SceneObject& point = engine.CreateObject("Point", &root);
        point.transform().SetLocalPosition({0.0f, 0.0f, 10.0f});
        auto& indicator = point.AddComponent<DirIndicator>();
        indicator.indicatorPrefab = kDirIndicatorArrowTemplate;
        indicator.indicatorTextPrefab = kDirIndicatorLabelTemplate;
    });
}

}  // namespace collab
