/*
 * Checks the start-up step that logs the app version and keeps it in the preferences under
 * "curVersion". Two tests call Run directly, one with a store that counts writes and one with a
 * real file that is closed and opened again. The last lets the engine start the component, which
 * then uses the preferences from the installed platform services. IsDone turns true once the step
 * has run.
 */
#include "content/Migration.h"

#include <map>

#include <gtest/gtest.h>

#include "content/Configuration.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/Services.h"
#include "platform/PreferencesStore.h"
#include "support/TempDir.h"

using namespace content;
using engine::LogLevel;

namespace {

// Counts the writes, so a start that should write nothing can show it.
class CountingPreferences final : public platform::Preferences {
public:
    // Numbers are not kept: the getters hand back the caller's default. Only texts are stored.
    int GetInt(std::string_view, int d) const override { return d; }
    float GetFloat(std::string_view, float d) const override { return d; }
    std::string GetString(std::string_view key, std::string_view d) const override {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? std::string(d) : it->second;
    }
    // The comma expression counts the write and then reports success; the value itself is dropped.
    bool SetInt(std::string_view, int) override { return ++writes, true; }
    bool SetFloat(std::string_view, float) override { return ++writes, true; }
    bool SetString(std::string_view key, std::string_view value) override {
        ++writes;
        texts[std::string(key)] = std::string(value);
        return true;
    }
    bool HasKey(std::string_view key) const override { return texts.count(std::string(key)) > 0; }
    bool DeleteKey(std::string_view key) override { return texts.erase(std::string(key)) > 0; }
    bool DeleteAll() override { return texts.clear(), true; }
    void Save() override {}

    std::map<std::string, std::string> texts;
    // Counts calls of the three setters; deletions are not included.
    int writes = 0;
};

}  // namespace

TEST(MigrationTest, KeepsTheVersionOfTheLastStart) {
    struct Row {
        std::optional<std::string> stored;
        int writes;
    };
    // A write is due only when the stored text differs from "2.1.0". A missing key and an empty
    // text both count as different, and an equal version costs no write.
    const Row rows[] = {{std::nullopt, 1}, {"", 1}, {"2.0.8", 1}, {"2.1.0", 0}};
    for (const Row& row : rows) {
        engine::ScopedLogCapture log;
        CountingPreferences prefs;
        if (row.stored) prefs.texts["curVersion"] = *row.stored;
        Migration migration;
        EXPECT_FALSE(migration.IsDone());
        migration.Run(prefs, "2.1.0");
        EXPECT_EQ(prefs.writes, row.writes) << row.stored.value_or("(none)");
        EXPECT_EQ(prefs.texts["curVersion"], "2.1.0");
        EXPECT_EQ(migration.curVersion, "2.1.0");
        EXPECT_TRUE(migration.IsDone());
        EXPECT_TRUE(log->Contains(LogLevel::Log, "ZirkoViewer v2.1.0"));
    }
}

TEST(MigrationTest, TheNextLaunchSeesTheVersion) {
    testsupport::TempDir dir;
    std::string error;
    {
        auto prefs = platform::PreferencesStore::Open(dir.file("prefs.db"), error);
        ASSERT_NE(prefs, nullptr) << error;
        // The store goes out of scope after this block, so the value read below has to come from
        // the file.
        Migration().Run(*prefs, "3.0.0");
    }
    auto reopened = platform::PreferencesStore::Open(dir.file("prefs.db"), error);
    ASSERT_NE(reopened, nullptr) << error;
    EXPECT_EQ(reopened->GetString("curVersion"), "3.0.0");
}

TEST(MigrationTest, RunsBeforeTheFirstFrameOfItsScene) {
    CountingPreferences prefs;
    platform::Services services;
    services.preferences = &prefs;
    // Declared before the engine and so destroyed after it, which keeps the services installed
    // while the component exists.
    platform::ScopedServices scoped(services);
    engine::ManualClock clock;
    engine::Engine engine(clock);
    auto& migration = engine.CreateObject("_Scripts").AddComponent<Migration>();
    EXPECT_FALSE(migration.IsDone());
    clock.Advance(0.02);
    engine.Step();
    EXPECT_TRUE(migration.IsDone());
    EXPECT_EQ(prefs.texts["curVersion"], Configuration::AppVersion());
}
