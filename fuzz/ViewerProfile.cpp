// A viewer profile file the user points the app at.
#include "FuzzTarget.h"
#include "platform/ViewerProfileFile.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    platform::ViewerParameters p;
    p.screenToLensDistance = 0.042f;
    p.interLensDistance = 0.060f;
    p.trayToLensDistance = 0.035f;
    p.leftEyeFieldOfViewAngles = {40.0f, 41.0f, 42.0f, 43.0f};
    p.distortionCoefficients = {0.44f, 0.16f};
    seeds.Add("profile.json", platform::ViewerProfileFile::Write(p));
}

void ZirkoFuzzInput(std::string_view bytes) {
    auto read = platform::ViewerProfileFile::Parse(bytes);
    if (!read.parameters) return;
    // What was accepted must write out as a profile that reads back.
    if (!platform::ViewerProfileFile::Parse(platform::ViewerProfileFile::Write(*read.parameters)).parameters) {
        __builtin_trap();
    }
}
