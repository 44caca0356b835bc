/*
 * Checks how the image application starts its tile memory, ends it again and refuses to start, and
 * then its zoom table, recent filters, filter lookup and document creation. Machine replaces the
 * real memory and disk figures, so budgets and spill sizes can be computed by hand and compared
 * with TmmGetStats. Tests that start the application call Machine first, because InitInstance
 * reads those figures. The manager and its spill file outlive a single object, so a test that
 * starts them also ends them, through ExitInstance or TmmStop.
 */
#include "gqxprintdialog.h"
#include "testimageapplication.h"
#include "tilememorystartup.h"

#include "imaging/tiles/tmmglue.h"
#include "platform/docview/doctemplate.h"
#include "platform/files/folders.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/memory.h"
#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

const platform::StringTable& quelvar_strings();

namespace {

constexpr uint64_t MB = 1024 * 1024;

// Pins the machine: memory and free space of every file system.
void Machine(uint64_t memoryBytes, uint64_t freeBytes)
{
    // The lambdas copy both numbers, because they are called after this function has returned.
    SetMachineSource({[=] { return memoryBytes; }, [=](const std::string&) { return freeBytes; }});
}

bool SpillFileExists() { return std::filesystem::exists(TmmSpillFilePath()); }

// Makes a parameter block for AddRecentFilter. It comes from platform::Allocate and is not freed
// by the tests, so the list has to take it over. The extra byte is for the terminator.
void* Parameters(const char* text)
{
    void* block = platform::Allocate(std::strlen(text) + 1);
    std::strcpy(static_cast<char*>(block), text);
    return block;
}

} // namespace

TEST(ImageApplicationStartUp, BudgetFollowsTheMachinesMemory)
{
    // The first two values fit 70 percent of the memory in KB less 2560, cut to a whole number:
    // 65536 * 0.7 - 2560 gives 43315. For 4 MB that would be 307, so the lower limit of 3072
    // applies, and for 512 MB the upper limit of 65535, the largest value 16 bits hold.
    struct Case {
        uint64_t memory;
        uint16_t budgetKB;
    } cases[] = {{64 * MB, 43315}, {32 * MB, 20377}, {4 * MB, 3072}, {512 * MB, 65535}, {0, 3072}};
    for (const Case& c : cases) {
        EXPECT_EQ(TileMemoryBudgetKB(c.memory), c.budgetKB) << c.memory;
        Machine(c.memory, 100 * MB);
        // Called again in each pass without a stop in between; the running manager has to give way
        // to the new limit.
        ASSERT_EQ(StartTileMemory(nullptr), 0);
        // The limit is counted in tiles of 48 KB and rounded down: 43315 / 48 is 902.
        EXPECT_EQ(TmmGetStats().residentLimit, c.budgetKB / 48) << c.memory;
    }
    TmmStop();
    // Multiplying so large a number before dividing would wrap around and could give a small
    // budget.
    EXPECT_EQ(TileMemoryBudgetKB(UINT64_MAX), 65535) << "no overflow";
}

TEST(ImageApplicationStartUp, SpillFileKeepsUpTo4MBFreeAndStartsWithUpTo4MBOfTheRest)
{
    // Of 6000 KB, 4096 stay free and the file starts with the remaining 1904. With 3000 everything
    // is reserved and nothing is left. With 100000 the rest would be 95904, which is cut to 4096.
    struct Case {
        uint64_t freeKB;
        uint32_t reserveKB, initialKB;
    } cases[] = {{6000, 4096, 1904}, {3000, 3000, 0}, {1024, 1024, 0}, {100000, 4096, 4096}};
    for (const Case& c : cases) {
        const SpillSpace space = SpillSpaceFor(c.freeKB);
        EXPECT_EQ(space.reserveKB, c.reserveKB) << c.freeKB;
        EXPECT_EQ(space.initialKB, c.initialKB) << c.freeKB;
        // The table is in KB, while Machine takes bytes.
        Machine(64 * MB, c.freeKB * 1024);
        ASSERT_EQ(StartTileMemory(nullptr), 0) << c.freeKB;
        // Whole tiles only: 1904 / 48 gives 39. With a start size of 0 the file is still created,
        // as the next check shows.
        EXPECT_EQ(TmmGetStats().spill[0].sizeTiles, c.initialKB / 48);
        EXPECT_TRUE(SpillFileExists());
    }
    TmmStop();
    EXPECT_FALSE(SpillFileExists());
}

