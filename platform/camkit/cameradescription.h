#pragma once
// What a simulated camera is, read from the small text file ".camera" in its
// folder: one "name = value" a line, blank lines and lines starting with "#"
// ignored. A value in double quotes keeps its blanks ("DC2 "). Every name is
// optional; without the file the camera is the default below.
//
//   type = KD90              the camera type text the kit reports (cameratypes.h)
//   maker = KESTRIN DIGITAL  the maker text
//   id = STUDIO 1            the device identifier (up to 63 characters)
//   battery = 100            battery level; 1 to 5 is too low
//   card = present           present, absent or protected (write-protected)
//   card size = 67108864     bytes; without it the card has the file system's free room
//   fastest speed = 5        the fastest speed code (1 to 6) the camera answers at
//   quality = 2              the compression setting, and the quality of every picture
#include <cstdint>
#include <optional>
#include <string>

namespace platform::camkit {

inline constexpr const char* kCameraDescriptionFile = ".camera";

enum class CardState { Present, Absent, Protected };

struct CameraDescription {
    std::string type = "KD90";
    std::string maker = "KESTRIN DIGITAL";
    std::string id = "SIMULATED";
    int battery = 100;
    CardState card = CardState::Present;
    std::optional<uint64_t> cardSize;
    int fastestSpeed = 5;
    int quality = 2;
};

// Reads a description text; false with `problem` naming the line and what is
// wrong with it.
bool ParseCameraDescription(const std::string& text, CameraDescription& description, std::string& problem);

} // namespace platform::camkit
