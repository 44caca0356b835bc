#pragma once
// The camera type texts the kit reports for the cameras it knows. Six models
// report one exact four-character text; one two-letter family tells its
// models apart by the last two characters; two prefixes mark one model and a
// third prefix another. The camera control works its model codes out of
// these (lensmate/modelcode.h); the simulated camera reports them.
#include <string_view>

namespace platform::camkit {

struct ExactCameraType {
    const char* type;
    int model;
};
inline constexpr ExactCameraType kExactCameraTypes[] = {{"KD60", 6}, {"KD70", 7}, {"KD80", 8},
                                                         {"KD90", 9}, {"KDA0", 10}, {"KDB0", 11}};

// The family whose texts end in "5" (the digit before it picks the model) or
// in "2 ".
inline constexpr std::string_view kCameraTypeFamily = "DC";
inline constexpr std::string_view kModel5TypePrefixes[] = {"VPC", "SXC"};
inline constexpr std::string_view kModel12TypePrefix = "PX-";

// A type text the kit reports for a model code from 2 to 12; empty for others.
const char* CameraTypeOfModel(int model);

} // namespace platform::camkit
