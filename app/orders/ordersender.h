#pragma once
// "Send": turns the order being put together into one order folder that
// Uplinker finds and uploads on its own schedule. Each picture is checked
// against the print sizes ordered, cropped and converted to an NVQ file;
// after the price is confirmed "order.dat" joins them. Everything is written
// into a staging folder whose name Uplinker never takes for an order, every
// write checked and synced, and the staging folder becomes the order folder
// "ORDER.<date>.<counter>" by one rename, never over an existing folder,
// while Uplinker's polling pauses. Any failure removes the staging folder and
// leaves the working copies and the list as they were. The working copies
// stay until the order folder stands complete.
#include "orderlistfile.h"

#include "framework/text/gqrect.h"

#include <string>
#include <vector>

class GQMImageDoc;
class GQXBitmapImage;
class GQXDocumentFile;
class GQXQuelvarConfig;
class OrderList;
class OrderSendShell;
class UploaderLink;
struct BitmapInfo;

class OrderSender {
public:
    // What CheckPrintQuality answers.
    enum PrintRuleResult { kNoChange = 0, kQuantitiesChanged = 1, kRemovePicture = 2, kCancelOrder = 3 };

    // Minimum longer crop side per print size, and for archive-only pictures.
    static constexpr int kMinimumLongSide[kPrintSizeCount] = {600, 720, 840, 1200};
    static constexpr int kMinimumArchiveSide = 160;
    // The largest order of the promotion.
    static constexpr int kPromotionPictures = 24;
    // The program's version text in "order.dat".
    static constexpr const char* kVersionText = "2.5";

    // link may be null: Quelvar is not bound to Uplinker.
    OrderSender(OrderList& list, GQXQuelvarConfig& config, OrderSendShell& shell, UploaderLink* link);
    virtual ~OrderSender();
    OrderSender(const OrderSender&) = delete;
    OrderSender& operator=(const OrderSender&) = delete;

    // The whole road; true when the order folder was made.
    bool OnSend();
    // The price confirmation of the order as it stands; true on OK.
    bool OnPriceOrder();
    // The user-information wizard; true when finished.
    bool OnUserInformation();

    // Steps of the road, in order.
    // Converts every picture of the list into the staging folder; false when
    // the send must stop.
    bool ConvertPictures();
    PrintRuleResult CheckPrintQuality(GQXDocumentFile* item, const GQRect& crop, OrderListRecord& record);
    // "order.dat" of the list as it stands into the staging folder.
    bool WriteOrderData();
    // The staging folder becomes the next free order folder of today.
    bool PackageOrder();
    // Deletes every file of the working folder; folders stay.
    void ClearWorkingFolder();

    bool IsSending() const { return sending_; }
    bool WizardAccepted() const { return wizardAccepted_; }
    const std::vector<std::string>& ConvertedFiles() const { return converted_; }
    // The folder being filled, empty outside a send.
    const std::string& StagingFolder() const { return staging_; }

protected:
    // The file operations of the road, each true on success; tests make them fail.
    virtual bool MakeStagingFolder(std::string& path);
    virtual bool EncodeNvq(const std::string& path, BitmapInfo* header, uint8_t* bits);
    virtual bool WriteSyncedFile(const std::string& path, const std::string& content);
    // Renames from to to in one step, failing when to exists (errno EEXIST).
    virtual bool RenameFolder(const std::string& from, const std::string& to);

private:
    enum class Conversion { kDone, kFailed, kStop };
    Conversion ConvertPicture(GQXDocumentFile* item, const GQRect& crop, const std::string& out);
    // The picture's frame (within the picture) as RGB into bitmap, from an RGB
    // picture and from any other.
    static Conversion ReadCropInto(GQMImageDoc* picture, const GQRect& frame, GQXBitmapImage& bitmap);
    static Conversion ReadConvertedCropInto(GQMImageDoc* picture, const GQRect& frame, GQXBitmapImage& bitmap);
    bool StartStaging();
    void RemoveStaging();
    // Staging folders a crashed send left behind: they may hold a clear-text "order.dat".
    void RemoveAbandonedStaging();
    // Every failure of packaging: staging gone, Uplinker's log and the user told.
    void PackagingFailed(const std::string& orderName);
    std::string NextOrderFolderName() const;
    void EndSend();
    void MarkOrderProcessed();

    OrderList& list_;
    GQXQuelvarConfig& config_;
    OrderSendShell& shell_;
    UploaderLink* link_;
    bool sending_ = false;
    bool wizardAccepted_ = false;
    std::vector<std::string> converted_;
    std::string staging_;
};
