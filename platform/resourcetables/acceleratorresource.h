#pragma once
// Accelerator tables: keys that run commands while a frame shows the menu of
// the same resource id, also keys that no menu item shows.
#include <vector>

namespace platform {

struct Accelerator {
    const char* keys; // portable key sequence text: "Ctrl+Y", "Ctrl+Num++", "Alt+="
    unsigned command;
};

void RegisterAcceleratorResource(unsigned id, std::vector<Accelerator> keys);
// The accelerators of table id, or null when none is registered.
const std::vector<Accelerator>* FindAcceleratorResource(unsigned id);

} // namespace platform
