#pragma once
// "roll.dat": how far the upload of one order got, so that an interrupted roll
// resumes. One run of XML without white space:
// <?xml version="1.0"?><RollData><Version>1.0</Version><HeaderSent>..
#include "platform/files/flushbehind.h"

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
// False when the file is missing, unreadable or lacks a piece.
bool Read(const std::string& path, RollState& state);

// Keeps one roll's file while the roll is sent. Each state replaces the last
// one whole: in place when the file already has the new bytes' length, else
// through a safe save. A state is in the file when Write returns and its flush
// to the disk runs on behind the caller (the next transfer need not wait for
// the disk): of a state written in place, its data; of a safe save, the rename
// (the new file itself is on the disk before it replaces an old one; a first
// file has no old state to lose and flushes behind too). Settle waits until
// every state written is on the disk. When a write fails the file holds the old
// state or the new one.
class Writer {
public:
    explicit Writer(std::string path);
    // Settles.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // False when the state could not be written.
    bool Write(const RollState& state);
    // True when the last state written is on the disk; a flush that failed
    // has that state written again through a safe save.
    bool Settle();

private:
    std::string path_;
    std::string flushing_; // the bytes of the last state written in place
    platform::FlushBehind flush_;
};

} // namespace rollstatefile
