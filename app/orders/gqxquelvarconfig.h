#pragma once
// The customer's settings of Quelvar: billing and shipping address, payment
// data, the order counter, the upload schedule and dial-up connection, camera
// and folder choices and the columns of the details tables, kept directly
// under Software\Zentova\Quelvar of the current user. Uplinker reads the
// upload values from the same key. Service password, card number and dial-up
// credentials are held and stored only scrambled (SettingsScrambleKey).
#include "framework/settings/gqxbasicconfig.h"

#include <array>
#include <cstdint>
#include <vector>

class GQXQuelvarConfig : public GQXBasicConfig {
public:
    static constexpr int kMaxDiskColumns = 25;
    static constexpr int kMaxCameraColumns = 15;

    // Root "Software", company "Zentova", product "Quelvar", no version and no section.
    GQXQuelvarConfig();
    GQXQuelvarConfig(const char* root, const char* company, const char* product, const char* version,
                     const char* section);

    void Save() override;
    void Load() override;
    // The upload values Uplinker reads, in their current form; the legacy
    // clear-text dial-up credentials go. The result of the last write.
    virtual bool SaveUploadSettings();

    GQString GetDiskDetails() const { return diskDetails_; }
    GQString GetCameraDetails() const { return cameraDetails_; }
    // Store the column list, rebuild its id list and mark the settings changed.
    void SetDiskDetails(const GQString& text);
    void SetCameraDetails(const GQString& text);
    const std::vector<int>& DiskColumnIds() const { return diskColumns_; }
    const std::vector<int>& CameraColumnIds() const { return cameraColumns_; }
    // The details column id of a column name (ignoring case), -1 when the list has none.
    static int DiskColumnId(const char* name);
    static int CameraColumnId(const char* name);

    // The order folder a missing or empty "Order Folder" stands for: the data
    // folder followed by "Order Folder/".
    static GQString DefaultOrderFolder();

    // Read and written directly by the pages, the order code and the wizard.
    int defaultItemSize = 0;
    GQString billFirstName, billLastName, billMI, billAddress1, billAddress2, billAddress3, billCity, billState,
        billZip, billCountry, billPhone, billEMail, billCustNum, billUserName;
    GQString billPassword; // scrambled
    GQString shipFirstName, shipLastName, shipMI, shipAddress1, shipAddress2, shipAddress3, shipCity, shipState,
        shipZip, shipCountry, shipPhone;
    int shippingMethod = 0;
    int cardType = 0;
    GQString cardNumber; // scrambled
    int cardMonth = 0;
    int cardYear = 0; // 1 = 2000
    int ordersProcessed = 0;
    GQString orderFolder;
    int uploadDelay = 0;
    GQString uploadTime;
    GQString uploadConnection;
    GQString dialUserName; // scrambled
    GQString dialPassword; // scrambled
    int dialMode = 0;
    int cameraDownloadBackup = 0;
    int showPricingAtStartup = 0;
    int installedCameraIndex = 0;

private:
    struct AddressValue {
        const char* name;
        GQString GQXQuelvarConfig::*member;
    };
    static const std::array<AddressValue, 26> kAddressValues;

    void LoadDiskDetails();
    void LoadCameraDetails();

    GQString diskDetails_;
    GQString cameraDetails_;
    std::vector<int> diskColumns_;
    std::vector<int> cameraColumns_;
};
