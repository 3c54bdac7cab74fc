// The two record files of the device record, through the binding client.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "BindingFixture.h"
#include "binding/BindingServiceClientV2.h"
#include "binding/DeviceRecordImage.h"
#include "binding/RecordFileWriter.h"
#include "binding/TokenVault.h"
#include "content/Serializer.h"

namespace bindingtest {
namespace {

using binding::BindingDeviceIdentifier;
using binding::BindingServiceClientV2;
using binding::VRBH_State;

// A distinctive value, so finding it in a file's bytes means that the token was written there in
// clear.
constexpr const char* kToken = "tok-5e1f0a9b27c84d6e";
constexpr const char* kCode = "0123456789abcdef0123456789abcdef";

// Saves run in the background, so a test that saves calls WaitForSaves() before it looks at a file
// or loads it. The binary record is read first; the JSON backup only stands in when that fails.
class DeviceRecordFilesTest : public BindingFixture {
protected:
    BindingServiceClientV2& NewClient() {
        auto& c = engine->CreateObject("_Scripts").AddComponent<BindingServiceClientV2>();
        Frame();  // Start
        return c;
    }

    // Sets stored and memory fields alike, so that a load shows both what was lost and what was
    // wrongly kept. longCode is a must, because a record without it is not saved.
    static void Fill(BindingDeviceIdentifier& r) {
        r.slug = "dev-slug";
        r.shortCode = "AB12CD";
        r.longCode = kCode;
        r.name = "Kitchen & Hall";
        r.model = "Pixel 7";
        r.friendly_model = "Pixel Seven";
        r.owner = "owner@example.com";
        r.auth_token = kToken;
        r.viewer_type = "AC";
        r.lowBatteryThres = 0.25f;
        r.expiry = content::ParseDateTime("2026-01-01T00:10:00Z");
        r.hasBeenBound = true;
        r.ls_display_name = "Show";
        r.owner_full_name = "Olive Owner";
        r.autojoinLS = false;
        auto vre = std::make_shared<content::VRE>();
        vre->slug = "A";
        vre->isLoaded = true;
        vre->loadProgress = 3;
        r.vres->push_back(vre);
        r.brandedLobby = std::make_shared<content::FPRV2>();
        r.brandedLobby->slug = "lobby_lob";
        // Memory fields, which no file keeps.
        r.app_build_version = "2.0.0.1";
        r.ziview_api_key = "key";
        r.ziview = "room";
        r.session_code = "S1";
        r.session_mode = "kiosk";
        r.updateNotifOpt = "opt";
        r.updateNotifForce = "force";
        r.isDirty = true;
    }

