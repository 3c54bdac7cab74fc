// The binary form: what the device record file keeps of the experiences.
#include "content/Serializer.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/VRE.h"
#include "engine/Debug.h"
#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using namespace content;
using content::Zirko::Serializer;
using engine::LogLevel;

namespace {

// Parses the fixture anew on each call, so a test may change its experience without affecting
// another.
VRE FixtureVre() {
    engine::ScopedLogCapture quiet;
    VRE vre;
    vre.ParseJSON(contenttest::Fixture("experience.json"));
    return vre;
}

// Picks render j of group g, with no bounds check, so the fixture must hold both. The reference
// points into vre, and writing through it changes the experience itself.
FPRV2& RenderOf(VRE& vre, std::size_t g, std::size_t j) { return *(*(*vre.sgs)[g]->fprs)[j]; }

// Comparing the bits as integers tells -0 from 0 and lets a NaN equal itself, neither of which a
// float comparison does.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class SerializerTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir.file(name); }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(SerializerTest, ExperienceRoundTripsEveryPersistedField) {
    VRE vre = FixtureVre();
    vre.isLoaded = true;
    vre.isBundled = true;
    vre.loadProgress = 1.0008f;
    // Legacy renders are part of the stored shape.
    vre.fprs = MakeArray<std::shared_ptr<FPR>>();
    auto legacy = std::make_shared<FPR>();
    // The inner render has slug "m1" and version 2, which is why GetSlugWithVer gives "m12" after
    // loading.
    legacy->ParseJSON(Json::parse(R"({"slug": "old", "fprs": [{"slug": "m1", "asset_version": 2}],
                                      "markups": [{"id": "k", "x": 1, "y": 2, "aspect": 1, "width": 1, "height": 1,
                                                   "pitch": 0, "yaw": 0, "svg": "s"}]})"));
    legacy->fprType = FPR::FPR_TYPE::GROUP;
    vre.fprs->push_back(legacy);
    // Absent and empty stay apart.
    RenderOf(vre, 0, 1).fprTextspots = MakeArray<FPRv2_TextHotspot>();
    RenderOf(vre, 0, 1).cubemap = "";
    (*RenderOf(vre, 0, 0).fprAudspots)[0].label = "";

    Serializer::Save(Path("vrcss.dat"), vre);
    auto back = Serializer::Load<VRE>(Path("vrcss.dat"));
    ASSERT_TRUE(back.has_value());
    // This is the broad comparison. The checks below it look at single fields, mainly where null,
    // empty and absent must not turn into one another.
    EXPECT_EQ(back->ToJson(), vre.ToJson());
    EXPECT_EQ(back->dateCreated, vre.dateCreated);
    EXPECT_EQ(back->company->dateModified, vre.company->dateModified);
    ASSERT_EQ(CountOf(back->fprs), 1u);
    EXPECT_EQ((*back->fprs)[0]->GetSlugWithVer(), "m12");
    const FPRV2& b = RenderOf(*back, 0, 1);
    ASSERT_NE(b.fprTextspots, nullptr);
    EXPECT_TRUE(b.fprTextspots->empty());
    EXPECT_EQ(b.fprImagespots, nullptr);
    EXPECT_EQ(b.cubemap, "");
    EXPECT_FALSE(RenderOf(*back, 0, 0).cubemap.has_value());
    EXPECT_EQ((*RenderOf(*back, 0, 0).fprAudspots)[0].label, "");
    EXPECT_FALSE((*RenderOf(*back, 0, 0).fprAudspots)[1].label.has_value());
}

