#pragma once
// Steps the marker evaluators together: the catalogue calls CustomUpdate
// every frame, and it calls the per-frame step of each evaluator that exists
// in the order navigation hotspots, audio, text, image and video spots. It
// holds the process-wide hide flags that the room sets and copies them into
// every kind, and shows or hides all placed markers at once for the panels.
#include <array>

#include "engine/Component.h"
#include "viewer/Link.h"

namespace poi {

class SpotEvaluator;

class VR_HotspotManager : public engine::Component {
public:
    static constexpr int kEvaluatorCount = 5;

    std::string TypeName() const override { return "VR_HotspotManager"; }

    // A process-wide flag read and written like a field (IsHidden = true;
    // if (IsHidden) ...; IsHidden()); a write goes through its setter.
    struct FlagProperty {
        bool (*read)();
        void (*write)(bool);
        FlagProperty& operator=(bool value) {
            write(value);
            return *this;
        }
        operator bool() const { return read(); }  // NOLINT: reads like the flag
        bool operator()() const { return read(); }
    };
    // Process-wide; setting one writes it into the flag of that name of all five kinds.
    static FlagProperty IsHidden;
    static FlagProperty IsSoftHidden;
    static void SetIsHidden(bool hidden);
    static void SetIsSoftHidden(bool hidden);
    static void ResetForTests();

    void CustomUpdate();
    // onResume reaches the audio spots only: true leaves a playing spot alone.
    void SoftToggleHotspots(bool show, bool onResume);

    // In step order: hotspots, audspots, textspots, imagespots, videospots.
    std::array<viewer::Link<SpotEvaluator>, kEvaluatorCount> evaluators;

protected:
    void Start() override;

private:
    static bool isHidden;
    static bool isSoftHidden;
    void FindEvaluators();
    bool found_ = false;
};

}  // namespace poi
