/*
 * Keeps a tree of keys and typed values in two SQLite tables, reached over one connection per
 * process. Each public call normalizes its key path and works under a Session, which locks the
 * process-wide mutex and opens the store when needed. Changes go through Write, which wraps them
 * in a transaction that commits only if every step succeeded. The mutex is not recursive, so code
 * that holds a Session must use the helpers taking a connection, not the public functions. The
 * typed getters and setters are thin layers over QueryValue and SetValue.
 */
#include "registry.h"

#include "fileio.h"
#include "folders.h"

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry {

namespace {

// A writer holds the store for a few milliseconds; wait well beyond that.
constexpr int kBusyTimeoutMs = 10000;

// Runs at every open, hence IF NOT EXISTS. NOCASE on path, key and value name makes spellings that
// differ in ASCII case collide in the primary keys. Nothing ties vals to keys, so code that
// deletes a key must clear both tables itself.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  hive INTEGER NOT NULL,
  path TEXT NOT NULL COLLATE NOCASE,
  parent TEXT NOT NULL COLLATE NOCASE,
  name TEXT NOT NULL,
  PRIMARY KEY(hive, path));
CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(hive, parent);
CREATE TABLE IF NOT EXISTS vals(
  hive INTEGER NOT NULL,
  key TEXT NOT NULL COLLATE NOCASE,
  name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(hive, key, name));
)sql";

// Shared by all threads of the process; db and owner are touched only with mutex held. owner is
// the process that opened db, which is how a forked child notices that the connection is
// inherited.
struct Store {
    std::mutex mutex;
    sqlite3* db = nullptr;
    pid_t owner = 0;
};

Store& TheStore()
{
    static Store store;
    return store;
}

