#pragma once
// The operations on the order being put together: the working copies of its
// pictures in the order working folder and their records in "Zentova.ord".
// The order sheet owns one; the browse windows, the application's
// add-to-order and the picture editor reach it through the sheet. Records are
// matched to pictures by file name, byte for byte.
#include "orderlistfile.h"

#include "framework/text/gqrect.h"

#include <string>

class GQXDocumentFile;

class OrderList {
public:
    // The smallest picture accepted: 160 x 120 either way.
    static constexpr int kMinLongSide = 160;
    static constexpr int kMinShortSide = 120;

    // folder: the order working folder, ending with '/'; defaultItemSize:
    // the print size that gets quantity 1 on add ("Default Item Size").
    OrderList(const std::string& folder, int defaultItemSize);

    const std::string& Folder() const { return folder_; }
    const OrderListFile& File() const { return file_; }
    void SetDefaultItemSize(int size) { defaultItemSize_ = size; }

    // A picture about to join the order: a path in the working folder keeps
    // its name, any other becomes the first free "PIC%02d" + its extension
    // there, counting on from the list's count. The list is created when missing.
    void MakePictureName(std::string& path) const;
    // Adds one picture (a working copy of it when copy is set); false when it
    // is not a picture, too small, cannot be copied (the system's text is
    // shown), is already in the order, or the list cannot be written.
    bool AddPicture(const std::string& path, bool copy);
    // Takes the picture's record out of the list, then deletes its working
    // copy; false when the list could not be rewritten (both stay).
    bool RemovePicture(const std::string& name);
    // The record of that picture; false when the list does not hold it.
    bool ReadOrderRecord(const std::string& name, OrderListRecord& record) const;
    // Overwrites that picture's record, keeping the stored name; false when
    // the list is missing or holds no such record.
    bool WriteOrderRecord(const std::string& name, const OrderListRecord& record) const;
    // The picture was changed: its next send computes the default crop again.
    bool ResetPictureCrop(const std::string& name) const;

    // The same by the item's file name.
    bool ReadOrderRecord(const GQXDocumentFile* item, OrderListRecord& record) const;
    bool WriteOrderRecord(const GQXDocumentFile* item, const OrderListRecord& record) const;
    bool ResetPictureCrop(const GQXDocumentFile* item) const;

private:
    std::string folder_;
    OrderListFile file_;
    int defaultItemSize_;
};

// The item's file name with its extension; empty when it has none.
std::string ItemFileName(const GQXDocumentFile* item);

// The largest 3:2 (landscape or square) or 2:3 (portrait) rectangle from the
// top-left corner of a picture of that size.
GQRect DefaultCrop(int width, int height);
// The default crop of the item's picture from its header; (-1, -1, -1, -1)
// and false when the header cannot be read.
bool GetDefaultCrop(GQXDocumentFile* item, GQRect& crop);
// The picture's width and height from its header; false when it has none.
bool GetPictureSize(GQXDocumentFile* item, int& width, int& height);
