/*
 * Runs each fade as a coroutine over one material, one flag and one clock. BeginFade resets that
 * shared state and hands out a new generation number; after each wait the routine asks Owns
 * whether its number is still current, and only then lets StepFade write the next alpha. Scene
 * loads and a key start the same routines, or hold the overlay at fadeColor with no routine at
 * all. OverlayColor reads the result back from the material.
 */
#include "device/VR_ScreenFade.h"

#include <cmath>

#include "engine/Engine.h"
#include "platform/DeviceServices.h"
#include "platform/KeyboardState.h"

namespace device {

namespace {

constexpr const char* kLobbyScene = "MainLobby";
constexpr const char* kViewerScene = "StandaloneViewer";

// NaN is tested first because it fails both range comparisons and would otherwise pass through; 0
// divided by 0 gives one.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

}  // namespace

void VR_ScreenFade::Awake() {
    fadeMaterial = std::make_shared<engine::Material>(fadeShader.empty() ? std::string(kOverlayShader) : fadeShader);
}

void VR_ScreenFade::OnDestroy() { fadeMaterial.reset(); }

void VR_ScreenFade::ShowHeldOverlay() {
    SetMaterialColor(fadeColor);
    isFading = true;
}

void VR_ScreenFade::OnEnable() {
    if (engine().activeSceneName() == kLobbyScene) ShowHeldOverlay();
}

void VR_ScreenFade::OnSceneLoaded(int /*sceneIndex*/) {
    const std::string& scene = engine().activeSceneName();
    if (scene == kLobbyScene) {
        ShowHeldOverlay();
    } else if (scene == kViewerScene) {
        StartCoroutine(FadeIn(true));
    }
}

void VR_ScreenFade::Update() {
    const platform::KeyboardState* keys = platform::DeviceServices::Current().keyboard;
    if (keys && keys->GetKeyDown(platform::Key::Keypad5)) StartCoroutine(FadeOut(true));
}

void VR_ScreenFade::SetMaterialColor(const engine::Color& color) {
    // The material exists only between Awake and OnDestroy; a colour set outside that span is
    // dropped.
    if (fadeMaterial) fadeMaterial->SetColor(color);
}

std::optional<engine::Color> VR_ScreenFade::OverlayColor() const {
    if (!isFading || !fadeMaterial) return std::nullopt;
    return fadeMaterial->color();
}

float VR_ScreenFade::VisibleAlpha() const {
    auto c = OverlayColor();
    return c ? c->a : 0.0f;
}

std::uint64_t VR_ScreenFade::BeginFade(float startAlpha) {
    elapsedTime = 0.0f;
    fadeColor.a = startAlpha;
    SetMaterialColor(fadeColor);
    isFading = true;
    // Raising the number is what ends an earlier fade: its Owns check fails when it resumes.
    return ++generation_;
}

bool VR_ScreenFade::Owns(const engine::Handle<VR_ScreenFade>& self, std::uint64_t generation) {
    // The component may be destroyed while a routine waits, so the check is static and goes
    // through the handle before it reads a member.
    const VR_ScreenFade* s = self.get();
    return s && s->generation_ == generation;
}

bool VR_ScreenFade::StepFade(bool rising) {
    elapsedTime += engine().frameTime().deltaTime;
    // With fadeTime 2 and 0.5 s elapsed, t is 0.25: a rising fade shows alpha 0.25, a falling one
    // 0.75. The clamp makes an overshooting last frame land exactly on 1 or 0.
    const float t = Clamp01(elapsedTime / fadeTime);
    // The moving alpha goes into a copy, so fadeColor keeps the starting alpha that BeginFade gave
    // it.
    engine::Color c = fadeColor;
    c.a = rising ? t : 1.0f - t;
    SetMaterialColor(c);
    return elapsedTime < fadeTime;
}

engine::Routine VR_ScreenFade::FadeIn(bool clearFlag) {
    const engine::Handle<VR_ScreenFade> self(this);
    const std::uint64_t generation = BeginFade(1.0f);
    // A fadeTime of 0 or less skips the loop, so StepFade does not divide by it.
    bool going = elapsedTime < fadeTime;
    while (going) {
        co_await engine::WaitForEndOfFrame{};
        if (!Owns(self, generation)) co_return;
        going = StepFade(false);
    }
    if (clearFlag) isFading = false;
}

engine::Routine VR_ScreenFade::FadeOut(bool clearFlag) {
    const engine::Handle<VR_ScreenFade> self(this);
    const std::uint64_t generation = BeginFade(0.0f);
    bool going = elapsedTime < fadeTime;
    while (going) {
        co_await engine::WaitForEndOfFrame{};
        if (!Owns(self, generation)) co_return;
        going = StepFade(true);
    }
    if (clearFlag) isFading = false;
}

engine::Routine VR_ScreenFade::FadeOutIn() {
    const engine::Handle<VR_ScreenFade> self(this);
    const std::uint64_t generation = BeginFade(0.0f);
    bool going = elapsedTime < fadeTime;
    while (going) {
        co_await engine::WaitForEndOfFrame{};
        if (!Owns(self, generation)) co_return;
        going = StepFade(true);
    }
    co_await engine::WaitForSeconds(kFadeOutInPause);
    // The pause is a wait like the others: a fade started during it has taken the eye, and the
    // chained fade-in must not start.
    if (!Owns(self, generation)) co_return;
    StartCoroutine(FadeIn(true));
}

}  // namespace device
