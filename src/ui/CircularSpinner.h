#pragma once
// The loading spinner: it fades in and out through its animation's triggers
// "FadeIn" and "FadeOut", each only from the other state. Without an
// animation it shows itself through its own UI group and turns while shown.
#include "binding/LobbyNeighbours.h"
#include "engine/Component.h"

namespace ui {

class CircularSpinner : public engine::Component, public binding::ISpinner {
public:
    static constexpr float kDegreesPerSecond = 270.0f;

    std::string TypeName() const override { return "CircularSpinner"; }

    bool isVisible = false;

    void FadeIn() override;
    void FadeOut() override;

protected:
    void Update() override;
};

}  // namespace ui
