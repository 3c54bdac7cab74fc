/*
 * Builds three fixed demo experiences: it draws their pictures, synthesises one sound, and writes
 * the JSON documents that refer to them. DemoCatalogue::Build walks a table of plans, and Writer
 * turns each plan into a document, writing the image files as it goes. The gallery then gets its
 * sound and floorplan added to the finished document. A document is put into the catalogue after
 * its files are written, and the showcase list is set last, once every experience has been
 * accepted.
 */
#include "content-service/DemoCatalogue.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <numbers>
#include <utility>
#include <vector>

#include "imagegen/Codec.h"
#include "imagegen/FaceNames.h"
#include "imagegen/Generator.h"

namespace contentservice {

namespace {

using imagegen::Eye;
using imagegen::Face;

// Fixed dates, so building the catalogue again gives documents with the same times.
constexpr const char* kCreated = "2026-01-05T09:00:00.000000Z";
constexpr const char* kModified = "2026-01-12T15:30:00.000000Z";

// The service names each eye's faces from the other side of the cube: its "right"
// face is the one the records keep as l, "front" the one they keep as b.
constexpr std::array<std::pair<const char*, Face>, 6> kServiceFaces = {{
    {"right", Face::Left},
    {"left", Face::Right},
    {"top", Face::Up},
    {"bottom", Face::Down},
    {"front", Face::Back},
    {"back", Face::Front},
}};

// The texts are string literals, so the plans own nothing. `slug` names the picture files and
// identifies the render in placements and adjacency lists, so it must be unique within its
// experience.
struct RenderPlan {
    const char* slug;
    const char* name;
    int assetVersion;
    double startingYaw;
    // Has to be the slug of an entry in the document's "audio_assets"; the one used here is added
    // by AddGalleryAssets.
    const char* ambientAudio;  // nullptr: none
};

struct GroupPlan {
    const char* slug;
    const char* name;
    std::vector<RenderPlan> renders;
};

struct ExperiencePlan {
    const char* slug;
    const char* name;
    const char* description;
    bool withCompany;
    std::vector<GroupPlan> groups;
};

// Writes files as a side effect of building documents, but leaves storing the document to the
// caller. The catalogue is held by reference and must outlive the writer.
class Writer {
public:
    Writer(Catalogue& catalogue, int faceSize) : catalogue_(catalogue), faceSize_(faceSize) {}

    Json Build(const ExperiencePlan& plan);

private:
    Json Render(const ExperiencePlan& vre, const RenderPlan& r, std::size_t index);
    // Keeps the placeholder in the stored document, so it stays valid when the service next
    // listens on another port. Pass the same relative path as to Write, or the address will not
    // lead to the file.
    std::string Url(const std::string& relative) const { return "{base}/files/" + relative; }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        imagegen::WriteFileAtomic(catalogue_.filesDir() / relative, bytes);
    }

