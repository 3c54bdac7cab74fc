/*
 * Checks that typed key-value settings written to an SQLite file come back unchanged. Most tests
 * write through one store, let it close at the end of a scope, and read through a second one on
 * the same path, so the answers must come from the file and not from memory. Each test has its own
 * temporary folder, so no key leaks from one to another. The last test covers paths that cannot be
 * opened as a store.
 */
#include "platform/PreferencesStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "support/TempDir.h"

using platform::PreferencesStore;

namespace {

// Reports a failed open with its message but still returns the null pointer, because EXPECT does
// not stop the test. Callers therefore assert the result before they use it.
std::unique_ptr<PreferencesStore> OpenStore(const std::string& path) {
    std::string error;
    auto store = PreferencesStore::Open(path, error);
    EXPECT_TRUE(store) << error;
    return store;
}

// Joins the prefix and the index, so Key('f', 0) is "f0" and Key('i', 0) is "i0". The two number
// tables can share one store without overwriting each other.
std::string Key(char prefix, std::size_t i) {
    std::string key(1, prefix);
    key.append(std::to_string(i));
    return key;
}

}  // namespace

TEST(PreferencesStoreTest, ValuesSurviveTheNextLaunch) {
    testsupport::TempDir dir;
    const std::string path = dir.file(PreferencesStore::kFileName);
    {
        auto prefs = OpenStore(path);
        ASSERT_TRUE(prefs);
        EXPECT_TRUE(prefs->SetString("curVersion", "2.0.8"));
        EXPECT_TRUE(prefs->SetInt("DismissUpdateFlag", 1));
        EXPECT_TRUE(prefs->SetFloat("scale", 1.25f));
        EXPECT_TRUE(prefs->SetInt("heatmap-dispatch-rate", 4));
        // The second write to the same key must replace the first. The later read passes 4 as its
        // default, so neither a stale row nor a missing one could give 9.
        EXPECT_TRUE(prefs->SetInt("heatmap-dispatch-rate", 9));
    }
    auto prefs = OpenStore(path);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->GetString("curVersion"), "2.0.8");
    EXPECT_EQ(prefs->GetInt("DismissUpdateFlag"), 1);
    EXPECT_EQ(prefs->GetFloat("scale"), 1.25f);
    EXPECT_EQ(prefs->GetInt("heatmap-dispatch-rate", 4), 9);
    EXPECT_TRUE(prefs->HasKey("curVersion"));
}

TEST(PreferencesStoreTest, WritesGoThroughWithoutSave) {
    testsupport::TempDir dir;
    const std::string path = dir.file(PreferencesStore::kFileName);
    auto writer = OpenStore(path);
    ASSERT_TRUE(writer);
    writer->SetString("LastKnownIP", "0.0.0.0");
    // A second connection sees it while the first is still open and never saved.
    auto reader = OpenStore(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetString("LastKnownIP"), "0.0.0.0");
}

TEST(PreferencesStoreTest, DefaultsForMissingKeysAndOtherKinds) {
    testsupport::TempDir dir;
    auto prefs = OpenStore(dir.file(PreferencesStore::kFileName));
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->GetInt("missing", 1), 1);
    EXPECT_EQ(prefs->GetInt("missing"), 0);
    EXPECT_EQ(prefs->GetFloat("missing", 4.5f), 4.5f);
    EXPECT_EQ(prefs->GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(prefs->GetString("missing"), "");
    EXPECT_FALSE(prefs->HasKey("missing"));

    // A key holds one kind at a time. The text "12" is not parsed as a number, so both numeric
    // reads fall back to their default of -1.
    prefs->SetString("k", "12");
    EXPECT_EQ(prefs->GetInt("k", -1), -1);
    EXPECT_EQ(prefs->GetFloat("k", -1.0f), -1.0f);
    // Writing an int under the same key replaces the text and its kind. The text read now gives
    // its default, and the float read does not convert 12 to 12.0.
    prefs->SetInt("k", 12);
    EXPECT_EQ(prefs->GetString("k", "none"), "none");
    EXPECT_EQ(prefs->GetFloat("k", -1.0f), -1.0f);
    EXPECT_EQ(prefs->GetInt("k"), 12);
    // An empty text is a stored value and differs from a missing key, so the fallback must not
    // appear.
    prefs->SetString("empty", "");
    EXPECT_TRUE(prefs->HasKey("empty"));
    EXPECT_EQ(prefs->GetString("empty", "fallback"), "");
}

