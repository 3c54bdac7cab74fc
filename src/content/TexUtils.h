#pragma once
// The state of the current face load and its two loading routines. The face
// decoder (ContentServices::faceDecoder) decodes each of the twelve face files
// of a render away from the main thread and answers every request once with
// the message "OnTexPtrReceived" ("slug;index;handle") to FprTexPtrReceiver;
// once all twelve faces are in, the routine calls the caller's swap callback,
// then the fade callback, then the completion with true.
//
// Answers are checked: a malformed answer, a bad index or an unknown handle
// is dropped with a warning, and a repeated index replaces its face without
// counting twice, so a load completes only with all twelve faces answered.
// A load that can never complete (nothing could be asked for, or every
// request was answered and a face is still missing) ends with completion
// false and no swap or fade. A load started while another waits supersedes
// it: the earlier routine ends without calling any of its callbacks.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Routine.h"
#include "engine/Texture.h"

namespace content {

class TexUtils {
public:
    using SwapTextureDelegate = std::function<void()>;
    using ScreenFadeDelegate = std::function<void()>;
    using CompletionAction = std::function<void(bool)>;

    static constexpr int kFaceCount = 12;
    static constexpr const char* kBundledSlug = "na";

    static bool processing;
    static bool hasLoaded;
    static std::int32_t numTexLoaded;
    static std::array<engine::TexturePtr, 6> texsL;
    static std::array<engine::TexturePtr, 6> texsR;
    static std::string curSlug;

    // Empties both face arrays and forgets any load in progress.
    static void Init();

    static void GLESTexture_DestroyAllTextures();
    static void GLESTexture_CreateTexturesV2(const std::string& filename, const std::string& slug, std::int32_t idx);
    // Asks for the faces of the named files in the data folder: twelve names
    // as index 0 to 11; six names as 0 to 5 and again as 6 to 11; any other
    // count asks for nothing.
    static void LoadCubemapViaNativeOSThread(const std::vector<std::string>& filenames, const std::string& slug);

    // Routines the caller starts (on the component whose life they share).
    static engine::Routine InitLoadCubemap(std::vector<std::string> filesnames, SwapTextureDelegate del_st,
                                           ScreenFadeDelegate del_sf, float fadeTime, CompletionAction flagComplete,
                                           std::string slug);
    // Faces shipped in the app package: copied into the data folder (unless a
    // copy of the same length is there) and decoded from there, under "na".
    static engine::Routine LoadBundledCubemapViaNativeOSThread(std::vector<std::string> filenames,
                                                               SwapTextureDelegate del_st, ScreenFadeDelegate del_sf,
                                                               float fadeTime, CompletionAction flagComplete);

    // One answer of the decoder (FprTexPtrReceiver hands them over).
    static void Receive(std::string_view data);

    // True when the load's requests can no longer fill all twelve faces.
    static bool failed() { return state_.failed; }

private:
    struct LoadState {
        std::uint64_t generation = 0;
        std::uint16_t mask = 0;     // faces answered
        int requested = 0;          // requests sent for this load
        int unusable = 0;           // answers under this slug that named no face
        bool asked = false;         // every request of the load has gone out
        bool failed = false;
    };

    static std::uint64_t BeginLoad(std::string slug);
    static void Fail(const std::string& why);
    static void CheckExhausted();
    static engine::Routine WaitAndFinish(std::uint64_t generation, SwapTextureDelegate del_st,
                                         ScreenFadeDelegate del_sf, CompletionAction flagComplete);

    static LoadState state_;
};

}  // namespace content
