#pragma once
// A smoothed frame rate, updated after all of a frame's work, that can be
// reported as a usage event. A short frame moves it little, a long one much.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace analytics {

class SegmentIOMaster;

class FPS : public engine::Component {
public:
    float fps = 60.0f;
    engine::Handle<SegmentIOMaster> segmentAnalytics;

    // One frame of `seconds`; frames of no length (or no number) are skipped.
    void AddFrame(double seconds);
    // Tracks "FPS Update" with the seconds since start and the rounded rate.
    void LogFPStoGA();

protected:
    void Start() override;

private:
    engine::Routine AfterEachFrame();
};

}  // namespace analytics
