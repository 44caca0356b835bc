#pragma once
// Makes the settings store refuse every write at or below one key, as a full
// disk or a locked-down store would, so that tests can see how a program
// takes a refused write. Triggers in the store file do it: what the program
// runs is the real store code.
#include <string>

namespace zvtest {

// Refuses writes of the current user's keys and values whose path starts with
// `keyPrefix` (ignoring case); true once in place.
bool RefuseStoreWrites(const std::string& keyPrefix);
// Lets every write through again.
bool AllowStoreWrites();

} // namespace zvtest
