/*
 * Keeps typed preferences in one SQLite table, where each row carries a kind number beside its
 * value. Open prepares four statements that live as long as the store. The typed getters read
 * through Find, while writes end in Step, the setters by way of Put. Since calls share the
 * statements, a ResetOnExit in each public call frees the row and the bindings before the next
 * one. A getter that meets a missing key, another kind or a number out of range answers the
 * caller's default.
 */
#include "platform/PreferencesStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cmath>
#include <limits>

#include "engine/Debug.h"

namespace platform {

namespace {

// The value column has no declared type, so SQLite keeps what was bound: the text "12" stays text.
// An existing table with other columns passes here and fails when the statements are prepared.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
constexpr const char* kSelect = "SELECT kind, value FROM preferences WHERE key = ?1";
// The kind is replaced along with the value: SetInt and then SetString on one key leave a single
// text row, and GetInt then answers its default.
constexpr const char* kUpsert =
    "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM preferences WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM preferences";

// A null pointer would bind SQL NULL, so empty texts get a real one.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    const char* data = text.empty() ? "" : text.data();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call. The
    // explicit length means no terminator is needed.
    return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Must be declared before the first bind, so that each return path resets the statement. A
// statement left on a row refuses new bindings and keeps its read lock. Results are copied out
// before the destructor runs.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~ResetOnExit() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

}  // namespace

void PreferencesStore::DbClose::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void PreferencesStore::StmtFinalize::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

std::unique_ptr<PreferencesStore> PreferencesStore::Open(const std::string& path, std::string& error) {
    std::unique_ptr<PreferencesStore> store(new PreferencesStore());
    store->path_ = path;
    // The store holds the device's code: made for its owner alone (SQLite
    // gives its journal the same mode), and one an older build left open to
    // others is closed. An in-memory store (":memory:") has no file.
    if (!path.empty() && path.front() != ':') {
        // The mode counts only when the file is created here; SQLite then finds an empty file and
        // treats it as a new database. O_NOFOLLOW makes a symbolic link as the last path piece an
        // error.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = "cannot open the preferences store " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        struct stat st {};
        // Mode 0644 & 077 gives 044, so the file is narrowed to 0600; 0600 gives 0 and is left
        // alone. A failed fchmod does not stop the opening.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
        ::close(fd);
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // SQLite usually returns a handle even when opening fails. Taking it before the check gets it
    // closed, and the message below can still be read from it.
    store->db_.reset(raw);
    if (rc != SQLITE_OK) {
        error = "cannot open the preferences store " + path + ": " +
                (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    // Waits up to about a second for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(raw, 1000);
    char* message = nullptr;
    // SQLite reads the file lazily, so one that is not a database is normally noticed here and not
    // at the open call.
    if (sqlite3_exec(raw, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot open the preferences store " + path + ": " + (message ? message : sqlite3_errmsg(raw));
        sqlite3_free(message);
        return nullptr;
    }
    if (!store->Prepare(store->select_, kSelect, error) || !store->Prepare(store->upsert_, kUpsert, error) ||
        !store->Prepare(store->delete_, kDelete, error) || !store->Prepare(store->deleteAll_, kDeleteAll, error))
        return nullptr;
    return store;
}

PreferencesStore::~PreferencesStore() {
    // Statements go before the connection.
    select_.reset();
    upsert_.reset();
    delete_.reset();
    deleteAll_.reset();
}

bool PreferencesStore::Prepare(Stmt& stmt, const char* sql, std::string& error) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
        error = "cannot open the preferences store " + path_ + ": " + sqlite3_errmsg(db_.get());
        sqlite3_finalize(raw);
        return false;
    }
    stmt.reset(raw);
    return true;
}

// The reset is left to the caller's ResetOnExit, which runs after the message is read. Deleting a
// key that is not there also ends in SQLITE_DONE, so it counts as success.
bool PreferencesStore::Step(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    engine::Debug::LogWarning("Preferences: cannot " + std::string(what) + " \"" + std::string(key) +
                              "\": " + sqlite3_errmsg(db_.get()));
    return false;
}

// Binds key and kind as parameters 1 and 2 and leaves 3 to the callback, which runs before Put
// returns; a lambda may therefore hold a view of the caller's text.
template <class Bind>
bool PreferencesStore::Put(std::string_view key, Kind kind, Bind bindValue) {
    sqlite3_stmt* stmt = upsert_.get();
    ResetOnExit reset(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK || sqlite3_bind_int(stmt, 2, static_cast<int>(kind)) != SQLITE_OK ||
        bindValue(stmt, 3) != SQLITE_OK) {
        engine::Debug::LogWarning("Preferences: cannot store \"" + std::string(key) + "\": " +
                                  sqlite3_errmsg(db_.get()));
        return false;
    }
    return Step(stmt, "store", key);
}

// Does not reset the statement, so the caller needs its ResetOnExit in place first and may read
// column 1 only after true.
bool PreferencesStore::Find(std::string_view key, Kind kind) const {
    sqlite3_stmt* stmt = select_.get();
    if (BindText(stmt, 1, key) != SQLITE_OK) return false;
    if (sqlite3_step(stmt) != SQLITE_ROW) return false;
    return sqlite3_column_int(stmt, 0) == static_cast<int>(kind);
}

int PreferencesStore::GetInt(std::string_view key, int defaultValue) const {
    ResetOnExit reset(select_.get());
    if (!Find(key, Kind::Int) || sqlite3_column_type(select_.get(), 1) != SQLITE_INTEGER) return defaultValue;
    sqlite3_int64 v = sqlite3_column_int64(select_.get(), 1);
    // The value is read as 64 bits first, so a stored 3000000000 gives the default instead of
    // wrapping to a negative int.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(v);
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    ResetOnExit reset(select_.get());
    if (!Find(key, Kind::Float)) return defaultValue;
    switch (sqlite3_column_type(select_.get(), 1)) {
        case SQLITE_NULL:
            // SQLite keeps a NaN as NULL.
            return std::numeric_limits<float>::quiet_NaN();
        case SQLITE_FLOAT:
        case SQLITE_INTEGER: {
            double d = sqlite3_column_double(select_.get(), 1);
            // A finite 1e39 is beyond float and gives the default; an infinity passes through
            // unchanged.
            if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                return defaultValue;
            return static_cast<float>(d);
        }
        default:
            return defaultValue;
    }
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
    ResetOnExit reset(select_.get());
    if (!Find(key, Kind::Text) || sqlite3_column_type(select_.get(), 1) != SQLITE_TEXT)
        return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_.get(), 1));
    // Asked after sqlite3_column_text, so the count belongs to the UTF-8 form; zeros inside the
    // text survive.
    int bytes = sqlite3_column_bytes(select_.get(), 1);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

bool PreferencesStore::SetInt(std::string_view key, int value) {
    return Put(key, Kind::Int, [value](sqlite3_stmt* s, int i) { return sqlite3_bind_int(s, i, value); });
}

bool PreferencesStore::SetFloat(std::string_view key, float value) {
    return Put(key, Kind::Float,
               [value](sqlite3_stmt* s, int i) { return sqlite3_bind_double(s, i, static_cast<double>(value)); });
}

bool PreferencesStore::SetString(std::string_view key, std::string_view value) {
    return Put(key, Kind::Text, [value](sqlite3_stmt* s, int i) { return BindText(s, i, value); });
}

// Ignores the kind, so a key can be present while a getter of another kind still answers its
// default.
bool PreferencesStore::HasKey(std::string_view key) const {
    ResetOnExit reset(select_.get());
    return BindText(select_.get(), 1, key) == SQLITE_OK && sqlite3_step(select_.get()) == SQLITE_ROW;
}

bool PreferencesStore::DeleteKey(std::string_view key) {
    sqlite3_stmt* stmt = delete_.get();
    ResetOnExit reset(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK) return false;
    return Step(stmt, "delete", key);
}

bool PreferencesStore::DeleteAll() {
    ResetOnExit reset(deleteAll_.get());
    return Step(deleteAll_.get(), "delete", "all keys");
}

}  // namespace platform
