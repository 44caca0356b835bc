/*
 * Turns the order list into a finished order folder. OnSend runs the steps in order: user
 * information, a staging folder, conversion of the pictures into it, price confirmation, the order
 * data file, and a rename that gives the folder its final name. Until that rename nothing looks
 * like an order, and a failed or cancelled send removes the staging folder. The steps share the
 * path in staging_, empty when there is none, and pass changes on through the list on disk:
 * conversion may drop pictures or prints, so pricing and the data file must come after it and read
 * the list again.
 */
#include "ordersender.h"

#include "gqxquelvarconfig.h"
#include "orderdatafile.h"
#include "orderlist.h"
#include "ordersendshell.h"

#include "framework/progress/gqxprogress.h"
#include "framework/progress/gqxuicontext.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqxdocumentfile.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/image/gqxbitmapimage.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/views/gqxframedimage.h"
#include "nvqlib/exports/bitmapinfo.h"
#include "nvqlib/picture/nvqformat.h"
#include "platform/files/folders.h"
#include "platform/system/clock.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"
#include "uplinker/orderfolders.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned kSizeNames[kPrintSizeCount] = {quelvarstrings::kSize3x5, quelvarstrings::kSize4x6,
                                                  quelvarstrings::kSize5x7, quelvarstrings::kSize8x12};
// MakeStagingFolder and RemoveAbandonedStaging must agree on this prefix, or leftovers would not
// be found.
constexpr char kStagingPrefix[] = "Staging.";
constexpr char kPromotionMarker[] = "nvquploader";
constexpr unsigned kNvqCreateWrite = 0x1001;
constexpr int kNvqStorageMethod = 3;
constexpr int kNvqQuality = 75;
constexpr mode_t kFileMode = 0600;

std::string Loaded(unsigned id)
{
    GQString text;
    text.LoadString(id);
    return text.CStr();
}

std::string Formatted(unsigned id, const std::vector<std::string>& args)
{
    return platform::FormatResourceString(id, args);
}

std::tm Today()
{
    std::time_t now = platform::CurrentClock().Now();
    std::tm date {};
    localtime_r(&now, &date);
    return date;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat makes a dangling link count as a taken name too.
    return ::lstat(path.c_str(), &st) == 0;
}

bool SyncPath(const std::string& path, bool folder)
{
    // Folders can be opened for reading only, which is enough for fsync. Syncing the folder is
    // what makes a new or renamed entry in it last through a power loss.
    int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    // The close comes first in the condition, so the descriptor is released even when the sync
    // failed.
    return ::close(fd) == 0 && ok;
}

// The names of the folder's entries of one kind (regular files or folders).
std::vector<std::string> Entries(const std::string& folder, bool folders)
{
    // The names are gathered before anything is returned, so callers can delete the entries while
    // they go through them. A link to a folder is not a folder here; it is listed with the files,
    // and deleting it leaves its target alone.
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::lstat((folder + name).c_str(), &st) == 0 && (folders ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode)))
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

void RemoveFolder(const std::string& folder)
{
    // Goes one level deep: a folder that holds another folder loses its files but stays, because
    // rmdir refuses a folder that is not empty.
    std::string path = orderfolders::AsFolder(folder);
    for (const std::string& name : Entries(path, false))
        ::unlink((path + name).c_str());
    ::rmdir(path.c_str());
}

// Tells whether the picture has too few colours to print: two-level, 4-bit grey, or a palette that
// is missing or has at most 16 entries. The caller reads the header first.
bool PoorColourDepth(GQMImageDoc* picture)
{
    int mode = int(picture->GetColorMode());
    if (mode == ModeBilevel || mode == ModeGray4)
        return true;
    if (mode == ModeIndexed) {
        const GQPalette* palette = picture->GetPalette();
        return !palette || palette->Count() <= 16;
    }
    return false;
}

} // namespace

// The link may be null; each use is guarded, and a send then runs without log entries.
OrderSender::OrderSender(OrderList& list, GQXQuelvarConfig& config, OrderSendShell& shell, UploaderLink* link)
    : list_(list), config_(config), shell_(shell), link_(link)
{
}

// A sender destroyed in the middle of a send leaves no staging folder behind.
OrderSender::~OrderSender() { RemoveStaging(); }

bool OrderSender::OnUserInformation()
{
    wizardAccepted_ = shell_.RunUserInformation();
    return wizardAccepted_;
}

