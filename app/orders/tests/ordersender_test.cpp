/*
 * Runs the sending of an order from end to end on real folders under the test home, with scripted
 * answers in place of windows and a link that records its calls. Add puts a picture into the
 * working folder and rewrites its list record; Send rescans the folder into the shell's catalog
 * and calls OnSend. The tests then read the order folder, order.dat, the messages and the link
 * calls. Answers have to be queued before Send, because the shell hands them out while OnSend
 * runs. The clock is fixed, so folder names that carry the date can be written as literals.
 */
#include "cordercatalogmanager.h"
#include "orderlist.h"
#include "ordersender.h"
#include "ordersendshell.h"
#include "ordertesting.h"

#include "framework/settings/scramblekey.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/tests/bmpfixtures.h"
#include "imaging/image/gqxmemoryimage.h"
#include "nvqlib/exports/bitmapinfo.h"
#include "nvqlib/picture/nvqformat.h"
#include "platform/files/folders.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/scriptedmessages.h"
#include "uplinker/orderfolders.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sys/inotify.h>

namespace {

using browsetest::WriteJpeg;
using platform::MessageAnswer;

// 2024-03-05 12:00 UTC.
constexpr std::time_t kNow = 1709640000;

// One AskPrintRule call as recorded. The item is held by file name, so a test can check it after
// the catalog was scanned again without relying on the item pointer.
struct PrintRuleQuestion {
    int mode;
    std::string item;
    std::string message;
};

// Answers the road's questions from a script and records what it asked.
class ScriptedShell : public OrderSendShell {
public:
    // The body runs after all members are initialised, so folder_ is ready for the scan although
    // it is declared last. This first scan also leaves refreshes at 1, not 0.
    explicit ScriptedShell(const std::string& folder) : folder_(folder) { RefreshOrder(); }

    bool IsPromotionActive() override { return promotion; }
    bool RunUploadPreferences() override
    {
        calls.push_back("preferences");
        return preferencesOk;
    }
    bool RunUserInformation() override
    {
        calls.push_back("wizard");
        return wizardOk;
    }
    int AskPrintRule(int mode, GQXDocumentFile* item, const std::string& message) override
    {
        questions.push_back({mode, ItemFileName(item), message});
        // A question without a scripted answer cancels the order, so a question the test did not
        // foresee makes the send fail instead of passing unnoticed.
        if (ruleAnswers.empty())
            return kCancelOrder;
        int answer = ruleAnswers.front();
        ruleAnswers.pop_front();
        return answer;
    }
    bool ConfirmPrice(const std::array<uint32_t, 4>& quantities) override
    {
        // Recorded before the answer, so a refused price shows up too. An empty prices therefore
        // proves that the price step was not reached.
        prices.push_back(quantities);
        return priceOk;
    }
    void RefreshOrder() override
    {
        catalog.Scan(folder_.c_str(), false);
        ++refreshes;
    }
    // The comparison is exact, including case, and runs over the items of the last scan; a file
    // added since then is not found.
    GQXDocumentFile* FindItemByName(const std::string& name) override
    {
        for (GQXDocumentFile* item : catalog.Items())
            if (ItemFileName(item) == name)
                return item;
        return nullptr;
    }

