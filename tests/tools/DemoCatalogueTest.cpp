/*
 * Runs the content service with its generated demo catalogue and checks over HTTP what a viewer
 * would receive. One fixture lets the service draw the faces itself; the other first writes a
 * folder of flat-coloured faces and starts the service on it, so a picture's colour tells which
 * file it came from. Tests read the JSON documents, follow the addresses in them and decode the
 * bytes behind those addresses. The face names in the JSON are crossed against the file suffixes,
 * and several tests carry a table that undoes this.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content-service/DemoCatalogue.h"
#include "imagegen/Codec.h"
#include "imagegen/FaceNames.h"
#include "imagegen/Image.h"
#include "tools/DecodedImage.h"
#include "tools/ServiceFixture.h"

using toolstest::Json;

namespace {

constexpr int kFaceSize = 64;

// The showcase experiences by slug, as a viewer lists them.
std::map<std::string, Json> ShowcaseVres(httplib::Client& http) {
    // Stays empty when the request fails, so callers check the size before they look up a slug.
    std::map<std::string, Json> vres;
    auto res = http.Get("/api/v3/devices/showcase-vres/?device_code=0123456789abcdef0123456789abcdef");
    if (!res || res->status != 200) return vres;
    for (const auto& item : Json::parse(res->body)) vres[item["vre"]["slug"]] = item["vre"];
    return vres;
}

class DemoCatalogueTest : public toolstest::ServiceFixture {
protected:
    // The catalogue is generated during the start, so each test finds the documents and files in
    // place.
    void SetUp() override { StartService(true, kFaceSize); }

    // Every text of the document that is an address.
    static void CollectUrls(const Json& doc, std::vector<std::string>& out) {
        if (doc.is_string()) {
            const auto& s = doc.get_ref<const std::string&>();
            // rfind with position 0 is a prefix test. Texts beginning with "{base}" are gathered
            // as well, so that a placeholder left unfilled reaches Fetch and fails its check on
            // the address.
            if (s.rfind("http", 0) == 0 || s.rfind("{base}", 0) == 0) out.push_back(s);
        } else if (doc.is_structured()) {
            // Iterating a JSON object yields its values, so addresses are found at any depth while
            // keys are not looked at.
            for (const auto& item : doc) CollectUrls(item, out);
        }
    }

    // Checks that the address lies under the service's own /files/ and then requests just the
    // path, because the client already holds host and port. A failed request is recorded as a test
    // failure and gives an empty text, since ASSERT macros cannot be used in a function that
    // returns a value.
    std::string Fetch(const std::string& url, std::string* contentType = nullptr) {
        const std::string base = service->BaseUrl();
        EXPECT_EQ(url.rfind(base + "/files/", 0), 0u) << url;
        auto res = http->Get(url.substr(base.size()));
        if (!res || res->status != 200) {
            ADD_FAILURE() << url << " answered " << (res ? res->status : -1);
            return {};
        }
        if (contentType) *contentType = res->get_header_value("Content-Type");
        return res->body;
    }
};

TEST_F(DemoCatalogueTest, ShowcaseHoldsTheThreeExperiencesAndEveryAddressIsServed) {
    auto res = http->Get("/api/v3/devices/showcase-vres/?device_code=0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const Json list = Body(res);
    // Fatal, because the lookups by slug below would otherwise insert null documents into the map.
    ASSERT_EQ(list.size(), 3u);
    std::map<std::string, Json> vres;
    for (const auto& item : list) vres[item["vre"]["slug"]] = item["vre"];

    // Bound as const, so reading a key does not insert it; the keys used below must exist in the
    // document.
    const Json& harbour = vres["demo-harbour"];
    ASSERT_EQ(harbour["groups"].size(), 2u);
    EXPECT_EQ(harbour["groups"][0]["fprs"].size(), 2u);
    EXPECT_EQ(harbour["groups"][1]["fprs"][0]["asset_version"], 2);
    EXPECT_EQ(harbour["groups"][0]["adjacency_data"][0]["id"], "harbour-market");
    EXPECT_EQ(harbour["company"]["slug"], "zirko-demo");
    EXPECT_EQ(harbour["fpr_data"]["fprs"].size(), 3u);

    const Json& gallery = vres["demo-gallery"];
    ASSERT_EQ(gallery["audio_assets"].size(), 1u);
    // The render refers to its ambient sound by slug, which has to match the asset listed on the
    // experience.
    EXPECT_EQ(gallery["groups"][0]["fprs"][0]["ambient_audio"], gallery["audio_assets"][0]["slug"]);
    ASSERT_EQ(gallery["floorplans"].size(), 1u);
    EXPECT_EQ(gallery["floorplan_hotspots"].size(), 2u);

    EXPECT_FALSE(vres["demo-studio"].contains("company"));

    // Render slugs are unique, so the render calls find each one.
    std::set<std::string> renders;
    // insert reports false in second for a slug already seen, even when the other render belongs
    // to a different experience.
    for (const auto& [slug, vre] : vres)
        for (const auto& group : vre["groups"])
            for (const auto& render : group["fprs"]) EXPECT_TRUE(renders.insert(render["slug"]).second);
    EXPECT_EQ(renders.size(), 6u);

    std::map<std::string, std::string> expectedType = {
        {".jpg", "image/jpeg"}, {".png", "image/png"}, {".wav", "audio/wav"}};
    std::vector<std::string> urls;
    for (const auto& [slug, vre] : vres) CollectUrls(vre, urls);
    // Each of the 6 renders brings 12 faces and 1 thumbnail, which makes 78; the 6 other addresses
    // bring the total to 84. Repeated addresses count each time, so adding an asset to the
    // catalogue changes this sum.
    EXPECT_EQ(urls.size(), 6u * 13 + 2 + 1 + 2 + 1)
        << "faces and thumbnails, two logos, the audio, the floorplan twice, the picture";
    for (const auto& url : urls) {
        std::string type;
        const std::string body = Fetch(url, &type);
        EXPECT_FALSE(body.empty()) << url;
        // An extension missing from the table yields an empty expected type, so a new kind of file
        // fails here until it is listed.
        EXPECT_EQ(type, expectedType[std::filesystem::path(url).extension().string()]) << url;
    }
    const std::string wav = Fetch(gallery["audio_assets"][0]["signed_s3_audio_processed"]);
    // Generating the tone again with the same length and pitch must give the served bytes exactly,
    // which also pins ToneWav as repeatable.
    EXPECT_EQ(wav, contentservice::DemoCatalogue::ToneWav(4.0, 220.0));
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
}

TEST_F(DemoCatalogueTest, FacesDecodeAtTheirSizeAndDifferBetweenFacesAndEyes) {
    auto res = http->Get("/api/fprs/harbour-pier-1/?mode=ziview");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const Json ziview = Body(res)["ziview"];

    // The service names the faces crossed: its "right" is the file the viewer keeps as "_ll".
    const std::map<std::string, std::string> crossed = {{"right", "l"}, {"left", "r"},  {"top", "u"},
                                                        {"bottom", "d"}, {"front", "b"}, {"back", "f"}};
    std::map<std::string, toolstest::DecodedImage> faces;  // by the viewer's suffix
    for (const auto& [eyeKey, eye] : {std::pair{"left_eye", "l"}, std::pair{"right_eye", "r"}}) {
        ASSERT_EQ(ziview[eyeKey].size(), 6u);
        for (const auto& [faceKey, letter] : crossed) {
            const std::string url = ziview[eyeKey][faceKey]["signed_url"];
            const std::string suffix = std::string("_") + eye + letter;
            // For example, "left_eye" with "right" gives the suffix "_ll", so the address must
            // contain "harbour-pier-1_ll.jpg".
            EXPECT_NE(url.find("harbour-pier-1" + suffix + ".jpg"), std::string::npos) << url;
            auto img = toolstest::DecodeJpeg(Fetch(url));
            ASSERT_TRUE(img) << url;
            EXPECT_EQ(img->width, kFaceSize);
            EXPECT_EQ(img->height, kFaceSize);
            faces[suffix] = std::move(*img);
        }
    }
    ASSERT_EQ(faces.size(), 12u);
    // Starting b after a compares each pair once, 66 pairs for 12 faces. The threshold of 1.0 asks
    // for a real difference in the picture rather than stray rounding.
    for (auto a = faces.begin(); a != faces.end(); ++a)
        for (auto b = std::next(a); b != faces.end(); ++b)
            EXPECT_GT(toolstest::MeanDifference(a->second, b->second), 1.0) << a->first << " vs " << b->first;
    // The two eyes of one face share its colour; other faces do not.
    EXPECT_LT(toolstest::MeanDifference(faces["_lf"], faces["_rf"]), toolstest::MeanDifference(faces["_lf"], faces["_lb"]));

    // Renders of one experience are told apart too.
    const Json other = Body(http->Get("/api/fprs/harbour-pier-2/?mode=ziview"));
    // "back" is the crossed name of the front face, so this is compared with the first render's
    // "_lf": same eye and face, different render.
    auto second = toolstest::DecodeJpeg(Fetch(other["ziview"]["left_eye"]["back"]["signed_url"]));
    ASSERT_TRUE(second);
    EXPECT_GT(toolstest::MeanDifference(*second, faces["_lf"]), 1.0);
}

TEST_F(DemoCatalogueTest, FilesNeverComeFromOutsideTheFilesFolder) {
    const auto data = service->dataDir();
    { std::ofstream(data / "secret.txt") << "SECRET"; }
    { std::ofstream(tmp.path() / "outside.txt") << "SECRET"; }
    // Both links sit inside the files folder but lead out of it, one to a file and one to a whole
    // directory. A check on the request path alone would not notice them.
    std::filesystem::create_symlink(data / "secret.txt", data / "files" / "link.txt");
    std::filesystem::create_directory_symlink(tmp.path(), data / "files" / "linkdir");
    { std::ofstream(data / "files" / ".hidden") << "SECRET"; }

    // Shows that an ordinary file is served, so the refusals below are not just a server that
    // answers nothing.
    EXPECT_EQ(http->Get("/files/demo-studio/studio-main-1_ll.jpg")->status, 200);
    // The targets cover plain and percent-encoded parent steps, backslashes, doubled slashes, a
    // zero byte, an absolute path, links, a hidden file and bare directories. They depend on the
    // fixture's client sending them unaltered.
    for (const std::string target :
         {"/files/../secret.txt", "/files/%2e%2e/secret.txt", "/files/%2E%2E%2Fsecret.txt",
          "/files/demo-studio/..%2F..%2Fsecret.txt", "/files/demo-studio/../../secret.txt", "/files//secret.txt",
          "/files/demo-studio/..\\..\\secret.txt", "/files/link.txt", "/files/linkdir/outside.txt", "/files/.hidden",
          "/files/demo-studio", "/files/demo-studio/", "/files/", "/files/%00secret.txt", "/files/..%2F..%2Foutside.txt",
          "/files/%2Fetc%2Fpasswd"}) {
        auto res = http->Get(target);
        ASSERT_TRUE(res) << target;
        // Either status counts as a refusal, since a malformed target may be rejected before any
        // file is looked up.
        EXPECT_TRUE(res->status == 404 || res->status == 400) << target << " answered " << res->status;
        EXPECT_EQ(res->body.find("SECRET"), std::string::npos) << target;
    }
}

TEST_F(DemoCatalogueTest, GeneratingAgainGivesTheSameCatalogue) {
    // This list comes in alphabetical order, while Showcase() further down keeps an order of its
    // own with the harbour first.
    const auto vres = service->Experiences();
    EXPECT_EQ(vres, (std::vector<std::string>{"demo-gallery", "demo-harbour", "demo-studio"}));
    // Taken before the second generation, to be compared byte for byte after it.
    const std::string face = http->Get("/files/demo-harbour/harbour-market-1_rd.jpg")->body;
    const std::string doc = http->Get("/api/fprs/harbour-market-1/?mode=ziview")->body;
    ASSERT_FALSE(face.empty());

    // The face size must equal the one used at the start; another size would change the pixels and
    // so the bytes compared below.
    auto res = http->Post("/admin/generate", Json{{"face_size", kFaceSize}}.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(http->Get("/files/demo-harbour/harbour-market-1_rd.jpg")->body, face);
    EXPECT_EQ(http->Get("/api/fprs/harbour-market-1/?mode=ziview")->body, doc);
    EXPECT_EQ(service->Showcase(), (std::vector<std::string>{"demo-harbour", "demo-gallery", "demo-studio"}));

    // A size of 4 is too small to draw and has to be answered as a bad request.
    res = http->Post("/admin/generate", Json{{"face_size", 4}}.dump(), "application/json");
    EXPECT_EQ(res->status, 400);
}

// Every spot and hotspot names something the experience holds, so selecting it
// opens a panel or a group instead of doing nothing.
TEST_F(DemoCatalogueTest, PointsOfInterestNameAssetsAndGroupsTheExperienceHolds) {
    // Counted so that the loops below cannot pass merely because the lists they walk are empty.
    std::size_t doors = 0, spots = 0, markups = 0;
    const auto vres = ShowcaseVres(*http);
    ASSERT_EQ(vres.size(), 3u);
    for (const auto& [slug, vre] : vres) {
        // Built anew for each experience, so a spot that names an asset of another experience
        // fails. They are filled before any spot is checked, because a door may lead to a group
        // listed later.
        std::set<std::string> groups, renders, texts, images;
        for (const auto& g : vre["groups"]) {
            groups.insert(g["slug"]);
            for (const auto& r : g["fprs"]) renders.insert(r["slug"]);
        }
        // These lists are optional in the document; a missing one is read as empty.
        for (const auto& a : vre.value("text_annotations", Json::array())) texts.insert(a["slug"]);
        for (const auto& a : vre.value("image_assets", Json::array())) images.insert(a["slug"]);
        for (const auto& g : vre["groups"]) {
            for (const auto& door : g.value("adjacency_data", Json::array())) {
                EXPECT_TRUE(groups.count(door["id"])) << slug << ": " << door.dump();
                EXPECT_NE(door["id"], g["slug"]) << "a door leads to another group";
                ++doors;
            }
            for (const auto& r : g["fprs"]) {
                for (const auto& s : r.value("text_annotation_hotspots", Json::array())) {
                    EXPECT_TRUE(texts.count(s["id"])) << s.dump();
                    ++spots;
                }
                for (const auto& s : r.value("image_asset_hotspots", Json::array())) {
                    EXPECT_TRUE(images.count(s["id"])) << s.dump();
                    ++spots;
                }
                for (const auto& m : r.value("markups", Json::array())) {
                    const std::string svg = m["svg"];
                    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
                    // '#' and escaped quotes would be rewritten by the reader.
                    EXPECT_EQ(svg.find_first_of("#\\"), std::string::npos) << svg;
                    ++markups;
                }
            }
        }
        for (const auto& hs : vre.value("floorplan_hotspots", Json::array())) {
            EXPECT_TRUE(renders.count(hs["data"]["target_id"])) << hs.dump();
            EXPECT_TRUE(groups.count(hs["data"]["target_group_id"])) << hs.dump();
            for (const char* axis : {"x", "y"}) {
                // Positions are fractions of the plan, strictly inside it, so a spot on the very
                // edge fails too.
                EXPECT_GT(hs[axis].get<double>(), 0.0) << hs.dump();
                EXPECT_LT(hs[axis].get<double>(), 1.0) << hs.dump();
            }
        }
    }
    EXPECT_EQ(doors, 2u) << "pier to market and back";
    EXPECT_GE(spots, 2u);
    EXPECT_EQ(markups, 1u);
}

// A folder of tiny faces, one flat colour per file, some PNG and some JPEG.
class RenderedFacesTest : public toolstest::ServiceFixture {
protected:
    // Differs from the face size of 64 passed to StartService, so the width alone tells a folder
    // face from a drawn one.
    static constexpr int kSize = 24;
    // Left empty to hold back the start in the base class: the folder has to be written first, and
    // each test starts the service itself.
    void SetUp() override {}

    static imagegen::Color ColourOf(std::size_t eye, std::size_t face) {
        // Red steps by 38 per face, from 20 for face 0 to 210 for face 5, and green tells the eyes
        // apart. Neighbouring colours thus lie far beyond the tolerance of 6 in ExpectColour, and
        // all values fit a byte.
        return {static_cast<std::uint8_t>(20 + 38 * face), static_cast<std::uint8_t>(eye == 0 ? 40 : 210), 120, 255};
    }

    // Writes all twelve faces of every demo render but `skip`.
    std::filesystem::path MakeFolder(const std::string& skip = "") {
        const auto dir = tmp.path() / "faces";
        std::filesystem::create_directories(dir);
        for (const std::string slug : {"harbour-pier-1", "harbour-pier-2", "harbour-market-1", "gallery-hall-1",
                                       "gallery-hall-2", "studio-main-1"}) {
            for (std::size_t e = 0; e < 2; ++e)
                for (std::size_t f = 0; f < 6; ++f) {
                    const std::string stem = slug + imagegen::FaceSuffix(imagegen::kEyes[e], imagegen::kFaces[f]);
                    // Compared without the extension, so callers pass a stem such as
                    // "gallery-hall-2_rd".
                    if (stem == skip) continue;
                    imagegen::Image image(kSize, kSize, 3, ColourOf(e, f));
                    // Alternates by eye plus face: the left eye's face 0 is PNG and the right
                    // eye's is JPEG, so each face is read in both formats.
                    const bool png = (e + f) % 2 == 0;
                    imagegen::WriteFileAtomic(dir / (stem + (png ? ".png" : ".jpg")),
                                              png ? imagegen::EncodePng(image) : imagegen::EncodeJpeg(image));
                }
        }
        return dir;
    }

    static void ExpectColour(const toolstest::DecodedImage& img, imagegen::Color c, const std::string& what) {
        // Samples the centre pixel alone, which is enough for flat pictures; the tolerance allows
        // for JPEG loss.
        const std::uint8_t* p = img.At(img.width / 2, img.height / 2);
        EXPECT_NEAR(p[0], c.r, 6) << what;
        EXPECT_NEAR(p[1], c.g, 6) << what;
        EXPECT_NEAR(p[2], c.b, 6) << what;
    }
};

TEST_F(RenderedFacesTest, ServesTheFolderFacesUnderTheirNamesAndCutsThumbnailsFromThem) {
    const auto dir = MakeFolder();
    // Written before the start, since the catalogue is generated while the service starts. Its odd
    // size of 40 by 30 identifies it later.
    imagegen::WriteFileAtomic(dir / "harbour-dawn.png", imagegen::EncodePng(imagegen::Image(40, 30, 3, {200, 30, 30, 255})));
    StartService(true, 64, dir);

    // The service's crossed face names, as the viewer reads them back.
    const std::map<std::string, imagegen::Face> crossed = {
        {"right", imagegen::Face::Left}, {"left", imagegen::Face::Right}, {"top", imagegen::Face::Up},
        {"bottom", imagegen::Face::Down}, {"front", imagegen::Face::Back}, {"back", imagegen::Face::Front}};
    const Json render = Body(http->Get("/api/fprs/harbour-pier-2/?mode=ziview"));
    for (std::size_t e = 0; e < 2; ++e) {
        for (const auto& [key, face] : crossed) {
            const std::string url = render["ziview"][e == 0 ? "left_eye" : "right_eye"][key]["signed_url"];
            // Cuts off everything before "/files/", as the client wants just the path.
            auto res = http->Get(url.substr(url.find("/files/")));
            ASSERT_TRUE(res && res->status == 200) << url;
            auto img = toolstest::DecodeJpeg(res->body);
            ASSERT_TRUE(img) << url << " is served as JPEG whatever the folder held";
            EXPECT_EQ(img->width, kSize);
            // The enum value serves as the face index, so this relies on Face counting in the
            // order of kFaces, which MakeFolder used for the colours.
            ExpectColour(*img, ColourOf(e, static_cast<std::size_t>(face)), url);
        }
    }

    // Pier 2 starts facing right, so its thumbnail shows the left eye's right face.
    const std::string thumbUrl = render["thumbnail"];
    auto thumb = toolstest::DecodeJpeg(http->Get(thumbUrl.substr(thumbUrl.find("/files/")))->body);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width, contentservice::DemoCatalogue::kThumbnailWidth);
    EXPECT_EQ(thumb->height, contentservice::DemoCatalogue::kThumbnailHeight);
    // Right is face 1, so red 20 + 38 = 58 and green 40 are expected. Scaling a flat face keeps
    // its colour, whatever part is cut out.
    ExpectColour(*thumb, ColourOf(0, static_cast<std::size_t>(imagegen::Face::Right)), "thumbnail");

    // The gallery's picture comes from the folder; its plan, absent there, is drawn.
    const Json gallery = ShowcaseVres(*http)["demo-gallery"];
    const std::string pictureUrl = gallery["image_assets"][0]["mobile_source"];
    auto picture = toolstest::DecodeJpeg(http->Get(pictureUrl.substr(pictureUrl.find("/files/")))->body);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 40);
    ExpectColour(*picture, {200, 30, 30, 255}, "picture");
    const std::string planUrl = gallery["floorplans"][0]["mobile_source"];
    auto plan = toolstest::DecodeJpeg(http->Get(planUrl.substr(planUrl.find("/files/")))->body);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->width, contentservice::DemoCatalogue::kFloorplanSize);
}

TEST_F(RenderedFacesTest, AMissingOrBrokenFaceFailsTheStartAndNamesTheFile) {
    // The first round leaves the face out, the second puts unreadable bytes in its place; both
    // must be reported the same way.
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "missing");
        // Both folders are cleared so that nothing written in the first round can satisfy the
        // second.
        std::filesystem::remove_all(tmp.path() / "faces");
        std::filesystem::remove_all(tmp.path() / "data");
        const auto dir = MakeFolder("gallery-hall-2_rd");
        // The right eye is 1 and the down face is 3, an even sum, so ".png" is the name MakeFolder
        // would have used.
        if (broken) imagegen::WriteFileAtomic(dir / "gallery-hall-2_rd.png", std::string_view("not a picture"));
        contentservice::Options options;
        options.dataDir = tmp.path() / "data";
        options.clock = clock;
        options.generate = true;
        options.facesDir = dir;
        // Built directly because StartService asserts a successful start. The fixture's own
        // service pointer stays null, which TearDown allows for.
        contentservice::ContentService failing(options);
        EXPECT_FALSE(failing.Start());
        EXPECT_NE(failing.error().find("gallery-hall-2_rd"), std::string::npos) << failing.error();
    }
}

}  // namespace
