/*
 * Loads the faces of a stereo cubemap through the platform's face decoder, whose answers come back
 * as texts handed to Receive. Both load routines call BeginLoad, request the faces, then await
 * WaitAndFinish, which checks once a frame until Receive has seen every face or Fail has given up.
 * The state is static, so one load is current at a time: curSlug filters out answers for another
 * render, and the generation number makes the routines of a replaced load stop.
 */
#include "content/TexUtils.h"

#include <bit>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "content/CacheFileNames.h"
#include "content/ContentServices.h"
#include "content/FPRCacheManager.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "platform/AtomicFile.h"
#include "platform/FaceDecoder.h"

namespace content {

namespace fs = std::filesystem;

bool TexUtils::processing = false;
bool TexUtils::hasLoaded = false;
std::int32_t TexUtils::numTexLoaded = 0;
std::array<engine::TexturePtr, 6> TexUtils::texsL;
std::array<engine::TexturePtr, 6> TexUtils::texsR;
std::string TexUtils::curSlug;
TexUtils::LoadState TexUtils::state_;

namespace {

// One bit for each face index; with 12 faces this is 4096 - 1 = 4095, bits 0 to 11.
constexpr std::uint16_t kAllFaces = (1u << TexUtils::kFaceCount) - 1;

// The whole text must be the number: "7" passes, while "7x", " 7" and an empty text fail.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

void TexUtils::Init() {
    texsL = {};
    texsR = {};
    processing = false;
    hasLoaded = false;
    numTexLoaded = 0;
    curSlug.clear();
    // Carried over by hand because assigning a fresh LoadState would reset it, and a waiting
    // routine could then mistake a later load for its own.
    const std::uint64_t generation = state_.generation + 1;  // routines still waiting end quietly
    state_ = LoadState{};
    state_.generation = generation;
}

// Makes this the current load and returns its generation, which the caller compares after each
// wait. texsL and texsR are not cleared, so earlier faces stay in place until new answers
// overwrite them.
std::uint64_t TexUtils::BeginLoad(std::string slug) {
    curSlug = std::move(slug);
    processing = true;
    hasLoaded = false;
    numTexLoaded = 0;
    const std::uint64_t generation = state_.generation + 1;
    state_ = LoadState{};
    state_.generation = generation;
    return generation;
}

// Clearing `processing` is what ends the wait loop in WaitAndFinish, which then reports false to
// its caller.
void TexUtils::Fail(const std::string& why) {
    state_.failed = true;
    processing = false;
    engine::Debug::LogWarning("TexUtils: the face load of " + curSlug + " cannot complete: " + why);
}

void TexUtils::CheckExhausted() {
    // Before `asked` is set, `requested` is still growing, so an early answer could make the load
    // look exhausted while more requests are to come.
    if (!processing || !state_.asked || state_.mask == kAllFaces) return;
    // The decoder answers each request once: when as many answers as requests
    // have come and a face is still missing, no further answer will fill it.
    if (numTexLoaded + state_.unusable >= state_.requested) Fail("a face was never answered");
}

void TexUtils::GLESTexture_DestroyAllTextures() {
    if (platform::FaceDecoder* decoder = ContentServices::Current().faceDecoder) decoder->DeleteAllTexturePtr();
}

void TexUtils::GLESTexture_CreateTexturesV2(const std::string& filename, const std::string& slug, std::int32_t idx) {
    platform::FaceDecoder* decoder = ContentServices::Current().faceDecoder;
    if (!decoder) {
        engine::Debug::LogWarning("TexUtils:GLESTexture_CreateTexturesV2: no face decoder");
        return;
    }
    decoder->loadImageReturnTexturePtrv2(filename, slug, idx);
    // Counted only when a decoder took the request; without one the count stays short and
    // WaitAndFinish fails the load.
    ++state_.requested;
}

void TexUtils::LoadCubemapViaNativeOSThread(const std::vector<std::string>& filenames, const std::string& slug) {
    const std::size_t count = filenames.size();
    // Any other count requests nothing, so the load fails in WaitAndFinish with 0 faces asked for.
    if (count != 12 && count != 6) return;
    const std::string& dataPath = ContentServices::Current().persistentDataPath;
    for (int idx = 0; idx < kFaceCount; ++idx) {
        // With 6 names both eyes share the files: face 7 uses name 7 % 6 = 1. With 12 names each
        // face has its own.
        const std::string& name = filenames[static_cast<std::size_t>(idx) % count];
        if (!CacheFileNames::IsSafe(name)) {
            engine::Debug::LogWarning("TexUtils:LoadCubemapViaNativeOSThread: not a plain file name: " + name);
            continue;
        }
        FPRCacheManager::KeepCachedFile(name);  // the decoder reads it later
        GLESTexture_CreateTexturesV2(dataPath + "/" + name, slug, idx);
    }
}

// Expects the requests to have gone out already. The delegates run only after a complete load,
// while flagComplete hears of success and failure alike.
engine::Routine TexUtils::WaitAndFinish(std::uint64_t generation, SwapTextureDelegate del_st,
                                        ScreenFadeDelegate del_sf, CompletionAction flagComplete) {
    if (state_.generation == generation && processing) {
        state_.asked = true;
        if (state_.requested < kFaceCount) {
            Fail("only " + std::to_string(state_.requested) + " faces could be asked for");
        } else {
            CheckExhausted();  // answers may have come in while the requests went out
        }
    }
    while (processing && !hasLoaded) {
        co_await engine::NextFrame{};
        // The shared state now belongs to a newer load or to Init, so this routine leaves without
        // calling any callback, flagComplete included.
        if (state_.generation != generation) co_return;
    }
    if (state_.generation != generation) co_return;
    if (!hasLoaded) {
        if (flagComplete) flagComplete(false);
        co_return;
    }
    if (del_st) del_st();
    if (del_sf) del_sf();
    if (flagComplete) flagComplete(true);
}

// The arguments are taken by value because the routine suspends, and references to the caller's
// objects could dangle by the time it resumes.
engine::Routine TexUtils::InitLoadCubemap(std::vector<std::string> filesnames, SwapTextureDelegate del_st,
                                          ScreenFadeDelegate del_sf, float fadeTime, CompletionAction flagComplete,
                                          std::string slug) {
    const std::uint64_t generation = BeginLoad(slug);
    const double started = engine::Time::realtimeSinceStartup();
    const double spent = engine::Time::realtimeSinceStartup() - started;
    if (static_cast<double>(fadeTime) > spent) {
        co_await engine::WaitForSeconds(static_cast<double>(fadeTime) - spent);
        // Leaving here keeps a replaced load from destroying textures that the newer load may
        // already have requested.
        if (state_.generation != generation) co_return;
    }
    // Placed after the wait and before the new requests, so the earlier textures remain until
    // fadeTime has passed.
    GLESTexture_DestroyAllTextures();
    LoadCubemapViaNativeOSThread(filesnames, slug);
    co_await WaitAndFinish(generation, std::move(del_st), std::move(del_sf), std::move(flagComplete));
}

engine::Routine TexUtils::LoadBundledCubemapViaNativeOSThread(std::vector<std::string> filenames,
                                                              SwapTextureDelegate del_st, ScreenFadeDelegate del_sf,
                                                              float /*fadeTime*/, CompletionAction flagComplete) {
    const std::uint64_t generation = BeginLoad(kBundledSlug);
    GLESTexture_DestroyAllTextures();
    const ContentServices& services = ContentServices::Current();
    for (std::size_t i = 0; i < filenames.size(); ++i) {
        const std::string& name = filenames[i];
        if (!CacheFileNames::IsSafe(name)) {
            engine::Debug::LogWarning("TexUtils:LoadBundledCubemapViaNativeOSThread: not a plain file name: " + name);
            continue;
        }
        const std::string shipped = services.appDataPath + "/" + name;
        const std::string local = services.persistentDataPath + "/" + name;
        platform::FileRead read = platform::AtomicFile::Read(shipped);
        if (!read) {
            const std::string error =
                read.status == platform::FileRead::Status::Missing ? "file not found" : read.error;
            engine::Debug::LogWarning("LoadBundledCubemapViaNativeOSThread:BYTES:FAIL" + error + " " + shipped);
        } else {
            FPRCacheManager::KeepCachedFile(name);
            std::error_code ec;
            const auto size = fs::file_size(local, ec);
            // The local copy is written when its size cannot be read, as for a missing file, or
            // differs from the shipped one; a file of equal size is left as it is.
            if (ec || size != read.bytes.size()) {
                if (auto written = platform::AtomicFile::Write(local, read.bytes); !written) {
                    engine::Debug::LogWarning("LoadBundledCubemapViaNativeOSThread: " + written.error);
                }
            }
        }
        // Requested even when the shipped file could not be read or copied, since a local copy
        // from an earlier run may exist.
        GLESTexture_CreateTexturesV2(local, curSlug, static_cast<std::int32_t>(i));
    }
    co_await WaitAndFinish(generation, std::move(del_st), std::move(del_sf), std::move(flagComplete));
}

// Takes an answer of the form slug;index;handle. For a current slug "abc", the text "abc;8;42"
// looks up texture 42 and stores it in texsR[2], as 8 - 6 = 2.
void TexUtils::Receive(std::string_view data) {
    std::vector<std::string_view> fields;
    // Pushes at least one field even for empty data, so fields[0] below is valid.
    for (std::size_t start = 0;;) {
        const std::size_t semi = data.find(';', start);
        fields.push_back(data.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    // Answers of an earlier load of another render.
    if (fields[0] != curSlug) return;

    std::int32_t index = -1;
    std::uint32_t handle = 0;
    if (fields.size() < 3 || !ParseWhole(fields[1], index) || !ParseWhole(fields[2], handle) || index < 0 ||
        index >= kFaceCount) {
        engine::Debug::LogWarning("FprTexPtrReceiver:OnTexPtrReceived: dropped a malformed answer: " +
                                  std::string(data));
        // Counted so that CheckExhausted can end the load instead of leaving it waiting for a face
        // that will not come.
        ++state_.unusable;
        CheckExhausted();
        return;
    }

    engine::TexturePtr texture;
    if (handle == 0) {
        // The decoder could not read the file: the face stays empty, but the load goes on.
        engine::Debug::LogWarning("FprTexPtrReceiver:OnTexPtrReceived: face " + std::to_string(index) + " of " +
                                  curSlug + " could not be decoded");
    } else {
        platform::FaceDecoder* decoder = ContentServices::Current().faceDecoder;
        texture = decoder ? decoder->Lookup(handle) : nullptr;
        if (!texture) {
            // Released before it arrived: an answer of a load that was replaced.
            engine::Debug::LogWarning("FprTexPtrReceiver:OnTexPtrReceived: unknown texture handle " +
                                      std::to_string(handle));
            return;
        }
        // Clamping stops filtering at a face's border from blending in the opposite edge, which
        // would show as seams in the cube.
        texture->wrap = engine::TextureWrap::Clamp;
    }

    if (index < 6) {
        texsL[static_cast<std::size_t>(index)] = std::move(texture);
    } else {
        texsR[static_cast<std::size_t>(index - 6)] = std::move(texture);
    }
    // A face with handle 0 sets its bit too, so numTexLoaded counts the faces answered, not those
    // that hold a texture.
    const auto bit = static_cast<std::uint16_t>(1u << index);
    if (state_.mask & bit) return;  // a repeat replaces its face, uncounted
    state_.mask |= bit;
    numTexLoaded = static_cast<std::int32_t>(std::popcount(state_.mask));
    // After Fail `processing` is false, so a late answer can still fill its face but cannot turn
    // the failed load into a finished one.
    if (state_.mask == kAllFaces && processing) {
        processing = false;
        hasLoaded = true;
        return;
    }
    CheckExhausted();
}

}  // namespace content