    bool promotion = false;
    bool preferencesOk = true;
    bool wizardOk = true;
    bool priceOk = true;
    // One answer is taken from the front for each question. Answers left over stay for the next
    // send unless the test assigns a new queue.
    std::deque<int> ruleAnswers;
    std::vector<std::string> calls;
    std::vector<PrintRuleQuestion> questions;
    std::vector<std::array<uint32_t, 4>> prices;
    int refreshes = 0;
    COrderCatalogManager catalog;

private:
    std::string folder_;
};

// Fails one of its file operations when told to.
class FaultySender : public OrderSender {
public:
    using OrderSender::OrderSender;
    // Takes "staging", "order.dat" or "rename"; with any other text the three steps run as in the
    // base class.
    std::string failStep;
    int failEncodeAt = 0; // the n-th picture's encoder fails (from 1)

protected:
    bool MakeStagingFolder(std::string& path) override
    {
        return failStep != "staging" && OrderSender::MakeStagingFolder(path);
    }
    bool EncodeNvq(const std::string& path, BitmapInfo* header, uint8_t* bits) override
    {
        // The counter rises before the comparison, so 2 fails the second call alone and 0 matches
        // no call, the first one already giving 1. Pictures that fail before they reach the
        // encoder are not counted, and the count runs on over several sends of one sender.
        return ++encodes_ != failEncodeAt && OrderSender::EncodeNvq(path, header, bits);
    }
    bool WriteSyncedFile(const std::string& path, const std::string& content) override
    {
        return failStep != "order.dat" && OrderSender::WriteSyncedFile(path, content);
    }
    bool RenameFolder(const std::string& from, const std::string& to) override
    {
        // Sets errno as a failed rename would, so a caller that reads it does not see a stale
        // value. The base is not called, so the source folder stays on disk for the caller to deal
        // with.
        if (failStep == "rename") {
            errno = EIO;
            return false;
        }
        return OrderSender::RenameFolder(from, to);
    }

private:
    int encodes_ = 0;
};

// Rows are passed without padding, width * 3 bytes apart. The casts to int16_t limit both sides to
// 32767.
GQXMemoryImage Pattern(int width, int height)
{
    GQXMemoryImage image;
    image.Create(ModeRGB, int16_t(width), int16_t(height), nullptr);
    jpegtest::Pixels p = jpegtest::Pattern(width, height, 3);
    GQRect all {0, 0, int16_t(width), int16_t(height)};
    image.WriteRect(p.bytes.data(), width * 3, &all, ChannelsRGB, 1, 0);
    return image;
}

// A picture written by our own document file of that type.
std::string WritePicture(const std::string& path, FileTypeCode type, int width, int height)
{
    GQXMemoryImage image = Pattern(width, height);
    GQXDiskFile file {GQPathString(path.c_str())};
    std::unique_ptr<GQXDocumentFile> document = CreateDocumentFileOfType(&file, type);
    auto* picture = dynamic_cast<GQMImageDoc*>(document.get());
    // The header has to be set from the image before the pixels are written. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value; on failure the path is still
    // returned and the test goes on.
    EXPECT_TRUE(picture && picture->SetHeaderFromImage(&image) && picture->WriteImage(&image, nullptr) == 0) << path;
    return path;
}

// Makes a bitmap whose header says 4 bits per pixel, which is what brings up the colour depth
// question. The full palette of 16 is written although the pixels use only entries 1 and 2.
std::string WriteSixteenColours(const std::string& path, int width, int height)
{
    bmptest::Spec spec;
    spec.width = width;
    spec.height = height;
    spec.bits = 4;
    for (int i = 0; i < 16; ++i)
        spec.palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 7)});
    spec.colourCount = 16;
    // Two pixels share a byte, so 0x12 alternates colours 1 and 2. The row length rounds up for
    // odd widths: 5 pixels need (5 + 1) / 2 = 3 bytes.
    for (int y = 0; y < height; ++y)
        spec.rows.push_back(std::vector<uint8_t>(std::size_t((width + 1) / 2), uint8_t(0x12)));
    zvtest::WriteFile(path, bmptest::Build(spec));
    return path;
}

// RGB pixels of a rectangle of a picture file, read through its document file.
std::vector<uint8_t> PixelsOf(const std::string& path, const GQRect& rect)
{
    GQXDiskFile file {GQPathString(path.c_str())};
    std::unique_ptr<GQXDocumentFile> document = CreateDocumentFile(&file, FileTypePictureMask, true, true);
    auto* picture = dynamic_cast<GQMImageDoc*>(document.get());
    GQXMemoryImage image;
    std::vector<uint8_t> pixels(std::size_t(rect.Width()) * rect.Height() * 3);
    // The order matters: the image is created from the header read before it, and filled before
    // the rectangle is taken out. The first failure ends the chain and gives an empty vector,
    // which MeanDifference turns into a failed comparison.
    if (!picture || picture->ReadHeader(nullptr) != 0 || picture->CreateImage(&image) != 0 ||
        picture->ReadImage(&image, nullptr) != 0 ||
        image.ReadRect(pixels.data(), rect.Width() * 3, &rect, ChannelsRGB, 1) != 0)
        return {};
    return pixels;
}

