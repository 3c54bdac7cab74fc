/*
 * Finds the backdrop by object name and caches it, so panels can fade or tint it without holding a
 * link of their own.
 */
#include "ui/VR_Gui_Background.h"

#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/Image.h"

namespace ui {

VR_Gui_Background* VR_Gui_Background::Instance() {
    static engine::Handle<VR_Gui_Background> cached;
    // A backdrop already being destroyed counts as gone, which sends the call on to a new lookup.
    if (auto* b = cached.get(); b && !b->destroying()) return b;
    cached.reset();
    engine::Engine* e = engine::Engine::Current();
    if (!e) return nullptr;
    if (engine::SceneObject* object = e->Find(kObjectName)) cached = object->GetComponent<VR_Gui_Background>();
    return cached.get();
}

engine::CanvasGroup* VR_Gui_Background::MyCanvasGroup() {
    if (!myCanvasGroup) myCanvasGroup = GetComponent<engine::CanvasGroup>();
    return myCanvasGroup.get();
}

void VR_Gui_Background::SetGroupAlpha(float alpha) {
    if (auto* group = MyCanvasGroup()) group->SetAlpha(alpha);
}

void VR_Gui_Background::SetBackgroundColor(const engine::Color& newColor) {
    // Side images are gathered once, by the first colour call that finds any; children added
    // afterwards are not tinted.
    if (allBGSides.empty()) {
        for (engine::SceneObject* side : gameObject().children()) {
            if (auto* image = side->GetComponent<engine::Image>()) allBGSides.emplace_back(image);
        }
    }
    for (auto& side : allBGSides) {
        if (auto* image = side.get()) image->color = newColor;
    }
}

}  // namespace ui
