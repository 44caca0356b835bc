#pragma once
// What the order tests share: Quelvar's string table and picture types, an
// order working folder of the test's own, and pictures made on the spot.
#include "browsefixtures.h"
#include "gqxnvqimagedocfile.h"
#include "gqxquelvarconfig.h"
#include "resourcestrings.h"
#include "testhome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ordertest {

class OrderTest : public ::testing::Test {
protected:
    OrderTest()
    {
        browsetest::RegisterPictureTypes();
        RegisterFileType(GQXNVQImageDocFile::CreateGQXNVQImageDocFile, FileTypeNVQ, "NVQ Images (*.nvq)", ".nvq",
                         "NVQ File Format");
        folder = zvtest::TestHome() + "orders/";
        ::mkdir(folder.c_str(), 0700);
        pictures = zvtest::TestHome() + "pictures/";
        ::mkdir(pictures.c_str(), 0700);
    }

    browsetest::QuelvarStrings strings;
    std::string folder;
    std::string pictures;
};

} // namespace ordertest
