#pragma once
// Reading steps shared by the current and the legacy render records, which
// name their face and bundle fields alike.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "content/ServiceJson.h"
#include "engine/Debug.h"

namespace content::renderjson {

// The face address field of index i: left eye l r u d f b, then the right eye.
template <class R>
auto& FaceField(R& r, int index) {
    switch (index) {
        case 0: return r.ll_signed_url;
        case 1: return r.lr_signed_url;
        case 2: return r.lu_signed_url;
        case 3: return r.ld_signed_url;
        case 4: return r.lf_signed_url;
        case 5: return r.lb_signed_url;
        case 6: return r.rl_signed_url;
        case 7: return r.rr_signed_url;
        case 8: return r.ru_signed_url;
        case 9: return r.rd_signed_url;
        case 10: return r.rf_signed_url;
        case 11: return r.rb_signed_url;
        default: throw std::out_of_range("no face " + std::to_string(index));
    }
}

// The service names the faces as seen from inside the cube; they are kept
// crossed in the horizontal plane ("right" is face l, "front" is face b).
struct ServiceFace {
    const char* key;
    int index;  // within one eye
};
inline constexpr ServiceFace kServiceFaces[] = {{"right", 0},  {"left", 1},  {"top", 2},
                                                {"bottom", 3}, {"front", 5}, {"back", 4}};

// "ziview": every face key is required inside an eye object that is sent;
// a face without "signed_url" leaves its field as it was.
template <class R>
void ReadZiviewFaces(const Json& json, R& r) {
    using namespace servicejson;
    const Json* ziview = FindObject(json, "ziview");
    if (!ziview) return;
    for (const auto& [eyeKey, eyeOffset] : {std::pair{"left_eye", 0}, std::pair{"right_eye", 6}}) {
        const Json* eye = FindObject(*ziview, eyeKey);
        if (!eye) continue;
        for (const ServiceFace& face : kServiceFaces) {
            const Json* faceObject = FindObject(*eye, face.key);
            if (!faceObject) {
                throw ParseError(std::string("missing required key \"") + face.key + "\" in \"" + eyeKey + "\"");
            }
            ReadText(*faceObject, "signed_url", FaceField(r, eyeOffset + face.index));
        }
    }
}

// "unity_bundle" into `bundleUrl`. A render that had no faces gets the blank
// placeholder for all twelve, so it passes the face-address checks.
template <class R>
void ReadBundleAddress(const Json& json, R& r, std::string& bundleUrl, const std::string& blankFaceUrl,
                       const std::string& debugSlug, const std::string& debugUrl) {
    bool hadNoFaces = r.ll_signed_url.empty();
    if (servicejson::ReadText(json, "unity_bundle", bundleUrl) && hadNoFaces) {
        for (int i = 0; i < 12; ++i) FaceField(r, i) = blankFaceUrl;
    }
    if (!debugUrl.empty() && r.slug == debugSlug) {
        engine::Debug::LogWarning("AB DEBUG INJECTION  HACK");
        bundleUrl = debugUrl;
    }
}

// ASCII lower case, as the readers compare enumeration texts.
std::string AsciiLower(std::string text);

// "video_format" as a bundle-type value: 2 mono, 3 sbs, 4 stacked, 0 else;
// 1 (a bundle of the old kind) when no format is sent but there is a bundle.
// Leaves `value` alone when neither.
void ReadVideoFormat(const Json& json, const std::string& bundleUrl, std::int32_t& value);

}  // namespace content::renderjson
