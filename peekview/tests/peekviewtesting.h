#pragma once
// What the Peekview tests share: the program started as a user starts it
// (private home, scripted message boxes, a recording sound player) and
// pictures made through the library, as another program would make them.
#include "dib.h"
#include "nvqdoc.h"
#include "peekviewapp.h"

#include "platform/testing/recordingsound.h"
#include "platform/testing/scriptedmessages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pvtest {

struct PictureSpec {
    std::string caption = "A caption";
    std::string description = "A description";
    std::string sound;
    int sharpen = 0;
    unsigned thumbnails = 0xFFFF;
    int width = 64;
    int height = 48;
    int seed = 0;
};

struct Program {
    std::string file;
    char name[9] = "peekview";
    char* argv[3] = {name, nullptr, nullptr};
    int argc;
    zvtest::ScriptedMessages messages;
    zvtest::RecordingSound sound;
    CPeekviewApp app;

    // Starts the program, with a file on its command line when one is given.
    explicit Program(const char* file = nullptr);
    ~Program();

    // Opens path as the File menu would; null when it failed.
    CNvqDoc* Open(const std::string& path);
    // Makes a picture named name in the temporary folder and opens it.
    CNvqDoc* OpenNew(const std::string& name, const PictureSpec& spec = {});
    // The texts shown so far, in order.
    std::vector<std::string> Shown() const;
    // Ends the open document's frames and runs pending deletions.
    static void Settle();
};

// A 24-bit bitmap of width x height whose pixels follow a gradient of seed.
peekview::HDIB MakeDib(int width, int height, int seed = 0, int bits = 24);
// The block's bytes.
std::vector<std::uint8_t> Bytes(peekview::HDIB dib);

// Writes an NVQ picture through the library's class (method 3, quality 65).
void MakeNvq(const std::string& path, const PictureSpec& spec = {});
// The library's own decode of path as a bitmap block's bytes (sharpened by amount).
std::vector<std::uint8_t> LibraryDecode(const std::string& path, int sharpen = 0);
std::vector<std::uint8_t> LibraryThumbnail(const std::string& path, unsigned mask);

std::string Temp(const std::string& name);
std::string ReadAll(const std::string& path);
// Runs a shell command; its standard output.
std::string Shell(const std::string& command);

} // namespace pvtest
