#include "content-service/DemoCatalogue.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <numbers>
#include <utility>
#include <vector>

#include "content-service/FaceFolder.h"
#include "imagegen/Codec.h"
#include "imagegen/FaceNames.h"
#include "imagegen/Generator.h"

namespace contentservice {

namespace {

using imagegen::Eye;
using imagegen::Face;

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

// A point in a demo room, in metres: x right, y up, z ahead, the floor at y = 0
// (tools/demo-scenes uses the same axes and numbers).
struct RoomPoint {
    double x, y, z;
};

constexpr double kEyeHeight = 1.4;

// A spot opens a text or image asset of the experience.
struct SpotPlan {
    const char* kind;  // "text" or "image"
    const char* asset;
    const char* instance;
    const char* label;
    RoomPoint at;
};

// A drawing over the render, seen at `at`.
struct MarkupPlan {
    const char* id;
    RoomPoint at;
    const char* svg;
};

struct RenderPlan {
    const char* slug;
    const char* name;
    int assetVersion;
    double startingYaw;
    const char* ambientAudio;  // nullptr: none
    RoomPoint camera;          // where the render was taken; y unused (eye height)
    std::vector<SpotPlan> spots = {};
    std::vector<MarkupPlan> markups = {};
};

// A navigation hotspot of a group: the door to another group, seen from the
// group's first render (the other renders of the group look at it along the same line).
struct DoorPlan {
    const char* toGroup;
    const char* label;
    RoomPoint at;
};

struct GroupPlan {
    const char* slug;
    const char* name;
    std::vector<RenderPlan> renders;
    std::vector<DoorPlan> doors = {};
};

// The service keeps points in centimetres with x right, y up from the eye and z
// towards the back; the viewer stands every render's eye at its own origin.
Json ServicePoint(const RoomPoint& p, const RoomPoint& camera) {
    return Json{{"x", std::round((p.x - camera.x) * 1000.0) / 10.0},
                {"y", std::round((p.y - kEyeHeight) * 1000.0) / 10.0},
                {"z", std::round(-(p.z - camera.z) * 1000.0) / 10.0}};
}

// Pitch (down positive) and yaw of the direction from the eye to `p`, in degrees.
std::pair<double, double> PitchYaw(const RoomPoint& p, const RoomPoint& camera) {
    const double dx = p.x - camera.x;
    const double dy = p.y - kEyeHeight;
    const double dz = p.z - camera.z;
    const double toDeg = 180.0 / std::numbers::pi;
    return {std::round(-std::atan2(dy, std::hypot(dx, dz)) * toDeg * 10.0) / 10.0,
            std::round(std::atan2(dx, dz) * toDeg * 10.0) / 10.0};
}

// The face a thumbnail is cut from: the one nearest the starting direction.
Face FaceTowards(double yaw) {
    const long quarter = std::lround(yaw / 90.0);
    switch (((quarter % 4) + 4) % 4) {
        case 1: return Face::Right;
        case 2: return Face::Back;
        case 3: return Face::Left;
        default: return Face::Front;
    }
}

struct ExperiencePlan {
    const char* slug;
    const char* name;
    const char* description;
    bool withCompany;
    std::vector<GroupPlan> groups;
};

class Writer {
public:
    Writer(Catalogue& catalogue, int faceSize, const FaceFolder* faces)
        : catalogue_(catalogue), faceSize_(faceSize), faces_(faces) {}

    Json Build(const ExperiencePlan& plan);

private:
    Json Render(const ExperiencePlan& vre, const RenderPlan& r, std::size_t index);
    std::string Url(const std::string& relative) const { return "{base}/files/" + relative; }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        imagegen::WriteFileAtomic(catalogue_.filesDir() / relative, bytes);
    }

