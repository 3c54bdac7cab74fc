/*
 * Opens a render's package from the data folder, finds the clip in it and hands that to a
 * Video3dManager. InitLoadVideo is the main path: it waits, awaits UnloadVAB, opens the new
 * package through OpenDataPackage and picks a clip by FindClipName. The static bundle is shared by
 * all callers, so loads must not run side by side.
 */
#include "viewer/Vid3dUtils.h"

#include <array>
#include <utility>

#include "content/CacheFileNames.h"
#include "content/FloatText.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "platform/Services.h"

namespace viewer {

platform::ResourcePackagePtr Vid3dUtils::bundle;

// Type 2 gives index 0 and vt_mono360, type 3 gives vt_180x180_3dh. Types outside 2 to 4 fall back
// to vt_3dv: 1 gives index -1 and 5 gives 3. The index is signed so that the subtraction can go
// below zero.
Video3dManager::VideoFormat Vid3dUtils::FormatOf(content::FPRV2::BUNDLE_TYPE bundleType) {
    using VF = Video3dManager::VideoFormat;
    // Indexed by bundle type minus 2.
    static constexpr std::array<VF, 3> kFormats{VF::vt_mono360, VF::vt_180x180_3dh, VF::vt_3dv};
    const auto index = static_cast<std::int64_t>(bundleType) - 2;
    if (index < 0 || index >= static_cast<std::int64_t>(kFormats.size())) return VF::vt_3dv;
    return kFormats[static_cast<std::size_t>(index)];
}

std::string Vid3dUtils::FindClipName(const platform::ResourcePackage& package) {
    for (const std::string& name : package.GetAllAssetNames()) {
        engine::Debug::Log(name);
        if (name.find(".mp4") == std::string::npos) continue;
        // "clips/room/tour.mp4" becomes "tour.mp4"; a name without a slash is used whole.
        const auto slash = name.rfind('/');
        std::string clipName = slash == std::string::npos ? name : name.substr(slash + 1);
        engine::Debug::Log(clipName);
        return clipName;
    }
    return {};
}

platform::ResourcePackagePtr Vid3dUtils::OpenDataPackage(const std::string& filename, const std::string& who) {
    // Tested before the name is joined to the folder path, so a refused name is never opened.
    if (!content::CacheFileNames::IsSafe(filename)) {
        engine::Debug::LogWarning(who + ": not a plain file name: " + filename);
        return nullptr;
    }
    std::string error;
    auto package =
        platform::ResourcePackage::Open(platform::Services::Current().persistentDataPath + "/" + filename, error);
    if (!package) engine::Debug::LogWarning(who + ": cannot open " + filename + ": " + error);
    return package;
}

engine::Routine Vid3dUtils::InitLoadVideo(std::string filename, content::FPRV2::BUNDLE_TYPE bundleType,
                                          content::FPRV2::PLAYBACK_MODE playbackMode,
                                          engine::Handle<Video3dManager> vid3dmgr, ScreenFadeDelegate del_sf,
                                          float fadeTime, std::function<void(bool)> flagComplete) {
    const auto first = static_cast<float>(engine::Time::realtimeSinceStartup());
    const float d = static_cast<float>(engine::Time::realtimeSinceStartup()) - first;
    engine::Debug::Log("VID3DUTILS FADE: " + content::FloatToText(fadeTime) + " | " + content::FloatToText(d) +
                       " || " + content::FloatToText(first));
    if (d < fadeTime) co_await engine::WaitForSeconds(static_cast<double>(fadeTime - d));

    // Awaited before the next package is opened, because bundle holds just one and assigning it
    // would lose the old one without an Unload(true).
    co_await UnloadVAB();

    bundle = OpenDataPackage(filename, "Vid3dUtils");
    platform::VideoClipPtr clip;
    if (bundle) {
        engine::Debug::Log("GetAllAssetNames");
        const std::string clipName = FindClipName(*bundle);
        if (!clipName.empty()) clip = bundle->LoadVideoClip(clipName);
    }

    Video3dManager* manager = vid3dmgr.get();
    // Neither callback runs in this case, and the package just opened stays in bundle until the
    // next release.
    if (!manager) co_return;  // the scene is going
    manager->PrepVideo(std::move(clip), FormatOf(bundleType), playbackMode);
    if (del_sf) del_sf();
    if (flagComplete) flagComplete(true);
}

engine::Routine Vid3dUtils::UnloadVAB() {
    // After SoftUnloadVAB the package is closed but still set. The open test then skips
    // Unload(true), which leaves the clip with its player.
    if (bundle && bundle->isOpen()) {
        bundle->Unload(true);
        bundle.reset();
    }
    co_await engine::NextFrame{};
}

void Vid3dUtils::SoftUnloadVAB() {
    if (bundle && bundle->isOpen()) bundle->Unload(false);
}

}  // namespace viewer
