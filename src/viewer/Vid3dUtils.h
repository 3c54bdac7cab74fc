#pragma once
// Loading and releasing the video bundle of a render: a resource package in
// the persistent data folder holding one clip. Only one render package is
// open at a time; it stays open from one load to the next release. The
// video-spot player releases it softly (closed, its clip left to the player
// that decodes it) before it opens a package of its own.
#include <functional>
#include <string>

#include "content/FPRV2.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "platform/ResourcePackage.h"
#include "viewer/Video3dManager.h"

namespace viewer {

class Vid3dUtils {
public:
    using ScreenFadeDelegate = std::function<void()>;

    // The render package opened last by InitLoadVideo; may be empty.
    static platform::ResourcePackagePtr bundle;

    // Waits out the fade, releases the previous package, opens
    // `filename` of the data folder, hands its clip to the manager, then
    // calls del_sf and flagComplete(true). A package that cannot be opened
    // (or a name that is not a plain file name) is warned about and goes on
    // as a package without a clip, so the catalogue still reaches its loaded
    // state and the viewer can be left.
    static engine::Routine InitLoadVideo(std::string filename, content::FPRV2::BUNDLE_TYPE bundleType,
                                         content::FPRV2::PLAYBACK_MODE playbackMode,
                                         engine::Handle<Video3dManager> vid3dmgr, ScreenFadeDelegate del_sf,
                                         float fadeTime, std::function<void(bool)> flagComplete);
    // Releases `bundle` with everything loaded from it (when still open), then waits a frame.
    static engine::Routine UnloadVAB();
    // Closes `bundle` and leaves its clips to whoever plays them; `bundle` stays set.
    static void SoftUnloadVAB();

    static Video3dManager::VideoFormat FormatOf(content::FPRV2::BUNDLE_TYPE bundleType);

    // The clip's name in a package: the last path piece of the first asset
    // name holding ".mp4", empty without one. Logs the names it looks at.
    static std::string FindClipName(const platform::ResourcePackage& package);
    // Opens a package of the persistent data folder; empty, with a warning
    // naming `who`, when the name is not a plain file name or the file cannot be read.
    static platform::ResourcePackagePtr OpenDataPackage(const std::string& filename, const std::string& who);
};

}  // namespace viewer
