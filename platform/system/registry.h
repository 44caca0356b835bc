#pragma once
// The settings store: registry-style keys holding typed values, kept in one
// SQLite file per user ($XDG_CONFIG_HOME/Zentova/settings.db, mode 0600).
// Quelvar and Uplinker use it at the same time: every change is one
// transaction, readers never block the writer (WAL), and a busy store is
// waited for rather than failed.
//
// Key paths are names separated by '\' ("Software\Zentova\Quelvar"); key and
// value names ignore ASCII case, as on the original platform, and keep the case
// they were created with. Both hives live in the same per-user file: nothing
// here is machine-wide, so the "local machine" hive is simply a second tree.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::registry {

enum class Hive { CurrentUser = 0, LocalMachine = 1 };

// The value types the programs store, with their original numbers.
enum class ValueType : uint32_t { String = 1, Binary = 3, Dword = 4 };

struct Value {
    ValueType type;
    std::vector<uint8_t> data;
};

// 0 for the current user, anything else for the local machine.
Hive HiveFromIndex(int index);

// Creates the key and its missing parents; false when the store cannot be used.
bool CreateKey(Hive hive, const std::string& key);
bool KeyExists(Hive hive, const std::string& key);
// Deletes the key with its values and every key below it; false when it does not exist.
bool DeleteKey(Hive hive, const std::string& key);
// Names of the keys directly below key, and of its values, in creation order.
std::vector<std::string> SubKeys(Hive hive, const std::string& key);
std::vector<std::string> ValueNames(Hive hive, const std::string& key);

// The value, or nothing when the key or the value does not exist.
std::optional<Value> QueryValue(Hive hive, const std::string& key, const std::string& name);
// Writes the value, creating the key when missing.
bool SetValue(Hive hive, const std::string& key, const std::string& name, ValueType type, const void* data,
              std::size_t size);
bool DeleteValue(Hive hive, const std::string& key, const std::string& name);

// Typed helpers: nothing when the value is missing or of another type.
std::optional<uint32_t> GetDword(Hive hive, const std::string& key, const std::string& name);
// A string value without its terminating NUL.
std::optional<std::string> GetString(Hive hive, const std::string& key, const std::string& name);
std::optional<std::vector<uint8_t>> GetBinary(Hive hive, const std::string& key, const std::string& name);
bool SetDword(Hive hive, const std::string& key, const std::string& name, uint32_t value);
// Stored with its terminating NUL, as string values always were.
bool SetString(Hive hive, const std::string& key, const std::string& name, const std::string& value);
bool SetBinary(Hive hive, const std::string& key, const std::string& name, const void* data, std::size_t size);

// The path of the store file of this user.
std::string StorePath();

} // namespace platform::registry
