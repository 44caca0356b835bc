#pragma once
// "roll.dat": how far the upload of one order got, so that an interrupted roll
// resumes. One run of XML without white space:
// <?xml version="1.0"?><RollData><Version>1.0</Version><HeaderSent>..
#include <cstdint>
#include <string>

struct RollState {
    bool headerSent = false;
    bool orderComplete = false;
    std::string guid; // 36 characters, no braces
    int32_t rollId = 0;
    int16_t numImages = 0;
    int16_t numUploaded = 0;
};

namespace rollstatefile {

// The bytes of the file for a state.
std::string Format(const RollState& state);
// Replaces the file whole and durably: in place when the file already has the
// new bytes' length, else through a safe save. When it fails the file holds
// the old state or the new one, whole.
bool Write(const std::string& path, const RollState& state);
// False when the file is missing, unreadable or lacks a piece.
bool Read(const std::string& path, RollState& state);

} // namespace rollstatefile
