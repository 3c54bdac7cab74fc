#pragma once
// The shared behaviour of UI controls that the pointer can work: a visual
// state (normal, highlighted while the pointer is on it, pressed while it is
// held down, disabled while not interactable) and a transition that shows
// it, either tinting the target graphic with the state's colour or setting
// the state's trigger on the Animator of the same object. The state is
// re-evaluated on pointer events and, for changes of the canvas groups, in
// LateUpdate; DoStateTransition runs on every change (and, instantly, when
// the control is switched on). Controls with extra looks override it and
// call the base first; overrides of OnEnable, OnDisable and LateUpdate call
// the base too.
#include <string>

#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5f};
    float colorMultiplier = 1.0f;
};

struct AnimationTriggers {
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string disabledTrigger = "Disabled";
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
public:
    enum class Transition { None, ColorTint, Animation };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    AnimationTriggers animationTriggers;
    // Tinted by the colour transition; the graphic on the same object when empty.
    Handle<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    // Its own flag and every canvas group above allow interaction.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const { return state_; }

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

protected:
    virtual void DoStateTransition(SelectionState state, bool instant);
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    Graphic* graphic() const;

private:
    SelectionState Evaluate() const;
    void Refresh(bool instant);
    void SetTrigger(const std::string& name);

    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    SelectionState state_ = SelectionState::Normal;
};

}  // namespace engine
