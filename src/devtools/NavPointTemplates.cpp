/*
 * Builds the nav-point marker in code and registers the builder under its template name. The root
 * carries the canvas, group, fade and indicator, while a child object carries the image and button
 * that take the click.
 */
#include "devtools/NavPointTemplates.h"

#include "devtools/NavPointIndicator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/RectTransform.h"

namespace devtools {

namespace {

void MarkerTemplate(engine::SceneObject& root) {
    engine::Engine& engine = root.engine();
    root.SetLayer(engine::Layers::UI);
    auto& rect = root.AddComponent<engine::RectTransform>();
    rect.sizeDelta = {0.4f, 0.4f};
    root.AddComponent<engine::Canvas>();
    root.AddComponent<engine::GraphicRaycaster>();
    auto& group = root.AddComponent<engine::CanvasGroup>();
    auto& fade = root.AddComponent<NavPointFade>();
    auto& face = engine.CreateObject("Button", &root);
    face.SetLayer(engine::Layers::UI);
    face.AddComponent<engine::RectTransform>().sizeDelta = {0.4f, 0.4f};
    face.AddComponent<engine::Image>().color = {0.1f, 0.8f, 1.0f, 0.9f};
    auto& button = face.AddComponent<engine::Button>();
    auto& indicator = root.AddComponent<NavPointIndicator>();
    // These handles join the root's indicator to its parts, including the button on the child. The
    // evaluator is left unset here, as the indicator looks it up itself.
    indicator.cg = &group;
    indicator.btn = &button;
    indicator.angleFade = &fade;
}

}  // namespace

void RegisterNavPointTemplates(engine::Engine& engine) {
    // The check makes repeated calls harmless.
    if (!engine.HasTemplate(kNavPointMarkerTemplate)) engine.RegisterTemplate(kNavPointMarkerTemplate, MarkerTemplate);
}

}  // namespace devtools