TEST(PreferencesStoreTest, KeysAndTextsAreStoredVerbatim) {
    // Each text serves as a key and as a value, so quoting, wildcards, embedded nulls and length
    // are tried on both sides. The explicit length 10 keeps the null and the six letters after it,
    // where a plain literal would end at "nul".
    const std::string texts[] = {
        "it's",
        "\"quoted\"",
        "'; DROP TABLE preferences; --",
        "x' OR '1'='1",
        "Robert'); DELETE FROM preferences WHERE ('1'='1",
        "%_*?[]",
        "ünïcödé ✓",
        std::string("nul\0inside", 10),
        std::string(5000, 'L'),
        "",
    };
    testsupport::TempDir dir;
    const std::string path = dir.file(PreferencesStore::kFileName);
    {
        auto prefs = OpenStore(path);
        ASSERT_TRUE(prefs);
        // An unrelated row that would vanish if one of the texts ran as SQL and emptied the table.
        prefs->SetInt("sentinel", 42);
        for (const auto& t : texts) {
            EXPECT_TRUE(prefs->SetString(t, t));
            EXPECT_TRUE(prefs->SetString("value-of-" + t, "v:" + t));
        }
    }
    auto prefs = OpenStore(path);
    ASSERT_TRUE(prefs);
    for (const auto& t : texts) {
        SCOPED_TRACE(t.substr(0, 40));
        EXPECT_EQ(prefs->GetString(t, "missing"), t);
        EXPECT_EQ(prefs->GetString("value-of-" + t, "missing"), "v:" + t);
    }
    EXPECT_EQ(prefs->GetInt("sentinel"), 42);
    // "nul\0inside" is its own key, not "nul".
    EXPECT_FALSE(prefs->HasKey("nul"));
    // Keys are compared with regard to case: only "it's" was stored.
    EXPECT_FALSE(prefs->HasKey("IT'S"));
}

TEST(PreferencesStoreTest, NumbersKeepTheirValues) {
    const float floats[] = {0.1f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    testsupport::TempDir dir;
    const std::string path = dir.file(PreferencesStore::kFileName);
    {
        auto prefs = OpenStore(path);
        ASSERT_TRUE(prefs);
        for (std::size_t i = 0; i < std::size(floats); ++i) prefs->SetFloat(Key('f', i), floats[i]);
        for (std::size_t i = 0; i < std::size(ints); ++i) prefs->SetInt(Key('i', i), ints[i]);
        prefs->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    }
    auto prefs = OpenStore(path);
    ASSERT_TRUE(prefs);
    // Compares bit patterns because -0.0f == 0.0f is true and would hide a lost sign. The default
    // 7 is in neither table, so a missing row cannot pass for a stored value.
    for (std::size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(prefs->GetFloat(Key('f', i), 7.0f)),
                  std::bit_cast<std::uint32_t>(floats[i]))
            << floats[i];
    for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(prefs->GetInt(Key('i', i), 7), ints[i]);
    // NaN is unequal to itself, so it is kept out of the table and checked with isnan.
    EXPECT_TRUE(std::isnan(prefs->GetFloat("nan", 7.0f)));
}

TEST(PreferencesStoreTest, DeleteKeyAndDeleteAllPersist) {
    testsupport::TempDir dir;
    const std::string path = dir.file(PreferencesStore::kFileName);
    {
        auto prefs = OpenStore(path);
        ASSERT_TRUE(prefs);
        prefs->SetInt("a", 1);
        prefs->SetInt("b", 2);
        prefs->SetString("c", "3");
        EXPECT_TRUE(prefs->DeleteKey("a"));
        // Deleting a key that was never set counts as success.
        EXPECT_TRUE(prefs->DeleteKey("never-set"));
        prefs->Save();
    }
    {
        auto prefs = OpenStore(path);
        ASSERT_TRUE(prefs);
        EXPECT_FALSE(prefs->HasKey("a"));
        EXPECT_EQ(prefs->GetInt("b"), 2);
        // No Save follows here, so the deletion has to reach the file by itself or when the store
        // closes.
        EXPECT_TRUE(prefs->DeleteAll());
    }
    auto prefs = OpenStore(path);
    ASSERT_TRUE(prefs);
    EXPECT_FALSE(prefs->HasKey("b"));
    EXPECT_FALSE(prefs->HasKey("c"));
    // The store must still accept writes after everything in it has been deleted.
    EXPECT_TRUE(prefs->SetInt("b", 5));
    EXPECT_EQ(prefs->GetInt("b"), 5);
}

TEST(PreferencesStoreTest, AFailedOpenIsAClearError) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("folder"));
    { std::ofstream(dir.file("garbage.db"), std::ios::binary) << std::string(4096, 'g'); }
    {
        // Someone else's database with a table of the same name.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("foreign.db").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE preferences (name TEXT, data BLOB)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Four causes in order: no parent folder, a folder in place of a file, bytes that are no
    // database, and a valid database whose table has other columns. SQLite reads the file lazily,
    // so for the last two a successful sqlite3_open proves nothing and Open has to look at the
    // content.
    const std::string paths[] = {dir.file("missing-folder/prefs.db"), dir.file("folder"), dir.file("garbage.db"),
                                 dir.file("foreign.db")};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(PreferencesStore::Open(path, error));
        EXPECT_NE(error.find("cannot open the preferences store"), std::string::npos) << error;
    }
}
