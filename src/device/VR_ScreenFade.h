#pragma once
// Darkens one eye's view: after the eye camera has drawn, a full-view quad in
// the fade colour with an alpha that the fade routines move between 0 and 1.
// The lobby starts behind an opaque overlay; the standalone viewer fades in
// by itself once its scene has loaded.
//
// An eye runs one fade at a time: starting any fade (the camera rig's, the
// chained fade-in of FadeOutIn, the viewer's own, the debug key's) ends the
// one that ran, which returns at its next step without touching anything.
// A fade that ends that way keeps the alpha it had reached.
//
// The renderer integration draws, after this eye's camera, OverlayColor()
// when it is set: the overlay shader named by `fadeMaterial` (an unlit,
// alpha-blended colour), depth test and writes off.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace device {

class VR_ScreenFade : public engine::Component {
public:
    static constexpr const char* kOverlayShader = "Oculus/Unlit Transparent Color";
    static constexpr float kFadeOutInPause = 0.25f;

    float fadeTime = 2.0f;
    engine::Color fadeColor{0.01f, 0.01f, 0.01f, 1.0f};
    // The overlay's shader by name; the unlit transparent colour shader when empty.
    std::string fadeShader;
    engine::MaterialPtr fadeMaterial;
    bool isFading = false;
    float elapsedTime = 0.0f;

    // Routines for the caller to start: alpha 1 to 0, 0 to 1, and out, a
    // pause, then in with clearFlag. With clearFlag the overlay stops being
    // drawn at the end.
    engine::Routine FadeIn(bool clearFlag);
    engine::Routine FadeOut(bool clearFlag);
    engine::Routine FadeOutIn();

    // The overlay colour (its alpha the fade) while the overlay is drawn.
    std::optional<engine::Color> OverlayColor() const;
    // The alpha drawn now: the overlay's while drawn, else 0.
    float VisibleAlpha() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnSceneLoaded(int sceneIndex) override;
    void Update() override;

private:
    // Takes over the eye: the starting alpha into fadeColor and the material,
    // the overlay drawn, the time back to 0. The fade's generation.
    std::uint64_t BeginFade(float startAlpha);
    // The fade of `generation` still owns the living component.
    static bool Owns(const engine::Handle<VR_ScreenFade>& self, std::uint64_t generation);
    // One frame of a fade: the time advances and the alpha follows. True while it goes on.
    bool StepFade(bool rising);
    void SetMaterialColor(const engine::Color& color);
    void ShowHeldOverlay();

    std::uint64_t generation_ = 0;
};

}  // namespace device