    Catalogue& catalogue_;
    int faceSize_;
    imagegen::Generator gen_;
};

// `index` counts renders across the whole experience, not within a group, so the first render of a
// second group does not fall back to the first colours.
Json Writer::Render(const ExperiencePlan& vre, const RenderPlan& r, std::size_t index) {
    const std::string dir = std::string(vre.slug) + "/";
    imagegen::FaceOptions options;
    options.size = faceSize_;
    options.subtitle = r.name;
    // Neighbouring renders shift their colours a little, so a wrong render is visible.
    const float step = static_cast<float>(index) * 6.0f;
    // The sign alternates while the size grows: indexes 0, 1, 2, 3 give shifts of 0, -6, 12, -18,
    // so neighbours move apart in opposite directions.
    options.hueShift = index % 2 == 0 ? step : -step;
    // Filled by position in kEyes and kFaces. Two eyes with six faces make twelve pictures for
    // each render, so the build time grows quickly with the face size.
    std::array<std::array<std::string, 6>, 2> urls;
    for (std::size_t e = 0; e < imagegen::kEyes.size(); ++e) {
        for (std::size_t f = 0; f < imagegen::kFaces.size(); ++f) {
            const Eye eye = imagegen::kEyes[e];
            const Face face = imagegen::kFaces[f];
            const std::string file = dir + r.slug + imagegen::FaceSuffix(eye, face) + ".jpg";
            Write(file, imagegen::EncodeJpeg(gen_.DrawFace(eye, face, options)));
            urls[e][f] = Url(file);
        }
    }
    const std::string thumb = dir + r.slug + ".thumb.jpg";
    Write(thumb, imagegen::EncodeJpeg(
                     gen_.DrawThumbnail(r.name, DemoCatalogue::kThumbnailWidth, DemoCatalogue::kThumbnailHeight)));

    Json ziview = Json::object();
    for (std::size_t e = 0; e < imagegen::kEyes.size(); ++e) {
        Json eye = Json::object();
        for (const auto& [key, face] : kServiceFaces) {
            // Uses the enumerator's value as the index, although `urls` was filled by position in
            // kFaces. This holds as long as kFaces lists the faces in the order of the enum.
            const auto f = static_cast<std::size_t>(face);
            eye[key] = Json{{"signed_url", urls[e][f]}};
        }
        // Relies on the left eye being first in kEyes.
        ziview[e == 0 ? "left_eye" : "right_eye"] = std::move(eye);
    }

    Json j;
    j["slug"] = r.slug;
    j["name"] = r.name;
    j["vre"] = vre.slug;
    j["thumbnail"] = Url(thumb);
    j["created"] = kCreated;
    j["modified"] = kModified;
    j["asset_version"] = r.assetVersion;
    j["starting_direction_yaw"] = r.startingYaw;
    // Sound and mode go together: "gallery-hall-1" gets its audio slug and "loop", a render
    // without sound gets null for both keys.
    j["ambient_audio"] = r.ambientAudio ? Json(r.ambientAudio) : Json(nullptr);
    j["ambient_audio_mode"] = r.ambientAudio ? Json("loop") : Json(nullptr);
    j["ziview"] = std::move(ziview);
    return j;
}

Json Writer::Build(const ExperiencePlan& plan) {
    Json doc;
    doc["slug"] = plan.slug;
    doc["name"] = plan.name;
    doc["company_name"] = plan.withCompany ? "Zirko Demo Studio" : "";
    doc["description"] = plan.description;
    doc["status"] = "published";
    doc["created"] = kCreated;
    doc["modified"] = kModified;
    doc["watermark_state"] = 0;
    doc["device_angle_collection_rate"] = 4;
    doc["persist_orientation"] = true;
    doc["show_markup"] = true;
    doc["enable_floorplan_direction_up"] = false;

    // The experiences with a company share one logo path, so the second one writes the same
    // picture over the first. Without a company the "company" key is left out altogether, while
    // "company_name" is an empty text.
    if (plan.withCompany) {
        const std::string logo = "company/zirko-demo.png";
        Write(logo, imagegen::EncodePng(
                        gen_.DrawLogo("Zirko Demo", DemoCatalogue::kLogoWidth, DemoCatalogue::kLogoHeight)));
        doc["company"] = Json{{"slug", "zirko-demo"}, {"modified", kCreated}, {"vre_opening_logo", Url(logo)}};
    }

    Json groups = Json::array();
    Json placements = Json::array();
    // Runs on across groups, which spaces all renders along x and feeds the colour shift. In the
    // harbour plan the piers stand at x 0 and 4 with z 0, and the market at x 8 with z 6.
    std::size_t renderIndex = 0;
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        const GroupPlan& group = plan.groups[g];
        Json renders = Json::array();
        for (const auto& r : group.renders) {
            renders.push_back(Render(plan, r, renderIndex));
            // Links a render to the others of its own group only; a render alone in its group gets
            // an empty list. The slugs are compared as std::string because comparing the bare
            // pointers would compare addresses, not text.
            Json adjacency = Json::array();
            for (const auto& other : group.renders)
                if (std::string(other.slug) != r.slug) adjacency.push_back(Json{{"id", other.slug}});
            const double along = static_cast<double>(renderIndex) * 4.0;
            placements.push_back(Json{{"id", r.slug},
                                      {"worldpos", {{"x", along}, {"y", 0.0}, {"z", static_cast<double>(g) * 6.0}}},
                                      {"worldrot", 0.0},
                                      {"adjacencyList", std::move(adjacency)}});
            ++renderIndex;
        }
        // A navigation hotspot to each other group, on the ground ahead and to the side
        // (centimetres, as the service gives every point in the panorama).
        Json hotspots = Json::array();
        for (std::size_t o = 0; o < plan.groups.size(); ++o) {
            if (o == g) continue;
            // Earlier groups lie to the negative side and later ones to the positive. From the
            // pier the market is at x 200; from the market the pier is at x -200.
            const double side = o < g ? -1.0 : 1.0;
            hotspots.push_back(Json{{"id", plan.groups[o].slug},
                                    {"x", 200.0 * side},
                                    {"y", -150.0},
                                    {"z", 300.0},
                                    {"label_output", plan.groups[o].name},
                                    {"theme", "light"},
                                    {"ground", true}});
        }
        Json jg;
        jg["slug"] = group.slug;
        jg["name"] = group.name;
        jg["vre"] = plan.slug;
        jg["fprs"] = std::move(renders);
        jg["adjacency_data"] = std::move(hotspots);
        groups.push_back(std::move(jg));
    }
    doc["groups"] = std::move(groups);
    doc["fpr_data"] = Json{{"fprs", std::move(placements)}};
    return doc;
}

