#pragma once
// The current render's ambient audio: a cached MPEG audio file named by the
// render, looped unless the render asks for one pass. Driven every frame by
// the catalogue, it acts once on each change of the catalogue's loaded flag:
// a render loaded outside the lobby starts its audio, the lobby stops it.
//
// Stopping (a new load, the lobby, the next evaluation) also ends a clip
// that is still loading, so a slow file never sounds in the next render.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "viewer/FrameSteps.h"

namespace standalone {
class StandaloneViewMaster;
}
namespace platform {
class AudioClipLoader;
}

namespace viewer {

class VREMaster;

class AmbientAudioMaster : public engine::Component, public AmbientAudioStep {
public:
    static constexpr const char* kFileSuffix = ".ahs";

    std::string TypeName() const override { return "AmbientAudioMaster"; }

    // ---- set on the scene object, else found on the own object ----
    engine::Handle<VREMaster> vreMaster;
    engine::Handle<platform::AudioSource> audioSource;
    // The process's clip loader when not set; not owned.
    platform::AudioClipLoader* clipLoader = nullptr;

    // ---- state ----
    engine::Handle<standalone::StandaloneViewMaster> stdlViewMaster;
    bool shouldEvaluate = false;
    bool isAudioPlaying = false;
    bool shouldBePlaying = false;

    void CustomUpdate() override;
    void Evaluate();
    void StopAudio();
    engine::Routine PlayAudioClip(std::string ambAudSlug, std::string mode);

    // A clip is on its way to the source.
    bool isClipLoading() const { return IsRunning(clipRoutine_); }

protected:
    void Start() override;

private:
    void CancelLoad();

    engine::RoutineHandle clipRoutine_;
};

}  // namespace viewer
