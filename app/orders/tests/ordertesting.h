#pragma once
// What the order tests share: Quelvar's string table and picture types, an
// order working folder of the test's own, and pictures made on the spot.
#include "gqxquelvarconfig.h"
#include "ordersendshell.h"

#include "browse/tests/browsefixtures.h"
#include "imagefiles/gqxnvqimagedocfile.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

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

// Uplinker's link, recording the calls in order.
class RecordingLink : public UploaderLink {
public:
    void SetCheckForDrders(bool check) override { calls.push_back(check ? "resume" : "pause"); }
    void Log(int level, const std::string& text) override
    {
        calls.push_back("log " + std::to_string(level) + " " + text);
    }
    void UploadOptionsChanged() override { calls.push_back("options"); }
    bool SendSelectedOrders(const std::string& list) override
    {
        calls.push_back("send " + list);
        return true;
    }
    bool IsSendingOrder() override { return sending; }
    std::vector<std::string> calls;
    bool sending = false;
};

} // namespace ordertest