// Adds to a document Writer has already built, so it must run after Build and before the document
// is stored. The slugs written here have to match those in the gallery plan: the sound is named by
// a render, and the hotspots name renders and their group.
void AddGalleryAssets(Catalogue& catalogue, imagegen::Generator& gen, Json& doc) {
    const std::string audio = "demo-gallery/gallery-ambience.wav";
    // The duration is repeated as "length" below, so change both together. At 220 Hz, 4 seconds
    // hold 880 whole waves, so the tone ends at the phase it started with.
    imagegen::WriteFileAtomic(catalogue.filesDir() / audio, DemoCatalogue::ToneWav(4.0, 220.0));
    doc["audio_assets"] = Json::array({Json{{"slug", "gallery-ambience"},
                                            {"name", "Gallery ambience"},
                                            {"length", 4.0},
                                            {"signed_s3_audio_processed", "{base}/files/" + audio},
                                            {"created", kCreated},
                                            {"modified", kModified},
                                            {"asset_version", 1}}});
    const std::string plan = "demo-gallery/gallery-plan.jpg";
    imagegen::WriteFileAtomic(catalogue.filesDir() / plan,
                              imagegen::EncodeJpeg(gen.DrawThumbnail("Gallery plan", DemoCatalogue::kFloorplanSize,
                                                                     DemoCatalogue::kFloorplanSize)));
    // Both source keys point to the same file; no smaller picture is made for mobile.
    doc["floorplans"] = Json::array({Json{{"slug", "gallery-plan"},
                                          {"name", "Gallery plan"},
                                          {"mobile_source", "{base}/files/" + plan},
                                          {"processed_source", "{base}/files/" + plan},
                                          {"created", kCreated},
                                          {"modified", kModified}}});
    Json hotspots = Json::array();
    const std::array<std::pair<const char*, double>, 2> spots = {{{"gallery-hall-1", 0.3}, {"gallery-hall-2", 0.7}}};
    for (const auto& [slug, x] : spots) {
        hotspots.push_back(Json{{"label_output", slug},
                                {"label", slug},
                                {"x", x},
                                {"y", 0.5},
                                {"size", 1.0},
                                {"up", 0.0},
                                {"show_label", true},
                                {"id", {{"type_id", "fpr"}, {"type", "Render"}}},
                                {"data", {{"target_id", slug}, {"target_group_id", "gallery-hall"}}}});
    }
    doc["floorplan_hotspots"] = std::move(hotspots);
}

}  // namespace

