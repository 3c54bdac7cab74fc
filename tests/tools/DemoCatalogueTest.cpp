#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content-service/DemoCatalogue.h"
#include "tools/DecodedImage.h"
#include "tools/ServiceFixture.h"

using toolstest::Json;

namespace {

constexpr int kFaceSize = 64;

class DemoCatalogueTest : public toolstest::ServiceFixture {
protected:
    void SetUp() override { StartService(true, kFaceSize); }

    // Every text of the document that is an address.
    static void CollectUrls(const Json& doc, std::vector<std::string>& out) {
        if (doc.is_string()) {
            const auto& s = doc.get_ref<const std::string&>();
            if (s.rfind("http", 0) == 0 || s.rfind("{base}", 0) == 0) out.push_back(s);
        } else if (doc.is_structured()) {
            for (const auto& item : doc) CollectUrls(item, out);
        }
    }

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
    ASSERT_EQ(list.size(), 3u);
    std::map<std::string, Json> vres;
    for (const auto& item : list) vres[item["vre"]["slug"]] = item["vre"];

    const Json& harbour = vres["demo-harbour"];
    ASSERT_EQ(harbour["groups"].size(), 2u);
    EXPECT_EQ(harbour["groups"][0]["fprs"].size(), 2u);
    EXPECT_EQ(harbour["groups"][1]["fprs"][0]["asset_version"], 2);
    EXPECT_EQ(harbour["groups"][0]["adjacency_data"][0]["id"], "harbour-market");
    EXPECT_EQ(harbour["company"]["slug"], "zirko-demo");
    EXPECT_EQ(harbour["fpr_data"]["fprs"].size(), 3u);

    const Json& gallery = vres["demo-gallery"];
    ASSERT_EQ(gallery["audio_assets"].size(), 1u);
    EXPECT_EQ(gallery["groups"][0]["fprs"][0]["ambient_audio"], gallery["audio_assets"][0]["slug"]);
    ASSERT_EQ(gallery["floorplans"].size(), 1u);
    EXPECT_EQ(gallery["floorplan_hotspots"].size(), 2u);

    EXPECT_FALSE(vres["demo-studio"].contains("company"));

    // Render slugs are unique, so the render calls find each one.
    std::set<std::string> renders;
    for (const auto& [slug, vre] : vres)
        for (const auto& group : vre["groups"])
            for (const auto& render : group["fprs"]) EXPECT_TRUE(renders.insert(render["slug"]).second);
    EXPECT_EQ(renders.size(), 6u);

    std::map<std::string, std::string> expectedType = {
        {".jpg", "image/jpeg"}, {".png", "image/png"}, {".wav", "audio/wav"}};
    std::vector<std::string> urls;
    for (const auto& [slug, vre] : vres) CollectUrls(vre, urls);
    EXPECT_EQ(urls.size(), 6u * 13 + 2 + 1 + 2) << "faces and thumbnails, two logos, the audio, the floorplan twice";
    for (const auto& url : urls) {
        std::string type;
        const std::string body = Fetch(url, &type);
        EXPECT_FALSE(body.empty()) << url;
        EXPECT_EQ(type, expectedType[std::filesystem::path(url).extension().string()]) << url;
    }
    const std::string wav = Fetch(gallery["audio_assets"][0]["signed_s3_audio_processed"]);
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
            EXPECT_NE(url.find("harbour-pier-1" + suffix + ".jpg"), std::string::npos) << url;
            auto img = toolstest::DecodeJpeg(Fetch(url));
            ASSERT_TRUE(img) << url;
            EXPECT_EQ(img->width, kFaceSize);
            EXPECT_EQ(img->height, kFaceSize);
            faces[suffix] = std::move(*img);
        }
    }
    ASSERT_EQ(faces.size(), 12u);
    for (auto a = faces.begin(); a != faces.end(); ++a)
        for (auto b = std::next(a); b != faces.end(); ++b)
            EXPECT_GT(toolstest::MeanDifference(a->second, b->second), 1.0) << a->first << " vs " << b->first;
    // The two eyes of one face share its colour; other faces do not.
    EXPECT_LT(toolstest::MeanDifference(faces["_lf"], faces["_rf"]), toolstest::MeanDifference(faces["_lf"], faces["_lb"]));

    // Renders of one experience are told apart too.
    const Json other = Body(http->Get("/api/fprs/harbour-pier-2/?mode=ziview"));
    auto second = toolstest::DecodeJpeg(Fetch(other["ziview"]["left_eye"]["back"]["signed_url"]));
    ASSERT_TRUE(second);
    EXPECT_GT(toolstest::MeanDifference(*second, faces["_lf"]), 1.0);
}

TEST_F(DemoCatalogueTest, FilesNeverComeFromOutsideTheFilesFolder) {
    const auto data = service->dataDir();
    { std::ofstream(data / "secret.txt") << "SECRET"; }
    { std::ofstream(tmp.path() / "outside.txt") << "SECRET"; }
    std::filesystem::create_symlink(data / "secret.txt", data / "files" / "link.txt");
    std::filesystem::create_directory_symlink(tmp.path(), data / "files" / "linkdir");
    { std::ofstream(data / "files" / ".hidden") << "SECRET"; }

    EXPECT_EQ(http->Get("/files/demo-studio/studio-main-1_ll.jpg")->status, 200);
    for (const std::string target :
         {"/files/../secret.txt", "/files/%2e%2e/secret.txt", "/files/%2E%2E%2Fsecret.txt",
          "/files/demo-studio/..%2F..%2Fsecret.txt", "/files/demo-studio/../../secret.txt", "/files//secret.txt",
          "/files/demo-studio/..\\..\\secret.txt", "/files/link.txt", "/files/linkdir/outside.txt", "/files/.hidden",
          "/files/demo-studio", "/files/demo-studio/", "/files/", "/files/%00secret.txt", "/files/..%2F..%2Foutside.txt",
          "/files/%2Fetc%2Fpasswd"}) {
        auto res = http->Get(target);
        ASSERT_TRUE(res) << target;
        EXPECT_TRUE(res->status == 404 || res->status == 400) << target << " answered " << res->status;
        EXPECT_EQ(res->body.find("SECRET"), std::string::npos) << target;
    }
}

TEST_F(DemoCatalogueTest, GeneratingAgainGivesTheSameCatalogue) {
    const auto vres = service->Experiences();
    EXPECT_EQ(vres, (std::vector<std::string>{"demo-gallery", "demo-harbour", "demo-studio"}));
    const std::string face = http->Get("/files/demo-harbour/harbour-market-1_rd.jpg")->body;
    const std::string doc = http->Get("/api/fprs/harbour-market-1/?mode=ziview")->body;
    ASSERT_FALSE(face.empty());

    auto res = http->Post("/admin/generate", Json{{"face_size", kFaceSize}}.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(http->Get("/files/demo-harbour/harbour-market-1_rd.jpg")->body, face);
    EXPECT_EQ(http->Get("/api/fprs/harbour-market-1/?mode=ziview")->body, doc);
    EXPECT_EQ(service->Showcase(), (std::vector<std::string>{"demo-harbour", "demo-gallery", "demo-studio"}));

    res = http->Post("/admin/generate", Json{{"face_size", 4}}.dump(), "application/json");
    EXPECT_EQ(res->status, 400);
}

}  // namespace