TEST(ImageApplicationStartUp, StartsTheManagerAndStopsItFirstAtExit)
{
    Machine(64 * MB, 100 * MB);
    TestImageApplication app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(TmmGetStats().started);
    EXPECT_EQ(TmmGetStats().residentLimit, 43315 / 48);
    // rfind with start 0 can only match at the beginning, so this tests that the path lies under
    // the cache folder.
    EXPECT_EQ(TmmSpillFilePath().rfind(platform::CacheFolder(), 0), 0u);
    EXPECT_TRUE(SpillFileExists());
    ASSERT_TRUE(app.CreateRecentFilters(4));
    // Gives the exit a list with an entry to clear away.
    app.AddRecentFilter(1, 2, nullptr);
    // Emptied so that the comparison below sees the entries of the exit alone.
    app.log.clear();
    app.ExitInstance();
    // The whole string is compared, which fixes the order of the shutdown as well as its steps.
    EXPECT_EQ(app.log, "tools;filters;nodes;registry deleted;recent filters;");
    EXPECT_FALSE(TmmGetStats().started);
    EXPECT_FALSE(SpillFileExists()) << "no spill file is left after exit";
}

TEST(ImageApplicationStartUp, TooLittleFreeSpaceIsReportedAndEndsTheStart)
{
    // Both the message and the expected text are loaded from the current table, so it has to be
    // set first.
    platform::SetCurrentStringTable(&quelvar_strings());
    // 900 KB is too little, while the 1024 KB in the table further up still start, so the limit
    // lies between the two.
    Machine(64 * MB, 900 * 1024);
    zvtest::ScriptedMessages messages;
    TestImageApplication app;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, std::string(platform::LoadResourceString(6001)) + " (-6001)");
    EXPECT_NE(app.log.find("hide(user);"), std::string::npos);
    EXPECT_EQ(app.log.find("tools"), std::string::npos) << "nothing after the failed step";
    EXPECT_FALSE(TmmGetStats().started);
    // ExitInstance must also cope with a start that stopped halfway.
    app.ExitInstance();
}

TEST(ImageApplicationStartUp, ASpillFileThatCannotBeMadeEndsTheStartSilently)
{
    Machine(64 * MB, 100 * MB);
    // A folder already holding that name makes creating the file fail whatever the free space is.
    std::filesystem::create_directories(TmmSpillFilePath()); // a folder where the file should go
    zvtest::ScriptedMessages messages;
    TestImageApplication app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(messages.shown.empty());
    // The registry is made after the tile memory, so a start that ends there leaves none.
    EXPECT_EQ(app.GetFilterRegistry(), nullptr);
    app.ExitInstance();
}

