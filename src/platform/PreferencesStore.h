#pragma once
// Preferences kept in an SQLite file in the data folder, one table of
// (key, kind, value). Keys and values are always bound as parameters, so any
// text (quotes, SQL, deep-link names) is stored verbatim. Opening the store
// again on the same file is the next launch.
#include <memory>
#include <string>

#include "platform/Preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class PreferencesStore final : public Preferences {
public:
    static constexpr const char* kFileName = "prefs.db";

    // Opens or creates the store; empty with `error` set when the file cannot
    // be opened or is not a preferences store.
    static std::unique_ptr<PreferencesStore> Open(const std::string& path, std::string& error);

    ~PreferencesStore() override;
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    bool SetInt(std::string_view key, int value) override;
    bool SetFloat(std::string_view key, float value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;
    void Save() override {}

private:
    struct DbClose {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalize {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Db = std::unique_ptr<sqlite3, DbClose>;
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

    enum class Kind : int { Int = 0, Float = 1, Text = 2 };

    PreferencesStore() = default;
    bool Prepare(Stmt& stmt, const char* sql, std::string& error);
    // Runs a bound write statement and resets it; logs a failure.
    bool Step(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
    template <class Bind>
    bool Put(std::string_view key, Kind kind, Bind bindValue);
    // Steps `select_` for the key; true when a row of `kind` is there (the
    // statement is left on the row until the caller resets it).
    bool Find(std::string_view key, Kind kind) const;

    Db db_;
    std::string path_;
    Stmt select_;
    Stmt upsert_;
    Stmt delete_;
    Stmt deleteAll_;
};

}  // namespace platform
