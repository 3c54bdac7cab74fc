#pragma once
// Audio spots: the markers, and the player with its small pool of sources.
// A selection fades out whatever plays and starts the spot's cached file on
// the next source; selecting the playing spot stops it. One fade runs per
// source, and a new clip on a fading source cancels that fade first and gives
// the source its volume back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/FPRv2_ValueRecords.h"
#include "engine/Routine.h"
#include "platform/AudioClip.h"
#include "poi/SpotEvaluator.h"
#include "viewer/AudioPartners.h"

namespace platform {
class AudioSource;
}

namespace poi {

class VR_AudspotEvaluator : public PooledSpotEvaluator, public viewer::AudspotSound {
public:
    enum class PlaybackMode : std::int32_t { PLAY = 0, PAUSE = 1, STOP = 2 };
    static constexpr const char* kTemplateName = "AudspotMarker";
    static constexpr float kFadeSeconds = 0.5f;

    VR_AudspotEvaluator() { markerTemplate = kTemplateName; }
    std::string TypeName() const override { return "VR_AudspotEvaluator"; }
    Kind kind() const override { return Kind::Audspots; }

    // ---- set on the scene object ----
    std::vector<engine::Handle<platform::AudioSource>> asPool;
    // Starts loading a local audio file (an absolute path); the services' clip loader when empty.
    std::function<platform::AudioClipPtr(const std::string& path)> loadClip;

    // ---- state ----
    std::string curASId;
    bool isAudspotPlaying = false;
    int lastPlayIdx = 0;

    void EvaluateAudspots() { Evaluate(); }
    void TearDownAudspots() { TearDown(); }
    void SwitchAudspotFPR(const std::string& id);
    void SoftToggleAudspots(bool show, bool onResume) { SoftToggle(show, onResume); }
    void SoftToggle(bool show, bool onResume) override;

    void ToggleAudspot(content::FPRv2_AudioHotspot record, bool isOiginCollab);
    void LoadAudspot(const content::FPRv2_AudioHotspot& record);
    engine::Routine PlayAudioClip(content::FPRv2_AudioHotspot record);
    void StopAllSources();
    bool isAnyPlaying() const;
    std::string GetAudspotPlaybackProgress() const;
    void CollabPlayback(const std::string& id, PlaybackMode mode);

    // viewer::AudspotSound
    bool IsAudspotPlaying() const override { return isAudspotPlaying; }
    void Pause() override;
    void UnPause() override;

protected:
    void Update() override;
    void BeforeCycle() override;
    std::size_t RecordCount(const content::FPRV2& fpr) const override;
    engine::Vector3 RecordPoint(const content::FPRV2& fpr, std::size_t i) const override;
    void SetupMarker(engine::SceneObject& marker, const content::FPRV2& fpr, std::size_t i) override;

private:
    struct SourceFade {
        engine::RoutineHandle routine;
        float volume = 1.0f;
    };
    void FadeOut(std::size_t index);
    // Ends a running fade of the source and gives it its volume back.
    void CancelFade(std::size_t index);
    void Track(const std::string& name, const std::string& category, const std::string& label);
    std::vector<SourceFade> fades_;
};

}  // namespace poi
