/*
 * Builds small archives in a temporary folder, opens them as packages, and follows their clips
 * from name lookup through loading to playback. The player comes from the shared media fixture,
 * whose manual clock makes each step show a predictable frame. Other tests cover what outlives a
 * released package, what is refused as a package or clip, and how far a compressed entry may
 * unpack. Several of them count unpacked copies in the system's temporary folder, so clips,
 * players and packages must be let go before that count is taken.
 */
#include "platform/ResourcePackage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "MediaTestFixture.h"
#include "support/LocalHttpServer.h"

using mediatest::MediaTest;
using mediatest::MediaTestFiles;
using mediatest::PlayerLog;
using platform::ResourcePackage;
using testsupport::ZipEntry;

namespace {

// Adds archive and package helpers to the media fixture. They report a failure without stopping
// the test, so a caller that goes on to use a package checks it first.
class ResourcePackageTest : public MediaTest {
protected:
    // Each entry gives its name, a file to copy from, literal content used when that path is
    // empty, and whether to compress it. The path is returned even after a failure.
    std::string MakeZip(const std::string& name, const std::vector<ZipEntry>& entries) {
        const std::string path = dir.file(name);
        std::string error;
        if (!MediaTestFiles::MakeZip(path, entries, error)) ADD_FAILURE() << error;
        return path;
    }
    platform::ResourcePackagePtr Open(const std::string& path) {
        std::string error;
        auto package = ResourcePackage::Open(path, error);
        if (!package) ADD_FAILURE() << error;
        return package;
    }
    // Plays `clip` from the start on a new player and checks frames 0..count-1.
    platform::VideoPlayer& PlayAndCheck(const platform::VideoClipPtr& clip, int count) {
        // The first step prepares the player and shows frame 0, and each further 0.1 moves on by
        // one frame. With count 3 the checks see 0, 1 and 2. The player is returned still playing,
        // so a caller can carry on from frame count.
        auto& player = NewPlayer();
        player.SetClip(clip);
        player.Play();
        Frame(0.1);
        EXPECT_TRUE(player.isPrepared());
        EXPECT_EQ(Shown(player), 0);
        for (int i = 1; i < count; ++i) {
            Frame(0.1);
            EXPECT_EQ(Shown(player), i);
        }
        return player;
    }
    static std::size_t TempClipFiles() {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
            // rfind with position 0 can match only at the start of the name, which makes this a
            // prefix test.
            if (e.path().filename().string().rfind("zirko-clip-", 0) == 0) ++n;
        }
        return n;
    }
};

TEST_F(ResourcePackageTest, ListsAssetNamesInTheArchiveOrderAndLoadsByName) {
    const std::string clip = MakeVideo("clip.mp4");
    const std::string path = MakeZip("render.vab", {
                                                       {"assets/", "", "", false},
                                                       {"assets/thumb.png", "", "not really a picture", false},
                                                       {"assets/videos/nested/first.mp4", clip, "", false},
                                                       {"assets/second.mp4", clip, "", true},
                                                       {"../../escape.mp4", clip, "", true},
                                                   });
    auto package = Open(path);
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->isOpen());
    // The bare folder entry "assets/" is left out, while the picture stays in the list although it
    // is no video. The odd path is listed exactly as written.
    const std::vector<std::string> expected{"assets/thumb.png", "assets/videos/nested/first.mp4", "assets/second.mp4",
                                            "../../escape.mp4"};
    EXPECT_EQ(package->GetAllAssetNames(), expected);
    EXPECT_EQ(Open(path)->GetAllAssetNames(), expected) << "the same order every time";

    struct Case {
        const char* asked;
        const char* found;  // nullptr: nothing
    };
    // A clip is found by its full entry name or by its last path component, with regard to case. A
    // partial path such as "nested/first.mp4" is neither of these and finds nothing.
    const Case cases[] = {
        {"first.mp4", "assets/videos/nested/first.mp4"},
        {"assets/videos/nested/first.mp4", "assets/videos/nested/first.mp4"},
        {"second.mp4", "assets/second.mp4"},
        {"escape.mp4", "../../escape.mp4"},
        {"nested/first.mp4", nullptr},
        {"FIRST.MP4", nullptr},
        {"missing.mp4", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        auto loaded = package->LoadVideoClip(c.asked);
        if (c.found == nullptr) {
            EXPECT_FALSE(loaded);
        } else {
            ASSERT_TRUE(loaded);
            EXPECT_EQ(loaded->name(), c.found);
        }
    }
    // Loading the same entry twice while the first clip is alive gives the same clip object, not
    // an equal copy.
    EXPECT_EQ(package->LoadVideoClip("first.mp4"), package->LoadVideoClip("first.mp4"));

    // The odd entry name was only ever a name.
    auto escaped = package->LoadVideoClip("escape.mp4");
    PlayAndCheck(escaped, 3);
    // Two levels above the temporary folder is where "../../escape.mp4" would land if the entry
    // name were used as an output path. The next check covers a name stripped of its folders.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path().parent_path() / "escape.mp4"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.mp4"));
}