    std::string BinaryPath() const { return DataFile("vrcss.dat"); }
    std::string BackupPath() const { return DataFile("backup_binding.bak"); }
};

TEST_F(DeviceRecordFilesTest, RoundTripKeepsStoredFieldsOnly) {
    {
        // The reference gets its own block, as the client it names does not survive Relaunch().
        auto& client = NewClient();
        Fill(*client.deviceIdentifier());
        client.SaveDeviceIdentifier();
        client.WaitForSaves();
    }
    EXPECT_EQ(prefs->GetString(BindingServiceClientV2::kLongCodeKey), kCode);
    Relaunch();
    auto& client = NewClient();
    client.LoadLocalDeviceIdentifier();
    // The load ends in UNBOUND although hasBeenBound reads back true: the flag tells the device's
    // past, not its present state.
    EXPECT_EQ(client.state(), VRBH_State::UNBOUND);
    const auto& r = *client.deviceIdentifier();
    EXPECT_EQ(r.slug, "dev-slug");
    EXPECT_EQ(r.shortCode, "AB12CD");
    EXPECT_EQ(r.longCode, kCode);
    EXPECT_EQ(r.name, "Kitchen & Hall");
    EXPECT_EQ(r.friendly_model, "Pixel Seven");
    EXPECT_EQ(r.owner, "owner@example.com");
    EXPECT_EQ(r.auth_token, kToken);
    EXPECT_EQ(r.lowBatteryThres, 0.25f);
    ASSERT_TRUE(r.expiry);
    EXPECT_EQ(content::FormatDateTime(*r.expiry), "2026-01-01T00:10:00.000000Z");
    EXPECT_TRUE(r.hasBeenBound);
    EXPECT_EQ(r.ls_display_name, "Show");
    EXPECT_EQ(r.owner_full_name, "Olive Owner");
    EXPECT_FALSE(r.autojoinLS);
    ASSERT_EQ(r.vres->size(), 1u);
    ASSERT_TRUE(r.brandedLobby);
    EXPECT_EQ(r.brandedLobby->slug, "lobby_lob");
    // The first load after the first save keeps the loaded flags; the
    // preference was written by that save.
    EXPECT_TRUE(r.vres->front()->isLoaded);
    // Memory fields read back empty, false or none.
    EXPECT_EQ(r.app_build_version, "");
    EXPECT_EQ(r.ziview_api_key, "");
    EXPECT_EQ(r.ziview, "");
    EXPECT_EQ(r.session_code, "");
    EXPECT_EQ(r.session_mode, "");
    EXPECT_EQ(r.updateNotifOpt, "");
    EXPECT_EQ(r.updateNotifForce, "");
    EXPECT_FALSE(r.isDirty);
    EXPECT_FALSE(r.LobbyIsDirty());
}

// Checks the text of the backup: 17 keys in a fixed order, none besides them, a missing expiry
// written as null, and the whole readable again as a record.
TEST_F(DeviceRecordFilesTest, NoExpiryAndTheBackupReadBack) {
    auto& client = NewClient();
    Fill(*client.deviceIdentifier());
    client.deviceIdentifier()->expiry.reset();
    client.SaveDeviceIdentifier();
    client.WaitForSaves();
    auto json = Json::parse(ReadFile(BackupPath()));
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    // nlohmann::json sorts keys; the order on disk is checked on the text.
    const std::string text = ReadFile(BackupPath());
    const char* order[] = {"\"slug\"", "\"shortCode\"", "\"longCode\"", "\"name\"", "\"model\"", "\"friendly_model\"",
                           "\"owner\"", "\"auth_token\"", "\"viewer_type\"", "\"lowBatteryThres\"", "\"vres\"",
                           "\"brandedLobby\"", "\"expiry\"", "\"hasBeenBound\"", "\"ls_display_name\"",
                           "\"owner_full_name\"", "\"autojoinLS\""};
    std::size_t at = 0;
    for (const char* key : order) {
        // Each search starts at the hit before it, so a key that stands only ahead of that point
        // is not found. The colon right after the name keeps a value with the same text from
        // matching.
        std::size_t found = text.find(std::string(key) + ":", at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
    // The search above would not notice an extra key; the count of the parsed object does.
    EXPECT_EQ(keys.size(), std::size(order));
    EXPECT_TRUE(json["expiry"].is_null());
    EXPECT_EQ(json.find("isDirty"), json.end());

    // The token in the file is protected, so reading it back needs a vault with the key file of
    // the same data folder.
    binding::TokenVault vault(binding::TokenVault::KeyPathFor(dataDir.string()));
    std::string error;
    auto image = binding::DeviceRecordImage::FromJson(json, error);
    ASSERT_TRUE(image) << error;
    auto back = image->ToRecord(vault);
    EXPECT_FALSE(back->expiry);
    EXPECT_EQ(back->auth_token, kToken);
}

TEST_F(DeviceRecordFilesTest, TheTokenIsNeverInEitherFileInClear) {
    auto& client = NewClient();
    Fill(*client.deviceIdentifier());
    client.SaveDeviceIdentifier();
    client.WaitForSaves();
    EXPECT_EQ(ReadFile(BinaryPath()).find(kToken), std::string::npos);
    EXPECT_EQ(ReadFile(BackupPath()).find(kToken), std::string::npos);
    // Guards against a token that is simply missing: the mark shows that a protected form was
    // written.
    EXPECT_NE(ReadFile(BackupPath()).find(binding::TokenVault::kMark), std::string::npos);
}

TEST_F(DeviceRecordFilesTest, AClearTokenFromAnOlderFileIsProtectedAtTheNextSave) {
    // Files as an older build wrote them, the token in clear.
    binding::DeviceRecordImage old;
    // The image is filled by hand and not through the client, so the token reaches both files
    // without passing the vault.
    old.longCode = kCode;
    old.auth_token = kToken;
    old.vres = std::make_shared<binding::VreList>();
    content::Zirko::Serializer::Save(BinaryPath(), old);
    WriteFile(BackupPath(), old.ToJson().dump());

    auto& client = NewClient();
    client.LoadLocalDeviceIdentifier();
    EXPECT_EQ(client.deviceIdentifier()->auth_token, kToken);
    client.SaveDeviceIdentifier();
    client.WaitForSaves();
    EXPECT_EQ(ReadFile(BinaryPath()).find(kToken), std::string::npos);
    EXPECT_EQ(ReadFile(BackupPath()).find(kToken), std::string::npos);
    // Loading once more shows that the protected form opens to the same token as the clear one
    // did.
    client.LoadLocalDeviceIdentifier();
    EXPECT_EQ(client.deviceIdentifier()->auth_token, kToken);
}

// The device code is the gate for the whole save: without it neither file may appear, nor the
// preference that holds the code.
TEST_F(DeviceRecordFilesTest, ARecordWithoutDeviceCodeIsNeverSaved) {
    auto& client = NewClient();
    client.deviceIdentifier()->slug = "s";
    client.SaveDeviceIdentifier();
    client.WaitForSaves();
    EXPECT_FALSE(std::filesystem::exists(BinaryPath()));
    EXPECT_FALSE(std::filesystem::exists(BackupPath()));
    EXPECT_FALSE(prefs->HasKey(BindingServiceClientV2::kLongCodeKey));
}

TEST_F(DeviceRecordFilesTest, LoadFallbacks) {
    struct Row {
        const char* name;
        bool binary;        // a binary file exists
        bool binaryGood;    // and it reads
        bool backup;        // a backup exists
        bool backupGood;    // and it reads
        bool secondary;     // the client was given a save-state name
        VRBH_State state;   // after the load
        const char* slug;   // of the record in use
        std::size_t failEvents;
        const char* warning;
    };
    // The backup stands in for a binary file that exists but does not read, not for one that is
    // absent: "backup alone" stays UNASSIGNED. A client with a save-state name has no fallback and
    // sends no event, even with a good backup in the same folder.
    const Row rows[] = {
        {"binary", true, true, true, true, false, VRBH_State::UNBOUND, "from-binary", 0, nullptr},
        {"bad binary, good backup", true, false, true, true, false, VRBH_State::UNBOUND, "from-backup", 1,
         "BindingHandshakeService:LoadLocalDeviceIdentifier: Loading failsafe binding"},
        {"bad binary, bad backup", true, false, true, false, false, VRBH_State::UNASSIGNED, "", 1,
         "BindingHandshakeService:LoadLocalDeviceIdentifier: failsafe binding failed"},
        {"backup alone", false, false, true, true, false, VRBH_State::UNASSIGNED, "", 0, nullptr},
        {"nothing", false, false, false, false, false, VRBH_State::UNASSIGNED, "", 0, nullptr},
        {"secondary with a bad file", true, false, true, true, true, VRBH_State::UNASSIGNED, "", 0, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The client is shut down before the folder is emptied, so that nothing from the row
        // before still works on its files.
        Shutdown();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Launch();
        const std::string binary = row.secondary ? DataFile("secondary.dat") : BinaryPath();
        if (row.binary) {
            binding::DeviceRecordImage image;
            image.slug = "from-binary";
            image.longCode = kCode;
            image.vres = std::make_shared<binding::VreList>();
            if (row.binaryGood) content::Zirko::Serializer::Save(binary, image);
            else WriteFile(binary, "ZRK damaged");
        }
        if (row.backup) {
            binding::DeviceRecordImage image;
            image.slug = "from-backup";
            image.longCode = kCode;
            WriteFile(BackupPath(), row.backupGood ? image.ToJson().dump() : std::string("{\"slug\": 4"));
        }
        prefs->SetString(BindingServiceClientV2::kLongCodeKey, kCode);  // the tracker's user id
        auto& client = NewClient();
        // Must come before the load, since the name decides which file is read.
        if (row.secondary) client.SetSaveStateName("secondary.dat");
        // Cleared after the client is made, so only the warnings and events of the load itself are
        // counted.
        logs->Clear();
        analyticsClient->tracks.clear();
        client.LoadLocalDeviceIdentifier();
        EXPECT_EQ(client.state(), row.state);
        EXPECT_EQ(client.deviceIdentifier()->slug, row.slug);
        EXPECT_EQ(analyticsClient->Count("DeserializeFail"), row.failEvents);
        if (row.failEvents) {
            const auto& e = analyticsClient->tracks.front();
            EXPECT_EQ(e.properties, Json::parse(R"({"category":"Binding","label":"Warning","value":0})"));
        }
        if (row.warning) {
            EXPECT_TRUE(logs->Contains(engine::LogLevel::Warning, row.warning));
        }
        EXPECT_FALSE(logs->Contains(kToken));
    }
}

// The loaded flags are reset only as long as the first-deserialize preference has not been
// written. The file here was made without a client, so no save has written the preference and the
// first load does the reset.
TEST_F(DeviceRecordFilesTest, TheFirstLoadEverMarksEveryExperienceNotLoaded) {
    binding::DeviceRecordImage image;
    image.longCode = kCode;
    image.vres = std::make_shared<binding::VreList>();
    auto vre = std::make_shared<content::VRE>();
    vre->isLoaded = true;
    vre->loadProgress = 4;
    image.vres->push_back(vre);
    content::Zirko::Serializer::Save(BinaryPath(), image);

    auto& client = NewClient();
    client.LoadLocalDeviceIdentifier();
    EXPECT_FALSE(client.deviceIdentifier()->vres->front()->isLoaded);
    EXPECT_EQ(client.deviceIdentifier()->vres->front()->loadProgress, 0.0f);
    // The default of 1 stands for a missing key, so a 0 proves that the load wrote it.
    EXPECT_EQ(prefs->GetInt(BindingServiceClientV2::kFirstDeserializeKey, 1), 0);

    // Nothing was saved in between, so the file still says loaded, and this time the flag is left
    // as stored.
    client.LoadLocalDeviceIdentifier();
    EXPECT_TRUE(client.deviceIdentifier()->vres->front()->isLoaded) << "a later load keeps the stored flags";
}

TEST_F(DeviceRecordFilesTest, ASecondaryClientWritesOnlyItsOwnFile) {
    auto& client = NewClient();
    client.SetSaveStateName("standalone.dat");
    Fill(*client.deviceIdentifier());
    client.SaveDeviceIdentifier();
    client.WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(DataFile("standalone.dat")));
    EXPECT_FALSE(std::filesystem::exists(BinaryPath()));
    EXPECT_FALSE(std::filesystem::exists(BackupPath()));
}

// Holds the writer of one file at its next job until released.
class WriteGate {
public:
    // The hook runs on the writer's thread and keeps a pointer to this gate. It must be taken off
    // with SetBeforeJobForTesting({}) before the gate goes out of scope; the tests do so once
    // WaitForSaves() has returned.
    explicit WriteGate(binding::RecordFileWriter& writer) {
        writer.SetBeforeJobForTesting([this] {
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            // The wait gives the mutex up while it sleeps, so Open() can take it. The condition
            // also covers an Open() that came first.
            changed_.wait(lock, [this] { return open_; });
        });
    }
    void WaitHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    // The gate stays open from here on, so later jobs pass through without a stop.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool open_ = false;
};

// Three saves but two writes: "first" is already in flight, "second" waits behind it and "third"
// takes its place. One job is dropped, and the file ends with the newest name.
TEST_F(DeviceRecordFilesTest, TheNewestSnapshotWinsAndSupersededOnesAreDropped) {
    auto& client = NewClient();
    Fill(*client.deviceIdentifier());
    // Gives the writer that the client itself uses for this path, so a hook set here also holds
    // the client's saves.
    auto writer = binding::RecordFileWriter::For(client.VRC_SAVE_PATH, "save_binding");
    WriteGate gate(*writer);
    client.deviceIdentifier()->name = "first";
    client.SaveDeviceIdentifier();
    gate.WaitHeld();  // the first write is in flight
    client.deviceIdentifier()->name = "second";
    client.SaveDeviceIdentifier();
    client.deviceIdentifier()->name = "third";
    client.SaveDeviceIdentifier();
    gate.Open();
    client.WaitForSaves();
    writer->SetBeforeJobForTesting({});
    EXPECT_EQ(writer->jobsDropped(), 1u);

    // Another client reads the file, so the name cannot come from the first one's memory.
    auto& reader = NewClient();
    reader.LoadLocalDeviceIdentifier();
    EXPECT_EQ(reader.deviceIdentifier()->name, "third");
}

// The write was taken up before the drop and finishes after it. The file has to be removed later
// still, or the finished write would bring it back.
TEST_F(DeviceRecordFilesTest, ADropDuringAWriteLeavesNoFile) {
    auto& client = NewClient();
    Fill(*client.deviceIdentifier());
    auto writer = binding::RecordFileWriter::For(client.VRC_SAVE_PATH, "save_binding");
    WriteGate gate(*writer);
    client.SaveDeviceIdentifier();
    gate.WaitHeld();
    // Has to return while the write is held, as Open() comes only afterwards; a drop that waited
    // for the writer would hang here.
    client.DropDeviceIdentifier();
    EXPECT_EQ(client.state(), VRBH_State::UNASSIGNED);
    gate.Open();
    client.WaitForSaves();
    writer->SetBeforeJobForTesting({});
    EXPECT_FALSE(std::filesystem::exists(BinaryPath()));
    EXPECT_TRUE(client.deviceIdentifier()->longCode.empty());
}

TEST_F(DeviceRecordFilesTest, AStaleTemporaryLeavesTheRecordReadable) {
    auto& client = NewClient();
    Fill(*client.deviceIdentifier());
    client.SaveDeviceIdentifier();
    client.WaitForSaves();
    WriteFile(BinaryPath() + ".tmp", "half a write");
    WriteFile(BackupPath() + ".tmp", "{\"slug\":");
    // The folder already had its first client, so making this one does not clear the temporaries,
    // and the load meets them.
    auto& reader = NewClient();
    reader.LoadLocalDeviceIdentifier();
    EXPECT_EQ(reader.deviceIdentifier()->slug, "dev-slug");
    // And the next save goes through the stale temporary.
    reader.deviceIdentifier()->name = "again";
    reader.SaveDeviceIdentifier();
    reader.WaitForSaves();
    reader.LoadLocalDeviceIdentifier();
    EXPECT_EQ(reader.deviceIdentifier()->name, "again");
}

TEST_F(DeviceRecordFilesTest, TheFirstClientOfAFolderRemovesTemporariesAKilledRunLeft) {
    WriteFile(BinaryPath() + ".tmp", "half a write");
    WriteFile(BackupPath() + ".tmp", "{\"slug\":");
    // The clean-up happens while the client is made, before it loads or saves, so both temporaries
    // have to exist by then.
    auto& client = NewClient();
    EXPECT_FALSE(std::filesystem::exists(BinaryPath() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(BackupPath() + ".tmp"));
    // A later client of the same files shares the writers and leaves a
    // temporary alone, since it may belong to a write in flight.
    WriteFile(BinaryPath() + ".tmp", "in flight");
    NewClient();
    EXPECT_TRUE(std::filesystem::exists(BinaryPath() + ".tmp"));
    EXPECT_NE(&client, nullptr);
}

// Save and drop follow each other without a wait, so the delete may meet a backup write that is
// still pending. It has to win over that write and leave the binary file alone.
TEST_F(DeviceRecordFilesTest, DropBackupDeletesTheBackupOnly) {
    auto& client = NewClient();
    Fill(*client.deviceIdentifier());
    client.SaveDeviceIdentifier();
    client.DropBackupDeviceIdentifier();
    client.WaitForSaves();
    EXPECT_TRUE(std::filesystem::exists(BinaryPath()));
    EXPECT_FALSE(std::filesystem::exists(BackupPath()));
}

}  // namespace
}  // namespace bindingtest
