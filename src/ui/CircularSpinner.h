#pragma once
// The loading spinner: it fades in and out through its animation's triggers
// "FadeIn" and "FadeOut", each only from the other state.
#include "binding/LobbyNeighbours.h"
#include "engine/Component.h"

namespace ui {

class CircularSpinner : public engine::Component, public binding::ISpinner {
public:
    std::string TypeName() const override { return "CircularSpinner"; }

    bool isVisible = false;

    void FadeIn() override;
    void FadeOut() override;
};

}  // namespace ui