    Catalogue& catalogue_;
    int faceSize_;
    const FaceFolder* faces_;  // null: generated faces
    imagegen::Generator gen_;
};

Json Writer::Render(const ExperiencePlan& vre, const RenderPlan& r, std::size_t index) {
    const std::string dir = std::string(vre.slug) + "/";
    imagegen::FaceOptions options;
    options.size = faceSize_;
    options.subtitle = r.name;
    // Neighbouring renders shift their colours a little, so a wrong render is visible.
    const float step = static_cast<float>(index) * 6.0f;
    options.hueShift = index % 2 == 0 ? step : -step;
    std::array<std::array<std::string, 6>, 2> urls;
    for (std::size_t e = 0; e < imagegen::kEyes.size(); ++e) {
        for (std::size_t f = 0; f < imagegen::kFaces.size(); ++f) {
            const Eye eye = imagegen::kEyes[e];
            const Face face = imagegen::kFaces[f];
            const std::string file = dir + r.slug + imagegen::FaceSuffix(eye, face) + ".jpg";
            Write(file, faces_ ? faces_->FaceJpeg(r.slug, eye, face) : imagegen::EncodeJpeg(gen_.DrawFace(eye, face, options)));
            urls[e][f] = Url(file);
        }
    }
    const std::string thumb = dir + r.slug + ".thumb.jpg";
    const imagegen::Image thumbImage =
        faces_ ? CropAndScale(faces_->FaceImage(r.slug, Eye::Left, FaceTowards(r.startingYaw)), DemoCatalogue::kThumbnailWidth,
                              DemoCatalogue::kThumbnailHeight)
               : gen_.DrawThumbnail(r.name, DemoCatalogue::kThumbnailWidth, DemoCatalogue::kThumbnailHeight);
    Write(thumb, imagegen::EncodeJpeg(thumbImage));

    Json ziview = Json::object();
    for (std::size_t e = 0; e < imagegen::kEyes.size(); ++e) {
        Json eye = Json::object();
        for (const auto& [key, face] : kServiceFaces) {
            const auto f = static_cast<std::size_t>(face);
            eye[key] = Json{{"signed_url", urls[e][f]}};
        }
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
    j["ambient_audio"] = r.ambientAudio ? Json(r.ambientAudio) : Json(nullptr);
    j["ambient_audio_mode"] = r.ambientAudio ? Json("loop") : Json(nullptr);
    j["ziview"] = std::move(ziview);

    Json texts = Json::array();
    Json images = Json::array();
    for (const SpotPlan& spot : r.spots) {
        Json entry = ServicePoint(spot.at, r.camera);
        entry["id"] = spot.asset;
        entry["instance_id"] = spot.instance;
        entry["label_output"] = spot.label;
        entry["theme"] = "dark";
        entry["url_text"] = "";
        entry["url"] = "";
        (std::string(spot.kind) == "image" ? images : texts).push_back(std::move(entry));
    }
    if (!texts.empty()) j["text_annotation_hotspots"] = std::move(texts);
    if (!images.empty()) j["image_asset_hotspots"] = std::move(images);
    Json markups = Json::array();
    for (const MarkupPlan& m : r.markups) {
        const auto [pitch, yaw] = PitchYaw(m.at, r.camera);
        markups.push_back(Json{{"id", m.id},
                               {"x", 0.0},
                               {"y", 0.0},
                               {"aspect", 1.0},
                               {"width", 1.0},
                               {"height", 1.0},
                               {"pitch", pitch},
                               {"yaw", yaw},
                               {"svg", m.svg}});
    }
    if (!markups.empty()) j["markups"] = std::move(markups);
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

    if (plan.withCompany) {
        const std::string logo = "company/zirko-demo.png";
        Write(logo, imagegen::EncodePng(
                        gen_.DrawLogo("Zirko Demo", DemoCatalogue::kLogoWidth, DemoCatalogue::kLogoHeight)));
        doc["company"] = Json{{"slug", "zirko-demo"}, {"modified", kCreated}, {"vre_opening_logo", Url(logo)}};
    }

    Json groups = Json::array();
    Json placements = Json::array();
    std::size_t renderIndex = 0;
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        const GroupPlan& group = plan.groups[g];
        Json renders = Json::array();
        for (const auto& r : group.renders) {
            renders.push_back(Render(plan, r, renderIndex));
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
        // A navigation hotspot in the doorway that leads to each other group.
        Json hotspots = Json::array();
        for (const DoorPlan& door : group.doors) {
            Json entry = ServicePoint(door.at, group.renders.front().camera);
            entry["id"] = door.toGroup;
            entry["label_output"] = door.label;
            entry["theme"] = "light";
            entry["ground"] = false;
            hotspots.push_back(std::move(entry));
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

Json TextAsset(const char* slug, const char* title, const char* body) {
    return Json{{"slug", slug}, {"title", title}, {"body", body}, {"created", kCreated}, {"modified", kModified}};
}

// The gallery plan is the gallery drawn from straight above: a square PlanSize
// metres wide around (PlanX, PlanZ), +z at the top (tools/demo-scenes/gallery.pov).
constexpr double kPlanX = 5.0;
constexpr double kPlanZ = 0.0;
constexpr double kPlanSize = 22.0;

void AddHarbourAssets(Json& doc) {
    doc["text_annotations"] = Json::array(
        {TextAsset("tide-table", "Tide table", "High water 06:40 and 19:05, low water 12:55 and 01:20.\nBoats leave from the pier an hour before high water.")});
}

void AddGalleryAssets(Catalogue& catalogue, imagegen::Generator& gen, const FaceFolder* faces, const ExperiencePlan& vre,
                      Json& doc) {
    const std::string audio = "demo-gallery/gallery-ambience.wav";
    imagegen::WriteFileAtomic(catalogue.filesDir() / audio, DemoCatalogue::ToneWav(4.0, 220.0));
    doc["audio_assets"] = Json::array({Json{{"slug", "gallery-ambience"},
                                            {"name", "Gallery ambience"},
                                            {"length", 4.0},
                                            {"signed_s3_audio_processed", "{base}/files/" + audio},
                                            {"created", kCreated},
                                            {"modified", kModified},
                                            {"asset_version", 1}}});

    doc["text_annotations"] = Json::array(
        {TextAsset("sculpture-no7", "No. 7", "Bronze, cast in two parts.\nA ring that holds a ball, on loan from the harbour guild.")});
    const std::string picture = "demo-gallery/harbour-dawn.jpg";
    std::optional<std::vector<std::uint8_t>> painting = faces ? faces->PictureJpeg("harbour-dawn") : std::nullopt;
    imagegen::WriteFileAtomic(catalogue.filesDir() / picture,
                              painting ? *painting : imagegen::EncodeJpeg(gen.DrawThumbnail("Harbour Dawn", 512, 384)));
    doc["image_assets"] = Json::array({Json{{"slug", "harbour-dawn"},
                                            {"name", "Harbour Dawn"},
                                            {"mobile_source", "{base}/files/" + picture},
                                            {"created", kCreated},
                                            {"modified", kModified}}});

    const std::string plan = "demo-gallery/gallery-plan.jpg";
    std::optional<std::vector<std::uint8_t>> drawn = faces ? faces->PictureJpeg("gallery-plan") : std::nullopt;
    imagegen::WriteFileAtomic(catalogue.filesDir() / plan,
                              drawn ? *drawn
                                    : imagegen::EncodeJpeg(gen.DrawThumbnail("Gallery plan", DemoCatalogue::kFloorplanSize,
                                                                             DemoCatalogue::kFloorplanSize)));
    doc["floorplans"] = Json::array({Json{{"slug", "gallery-plan"},
                                          {"name", "Gallery plan"},
                                          {"mobile_source", "{base}/files/" + plan},
                                          {"processed_source", "{base}/files/" + plan},
                                          {"created", kCreated},
                                          {"modified", kModified}}});
    // A hotspot where each render was taken; the plan's y runs from the top.
    Json hotspots = Json::array();
    for (const GroupPlan& group : vre.groups) {
        for (const RenderPlan& render : group.renders) {
            const double x = (render.camera.x - (kPlanX - kPlanSize / 2)) / kPlanSize;
            const double y = 1.0 - (render.camera.z - (kPlanZ - kPlanSize / 2)) / kPlanSize;
            hotspots.push_back(Json{{"label_output", render.name},
                                    {"label", render.slug},
                                    {"x", std::round(x * 10000.0) / 10000.0},
                                    {"y", std::round(y * 10000.0) / 10000.0},
                                    {"size", 30.0},
                                    {"up", 0.0},
                                    {"show_label", true},
                                    {"id", {{"type_id", "fpr"}, {"type", "Render"}}},
                                    {"data", {{"target_id", render.slug}, {"target_group_id", group.slug}}}});
        }
    }
    doc["floorplan_hotspots"] = std::move(hotspots);
}

}  // namespace

std::string DemoCatalogue::ToneWav(double seconds, double frequency, int sampleRate) {
    const auto samples = static_cast<std::uint32_t>(seconds * sampleRate);
    std::string out;
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&out](std::uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    const std::uint32_t dataBytes = samples * 2;
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate) * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // Short fades at both ends so a loop does not click.
        const double edge = std::min({1.0, t / 0.05, (seconds - t) / 0.05});
        const double v = 0.3 * edge * std::sin(2.0 * std::numbers::pi * frequency * t);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0))));
    }
    return out;
}

