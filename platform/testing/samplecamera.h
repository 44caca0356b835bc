#pragma once
// Sample pictures and camera folders for the tests of the simulated camera
// and of what drives it (link zvsimcamera).
#include "testhome.h"

#include "platform/camkit/cameradescription.h"
#include "platform/camkit/jpegthumbnail.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zvtest {

// A JPEG picture of a colour gradient; seed tells pictures apart.
inline std::string SampleJpeg(int width, int height, int seed)
{
    std::vector<uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            p[0] = uint8_t(x * 255 / width + seed);
            p[1] = uint8_t(y * 255 / height);
            p[2] = uint8_t(seed * 40);
        }
    std::vector<uint8_t> jpeg = platform::camkit::EncodeJpeg(rgb.data(), width, height, 85);
    return std::string(jpeg.begin(), jpeg.end());
}

struct SampleFile {
    std::string name; // may name a file in a subfolder ("DCIM/A.JPG"); folders are made
    std::string content;
};

// A camera folder in the test home holding files and, unless empty, a description.
inline std::string MakeCameraFolder(const std::string& name, const std::vector<SampleFile>& files,
                                    const std::string& description = {})
{
    std::string folder = TestHome() + name;
    ::mkdir(folder.c_str(), 0755);
    for (const SampleFile& f : files) {
        for (std::size_t slash = f.name.find('/'); slash != std::string::npos; slash = f.name.find('/', slash + 1))
            ::mkdir((folder + "/" + f.name.substr(0, slash)).c_str(), 0755);
        WriteFile(folder + "/" + f.name, f.content);
    }
    if (!description.empty())
        WriteFile(folder + "/" + platform::camkit::kCameraDescriptionFile, description);
    return folder;
}

} // namespace zvtest
