#pragma once
// A sound player for tests: plays nothing, keeps every path it was asked to
// play and counts the beeps.
#include "platform/ui/sound.h"

#include <string>
#include <vector>

namespace zvtest {

class RecordingSound final : public platform::SoundPlayer {
public:
    RecordingSound() { platform::SetSoundPlayer(this); }
    ~RecordingSound() override { platform::SetSoundPlayer(nullptr); }
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;

    bool PlayFile(const std::string& path) override
    {
        played.push_back(path);
        return true;
    }

    void Beep() override { ++beeps; }

    std::vector<std::string> played;
    int beeps = 0;
};

} // namespace zvtest
