#pragma once
// The sound layer: plays a sound file without waiting for it, as a program's
// "play this WAV asynchronously" request. A new sound stops the one playing.
// Tests install a player that only records what it was asked to play.
#include <string>

namespace platform {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing path; false when it cannot start.
    virtual bool PlayFile(const std::string& path) = 0;
    // The short warning sound of a refused action.
    virtual void Beep() = 0;
};

// Installs a player (not owned); null restores the system's. Returns the one before.
SoundPlayer* SetSoundPlayer(SoundPlayer* player);
// Plays path through the installed player.
bool PlaySoundFile(const std::string& path);
// Sounds the warning beep through the installed player.
void MessageBeep();

} // namespace platform