TEST_F(SerializerTest, FloatsKeepTheirBits) {
    VRE vre = FixtureVre();
    // Values that a detour through text or arithmetic could change: negative zero, a quiet and a
    // signalling NaN with payload bits, a denormal (1e-40 is below the smallest normal float,
    // about 1.2e-38), infinity, and 0.1, which has no exact binary form.
    const float values[] = {-0.0f, std::bit_cast<float>(0x7fc12345u), std::bit_cast<float>(0xffa00001u), 1e-40f,
                            std::numeric_limits<float>::infinity(), 0.1f};
    auto& spot = (*RenderOf(vre, 0, 0).fprAudspots)[0];
    // Holds one field for each value, spread over several types. The array loaded below must list
    // the same fields in the same order, because the two are matched by index.
    float* fields[] = {&RenderOf(vre, 0, 0).startingDir, &spot.x, &spot.y, &spot.z, &vre.watermarkState,
                       &(*vre.floorplans_hs)[0].posX};
    for (std::size_t i = 0; i < std::size(values); ++i) *fields[i] = values[i];

    Serializer::Save(Path("f.dat"), vre);
    auto back = Serializer::Load<VRE>(Path("f.dat"));
    ASSERT_TRUE(back.has_value());
    auto& backSpot = (*RenderOf(*back, 0, 0).fprAudspots)[0];
    const float loaded[] = {RenderOf(*back, 0, 0).startingDir, backSpot.x,          backSpot.y,
                            backSpot.z, back->watermarkState, (*back->floorplans_hs)[0].posX};
    for (std::size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(Bits(loaded[i]), Bits(values[i])) << i;
}

TEST_F(SerializerTest, SharedArraysComeBackShared) {
    VRE vre = FixtureVre();
    // The same array is hung on renders of two different groups, so sharing has to survive across
    // groups and not just within one.
    auto drawing = MakeArray<FPRv2_Markup>(1);
    RenderOf(vre, 0, 0).fprMarkups = drawing;
    RenderOf(vre, 1, 0).fprMarkups = drawing;

    Serializer::Save(Path("s.dat"), vre);
    auto back = Serializer::Load<VRE>(Path("s.dat"));
    ASSERT_TRUE(back.has_value());
    const SceneGroup& lobby = *(*back->sgs)[0];
    ASSERT_NE(lobby.fprAdjData, nullptr);
    // The loaded array is a new object; only the sharing pattern is restored, not the link to the
    // experience that was saved.
    EXPECT_NE(lobby.fprAdjData, (*vre.sgs)[0]->fprAdjData);
    for (const auto& render : *lobby.fprs) EXPECT_EQ(render->fprAdjData, lobby.fprAdjData);
    EXPECT_EQ(RenderOf(*back, 0, 0).fprMarkups, RenderOf(*back, 1, 0).fprMarkups);
    (*lobby.fprAdjData)[0].label = "edited through the group";
    // The edit went in through the group and is read through a render, which works only if both
    // hold the same array.
    EXPECT_EQ((*RenderOf(*back, 0, 1).fprAdjData)[0].label, "edited through the group");
}

TEST_F(SerializerTest, ClientStateIsNotKept) {
    // Everything set here differs from its default, so a field that did get into the file would
    // show up after the load.
    VRE vre = FixtureVre();
    vre.sgIdx = 1;
    vre.fprIdx = 2;
    vre.thumbLoaded = true;
    vre.logoLoaded = true;
    (*vre.sgs)[0]->fprIdx = 1;
    (*vre.sgs)[0]->localFprIdx = 1;
    RenderOf(vre, 0, 0).previewThumb = engine::Texture::Solid(1, 1, 0, 0, 0);
    Serializer::Save(Path("c.dat"), vre);
    auto back = Serializer::Load<VRE>(Path("c.dat"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->sgIdx, 0);
    EXPECT_EQ(back->fprIdx, 0);
    EXPECT_FALSE(back->thumbLoaded || back->logoLoaded);
    EXPECT_EQ((*back->sgs)[0]->fprIdx, 0);
    EXPECT_EQ((*back->sgs)[0]->localFprIdx, 0);
    EXPECT_EQ(RenderOf(*back, 0, 0).previewThumb, nullptr);
}

TEST_F(SerializerTest, ARecordWithoutStatusReadsBackPublished) {
    struct Row {
        OptText stored;
        OptText loaded;
    };
    // Only an absent status is replaced by "published". An empty text counts as a value and comes
    // back empty.
    const Row rows[] = {{std::nullopt, "published"}, {"", ""}, {"draft", "draft"}};
    for (const Row& row : rows) {
        VRE vre;
        vre.status = row.stored;
        Serializer::Save(Path("p.dat"), vre);
        auto back = Serializer::Load<VRE>(Path("p.dat"));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->status, row.loaded) << row.stored.value_or("(absent)");
    }
}

TEST_F(SerializerTest, LoadRefusesQuietlyOrWithOneWarning) {
    engine::ScopedLogCapture log;
    // Two refusals are silent: a file that does not exist, and an intact file that holds another
    // type. Loading the company file as a Company shows that the file itself was good.
    EXPECT_FALSE(Serializer::Load<VRE>(Path("missing.dat")).has_value());
    Company company;
    Serializer::Save(Path("company.dat"), company);
    EXPECT_FALSE(Serializer::Load<VRE>(Path("company.dat")).has_value());
    EXPECT_TRUE(Serializer::Load<Company>(Path("company.dat")).has_value());
    EXPECT_TRUE(log->Entries().empty());

    Serializer::Save(Path("whole.dat"), FixtureVre());
    auto bytes = platform::AtomicFile::Read(Path("whole.dat")).bytes;
    // Makes sure that half the file and its middle byte fall within real content.
    ASSERT_GT(bytes.size(), 100u);
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::string flipped = bytes;
    // Turns over a single bit and leaves the length alone, so size checks cannot notice it.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
    const Damage damages[] = {{"truncated", bytes.substr(0, bytes.size() / 2)}, {"flipped", flipped}, {"text", "{}"}};
    for (const Damage& damage : damages) {
        // Drops earlier entries, so the count of one belongs to this damage alone.
        log.sink().Clear();
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before Load opens it.
        std::ofstream(Path("bad.dat"), std::ios::binary) << damage.bytes;
        EXPECT_FALSE(Serializer::Load<VRE>(Path("bad.dat")).has_value()) << damage.what;
        EXPECT_EQ(log->Count(LogLevel::Warning), 1u) << damage.what;
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "Serializer:Load: ")) << damage.what;
    }
}