// Stays at 0 by 0 with no pixels when decoding fails, so the size checks report it.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // top-down
};

Decoded DecodeNvq(const std::string& path)
{
    Decoded d;
    CNvqFormat nvq(path.c_str(), 0);
    BitmapInfo* header = nullptr;
    uint8_t* bits = nullptr;
    if (!nvq.GetBitsAndHeader(header, bits, nullptr, nullptr, 0))
        return d;
    d.width = header->bmiHeader.biWidth;
    d.height = std::abs(header->bmiHeader.biHeight);
    // DIB rows are padded to a multiple of four bytes. At 24 bits a width of 267 takes 801 bytes
    // of pixels but 804 bytes of stride, so stepping by 3 * width would shear the picture.
    std::size_t stride = DibStride(header->bmiHeader.biBitCount, std::uint64_t(d.width));
    for (int y = 0; y < d.height; ++y) {
        // The rows are read as stored bottom-up: for a height of 400, y = 0 takes stored row 399.
        // Each pixel is also turned from blue, green, red into red, green, blue, to match what
        // PixelsOf returns.
        const uint8_t* row = bits + stride * std::size_t(d.height - 1 - y);
        for (int x = 0; x < d.width; ++x)
            d.rgb.insert(d.rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    // The pixels were read straight from the decoder's buffer, so it is released only once d.rgb
    // has its own copy.
    CNvqFormat::Free(header);
    return d;
}

// Average absolute difference per colour byte: {10, 20} against {13, 19} gives (3 + 1) / 2 = 2.
// Different sizes or empty input give 1e9, so a picture that could not be read cannot pass as
// equal.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// Starts each test with a loaded configuration, an empty order and the recording helpers. The base
// class makes the folder first, since list and shell take its path in their initialisers.
class OrderSenderTest : public ordertest::OrderTest {
protected:
    OrderSenderTest() : clock(kNow), list(folder, 1), shell(folder)
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        // Load fills the fields from the store, so the values the tests need are assigned after
        // it; the other way round they would be overwritten.
        config.Load();
        config.orderFolder = folder.c_str();
        config.billFirstName = "Ada";
        // The configuration keeps the card number scrambled, so the fixture scrambles it with the
        // same settings key. The plain digits then have to come out in order.dat.
        GQString card = kCard;
        card.ScrambleWithKey(SettingsScrambleKey().CStr());
        config.cardNumber = card;
    }

    // Adds a picture (copied into the working folder) with these quantities; its name there.
    std::string Add(const std::string& source, std::array<uint32_t, 4> quantities = {0, 1, 0, 0},
                    GQRect crop = {-1, -1, -1, -1})
    {
        EXPECT_TRUE(list.AddPicture(source, true)) << source;
        OrderListContents contents;
        list.File().Read(contents);
        OrderListRecord record = contents.records.back();
        // AddPicture appends its record, so the last one belongs to this picture. Index 1 of the
        // quantities is 4 x 6 and index 3 is 8 x 12; all zeros mean archive only. A crop of -1
        // stands for none chosen, and the send works one out.
        record.quantities = quantities;
        record.crop = crop;
        list.WriteOrderRecord(record.Name(), record);
        return record.Name();
    }

    // Removes the list along with the pictures, so the next Add starts a new order. unlink does
    // not remove directories, so order folders would stay.
    void ClearOrder()
    {
        for (const std::string& name : zvtest::FilesIn(folder))
            ::unlink((folder + name).c_str());
    }

    // Without the rescan the shell's catalog would not know the pictures added since the last one,
    // and FindItemByName would return nullptr for them.
    bool Send(OrderSender& sender)
    {
        shell.RefreshOrder();
        return sender.OnSend();
    }

    // Staging folders are listed as well, so a half-built order left behind fails the checks for
    // an empty result.
    std::vector<std::string> OrderFolders() const
    {
        std::vector<std::string> names;
        for (const std::string& name : zvtest::FilesIn(folder))
            if (orderfolders::IsOrderFolderName(name) || name.rfind("Staging.", 0) == 0)
                names.push_back(name);
        return names;
    }

    std::vector<unsigned> MessageIds() const
    {
        std::vector<unsigned> ids;
        for (const platform::MessageRequest& r : messages.shown)
            ids.push_back(r.id);
        return ids;
    }

    static constexpr const char* kCard = "4111111111111111";
    // Not passed to anything: while it exists, the sender sees its fixed time, which is why the
    // order folders carry 20240305.
    zvtest::FakeClock clock;
    GQXQuelvarConfig config;
    OrderList list;
    ScriptedShell shell;
    ordertest::RecordingLink link;
    zvtest::ScriptedMessages messages;
};

TEST_F(OrderSenderTest, ThreePicturesBecomeOneOrderFolderOfCroppedPictures)
{
    Add(WriteJpeg(pictures + "a.jpg", 1200, 900));
    Add(WritePicture(pictures + "b.tif", FileTypeTIFF, 300, 400), {0, 0, 0, 0});
    Add(WritePicture(pictures + "c.nvq", FileTypeNVQ, 320, 240), {0, 0, 0, 0}, {10, 20, 250, 180});
    OrderSender sender(list, config, shell, &link);
    ASSERT_TRUE(Send(sender));

    std::string order = folder + "ORDER.20240305.0001/";
    EXPECT_EQ(zvtest::FilesIn(order), (std::vector<std::string> {"PIC01.NVQ", "PIC02.NVQ", "PIC03.NVQ", "order.dat"}));
    EXPECT_EQ(OrderFolders(), (std::vector<std::string> {"ORDER.20240305.0001"}));
    // The working folder holds nothing but the order folder now.
    EXPECT_EQ(zvtest::FilesIn(folder), (std::vector<std::string> {"ORDER.20240305.0001"}));

    struct Expect {
        const char* nvq;
        std::string source;
        GQRect crop;
    };
    // Without a chosen crop the rectangle starts at the top left with sides of 3 to 2. 1200 x 900
    // keeps its width and gets 1200 * 2 / 3 = 800 rows; 300 x 400 keeps its height and gets 400 *
    // 2 / 3 = 266.67, rounded to 267 columns. The third picture has a crop and must keep it
    // unchanged.
    const Expect expects[] = {{"PIC01.NVQ", pictures + "a.jpg", {0, 0, 1200, 800}},
                              {"PIC02.NVQ", pictures + "b.tif", {0, 0, 267, 400}},
                              {"PIC03.NVQ", pictures + "c.nvq", {10, 20, 250, 180}}};
    for (const Expect& e : expects) {
        Decoded d = DecodeNvq(order + e.nvq);
        EXPECT_EQ(d.width, e.crop.Width()) << e.nvq;
        EXPECT_EQ(d.height, e.crop.Height()) << e.nvq;
        // Compares content as well as size, so a crop of the right size taken from the wrong
        // place, or swapped colours, would show. The limit leaves room for small differences from
        // the conversion.
        EXPECT_LT(MeanDifference(d.rgb, PixelsOf(e.source, e.crop)), 6.0) << e.nvq;
    }

    struct stat st {};
    ASSERT_EQ(::stat(order.c_str(), &st), 0);
    // order.dat holds the card number in plain digits, so the folder and its files must be open to
    // the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const std::string& name : zvtest::FilesIn(order)) {
        ASSERT_EQ(::stat((order + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    std::string data = zvtest::ReadFile(order + "order.dat");
    // One picture has prints here and the count is 2; the orders below with two such pictures
    // expect 3. The archive-only pictures add nothing to it.
    EXPECT_NE(data.find("DETAIL.COUNT=2\r\n"), std::string::npos);
    EXPECT_NE(data.find("ORDER.DATE=3/5/2024\r\n"), std::string::npos);
    // The link is paused before the order is packaged and resumed at the end, so it does not look
    // for orders in between. Success is logged at level 0, a failure at level 2.
    EXPECT_EQ(link.calls, (std::vector<std::string> {"pause", "log 0 Successfully submitted order ORDER.20240305.0001 for upload",
                                                     "resume"}));
    EXPECT_EQ(MessageIds(), (std::vector<unsigned> {41481}));
    // The price is asked once, for the quantities of the whole order; the two archive-only
    // pictures contribute zeros.
    EXPECT_EQ(shell.prices, (std::vector<std::array<uint32_t, 4>> {{0, 1, 0, 0}}));
}

TEST_F(OrderSenderTest, ARemovedPictureLeavesNoGapAndASecondOrderTakesTheNextCounter)
{
    Add(WriteJpeg(pictures + "a.jpg", 800, 600));
    // An archive-only picture cropped below 160: asked about, and removed.
    Add(WriteJpeg(pictures + "b.jpg", 300, 200), {0, 0, 0, 0}, {0, 0, 150, 100});
    Add(WriteJpeg(pictures + "c.jpg", 800, 600));
    shell.ruleAnswers = {OrderSendShell::kRemove};
    // The price is refused: the order stays, two pictures left.
    shell.priceOk = false;
    OrderSender sender(list, config, shell, &link);
    ASSERT_FALSE(Send(sender));
    ASSERT_EQ(shell.questions.size(), 1u);
    EXPECT_EQ(shell.questions[0].item, "PIC02.jpg");
    EXPECT_NE(shell.questions[0].message.find("Archive"), std::string::npos);
    OrderListContents contents;
    // The removal is kept although the order was then refused. The remaining picture keeps its
    // working name PIC03; only the names in the order folder are numbered without a gap.
    ASSERT_TRUE(list.File().Read(contents));
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.records[1].Name(), "PIC03.jpg");
    EXPECT_TRUE(OrderFolders().empty());
    // The link is not even paused, since packaging starts only after the price is accepted.
    EXPECT_TRUE(link.calls.empty());

    // Takes the first counter of the day with an empty folder, so the sender has to move on to
    // 0002. The second send must ask nothing: no answers are left, and a question would cancel it.
    ASSERT_TRUE(::mkdir((folder + "ORDER.20240305.0001").c_str(), 0700) == 0);
    shell.priceOk = true;
    ASSERT_TRUE(Send(sender));
    EXPECT_EQ(zvtest::FilesIn(folder + "ORDER.20240305.0002/"),
              (std::vector<std::string> {"PIC01.NVQ", "PIC02.NVQ", "order.dat"}));
    EXPECT_NE(zvtest::ReadFile(folder + "ORDER.20240305.0002/order.dat").find("DETAIL.COUNT=3\r\n"), std::string::npos);
}

TEST_F(OrderSenderTest, PrintRuleLimitsAndAnswers)
{
    // longSide is that of the crop, not of the file. after is what the record must hold once the
    // check returns, including the cases where it must be untouched.
    struct Case {
        int longSide;
        std::array<uint32_t, 4> quantities;
        std::deque<int> answers;
        std::vector<std::string> asked; // the size names asked about, in order
        OrderSender::PrintRuleResult result;
        std::array<uint32_t, 4> after;
    };
    // The limits are tested on both sides: 4 x 6 asks at 719 but not at 720, the archive question
    // comes at 159 but not at 160. 8 x 12 still asks at 1000, where 4 x 6 no longer does. Removing
    // a size sets just its own quantity to zero, so {0, 2, 0, 1} becomes {0, 2, 0, 0}; print
    // anyway and cancel leave the record alone.
    const Case cases[] = {
        {719, {0, 1, 0, 0}, {OrderSendShell::kPrintAnyway}, {"4\" X 6\""}, OrderSender::kNoChange, {0, 1, 0, 0}},
        {720, {0, 1, 0, 0}, {}, {}, OrderSender::kNoChange, {0, 1, 0, 0}},
        {600, {1, 0, 0, 0}, {}, {}, OrderSender::kNoChange, {1, 0, 0, 0}},
        // Remove on 4 x 6, then the 8 x 12 question.
        {719, {0, 2, 0, 1}, {OrderSendShell::kRemove, OrderSendShell::kPrintAnyway}, {"4\" X 6\"", "8\" X 12\""},
         OrderSender::kQuantitiesChanged, {0, 0, 0, 1}},
        {1000, {0, 2, 0, 1}, {OrderSendShell::kRemove}, {"8\" X 12\""}, OrderSender::kQuantitiesChanged, {0, 2, 0, 0}},
        {700, {1, 1, 0, 0}, {OrderSendShell::kCancelOrder}, {"4\" X 6\""}, OrderSender::kCancelOrder, {1, 1, 0, 0}},
        {159, {0, 0, 0, 0}, {OrderSendShell::kPrintAnyway}, {"Archive"}, OrderSender::kNoChange, {0, 0, 0, 0}},
        {159, {0, 0, 0, 0}, {OrderSendShell::kRemove}, {"Archive"}, OrderSender::kRemovePicture, {0, 0, 0, 0}},
        {160, {0, 0, 0, 0}, {}, {}, OrderSender::kNoChange, {0, 0, 0, 0}},
    };
    // The file is larger than every crop in the table, so a question can only come from the crop.
    std::string name = Add(WriteJpeg(pictures + "a.jpg", 1600, 1200));
    shell.RefreshOrder();
    GQXDocumentFile* item = shell.FindItemByName(name);
    ASSERT_TRUE(item);
    OrderSender sender(list, config, shell, &link);
    for (const Case& c : cases) {
        shell.questions.clear();
        shell.ruleAnswers = c.answers;
        // A record in memory only: the check changes the one it is given, and the list on disk
        // plays no part here.
        OrderListRecord record;
        record.quantities = c.quantities;
        GQRect crop {0, 0, int16_t(c.longSide), int16_t(c.longSide * 2 / 3)};
        EXPECT_EQ(sender.CheckPrintQuality(item, crop, record), c.result) << c.longSide;
        EXPECT_EQ(record.quantities, c.after) << c.longSide;
        // ASSERT, because the loop below indexes questions by the expected count.
        ASSERT_EQ(shell.questions.size(), c.asked.size()) << c.longSide;
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(shell.questions[i].mode, 0);
            EXPECT_NE(shell.questions[i].message.find(c.asked[i]), std::string::npos) << shell.questions[i].message;
        }
    }
}

TEST_F(OrderSenderTest, SixteenColoursAskOnlyTheDepthQuestion)
{
    // Five 8 x 12 prints from a long side of 800 would also bring up the size question, so this
    // picture shows that the depth question replaces it.
    Add(WriteSixteenColours(pictures + "a.bmp", 800, 600), {0, 0, 0, 5});
    Add(WriteJpeg(pictures + "b.jpg", 800, 600));
    shell.ruleAnswers = {OrderSendShell::kRemove};
    OrderSender sender(list, config, shell, &link);
    ASSERT_TRUE(Send(sender));
    ASSERT_EQ(shell.questions.size(), 1u);
    EXPECT_EQ(shell.questions[0].mode, 1);
    EXPECT_NE(shell.questions[0].message.find("(PIC01.bmp)"), std::string::npos);
    EXPECT_EQ(zvtest::FilesIn(folder + "ORDER.20240305.0001/"), (std::vector<std::string> {"PIC01.NVQ", "order.dat"}));

    // Any other ending of the depth form cancels the order.
    Add(WriteSixteenColours(pictures + "c.bmp", 800, 600));
    shell.ruleAnswers = {OrderSendShell::kCancelOrder};
    EXPECT_FALSE(Send(sender));
    // The first send emptied the list, so the one record left is the new picture, kept by the
    // cancelled order.
    EXPECT_EQ(list.File().Count(), 1u);
}

TEST_F(OrderSenderTest, AllRemovedSendsNothing)
{
    Add(WriteJpeg(pictures + "a.jpg", 300, 200), {0, 0, 0, 0}, {0, 0, 150, 100});
    Add(WriteSixteenColours(pictures + "b.bmp", 800, 600));
    // The first answer removes the small archive picture, the second the one with sixteen colours.
    // With nothing left, the send ends with its own message before any price is asked.
    shell.ruleAnswers = {OrderSendShell::kRemove, OrderSendShell::kRemove};
    OrderSender sender(list, config, shell, &link);
    EXPECT_FALSE(Send(sender));
    EXPECT_EQ(MessageIds(), (std::vector<unsigned> {41482}));
    EXPECT_TRUE(OrderFolders().empty());
    EXPECT_TRUE(shell.prices.empty());
}

TEST_F(OrderSenderTest, FailedConversionsDropThePictureAndTheRestIsSent)
{
    Add(WriteJpeg(pictures + "a.jpg", 800, 600));
    std::string jpeg = zvtest::ReadFile(WriteJpeg(pictures + "whole.jpg", 800, 600));
    // Only the damaged copy joins the order; whole.jpg merely supplies the bytes for it.
    zvtest::WriteFile(pictures + "cut.jpg", browsetest::Undecodable(jpeg));
    Add(pictures + "cut.jpg");
    Add(WriteJpeg(pictures + "c.jpg", 800, 600));
    Add(WriteJpeg(pictures + "d.jpg", 800, 600));
    FaultySender sender(list, config, shell, &link);
    sender.failEncodeAt = 2; // the encoder fails on the third picture (the second one encoded)
    ASSERT_TRUE(Send(sender));
    // PIC02 fails while being decoded and PIC03 in the encoder, each with a message of its own
    // before the one for success. The folder then holds PIC01 from a.jpg and PIC02 from d.jpg.
    EXPECT_EQ(MessageIds(), (std::vector<unsigned> {41554, 41554, 41481}));
    EXPECT_NE(messages.shown[0].text.find("PIC02.jpg"), std::string::npos);
    EXPECT_NE(messages.shown[1].text.find("PIC03.jpg"), std::string::npos);
    EXPECT_EQ(zvtest::FilesIn(folder + "ORDER.20240305.0001/"),
              (std::vector<std::string> {"PIC01.NVQ", "PIC02.NVQ", "order.dat"}));
    std::string data = zvtest::ReadFile(folder + "ORDER.20240305.0001/order.dat");
    EXPECT_NE(data.find("DETAIL.COUNT=3\r\n"), std::string::npos);
}

TEST_F(OrderSenderTest, CancelAtThePriceKeepsAnNvqWorkingCopy)
{
    std::string name = Add(WritePicture(pictures + "a.NVQ", FileTypeNVQ, 800, 600));
    // Taken before the send, to prove byte for byte that the working copy is not converted or
    // rewritten ahead of the price.
    std::string before = zvtest::ReadFile(folder + name);
    shell.priceOk = false;
    OrderSender sender(list, config, shell, &link);
    EXPECT_FALSE(Send(sender));
    EXPECT_EQ(zvtest::ReadFile(folder + name), before);
    EXPECT_EQ(list.File().Count(), 1u);
    EXPECT_TRUE(OrderFolders().empty());
}

TEST_F(OrderSenderTest, PackagingFailuresLeaveTheOrderAsItWas)
{
    for (const char* step : {"staging", "order.dat", "rename"}) {
        SCOPED_TRACE(step);
        // A failed round leaves its pictures in the order, so each step starts from a cleared
        // folder. The snapshots below have to follow both Add calls.
        ClearOrder();
        Add(WriteJpeg(pictures + "a.jpg", 800, 600));
        Add(WriteJpeg(pictures + "b.jpg", 800, 600));
        std::vector<std::string> files = zvtest::FilesIn(folder);
        std::string listBytes = zvtest::ReadFile(folder + "Zentova.ord");
        messages.shown.clear();
        link.calls.clear();
        FaultySender sender(list, config, shell, &link);
        sender.failStep = step;
        EXPECT_FALSE(Send(sender));
        EXPECT_EQ(zvtest::FilesIn(folder), files);
        EXPECT_EQ(zvtest::ReadFile(folder + "Zentova.ord"), listBytes);
        EXPECT_TRUE(OrderFolders().empty());
        EXPECT_EQ(MessageIds(), (std::vector<unsigned> {41553}));
        // Each round names 0001 again, because a failed order leaves no folder that would use up
        // the counter.
        std::string failed = "log 2 Failed to submit order ORDER.20240305.0001 for upload";
        EXPECT_NE(std::find(link.calls.begin(), link.calls.end(), failed), link.calls.end());
        // The number of orders rises only with a finished order.
        EXPECT_EQ(config.ordersProcessed, 0);
    }
}

TEST_F(OrderSenderTest, AFolderWatchSeesTheOrderAppearWholeByOneRename)
{
    Add(WriteJpeg(pictures + "a.jpg", 800, 600));
    Add(WriteJpeg(pictures + "b.jpg", 800, 600));
    int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // Watching starts after the pictures are in place. Both kinds of event are requested, so
    // building the order directly under its final name would show up as "created".
    ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    OrderSender sender(list, config, shell, &link);
    ASSERT_TRUE(Send(sender));
    std::vector<std::string> seen;
    alignas(inotify_event) char buffer[8192];
    // The descriptor does not block, so read returns -1 once the queue is empty and the loop ends.
    // The events are already queued, since the send has finished.
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            std::string name = e->len ? e->name : "";
            if (orderfolders::IsOrderFolderName(name))
                seen.push_back(std::string(e->mask & IN_MOVED_TO ? "moved " : "created ") + name);
            // Events vary in length: the name field follows the fixed part and len counts its
            // padding too. Stepping by the struct size alone would land inside a name.
            p += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    EXPECT_EQ(seen, (std::vector<std::string> {"moved ORDER.20240305.0001"}));
}

TEST_F(OrderSenderTest, TheCardNumberIsOnlyInOrderData)
{
    Add(WriteJpeg(pictures + "a.jpg", 800, 600));
    ::testing::internal::CaptureStderr();
    {
        OrderSender sender(list, config, shell, &link);
        ASSERT_TRUE(Send(sender));
        // Saving writes the scrambled number to the store, so the search of settings.db below
        // covers a file that really contains the card field.
        config.Save();
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find(kCard), std::string::npos);
    for (const std::string& call : link.calls)
        EXPECT_EQ(call.find(kCard), std::string::npos);
    for (const platform::MessageRequest& r : messages.shown)
        EXPECT_EQ(r.text.find(kCard), std::string::npos);
    std::string store = zvtest::ReadFile(platform::ConfigFolder() + "settings.db");
    // Guards the next check, which an empty or unread file would pass.
    EXPECT_FALSE(store.empty());
    EXPECT_EQ(store.find(kCard), std::string::npos);
    EXPECT_NE(zvtest::ReadFile(folder + "ORDER.20240305.0001/order.dat").find(kCard), std::string::npos);
}

TEST_F(OrderSenderTest, TheFirstOrderMakesTheMarkerAndCountsItself)
{
    std::string marker = platform::DataFolder() + "nvquploader";
    Add(WriteJpeg(pictures + "a.jpg", 800, 600));
    OrderSender sender(list, config, shell, &link);
    ASSERT_TRUE(Send(sender));
    EXPECT_EQ(config.ordersProcessed, 1);
    struct stat st {};
    ASSERT_EQ(::stat(marker.c_str(), &st), 0);
    ::unlink(marker.c_str());
    Add(WriteJpeg(pictures + "b.jpg", 800, 600));
    ASSERT_TRUE(Send(sender));
    EXPECT_EQ(config.ordersProcessed, 2);
    // The marker was deleted after the first order and must not come back: only the first order
    // creates it.
    EXPECT_NE(::stat(marker.c_str(), &st), 0);
    // The number in order.dat already includes the order being sent, so the second order says 2.
    EXPECT_NE(zvtest::ReadFile(folder + "ORDER.20240305.0002/order.dat").find("ORDER.FORM=1021\r\nLTD.ORDERS=2\r\n"),
              std::string::npos);
}

TEST_F(OrderSenderTest, PromotionAsksAndOpensThePreferences)
{
    Add(WriteJpeg(pictures + "a.jpg", 800, 600));
    shell.promotion = true;
    messages.Answer(MessageAnswer::No);
    OrderSender sender(list, config, shell, &link);
    EXPECT_FALSE(Send(sender));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, 15u);
    EXPECT_EQ(messages.shown[0].args, (std::vector<std::string> {"1"}));
    // Answering No stops the send before the preferences or the user information open.
    EXPECT_TRUE(shell.calls.empty());

    messages.Answer(MessageAnswer::Yes);
    shell.wizardOk = false;
    // Accepted preferences are passed to the link as "options" before the wizard runs. The refused
    // wizard then ends the send, so the link is never paused and the sender is free for another
    // try.
    EXPECT_FALSE(Send(sender));
    EXPECT_EQ(shell.calls, (std::vector<std::string> {"preferences", "wizard"}));
    EXPECT_EQ(link.calls, (std::vector<std::string> {"options"}));
    EXPECT_FALSE(sender.IsSending());
}

} // namespace
