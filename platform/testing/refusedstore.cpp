/*
 * Installs and removes SQLite triggers in the settings store file, over a connection of its own.
 * RefuseStoreWrites adds three that abort matching inserts and deletes, and AllowStoreWrites drops
 * them.
 */
#include "refusedstore.h"

#include "platform/system/registry.h"

#include <sqlite3.h>

namespace zvtest {

namespace {

bool Run(const std::string& sql)
{
    // The store exists with its tables once anything was written.
    platform::registry::CreateKey(platform::registry::Hive::CurrentUser, "Software");
    sqlite3* db = nullptr;
    // Waits up to 10 seconds for a lock another connection holds. The handle is closed on failure
    // too, as a failed open can still leave one.
    bool ok = sqlite3_open_v2(platform::registry::StorePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                  SQLITE_OK &&
              sqlite3_busy_timeout(db, 10000) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

std::string Quoted(const std::string& text)
{
    // Doubles each quote as SQL requires: it's becomes 'it''s'.
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

} // namespace

bool RefuseStoreWrites(const std::string& keyPrefix)
{
    // row: NEW or OLD; column: the key path of the table.
    auto under = [&](const char* row, const char* column) {
        // For the prefix Software\Zentova this compares the first 16 characters of the key path,
        // so everything below that key matches too.
        return std::string(row) + ".hive = 0 AND substr(" + row + "." + column + ", 1, " +
               std::to_string(keyPrefix.size()) + ") = " + Quoted(keyPrefix) + " COLLATE NOCASE";
    };
    auto trigger = [](const char* name, const char* when, const std::string& condition) {
        return std::string("CREATE TRIGGER ") + name + " " + when + " WHEN " + condition +
               " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    };
    // Old triggers go first, since creating one under an existing name fails; a second call thus
    // replaces the prefix.
    return AllowStoreWrites() && Run(trigger("refuse_keys", "BEFORE INSERT ON keys", under("NEW", "path")) +
                                     trigger("refuse_values", "BEFORE INSERT ON vals", under("NEW", "key")) +
                                     trigger("refuse_deletes", "BEFORE DELETE ON keys", under("OLD", "path")));
}

bool AllowStoreWrites()
{
    return Run("DROP TRIGGER IF EXISTS refuse_keys; DROP TRIGGER IF EXISTS refuse_values;"
               "DROP TRIGGER IF EXISTS refuse_deletes;");
}

} // namespace zvtest