bool OrderSender::OnPriceOrder()
{
    std::array<uint32_t, kPrintSizeCount> totals {};
    OrderListContents contents;
    // Read from disk, so quantities that ConvertPictures set to zero are not charged. A list that
    // cannot be read leaves the totals at zero.
    if (list_.File().Read(contents))
        for (const OrderListRecord& record : contents.records)
            for (int s = 0; s < kPrintSizeCount; ++s)
                totals[std::size_t(s)] += record.quantities[std::size_t(s)];
    wizardAccepted_ = shell_.ConfirmPrice(totals);
    return wizardAccepted_;
}

bool OrderSender::OnSend()
{
    if (shell_.IsPromotionActive()) {
        int count = int(list_.File().Count());
        // Below the promotion's number of pictures the user is asked whether to go on; any answer
        // but yes ends the send before anything has been touched.
        if (count < kPromotionPictures &&
            platform::ShowMessage(quelvarstrings::kPromotionQuestion, {std::to_string(count)},
                                  platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
            return false;
        if (!shell_.RunUploadPreferences())
            return false;
        config_.SaveUploadSettings();
        if (link_)
            link_->UploadOptionsChanged();
    }
    // From here on every way out must go through EndSend, which resets this flag and the list of
    // converted files.
    sending_ = true;
    // Must run before StartStaging, as it deletes every folder with the staging prefix, a new one
    // included.
    RemoveAbandonedStaging();
    if (!OnUserInformation()) {
        EndSend();
        return false;
    }
    if (!StartStaging()) {
        // The failed order has no folder yet; the next free name is looked up just for the
        // message.
        PackagingFailed(NextOrderFolderName());
        EndSend();
        return false;
    }
    // Conversion may already have removed pictures from the list when the user cancels, so the
    // display is refreshed on this path as well. Those removals are not undone.
    if (!ConvertPictures() || !OnPriceOrder()) {
        RemoveStaging();
        shell_.RefreshOrder();
        EndSend();
        return false;
    }
    if (!WriteOrderData()) {
        PackagingFailed(NextOrderFolderName());
        EndSend();
        return false;
    }
    // PackageOrder cleans up and reports its own failure, hence no PackagingFailed here.
    if (!PackageOrder()) {
        EndSend();
        return false;
    }
    // The originals of the order go only after the renamed folder holds the converted pictures and
    // the data file.
    ClearWorkingFolder();
    shell_.RefreshOrder();
    platform::ShowMessage(quelvarstrings::kOrderPackaged);
    MarkOrderProcessed();
    EndSend();
    return true;
}

void OrderSender::EndSend()
{
    converted_.clear();
    sending_ = false;
}

void OrderSender::MarkOrderProcessed()
{
    // The marker is an empty file made for the first order alone, so this test must come before
    // the count goes up.
    if (config_.ordersProcessed == 0) {
        std::string marker = platform::DataFolder() + kPromotionMarker;
        int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
        if (fd >= 0)
            ::close(fd);
    }
    ++config_.ordersProcessed;
}

bool OrderSender::StartStaging()
{
    RemoveStaging();
    std::string path;
    if (!MakeStagingFolder(path))
        return false;
    // Set only once the folder exists, and ending with a slash, because file names are appended to
    // it directly.
    staging_ = orderfolders::AsFolder(path);
    return true;
}

void OrderSender::RemoveStaging()
{
    // Without a staging folder nothing happens, so it can be called again on any failure path.
    if (!staging_.empty())
        RemoveFolder(staging_);
    staging_.clear();
}

void OrderSender::RemoveAbandonedStaging()
{
    for (const std::string& name : Entries(list_.Folder(), true))
        if (name.rfind(kStagingPrefix, 0) == 0)
            RemoveFolder(list_.Folder() + name);
}

bool OrderSender::MakeStagingFolder(std::string& path)
{
    // mkdtemp replaces the six X in place and creates the folder for the user alone. It lies
    // inside the working folder so that the later rename stays within one file system.
    std::string pattern = list_.Folder() + kStagingPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return false;
    path = pattern;
    return true;
}

OrderSender::PrintRuleResult OrderSender::CheckPrintQuality(GQXDocumentFile* item, const GQRect& crop,
                                                            OrderListRecord& record)
{
    // The crop is measured, not the whole picture, since only the crop gets printed. The record is
    // the caller's copy: changes to it reach the list only when the caller acts on
    // kQuantitiesChanged.
    int longSide = std::max(crop.Width(), crop.Height());
    std::string name = ItemFileName(item);
    auto* picture = dynamic_cast<GQMImageDoc*>(item);
    // Colour depth comes first and offers no way to print anyway: any answer other than remove
    // cancels the send.
    if (picture && picture->ReadHeader(nullptr) == 0 && PoorColourDepth(picture))
        return shell_.AskPrintRule(1, item, Formatted(quelvarstrings::kColorDepthTooLow, {name})) ==
                       OrderSendShell::kRemove
                   ? kRemovePicture
                   : kCancelOrder;

    // A picture without prints is sent for the archive alone and has one minimum of its own
    // instead of one per print size.
    if (record.TotalQuantity() == 0) {
        if (longSide >= kMinimumArchiveSide)
            return kNoChange;
        std::string archive = Loaded(quelvarstrings::kArchiveName);
        switch (shell_.AskPrintRule(0, item, Formatted(quelvarstrings::kPrintResolutionTooLow, {archive, archive}))) {
        case OrderSendShell::kRemove:
            return kRemovePicture;
        case OrderSendShell::kPrintAnyway:
            return kNoChange;
        default:
            return kCancelOrder;
        }
    }

    bool changed = false;
    for (int s = 0; s < kPrintSizeCount; ++s) {
        uint32_t& quantity = record.quantities[std::size_t(s)];
        // Sizes not ordered, and sizes the crop is large enough for, raise no question.
        if (quantity == 0 || longSide >= kMinimumLongSide[s])
            continue;
        std::string size = Loaded(kSizeNames[s]);
        int answer = shell_.AskPrintRule(0, item, Formatted(quelvarstrings::kPrintResolutionTooLow, {size, size}));
        if (answer == OrderSendShell::kRemove) {
            // Removing drops this print size; the picture itself stays in the order.
            quantity = 0;
            changed = true;
        } else if (answer != OrderSendShell::kPrintAnyway) {
            // Quantities zeroed for earlier sizes are lost with the caller's copy, so a cancel
            // leaves the stored record as it was.
            return kCancelOrder;
        }
    }
    return changed ? kQuantitiesChanged : kNoChange;
}

bool OrderSender::ConvertPictures()
{
    converted_.clear();
    OrderListContents contents;
    if (!list_.File().Exists() || !list_.File().Read(contents))
        return false;
    const int total = int(contents.records.size());
    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetRange(0, total);
    int removed = 0;
    // i counts the pictures handled and position is the index in the list as it now stands;
    // position equals i - removed. With A, B and C where B is removed at i = 1, position stays 1,
    // and at i = 2 it finds C.
    std::size_t position = 0;
    for (int i = 0; i < total; ++i) {
        GQString text;
        text.Format(quelvarstrings::kProcessingImage, i + 1, total);
        progress.SetText(text.CStr());
        progress.SetPos(i);
        // Removing a name takes out all its records, so the list read again can be shorter than
        // the loop expects.
        if (position >= contents.records.size())
            break;
        OrderListRecord record = contents.records[position];
        std::string name = record.Name();
        GQXDocumentFile* item = shell_.FindItemByName(name);
        if (!item)
            return false;
        // An empty crop is replaced in this local copy; the list keeps its empty one, so the next
        // send works it out again.
        GQRect crop = record.crop;
        if (crop.IsEmpty())
            GetDefaultCrop(item, crop);

        PrintRuleResult rule = CheckPrintQuality(item, crop, record);
        if (rule == kCancelOrder)
            return false;
        if (rule == kRemovePicture) {
            // The list is read again because RemovePicture changed it on disk. The next record has
            // moved up to this position, so position is not advanced.
            if (!list_.RemovePicture(name) || !list_.File().Read(contents))
                return false;
            ++removed;
            continue;
        }
        // Stored now, since the price and the order data are taken from the list on disk.
        if (rule == kQuantitiesChanged && (!list_.WriteOrderRecord(name, record) || !list_.File().Read(contents)))
            return false;

        char outName[32];
        // Removed pictures leave no gap in the numbers: i = 2 with one removed gives PIC02.NVQ.
        std::snprintf(outName, sizeof outName, "PIC%02d.NVQ", i - removed + 1);
        std::string out = staging_ + outName;
        Conversion result = ConvertPicture(item, crop, out);
        // A stop ends the whole send and keeps the record, while a failed conversion below costs
        // only this one picture.
        if (result == Conversion::kStop)
            return false;
        // A partly written output must go, because everything in the staging folder becomes part
        // of the order.
        if (result == Conversion::kFailed) {
            ::unlink(out.c_str());
            platform::ShowMessage(quelvarstrings::kConversionFailed, {list_.Folder() + name});
            if (!list_.RemovePicture(name) || !list_.File().Read(contents))
                return false;
            ++removed;
            continue;
        }
        converted_.push_back(out);
        ++position;
        if (progress.IsCancelled())
            return false;
    }
    // Also true for an empty list, where both are 0.
    if (removed == total) {
        platform::ShowMessage(quelvarstrings::kNothingToArchive);
        return false;
    }
    return true;
}

OrderSender::Conversion OrderSender::ConvertPicture(GQXDocumentFile* item, const GQRect& crop,
                                                    const std::string& out)
{
    auto* picture = dynamic_cast<GQMImageDoc*>(item);
    if (!picture || picture->ReadHeader(nullptr) != 0)
        return Conversion::kFailed;
    GQRect frame = crop;
    GQRect bounds {0, 0, int16_t(picture->GetWidth()), int16_t(picture->GetHeight())};
    // A crop may reach past the picture and is cut to it; one that shares nothing with it cannot
    // be converted.
    if (frame.Intersect(bounds) == 0)
        return Conversion::kFailed;
    GQXBitmapImage bitmap;
    // RGB pictures can be decoded straight into the bitmap; the others need a whole decoded image
    // first, to convert its mode.
    Conversion read = picture->GetColorMode() == ModeRGB ? ReadCropInto(picture, frame, bitmap)
                                                         : ReadConvertedCropInto(picture, frame, bitmap);
    if (read != Conversion::kDone)
        return read;
    uint8_t* header = nullptr;
    uint8_t* bits = bitmap.LockBits(&header);
    if (!bits || !header)
        return Conversion::kFailed;
    // The encoder reads the bitmap's own memory, so it has to finish before UnlockBits.
    bool encoded = EncodeNvq(out, reinterpret_cast<BitmapInfo*>(header), bits);
    bitmap.UnlockBits();
    return encoded ? Conversion::kDone : Conversion::kFailed;
}

OrderSender::Conversion OrderSender::ReadCropInto(GQMImageDoc* picture, const GQRect& frame, GQXBitmapImage& bitmap)
{
    // Decoded straight into the bitmap the encoder reads, through a window as
    // large as the picture that puts the crop at the bitmap's corner (the rest
    // of each row falls outside the bitmap and is dropped): one picture-sized
    // buffer, no copy.
    if (bitmap.Create(ModeRGB, int16_t(frame.Width()), int16_t(frame.Height()), nullptr) != 0)
        return Conversion::kStop;
    // For a 1000 x 800 picture and the crop (100, 50, 700, 450) the bitmap is 600 x 400 and the
    // window (-100, -50, 900, 750): still 1000 x 800, with picture point (100, 50) at the bitmap's
    // (0, 0).
    GQRect window {int16_t(-frame.left), int16_t(-frame.top), int16_t(picture->GetWidth() - frame.left),
                   int16_t(picture->GetHeight() - frame.top)};
    GQXFramedImage placed;
    if (placed.Attach(&bitmap, &window) != 0 || picture->ReadImage(&placed, nullptr) != 0)
        return Conversion::kFailed;
    return Conversion::kDone;
}

OrderSender::Conversion OrderSender::ReadConvertedCropInto(GQMImageDoc* picture, const GQRect& frame,
                                                           GQXBitmapImage& bitmap)
{
    // Works as a chain: the decoded image, an RGB view of it, the crop of that view, and CopyFrom,
    // which fills the bitmap. The image is declared first and so outlives the views attached to
    // it.
    GQXMemoryImage image;
    if (picture->CreateImage(&image) != 0)
        return Conversion::kStop;
    if (picture->ReadImage(&image, nullptr) != 0)
        return Conversion::kFailed;
    GQXModeChangedImage rgb;
    if (rgb.Attach(&image, ModeRGB, nullptr, DitherThreshold) != 0)
        return Conversion::kFailed;
    GQRect cut = frame;
    GQXFramedImage framed;
    if (framed.Attach(&rgb, &cut) != 0 || bitmap.CopyFrom(&framed, nullptr) != 0)
        return Conversion::kFailed;
    return Conversion::kDone;
}

bool OrderSender::EncodeNvq(const std::string& path, BitmapInfo* header, uint8_t* bits)
{
    bool ok = false;
    try {
        CNvqFormat nvq(path.c_str(), kNvqCreateWrite);
        ok = nvq.SaveBitsAndHeader(header, bits, nullptr, nullptr, kNvqStorageMethod, kNvqQuality, 0, 0);
        // Close stands first so that it runs even after a failed save, and its own failure counts
        // too.
        ok = nvq.Close() && ok;
    } catch (...) {
        // The library's exceptions are one more failed conversion.
        ok = false;
    }
    struct stat st {};
    // An output counts when it is not empty, has the user-only mode and has reached the disk; any
    // of these failing makes the conversion fail.
    return ok && ::stat(path.c_str(), &st) == 0 && st.st_size > 0 && ::chmod(path.c_str(), kFileMode) == 0 &&
           SyncPath(path, false);
}

bool OrderSender::WriteSyncedFile(const std::string& path, const std::string& content)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    // write may take fewer bytes than offered, so the rest is offered again from where it stopped.
    // An interrupted call is repeated; an error or a zero result ends the loop, and the length
    // check below then reports failure.
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    bool ok = done == content.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool OrderSender::WriteOrderData()
{
    OrderListContents contents;
    if (staging_.empty() || !list_.File().Exists() || !list_.File().Read(contents))
        return false;
    std::string text = MakeOrderData(config_, contents.records, Today(), kVersionText);
    // The file is synced before its folder, so both content and entry are on disk before
    // PackageOrder renames the folder.
    return WriteSyncedFile(staging_ + Loaded(quelvarstrings::kOrderDataFileName), text) && SyncPath(staging_, true);
}

std::string OrderSender::NextOrderFolderName() const
{
    std::tm date = Today();
    for (int counter = 1;; ++counter) {
        // tm_year counts from 1900 and tm_mon from 0, hence the additions. The counter takes the
        // first free name of the day.
        std::string name = orderfolders::MakeOrderFolderName(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, counter);
        // At 9999 the name is returned even when taken, which ends the search; the rename then
        // refuses it.
        if (!Exists(list_.Folder() + name) || counter >= 9999)
            return name;
    }
}

bool OrderSender::RenameFolder(const std::string& from, const std::string& to)
{
    // A plain rename would silently replace an empty folder of that name; with this flag it fails
    // with EEXIST instead, which PackageOrder relies on.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool OrderSender::PackageOrder()
{
    if (staging_.empty())
        return false;
    // Switched off while the folder gets its name and back on below, whether or not the move
    // succeeded; a return added in between would leave it off.
    if (link_)
        link_->SetCheckForDrders(false);
    std::string name = NextOrderFolderName();
    // staging_ without its closing slash.
    std::string from = staging_.substr(0, staging_.size() - 1);
    bool moved = false;
    // Another program may take a name between the look and the rename: the next one is tried.
    for (int attempt = 0; attempt < 100 && !moved; ++attempt) {
        name = NextOrderFolderName();
        moved = RenameFolder(from, list_.Folder() + name);
        // Only a taken name is worth another try; any other error would come back for the next
        // name as well.
        if (!moved && errno != EEXIST)
            break;
    }
    moved = moved && SyncPath(list_.Folder(), true);
    if (moved) {
        // The folder is now the order. Forgetting the path keeps RemoveStaging and the destructor
        // away from it.
        staging_.clear();
        if (link_)
            link_->Log(0, Formatted(quelvarstrings::kOrderSubmitted, {name}));
    } else {
        RemoveStaging();
        if (link_)
            link_->Log(2, Formatted(quelvarstrings::kOrderSubmitFailed, {name}));
    }
    if (link_)
        link_->SetCheckForDrders(true);
    if (!moved)
        platform::ShowMessage(quelvarstrings::kOrderSubmitFailed, {name});
    converted_.clear();
    return moved;
}

void OrderSender::PackagingFailed(const std::string& orderName)
{
    // Nothing half-made is left by the time the message is shown. The order name serves the texts
    // alone; no folder of that name was created.
    RemoveStaging();
    if (link_)
        link_->Log(2, Formatted(quelvarstrings::kOrderSubmitFailed, {orderName}));
    platform::ShowMessage(quelvarstrings::kOrderSubmitFailed, {orderName});
}

void OrderSender::ClearWorkingFolder()
{
    // Deletes the working copies and the list itself, so the next order starts empty. Folders are
    // left out, which is what keeps the packaged orders beside them.
    for (const std::string& name : Entries(list_.Folder(), false))
        ::unlink((list_.Folder() + name).c_str());
}