// The file is created private before SQLite sees it; SQLite gives its WAL and
// shared-memory files the same mode.
bool PrepareFile(const std::string& path)
{
    int fd = OpenRegularFile(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return false;
    // The mode given at opening applies only to a newly created file and is narrowed by the umask,
    // so an existing file is brought to the private mode here.
    bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

// Opens the store file; error receives SQLite's code of a failure.
sqlite3* OpenStoreFile(const std::string& path, int& error)
{
    sqlite3* db = nullptr;
    // There is no create flag, so the file must already exist: PrepareFile has to run first.
    error = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (error == SQLITE_OK) {
        // Set before the statements below, since switching the journal mode and creating tables
        // can meet another program's lock.
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // SQLite reads the file lazily, so one that is no database usually shows here and not at
        // the open above.
        error = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        if (error == SQLITE_OK)
            error = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    }
    if (error == SQLITE_OK)
        return db;
    // A failed open can still hand back a connection that must be closed; closing null does
    // nothing.
    sqlite3_close(db);
    return nullptr;
}

// Opens the store, replacing a damaged file at most once; null when that fails too.
sqlite3* OpenStore()
{
    if (!MakeFolders(ConfigFolder()))
        return nullptr;
    std::string path = StorePath();
    if (!PrepareFile(path))
        return nullptr;
    int error = SQLITE_OK;
    sqlite3* db = OpenStoreFile(path, error);
    // Only damage leads to a replacement. Other errors, such as a lock held too long, return null
    // and leave the file untouched.
    if (db || (error != SQLITE_NOTADB && error != SQLITE_CORRUPT))
        return db;
    // A damaged store would keep every setting from being saved: it is kept
    // aside for inspection and a new one started.
    if (::rename(path.c_str(), (path + ".damaged").c_str()) != 0)
        return nullptr;
    ::unlink((path + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    // The old WAL and shared-memory files had to go first, as they belong to the file moved aside
    // and not to this new one.
    return PrepareFile(path) ? OpenStoreFile(path, error) : nullptr;
}

// The connection of this process. A child made by fork opens its own and
// leaves its parent's alone (closing it would drop the parent's locks).
class Session {
public:
    // Holds the mutex for the whole life of the session, so statements and transactions must be
    // declared after it: they are then destroyed first, still under the lock.
    Session() : lock_(TheStore().mutex)
    {
        Store& store = TheStore();
        if (store.db && store.owner != ::getpid())
            store.db = nullptr;
        // A failed open leaves db null, so the next session tries again.
        if (!store.db) {
            store.db = OpenStore();
            store.owner = ::getpid();
        }
        db_ = store.db;
    }
    // Null when the store could not be opened; Statement and Transaction accept that and report
    // failure.
    sqlite3* db() const { return db_; }

private:
    std::lock_guard<std::mutex> lock_;
    sqlite3* db_ = nullptr;
};

// Owns one prepared statement. If preparing fails, stmt_ stays null, binding has no effect and
// Step reports an error, so callers need to check only the outcome of the step.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (db)
            sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& Bind(int index, int value)
    {
        sqlite3_bind_int(stmt_, index, value);
        return *this;
    }
    Statement& Bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as a freshly normalized
        // path may be bound.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int index, const void* data, std::size_t size)
    {
        // A null pointer would bind SQL NULL, which the data column refuses; empty data therefore
        // gets a non-null pointer with length 0.
        sqlite3_bind_blob(stmt_, index, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }
    std::string Text(int column) const
    {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, sqlite3_column_bytes(stmt_, column)) : std::string();
    }
    int Int(int column) const { return sqlite3_column_int(stmt_, column); }
    std::vector<uint8_t> Blob(int column) const
    {
        auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
        // SQLite returns a null pointer for an empty blob, which becomes an empty vector.
        return data ? std::vector<uint8_t>(data, data + sqlite3_column_bytes(stmt_, column)) : std::vector<uint8_t>();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// One write transaction; rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db)
    {
        // IMMEDIATE takes the write lock up front, so waiting for another writer happens here and
        // a change that reads before it writes cannot fail halfway on upgrading its lock.
        begun_ = db && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction()
    {
        if (begun_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool begun() const { return begun_; }
    bool Commit()
    {
        if (!begun_)
            return false;
        // Cleared first so that the destructor does not roll back a second time.
        begun_ = false;
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        // A failed COMMIT can leave the transaction open, and on this shared connection the next
        // BEGIN would then fail.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    sqlite3* db_;
    bool begun_ = false;
};

// "\Software\\Zentova\" -> "Software\Zentova".
std::string Normalize(const std::string& key)
{
    std::string out;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string::npos)
            end = key.size();
        // Empty pieces, from leading, trailing or doubled separators, are dropped; a key of
        // separators alone becomes the empty path, the root of the hive.
        if (end > start) {
            if (!out.empty())
                out += '\\';
            out.append(key, start, end - start);
        }
        start = end + 1;
    }
    return out;
}

// "A\B\C" gives "A\B"; a single name gives the empty path, so top-level keys are listed as
// children of the root.
std::string ParentOf(const std::string& path)
{
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool KeyExistsIn(sqlite3* db, int hive, const std::string& path)
{
    // The root has no row of its own; it exists whenever the store is open.
    if (path.empty())
        return db != nullptr;
    Statement s(db, "SELECT 1 FROM keys WHERE hive=? AND path=?");
    s.Bind(1, hive).Bind(2, path);
    return s.Step() == SQLITE_ROW;
}

bool CreateKeyIn(sqlite3* db, int hive, const std::string& path)
{
    // Inserts one row per level, outermost first. For "Software\Zentova", end is 8 and the row is
    // "Software" with an empty parent; then end is npos and the row is "Zentova" below "Software".
    // Levels already present are ignored and keep their spelling.
    for (std::size_t end = 0; end != std::string::npos && !path.empty();) {
        end = path.find('\\', end + 1);
        std::string part = path.substr(0, end);
        std::string parent = ParentOf(part);
        Statement s(db, "INSERT OR IGNORE INTO keys(hive, path, parent, name) VALUES(?, ?, ?, ?)");
        s.Bind(1, hive).Bind(2, part).Bind(3, parent).Bind(4, part.substr(parent.empty() ? 0 : parent.size() + 1));
        if (!s.Run())
            return false;
    }
    return true;
}

// Runs a change in its own transaction.
template <typename Change> bool Write(Change change)
{
    Session session;
    Transaction t(session.db());
    // A change that returns false skips the commit, and the destructor of t rolls back whatever it
    // did.
    return t.begun() && change(session.db()) && t.Commit();
}

std::vector<std::string> Names(const char* sql, Hive hive, const std::string& key)
{
    Session session;
    std::vector<std::string> names;
    Statement s(session.db(), sql);
    s.Bind(1, static_cast<int>(hive)).Bind(2, Normalize(key));
    while (s.Step() == SQLITE_ROW)
        names.push_back(s.Text(0));
    return names;
}

} // namespace

std::string StorePath() { return ConfigFolder() + "settings.db"; }

Hive HiveFromIndex(int index) { return index == 0 ? Hive::CurrentUser : Hive::LocalMachine; }

bool CreateKey(Hive hive, const std::string& key)
{
    // Readers open their keys with this too; an existing key needs no write lock.
    if (KeyExists(hive, key))
        return true;
    // Another program may create the key between the check and this write; the ignoring insert
    // still succeeds then.
    std::string path = Normalize(key);
    return Write([&](sqlite3* db) { return CreateKeyIn(db, static_cast<int>(hive), path); });
}

bool KeyExists(Hive hive, const std::string& key)
{
    Session session;
    return KeyExistsIn(session.db(), static_cast<int>(hive), Normalize(key));
}

bool DeleteKey(Hive hive, const std::string& key)
{
    std::string path = Normalize(key);
    int h = static_cast<int>(hive);
    return Write([&](sqlite3* db) {
        // The root cannot be deleted.
        if (path.empty() || !KeyExistsIn(db, h, path))
            return false;
        // The key and everything below it: its own path, or its path and a '\'.
        std::string below = path + "\\";
        // The added separator keeps "Software\Zentova2" when "Software\Zentova" goes. Comparing a
        // prefix instead of using LIKE keeps '%' and '_' in names literal, and lower() is needed
        // because the result of substr does not carry the column's NOCASE.
        Statement keys(db,
                       "DELETE FROM keys WHERE hive=?1 AND (path=?2 OR lower(substr(path, 1, length(?3)))=lower(?3))");
        keys.Bind(1, h).Bind(2, path).Bind(3, below);
        Statement vals(db,
                       "DELETE FROM vals WHERE hive=?1 AND (key=?2 OR lower(substr(key, 1, length(?3)))=lower(?3))");
        vals.Bind(1, h).Bind(2, path).Bind(3, below);
        return keys.Run() && vals.Run();
    });
}

std::vector<std::string> SubKeys(Hive hive, const std::string& key)
{
    return Names("SELECT name FROM keys WHERE hive=? AND parent=? ORDER BY rowid", hive, key);
}

std::vector<std::string> ValueNames(Hive hive, const std::string& key)
{
    return Names("SELECT name FROM vals WHERE hive=? AND key=? ORDER BY rowid", hive, key);
}

std::optional<Value> QueryValue(Hive hive, const std::string& key, const std::string& name)
{
    Session session;
    Statement s(session.db(), "SELECT type, data FROM vals WHERE hive=? AND key=? AND name=?");
    s.Bind(1, static_cast<int>(hive)).Bind(2, Normalize(key)).Bind(3, name);
    if (s.Step() != SQLITE_ROW)
        return std::nullopt;
    return Value{static_cast<ValueType>(s.Int(0)), s.Blob(1)};
}

bool SetValue(Hive hive, const std::string& key, const std::string& name, ValueType type, const void* data,
              std::size_t size)
{
    std::string path = Normalize(key);
    int h = static_cast<int>(hive);
    return Write([&](sqlite3* db) {
        // Part of the same transaction, so a value is not stored without its key, nor a key left
        // behind when the value fails.
        if (!CreateKeyIn(db, h, path))
            return false;
        // An update keeps the value's place in the enumeration order.
        Statement s(db, "INSERT INTO vals(hive, key, name, type, data) VALUES(?, ?, ?, ?, ?) "
                        "ON CONFLICT(hive, key, name) DO UPDATE SET type=excluded.type, data=excluded.data");
        s.Bind(1, h).Bind(2, path).Bind(3, name).Bind(4, static_cast<int>(type)).BindBlob(5, data, size);
        return s.Run();
    });
}

bool DeleteValue(Hive hive, const std::string& key, const std::string& name)
{
    std::string path = Normalize(key);
    return Write([&](sqlite3* db) {
        Statement s(db, "DELETE FROM vals WHERE hive=? AND key=? AND name=?");
        s.Bind(1, static_cast<int>(hive)).Bind(2, path).Bind(3, name);
        // Deleting nothing is no SQL error, so the count of changed rows tells whether the value
        // existed.
        return s.Run() && sqlite3_changes(db) > 0;
    });
}

std::optional<uint32_t> GetDword(Hive hive, const std::string& key, const std::string& name)
{
    auto v = QueryValue(hive, key, name);
    if (!v || v->type != ValueType::Dword || v->data.size() != 4)
        return std::nullopt;
    const auto& d = v->data;
    // Least significant byte first, matching SetDword whatever the machine's byte order: 258 is
    // stored as 2, 1, 0, 0 and read back as 2 + 1 * 256.
    return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

std::optional<std::string> GetString(Hive hive, const std::string& key, const std::string& name)
{
    auto v = QueryValue(hive, key, name);
    if (!v || v->type != ValueType::String)
        return std::nullopt;
    std::string text(v->data.begin(), v->data.end());
    // The text ends at its first NUL, the one it was stored with.
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

std::optional<std::vector<uint8_t>> GetBinary(Hive hive, const std::string& key, const std::string& name)
{
    auto v = QueryValue(hive, key, name);
    if (!v || v->type != ValueType::Binary)
        return std::nullopt;
    return std::move(v->data);
}

bool SetDword(Hive hive, const std::string& key, const std::string& name, uint32_t value)
{
    uint8_t d[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return SetValue(hive, key, name, ValueType::Dword, d, sizeof d);
}

bool SetString(Hive hive, const std::string& key, const std::string& name, const std::string& value)
{
    // The extra byte is the NUL that c_str() guarantees after the text, so an empty string is
    // stored as one byte.
    return SetValue(hive, key, name, ValueType::String, value.c_str(), value.size() + 1);
}

bool SetBinary(Hive hive, const std::string& key, const std::string& name, const void* data, std::size_t size)
{
    return SetValue(hive, key, name, ValueType::Binary, data, size);
}

} // namespace platform::registry
