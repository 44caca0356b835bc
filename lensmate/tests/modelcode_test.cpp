/*
 * Checks the model code worked out from type texts and the features that follow from a code. Both
 * tests are tables run against free functions, so no camera or kit is needed. A row's `current`
 * shows whether the function decided or handed the old code back.
 */
#include "modelcode.h"

#include "platform/camkit/cameratypes.h"

#include <gtest/gtest.h>

using namespace lensmate;

TEST(ModelCode, FromTypeTexts)
{
    struct Case {
        const char* type;
        int current;
        int code;
    };
    const Case cases[] = {
        {"KD60", 0, 6}, {"KD70", 0, 7}, {"KD80", 0, 8}, {"KD90", 0, 9}, {"KDA0", 0, 10}, {"KDB0", 0, 11},
        {"DC25", 0, 3}, {"DC35", 0, 3}, {"DC05", 0, 3}, {"DC45", 0, 4}, {"DC95", 0, 4}, // digit before the 5
        {"DC2 ", 0, 2}, {"DC12 ", 0, 2},
        {"VPC-X1", 0, 5}, {"SXC", 0, 5}, {"PX-100", 0, 12},
        {"KD60 ", 0, 0},  // exact texts only
        {"XY25", 7, 7},   // unknown: the code stays
        {"", 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelCodeForType(c.type, c.current), c.code) << '"' << c.type << '"';
    // Round trip: the type text that the kit's table gives for a code must lead back to that same
    // code, for 2 to 12.
    for (int code = 2; code <= 12; ++code)
        EXPECT_EQ(ModelCodeForType(platform::camkit::CameraTypeOfModel(code), 0), code) << code;
}

TEST(ModelCode, FeaturesByCode)
{
    struct Case {
        int code;
        bool records, dateFormat, upload, folders, lcd, resets;
    };
    // The rows sit around the limits: 2 and 3 for records, 8 and 9 for folders, with 5 and 12 as
    // the exceptions inside the upload range.
    const Case cases[] = {
        {0, false, false, false, false, false, false}, {2, false, true, false, false, false, false},
        {3, true, true, true, false, true, false},     {5, true, true, false, false, false, true},
        {8, true, true, true, false, true, true},      {9, true, true, true, true, true, false},
        {12, true, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(HasPictureRecords(c.code), c.records);
        EXPECT_EQ(HasLcdDateFormat(c.code), c.dateFormat);
        EXPECT_EQ(OffersUpload(c.code), c.upload);
        EXPECT_EQ(HasFolders(c.code), c.folders);
        EXPECT_EQ(MayHaveLcdControl(c.code), c.lcd);
        EXPECT_EQ(ResetsAfterCancel(c.code), c.resets);
    }
}