TEST(ImageApplication, ZoomTableHasFifteenStepsAndItsFlags)
{
    Machine(64 * MB, 100 * MB);
    TestImageApplication app;
    ASSERT_TRUE(app.InitInstance());
    GQXZoomConfig* table = GQXZoomConfig::GetInstance();
    ASSERT_EQ(table, &app.ZoomTable());
    ASSERT_EQ(table->StepCount(), 15);
    // Eight enlargements from 8:1 down to 1:1, then seven reductions to 1:8, which makes the
    // fifteen.
    const int expected[15][2] = {{8, 1}, {7, 1}, {6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1},
                                 {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(table->Step(i).numerator, expected[i][0]) << i;
        EXPECT_EQ(table->Step(i).denominator, expected[i][1]) << i;
    }
    EXPECT_EQ(table->Flag(0), 1u);
    EXPECT_EQ(table->Flag(1), 1u);
    EXPECT_EQ(table->Flag(2), 0u);
    EXPECT_EQ(table->Flag(3), 1u);
    app.ExitInstance();
}

TEST(ImageApplication, ZoomStepsThatCannotBeMadeEndTheStart)
{
    GQXZoomConfig table;
    // Missing steps and a count of 0 are both refused with 1; a failed allocation gives 3.
    EXPECT_EQ(table.SetSteps(nullptr, 3), 1);
    const GQXZoomStep one{1, 1};
    EXPECT_EQ(table.SetSteps(&one, 0), 1);
    // 0 makes the very next allocation fail. The -1 below switches this off again, without which
    // later allocations would fail too.
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(table.SetSteps(&one, 1), 3);
    platform::FailAllocationsAfter(-1);
    // After a failure the table is empty and not half filled.
    EXPECT_EQ(table.StepCount(), 0);
}

TEST(ImageApplication, RecentFiltersKeepTheNewestFour)
{
    TestImageApplication app;
    EXPECT_EQ(app.GetRecentFilterCount(), 0);
    ASSERT_TRUE(app.CreateRecentFilters(4));
    // Five entries go into a list of four: 101 is dropped and 102 to 105 remain, the oldest at
    // index 0 and the newest at index 3.
    for (uint32_t id = 1; id <= 5; ++id)
        app.AddRecentFilter(100 + id, 200 + id, Parameters(id == 5 ? "fifth" : "earlier"));
    ASSERT_EQ(app.GetRecentFilterCount(), 4);
    uint32_t command = 0, name = 0;
    void* parameters = nullptr;
    ASSERT_TRUE(app.GetRecentFilter(0, &command, &name, &parameters));
    EXPECT_EQ(command, 102u) << "the first one added was dropped";
    EXPECT_EQ(name, 202u);
    // An output the caller does not want may be null.
    ASSERT_TRUE(app.GetRecentFilter(3, &command, nullptr, &parameters));
    EXPECT_EQ(command, 105u);
    EXPECT_STREQ(static_cast<char*>(parameters), "fifth");

    // The order 102, 103, 104, 105 becomes 103, 104, 105, 102.
    app.TouchRecentFilter(0);
    ASSERT_TRUE(app.GetRecentFilter(3, &command, nullptr, nullptr));
    EXPECT_EQ(command, 102u) << "touching the oldest makes it the newest";
    ASSERT_TRUE(app.GetRecentFilter(0, &command, nullptr, nullptr));
    EXPECT_EQ(command, 103u);

    for (int index : {4, -1}) {
        // Marker values, to show that a refused index leaves all three outputs as they were.
        command = name = 77;
        parameters = &command;
        EXPECT_FALSE(app.GetRecentFilter(index, &command, &name, &parameters)) << index;
        EXPECT_EQ(command, 77u);
        EXPECT_EQ(name, 77u);
        EXPECT_EQ(parameters, &command);
    }
    // An index outside the list is ignored, so 103 is still the oldest afterwards.
    app.TouchRecentFilter(4);
    app.TouchRecentFilter(-1);
    ASSERT_TRUE(app.GetRecentFilter(0, &command, nullptr, nullptr));
    EXPECT_EQ(command, 103u);
}

TEST(ImageApplication, FiltersAreFoundThroughTheRegistry)
{
    Machine(64 * MB, 100 * MB);
    TestImageApplication app;
    bool alternate = false;
    unsigned name = 0;
    // The registry is made in InitInstance; before that a lookup has to return null and not use
    // it.
    EXPECT_EQ(app.FindFilter(32900, &alternate, &name), nullptr) << "no registry yet";
    ASSERT_TRUE(app.InitInstance());
    EXPECT_NE(app.FindFilter(32900, &alternate, &name), nullptr);
    EXPECT_TRUE(alternate);
    EXPECT_EQ(name, 4711u);
    EXPECT_EQ(app.FindFilter(1, &alternate, &name), nullptr);
    app.ExitInstance();
}

TEST(ImageApplication, NewImageDocumentHandsTheImageToTheEditor)
{
    Machine(64 * MB, 100 * MB);
    TestImageApplication app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.FindDocTemplate(0x1000C), nullptr) << "picture types select the editor's template";
    // Not deleted here, since NewImageDocument passes this very pointer on to the editor.
    GQXImage* image = app.CreateImage();
    ASSERT_TRUE(app.NewImageDocument(image, 0));
    EXPECT_EQ(app.editor.pending, image);
    EXPECT_EQ(app.editor.documents, 1);
    EXPECT_EQ(app.FindDocTemplate(GQXImageApplication::kImageDocumentType)->GetDocuments().size(), 1u);
    app.ExitInstance();
}

TEST(ImageApplication, WorkImagesAreTileImagesAndTheColoursBlackAndWhite)
{
    int argc = 1;
    char name[] = "base";
    char* argv[] = {name, nullptr};
    // The base class itself and not the test subclass, so its own defaults are checked. It is not
    // started, which none of these calls needs.
    GQXImageApplication app(argc, argv);
    GQXImage* image = app.CreateImage();
    EXPECT_NE(dynamic_cast<GQXTmmImage*>(image), nullptr);
    // This image was handed to no document, so the test has to delete it.
    delete image;
    const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
    EXPECT_EQ(std::memcmp(app.GetForegroundColour(), black, 3), 0);
    EXPECT_EQ(std::memcmp(app.GetBackgroundColour(), white, 3), 0);
    EXPECT_EQ(app.GetRegistryCompany(), "Norvale Prismark");
    // Pictures print through a print dialog; other documents have none.
    std::unique_ptr<GQXPrintDialog> dialog(app.CreatePrintDialog(GQXImageApplication::kImageDocumentType));
    EXPECT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetPrintDC(), nullptr) << "no printer before the dialog ran";
    std::unique_ptr<GQXPrintDialog> picture(app.CreatePrintDialog(0x1000C));
    EXPECT_NE(picture, nullptr) << "a picture type of the family";
    EXPECT_EQ(std::unique_ptr<GQXPrintDialog>(app.CreatePrintDialog(0x20000)), nullptr);
}