TEST_F(SerializerTest, AFailedSaveKeepsTheOldFile) {
    VRE first;
    first.slug = "first";
    Serializer::Save(Path("keep.dat"), first);
    VRE second;
    second.slug = "second";
    {
        testsupport::FileSizeLimit diskFull(8);  // the disk fills up half-way through the write
        // The failure must surface as an exception and leave keep.dat untouched, so a partly
        // written file must never take its place. The limit ends with this block, before the file
        // is read again.
        EXPECT_THROW(Serializer::Save(Path("keep.dat"), second), Zirko::SerializerError);
    }
    auto back = Serializer::Load<VRE>(Path("keep.dat"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->slug, "first");

    EXPECT_THROW(Serializer::Save(Path("no-such-folder/x.dat"), first), Zirko::SerializerError);
}

TEST_F(SerializerTest, BytesTakenNowAreWhatIsSavedLater) {
    VRE vre = FixtureVre();
    // The bytes are a full snapshot that shares nothing with the experience. The edits below, one
    // in a nested array and one at the top, must not appear in the file, so the fixture's own
    // "vre-harbour" and "Birds" come back.
    std::string bytes = Serializer::Serialize(vre);
    (*RenderOf(vre, 0, 0).fprAudspots)[0].label = "edited after the snapshot";
    vre.slug = "edited";
    Serializer::SaveSerialized(Path("snap.dat"), bytes);
    auto back = Serializer::Load<VRE>(Path("snap.dat"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->slug, "vre-harbour");
    EXPECT_EQ((*RenderOf(*back, 0, 0).fprAudspots)[0].label, "Birds");
}

TEST_F(SerializerTest, DeleteIgnoresAMissingFile) {
    // Deleting what is not there is no error. The second half shows that an existing file really
    // is removed.
    EXPECT_NO_THROW(Serializer::Delete(Path("never.dat")));
    Serializer::Save(Path("gone.dat"), VRE());
    Serializer::Delete(Path("gone.dat"));
    EXPECT_FALSE(std::filesystem::exists(Path("gone.dat")));
}