TEST_F(ResourcePackageTest, PlaysStoredAndCompressedEntries) {
    const std::string clip = MakeVideo("clip.mp4");
    // Taken before any package is opened, so copies that were already there do not count against
    // this test.
    const std::size_t tempBefore = TempClipFiles();
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "stored");
        auto package = Open(MakeZip("render.vab", {{"assets/clip.mp4", clip, "", compress}}));
        ASSERT_TRUE(package);
        auto loaded = package->LoadVideoClip("clip.mp4");
        ASSERT_TRUE(loaded);
        auto& player = PlayAndCheck(loaded, 12);
        // The player, the local pointer and the package can each keep the clip alive. All three
        // let go before the count, otherwise an unpacked copy still in use would look like one
        // left behind.
        player.Stop();
        player.SetClip(nullptr);
        loaded.reset();
        package->Unload(true);
        EXPECT_EQ(TempClipFiles(), tempBefore) << "no unpacked copy is left behind";
    }
}

TEST_F(ResourcePackageTest, ABareMp4IsAPackageOfOneClip) {
    const std::string path = MakeVideo("render-v2.vab");
    auto package = Open(path);
    ASSERT_TRUE(package);
    // The single asset is named after the file, with the extension replaced: render-v2.vab offers
    // render-v2.mp4. Other names are still refused.
    EXPECT_EQ(package->GetAllAssetNames(), std::vector<std::string>{"render-v2.mp4"});
    auto clip = package->LoadVideoClip("render-v2.mp4");
    ASSERT_TRUE(clip);
    EXPECT_FALSE(package->LoadVideoClip("other.mp4"));
    PlayAndCheck(clip, 5);
}

TEST_F(ResourcePackageTest, ReleasingThePackageKeepsAClipThatPlays) {
    const std::string clip = MakeVideo("clip.mp4");
    // Runs all four combinations, because a stored entry and an unpacked one may get their bytes
    // from different places once the package is gone.
    for (const bool withLoaded : {false, true}) {
        for (const bool compress : {false, true}) {
            SCOPED_TRACE(std::string(withLoaded ? "with" : "without") + " loaded objects, " +
                         (compress ? "compressed" : "stored"));
            const std::string path = MakeZip("render.vab", {{"clip.mp4", clip, "", compress}});
            auto package = Open(path);
            ASSERT_TRUE(package);
            auto loaded = package->LoadVideoClip("clip.mp4");
            auto& player = PlayAndCheck(loaded, 5);

            package->Unload(withLoaded);
            // After the release the package object still answers calls, but as an empty package
            // that finds no clips.
            EXPECT_FALSE(package->isOpen());
            EXPECT_TRUE(package->GetAllAssetNames().empty());
            EXPECT_FALSE(package->LoadVideoClip("clip.mp4"));
            package.reset();
            loaded.reset();
            std::filesystem::remove(path);  // even the file may go: the player holds what it reads

            // Frames 0 to 4 have been shown, so this goes on at 5. The clip has 30 frames: i = 30
            // must show 0 again, which makes the player go back to the start of data whose package
            // and file are both gone.
            player.SetLooping(true);
            for (int i = 5; i < 45; ++i) {
                Frame(0.1);
                ASSERT_EQ(Shown(player), i % 30) << "at frame " << i;
            }

            // A player that prepares the clip afresh: refused only when released with its objects.
            PlayerLog log;
            auto& second = NewPlayer(&log, "Second");
            // The local pointer was reset, so the clip is taken from the first player, which still
            // holds it.
            second.SetClip(player.clip());
            second.Prepare();
            Frame(0.1);
            // Unload(true) makes the clip refuse new readers, which gives one error and no
            // preparation. Unload(false) leaves it usable, so the second player prepares normally.
            EXPECT_EQ(log.errors.size(), withLoaded ? 1u : 0u);
            EXPECT_EQ(second.isPrepared(), !withLoaded);
            // Both players stay in the engine for the remaining rounds, so they are stopped before
            // the next archive is played.
            player.Stop();
            second.Stop();
        }
    }
}

