#pragma once
// Making sure Uplinker runs when Quelvar starts, and binding its automation
// object for the rest of the run.
#include <memory>
#include <string>

class NVQCommClient;

namespace uploadprogram {

// Process checks after a start: one at once, then one every 100 ms.
inline constexpr int kProcessChecks = 101;
inline constexpr unsigned kProcessCheckPauseMs = 100;
// How long a seen process may take to own the automation object's name.
inline constexpr unsigned kNameWaitMs = 10000;
inline constexpr unsigned kNameCheckPauseMs = 50;

// Starts the program folder's Uplinker unless it runs, waits until its process
// is seen and its object's name is owned, and binds the object into link.
// False when the process was never seen: Quelvar cannot go on (kCannotConnectUplinker
// first). A process that does not answer gives that message and no link; true.
bool StartUploadProgram(const std::string& programFolder, std::unique_ptr<NVQCommClient>& link);

} // namespace uploadprogram