bool DemoCatalogue::Build(Catalogue& catalogue, int faceSize, std::string& error) {
    return Build(catalogue, faceSize, std::nullopt, error);
}

bool DemoCatalogue::Build(Catalogue& catalogue, int faceSize, const std::optional<std::filesystem::path>& facesDir,
                          std::string& error) {
    if (!facesDir && (faceSize < 16 || faceSize > 8192)) {
        error = "face size must be within 16..8192";
        return false;
    }
    // Cameras, doors and objects as the rooms in tools/demo-scenes place them.
    const std::vector<ExperiencePlan> plans = {
        {"demo-harbour",
         "Harbour Walk",
         "A walk from the pier to the market.",
         true,
         {{"harbour-pier",
           "Pier",
           {{"harbour-pier-1", "Pier 1", 1, 0, nullptr, {0, 0, 0},
             {{"text", "tide-table", "tide-table-board", "Tide table", {1.9, 1.55, 7.94}}}},
            {"harbour-pier-2", "Pier 2", 1, 90, nullptr, {0, 0, 2.5}}},
           {{"harbour-market", "To the market", {0, kEyeHeight, 8}}}},
          {"harbour-market",
           "Market",
           {{"harbour-market-1", "Market", 2, 180, nullptr, {0, 0, 0}}},
           {{"harbour-pier", "Back to the pier", {0, kEyeHeight, 4}}}}}},
        {"demo-gallery",
         "Gallery Tour",
         "Two rooms of a gallery, with sound and a floorplan.",
         true,
         {{"gallery-hall",
           "Hall",
           {{"gallery-hall-1", "Hall 1", 1, 0, "gallery-ambience", {0, 0, 0},
             {{"image", "harbour-dawn", "harbour-dawn-frame", "Harbour Dawn", {0, 1.6, 4.93}},
              {"text", "sculpture-no7", "sculpture-no7-plinth", "No. 7", {2.5, 1.4, -2.5}}}},
            {"gallery-hall-2", "Hall 2", 1, 45, nullptr, {10, 0, 0}}}}}},
        {"demo-studio",
         "Studio",
         "A single room.",
         false,
         {{"studio-main",
           "Main",
           {{"studio-main-1", "Studio", 1, 0, nullptr, {0, 0, -1}, {},
             {{"studio-set",
               {0, 0.8, 3.5},
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\" viewBox=\"0 0 400 400\">"
               "<ellipse cx=\"200\" cy=\"200\" rx=\"180\" ry=\"130\" fill=\"none\" stroke=\"rgb(230,40,40)\" "
               "stroke-width=\"14\"/><path d=\"M40 40 L120 110 M120 110 L118 70 M120 110 L80 108\" fill=\"none\" "
               "stroke=\"rgb(230,40,40)\" stroke-width=\"12\" stroke-linecap=\"round\"/></svg>"}}}}}}},
    };
    try {
        std::optional<FaceFolder> faces;
        if (facesDir) faces.emplace(*facesDir);
        const FaceFolder* folder = faces ? &*faces : nullptr;
        Writer writer(catalogue, faceSize, folder);
        imagegen::Generator gen;
        std::vector<std::string> slugs;
        for (const auto& plan : plans) {
            Json doc = writer.Build(plan);
            if (std::string(plan.slug) == "demo-harbour") AddHarbourAssets(doc);
            if (std::string(plan.slug) == "demo-gallery") AddGalleryAssets(catalogue, gen, folder, plan, doc);
            if (!catalogue.PutExperience(doc, error)) return false;
            slugs.push_back(plan.slug);
        }
        return catalogue.SetShowcase(slugs, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace contentservice