// Returns a complete WAV file as raw bytes: a 44-byte header followed by 16-bit mono samples. A
// fraction of a sample at the end is cut off.
std::string DemoCatalogue::ToneWav(double seconds, double frequency, int sampleRate) {
    const auto samples = static_cast<std::uint32_t>(seconds * sampleRate);
    std::string out;
    // WAV numbers are little-endian. Shifting the bytes out one by one gives that order on any
    // host; 16 becomes the bytes 10 00 00 00 in hexadecimal.
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&out](std::uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    // Two bytes for each mono sample. At 8000 samples a second, 4 seconds would give 32000 samples
    // and 64000 bytes. The sizes are 32-bit, so the sound must stay below 4 GiB.
    const std::uint32_t dataBytes = samples * 2;
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, plus the
    // samples.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(sampleRate));
    // Bytes per second, followed by the bytes per sample frame and the bits per sample. All three
    // follow from 16-bit mono and must change together with it.
    u32(static_cast<std::uint32_t>(sampleRate) * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // Short fades at both ends so a loop does not click.
        const double edge = std::min({1.0, t / 0.05, (seconds - t) / 0.05});
        // The fade factor is 0 at the start, 0.5 after 0.025 seconds and 1 from 0.05 seconds until
        // the same distance from the end.
        const double v = 0.3 * edge * std::sin(2.0 * std::numbers::pi * frequency * t);
        // The peak is 0.3 * 32767, about 9830, so the value fits 16 bits. Going through the signed
        // type first keeps the two's complement bits of negative samples: -1 is written as FF FF.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0))));
    }
    return out;
}

bool DemoCatalogue::Build(Catalogue& catalogue, int faceSize, std::string& error) {
    // Checked before any file is written, so a refused size leaves the data folder as it was.
    if (faceSize < 16 || faceSize > 8192) {
        error = "face size must be within 16..8192";
        return false;
    }
    const std::vector<ExperiencePlan> plans = {
        {"demo-harbour",
         "Harbour Walk",
         "A walk from the pier to the market.",
         true,
         {{"harbour-pier", "Pier", {{"harbour-pier-1", "Pier 1", 1, 0, nullptr}, {"harbour-pier-2", "Pier 2", 1, 90, nullptr}}},
          {"harbour-market", "Market", {{"harbour-market-1", "Market", 2, 180, nullptr}}}}},
        {"demo-gallery",
         "Gallery Tour",
         "Two rooms of a gallery, with sound and a floorplan.",
         true,
         {{"gallery-hall", "Hall", {{"gallery-hall-1", "Hall 1", 1, 0, "gallery-ambience"}, {"gallery-hall-2", "Hall 2", 1, 45, nullptr}}}}},
        {"demo-studio", "Studio", "A single room.", false, {{"studio-main", "Main", {{"studio-main-1", "Studio", 1, 0, nullptr}}}}},
    };
    // Exceptions from drawing, encoding or writing end here and become `error`, so the caller has
    // just the return value to check.
    try {
        Writer writer(catalogue, faceSize);
        imagegen::Generator gen;
        std::vector<std::string> slugs;
        for (const auto& plan : plans) {
            Json doc = writer.Build(plan);
            if (std::string(plan.slug) == "demo-gallery") AddGalleryAssets(catalogue, gen, doc);
            // A failure ends the build without undoing anything: experiences stored earlier in the
            // loop remain, and the showcase list is not touched.
            if (!catalogue.PutExperience(doc, error)) return false;
            slugs.push_back(plan.slug);
        }
        // The showcase follows the order of the plans: harbour, gallery, studio.
        return catalogue.SetShowcase(slugs, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace contentservice
