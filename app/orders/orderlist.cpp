/*
 * Keeps the order's picture files and the records that name them in step. An operation on a record
 * reads the whole list from disk, finds the record by name, changes it and writes the whole list
 * back, so no records stay in memory between calls. Adding a picture checks its size, makes the
 * copy and then writes the record; removing one takes the record out before the file. The
 * overloads that take an item turn it into its file name and go on to those that take a name.
 */
#include "orderlist.h"

#include "framework/files/gqxdiskfile.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqxdocumentfile.h"
#include "platform/ui/messagebox.h"

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kFileMode = 0600;

std::string WithoutSlash(std::string path)
{
    // Stops at one character, so the root folder "/" keeps its slash.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a link that leads nowhere still counts as a taken name.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string FileNameOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name's extension with its dot; empty when it has none.
std::string ExtensionOf(const std::string& path)
{
    // The dot is looked for in the file name alone: for "my.folder/photo" a search of the whole
    // path would return ".folder/photo".
    std::string name = FileNameOf(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace

std::string ItemFileName(const GQXDocumentFile* item)
{
    GQString name;
    // No item, or an item without a name, gives an empty string, which the callers then look up in
    // the list like any other name.
    if (!item || item->GetFileName(name) != 0)
        return {};
    return name.CStr();
}

GQRect DefaultCrop(int width, int height)
{
    // Starts from the whole picture and shrinks it to the aspect: 1500 x 1200 gives 1500 x 1000,
    // and 1000 x 1600 gives 1000 x 1500. A square picture takes the 3:2 branch.
    GQRect crop {0, 0, int16_t(width), int16_t(height)};
    if (width >= height)
        crop.FitAspect(3, 2);
    else
        crop.FitAspect(2, 3);
    return crop;
}

bool GetPictureSize(GQXDocumentFile* item, int& width, int& height)
{
    auto* picture = dynamic_cast<GQMImageDoc*>(item);
    // An item that is no picture fails the cast and is refused here, as is a null item. Width and
    // height are left as they were when this returns false.
    if (!picture || picture->ReadHeader(nullptr) != 0)
        return false;
    width = picture->GetWidth();
    height = picture->GetHeight();
    return width > 0 && height > 0;
}

bool GetDefaultCrop(GQXDocumentFile* item, GQRect& crop)
{
    crop = {-1, -1, -1, -1};
    int width = 0;
    int height = 0;
    if (!GetPictureSize(item, width, height))
        return false;
    crop = DefaultCrop(width, height);
    return true;
}

OrderList::OrderList(const std::string& folder, int defaultItemSize)
    : folder_(folder), file_(folder), defaultItemSize_(defaultItemSize)
{
}

void OrderList::MakePictureName(std::string& path) const
{
    file_.CreateIfMissing();
    uint32_t count = file_.Count();
    std::size_t slash = path.rfind('/');
    std::string parent = slash == std::string::npos ? std::string(".") : WithoutSlash(path.substr(0, slash + 1));
    if (::strcasecmp(parent.c_str(), WithoutSlash(folder_).c_str()) == 0)
        return;
    std::string extension = ExtensionOf(path);
    // Numbering starts after the record count, so with 3 records the first name tried is PIC04.
    // Removed pictures leave gaps and other files may hold a number, so every candidate is checked
    // on disk until one is free.
    for (uint64_t n = uint64_t(count) + 1;; ++n) {
        char number[24];
        std::snprintf(number, sizeof number, "PIC%02llu", static_cast<unsigned long long>(n));
        std::string candidate = folder_ + number + extension;
        if (!PathExists(candidate)) {
            path = candidate;
            return;
        }
    }
}

bool OrderList::AddPicture(const std::string& source, bool copy)
{
    int width = 0;
    int height = 0;
    {
        // The block closes the document and its file before the picture is copied. The document is
        // declared second and so destroyed first, while the file it was given still exists.
        GQXDiskFile file {GQPathString(source.c_str())};
        std::unique_ptr<GQXDocumentFile> document = CreateDocumentFile(&file, FileTypePictureMask, true, true);
        if (!document || !GetPictureSize(document.get(), width, height))
            return false;
    }
    // The sides are compared by length, not by direction: 120 x 160 passes, 200 x 100 fails on the
    // short side and 150 x 130 on the long one.
    if (std::max(width, height) < kMinLongSide || std::min(width, height) < kMinShortSide)
        return false;

    std::string path = source;
    if (copy) {
        MakePictureName(path);
        GQXDiskFile file {GQPathString(source.c_str())};
        if (!file.CopyTo(GQPathString(path.c_str()))) {
            GQString text;
            file.GetErrorText(text);
            platform::ShowMessageText(0, text.CStr());
            return false;
        }
    }
    // Working copies are the user's alone, and writable, so that the editor may save them.
    ::chmod(path.c_str(), kFileMode);

    OrderListContents contents;
    if (!file_.CreateIfMissing() || !file_.Read(contents))
        return false;
    std::string name = FileNameOf(path);
    if (contents.Find(name))
        return false;
    OrderListRecord record;
    record.SetName(name);
    record.crop = {-1, -1, -1, -1};
    // A default size outside the table falls back to 8 x 12, which keeps the index below within
    // the array.
    int size = defaultItemSize_ >= 0 && defaultItemSize_ < kPrintSizeCount ? defaultItemSize_ : kPrint8x12;
    record.quantities[std::size_t(size)] = 1;
    contents.records.push_back(record);
    return file_.Write(contents);
}

bool OrderList::RemovePicture(const std::string& name)
{
    OrderListContents contents;
    if (file_.Read(contents)) {
        std::vector<OrderListRecord>& records = contents.records;
        std::size_t before = records.size();
        // Takes out every record of that name; when there was none the list is not rewritten.
        std::erase_if(records, [&](const OrderListRecord& r) { return r.Name() == name; });
        if (records.size() != before && !file_.Write(contents))
            return false;
    }
    // Only a file of the working folder is ever deleted.
    if (IsPlainFileName(name))
        ::unlink((folder_ + name).c_str());
    return true;
}

bool OrderList::ReadOrderRecord(const std::string& name, OrderListRecord& record) const
{
    OrderListContents contents;
    if (!file_.Read(contents))
        return false;
    const OrderListRecord* found = contents.Find(name);
    if (!found)
        return false;
    record = *found;
    return true;
}

bool OrderList::WriteOrderRecord(const std::string& name, const OrderListRecord& record) const
{
    OrderListContents contents;
    if (!file_.Read(contents))
        return false;
    OrderListRecord* found = contents.Find(name);
    if (!found)
        return false;
    // The caller's record may carry another name, so the stored one is set aside and put back
    // after the whole record is overwritten.
    std::array<char, OrderListRecord::kNameSize> stored = found->name;
    *found = record;
    found->name = stored;
    return file_.Write(contents);
}

bool OrderList::ResetPictureCrop(const std::string& name) const
{
    OrderListRecord record;
    if (!ReadOrderRecord(name, record))
        return false;
    // A rectangle without extent marks the crop as not chosen.
    record.crop = {0, 0, 0, 0};
    return WriteOrderRecord(name, record);
}

bool OrderList::ReadOrderRecord(const GQXDocumentFile* item, OrderListRecord& record) const
{
    return ReadOrderRecord(ItemFileName(item), record);
}

bool OrderList::WriteOrderRecord(const GQXDocumentFile* item, const OrderListRecord& record) const
{
    return WriteOrderRecord(ItemFileName(item), record);
}

bool OrderList::ResetPictureCrop(const GQXDocumentFile* item) const
{
    return ResetPictureCrop(ItemFileName(item));
}
