/*
 * Ties the panel's title, link and visibility to a separate video player. Opening shows the panel
 * first and then prepares the video by one of two routes; closing stops and unloads the player
 * before the panel is hidden. Following the link pauses the video, and coming back resumes it if
 * it was playing.
 */
#include "poi/VR_Gui_VideoAnnotation.h"

#include "collab/VRCollabNetworkManager.h"
#include "engine/CanvasGroup.h"
#include "engine/Text.h"
#include "platform/VideoPlayer.h"
#include "poi/PoiText.h"
#include "poi/PoiUi.h"
#include "poi/VR_Gui_OpenURL.h"
#include "poi/VR_Gui_TextAnnotation.h"
#include "viewer/VideoHotspotPlayer.h"

namespace poi {

void VR_Gui_VideoAnnotation::OpenPanel(const std::string& title, const std::string& videoSource,
                                       const std::string& url_text, const std::string& url, bool isStream,
                                       bool isStatic) {
    viewer::VideoHotspotPlayer* player = videoHotspotPlayer.get();
    if (player && player->txtTitle) player->txtTitle->SetText(Utf8Prefix(title, kTitleLength));
    curUrl = url;
    if (auto* link = vrGuiBtnLink.get()) link->Enable(url_text, url);
    ShowRecipe(cgVideoPanel.get(), true);
    SetCloseShown(!isStatic);
    isOpen = true;
    SetCursorFadeOn(false);
    RebuildParentLayout(vrGuiBtnLink.get());
    // Read again because the calls in between may have removed the player; the panel then stays
    // open without a video.
    player = videoHotspotPlayer.get();
    if (!player) return;
    player->ShowPlayer();
    if (isStream) {
        // A stream is just prepared here, with no PlayVideo call from this panel, unlike the other
        // route.
        player->PrepStreamVideo(videoSource);
    } else {
        player->StartCoroutine(player->PrepABVideo(videoSource));
        if (auto* again = videoHotspotPlayer.get()) again->PlayVideo();
    }
}

// The player is hidden before its video is cleaned up and unloaded, so the teardown is not seen.
void VR_Gui_VideoAnnotation::ClosePanel() {
    CloseExternal();
    if (auto* player = videoHotspotPlayer.get()) {
        player->HidePlayer();
        player->CleanupVideo();
        player->StartUnloadVAB();
    }
    HideRecipe(cgVideoPanel.get());
    isOpen = false;
    if (auto* link = vrGuiBtnLink.get()) link->Disable();
    curUrl.clear();
    collab::VRCollabNetworkManager::instance().SendVideospotMessage("", "", false);
    SetCursorFadeOn(true);
}

// The soft pair leaves the player alone: playback and isOpen do not change here.
void VR_Gui_VideoAnnotation::SoftOpenPanel() { ShowGroup(cgVideoPanel.get(), true); }
void VR_Gui_VideoAnnotation::SoftClosePanel() { ShowGroup(cgVideoPanel.get(), false); }

void VR_Gui_VideoAnnotation::OpenURL() {
    if (curUrl.empty()) return;
    if (auto* player = videoHotspotPlayer.get()) {
        player->SoftHidePlayer();
        // Must be read before PauseVid, after which the answer would no longer tell whether to
        // resume.
        wasPlaying_ = player->videoPlayer && player->videoPlayer->isPlaying();
        player->PauseVid();
    }
    LinkedAnnotationPanel::OpenURL();
}

void VR_Gui_VideoAnnotation::OnLinkReturn() {
    LinkedAnnotationPanel::OnLinkReturn();
    if (auto* player = videoHotspotPlayer.get()) {
        player->ShowPlayer();
        // A video the user had already paused before following the link stays paused.
        if (wasPlaying_) player->PlayVid();
    }
}

}  // namespace poi