TEST_F(ResourcePackageTest, RefusesWhatIsNotAPackage) {
    std::ofstream(dir.file("text.vab")) << "hello";
    std::ofstream(dir.file("empty.vab"));
    // Starts with a valid local header signature, so a check of the first four bytes alone would
    // accept it.
    std::ofstream(dir.file("fake-zip.vab")) << "PK\x03\x04 but nothing after";
    std::filesystem::create_directory(dir.file("folder.vab"));
    for (const char* name : {"missing.vab", "text.vab", "empty.vab", "fake-zip.vab", "folder.vab"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(ResourcePackage::Open(dir.file(name), error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(ResourcePackageTest, AnEntryThatIsNoClipFailsInThePlayer) {
    auto package = Open(MakeZip("render.vab", {{"assets/broken.mp4", "", "not a video", false}}));
    ASSERT_TRUE(package);
    PlayerLog log;
    auto& player = NewPlayer(&log);
    // Bad content has to surface as exactly one errorReceived call within a single frame, with the
    // player left unprepared.
    player.SetClip(package->LoadVideoClip("broken.mp4"));
    player.Play();
    Frame(0.1);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_FALSE(player.isPrepared());
}

TEST_F(ResourcePackageTest, AClipInAPackageOpensNothingButItself) {
    // A playlist inside a package naming a stream: whatever a package holds,
    // playing it must never reach the network.
    testsupport::LocalHttpServer server;
    // The route exists so that a request, if one were made, would be answered and counted. The
    // zero at the end then shows that nothing was asked for.
    server.Route("GET", "/clip.mp4", testsupport::LocalHttpServer::Reply{.body = "x", .contentType = "video/mp4"});
    const std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n#EXTINF:3.0,\n" +
                                 server.url("/clip.mp4") + "\n#EXT-X-ENDLIST\n";
    auto package = Open(MakeZip("render.vab", {{"assets/list.mp4", "", playlist, false}}));
    ASSERT_TRUE(package);
    PlayerLog log;
    auto& player = NewPlayer(&log);
    player.SetClip(package->LoadVideoClip("list.mp4"));
    player.Play();
    Frame(0.1);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_FALSE(player.isPrepared());
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the value with its lowest byte first, as ZIP headers store numbers: 1000 is 0x3E8 and
// becomes E8 03 00 00. The four bytes must already exist, since the string is not grown.
void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Rewrites the uncompressed size that the local header and the central
// directory give the archive's only entry.
void DeclareSize(const std::string& path, std::uint32_t size) {
    std::string zip = ReadBytes(path);
    const auto local = zip.find("PK\x03\x04");
    const auto central = zip.find("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    // In the ZIP format the uncompressed size lies 22 bytes into a local header and 24 bytes into
    // a central directory record. Both are changed so that they agree with each other and only the
    // data contradicts them.
    PutLe32(zip, local + 22, size);
    PutLe32(zip, central + 24, size);
    WriteBytes(path, zip);
}

// Bytes deflate cannot shrink.
std::string Noise(std::size_t size) {
    std::string bytes(size, '\0');
    // A fixed non-zero seed gives the same bytes on each run. Zero would stay zero through every
    // shift and xor, leaving data that compresses extremely well.
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

}  // namespace

TEST_F(ResourcePackageTest, CompressedEntriesUnpackNoFurtherThanTheyMay) {
    const std::size_t size = 2u << 20;
    const std::string noise = Noise(size);
    // A bomb: megabytes of zeros that deflate to a few kilobytes.
    auto bomb = Open(MakeZip("bomb.vab", {{"clip.mp4", "", std::string(8u << 20, '\0'), true}}));
    // The archive itself is valid, so it opens and lists its entry. The refusal comes when the
    // clip is loaded.
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->GetAllAssetNames(), std::vector<std::string>{"clip.mp4"});
    EXPECT_FALSE(bomb->LoadVideoClip("clip.mp4"));

    // An entry that goes on past the size its directory declares.
    const std::string longer = MakeZip("longer.vab", {{"clip.mp4", "", noise, true}});
    // Must happen between making the archive and opening it. The entry now claims 1000 bytes but
    // unpacks to 2 << 20, which is 2097152.
    DeclareSize(longer, 1000);
    auto package = Open(longer);
    ASSERT_TRUE(package);
    auto clip = package->LoadVideoClip("clip.mp4");
    ASSERT_TRUE(clip);
    std::string error;
    // Loading still succeeds, because the false size shows only when the data is unpacked for a
    // reader. That has to stop with an error, and the count below shows that no partial copy
    // remains.
    EXPECT_FALSE(clip->OpenReader(nullptr, error));
    EXPECT_EQ(error, "the package entry is longer than its directory says");
    EXPECT_EQ(TempClipFiles(), 0u);

    // The same entry with its true size unpacks whole.
    auto honest = Open(MakeZip("honest.vab", {{"clip.mp4", "", noise, true}}));
    ASSERT_TRUE(honest);
    auto whole = honest->LoadVideoClip("clip.mp4");
    ASSERT_TRUE(whole);
    auto reader = whole->OpenReader(nullptr, error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->Size(), static_cast<std::int64_t>(size));
}
