/*
 * Moves the customer's settings between the settings store and the public members, and turns the
 * stored column name lists into column ids. Load reads the base class's part, then its own values
 * with a default for each, and ends by calling SaveUploadSettings, so loading also writes. Save
 * runs the base class's part and SaveUploadSettings before its own values. Card number and dial-up
 * credentials have a former and a present place: Load prefers the former while it is filled, and
 * saving writes the present one and deletes the former.
 */
#include "gqxquelvarconfig.h"

#include "platform/files/folders.h"
#include "platform/system/registry.h"
#include "resources/quelvarstrings.h"

#include <strings.h>

namespace {

// Returned by value: a CStr() taken from the result is good only until the end of the full
// expression, which is why callers use it within one call.
GQString Loaded(unsigned id)
{
    GQString text;
    text.LoadString(id);
    return text;
}

// The store keeps unsigned 32-bit numbers. A member of -1 is written as 4294967295 and comes back
// as -1.
int AsInt(uint32_t v) { return static_cast<int>(v); }
uint32_t AsDword(int v) { return static_cast<uint32_t>(v); }

struct Column {
    unsigned nameId;
    int disk;   // -1: not a column of that table
    int camera;
};

// Each row gives one column name and its id in the two tables. The ids are stated, not derived
// from the row's position, so rows may be reordered. 0 is a real id (the format column of the disk
// table), which is why a missing column has to be -1.
constexpr Column kColumns[] = {
    {quelvarstrings::kColumnImage, 18, 18},        {quelvarstrings::kColumnName, 10, 10},
    {quelvarstrings::kColumnFormat, 0, -1},        {quelvarstrings::kColumnColorDepth, 1, -1},
    {quelvarstrings::kColumnImageSize, 2, 2},      {quelvarstrings::kColumnSize, 3, 3},
    {quelvarstrings::kColumnFileLocation, 13, -1}, {quelvarstrings::kColumnUpdatedDate, 4, 4},
    {quelvarstrings::kColumnCreatedDate, 5, 5},    {quelvarstrings::kColumnResolution, 16, 16},
    {quelvarstrings::kColumnFlash, 14, 14},        {quelvarstrings::kColumnMacro, 15, -1},
    {quelvarstrings::kColumnPanorama, 11, 11},     {quelvarstrings::kColumnContinuous, 12, 12},
    {quelvarstrings::kColumnCameraId, 7, -1},      {quelvarstrings::kColumnManufacturer, 8, -1},
    {quelvarstrings::kColumnProtection, -1, 17},   {quelvarstrings::kColumnComment, 9, -1},
};

// The member pointer picks the table, so one search serves both. Names are loaded from the string
// resources on each call, so a stored list is matched against the string table in place at that
// moment.
int ColumnId(const char* name, int Column::*table)
{
    for (const Column& column : kColumns)
        if (column.*table >= 0 && Loaded(column.nameId).Compare(name, true) == 0)
            return column.*table;
    return -1;
}

// The ids of the names of a "name@name@" list that the table knows, at most max.
std::vector<int> ParseColumns(const GQString& text, int (*idOf)(const char*), int max)
{
    std::vector<int> ids;
    std::string list = text.CStr();
    std::size_t start = 0;
    // "A@@B" yields "A", an empty name that is skipped, and "B". The last name needs no closing
    // '@': end then becomes the list's size, start moves one past it and the loop stops.
    while (start < list.size()) {
        std::size_t end = list.find('@', start);
        if (end == std::string::npos)
            end = list.size();
        std::string name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        int id = idOf(name.c_str());
        // The ids keep the order of the list, and a repeated name gives a repeated id. Once max
        // ids are held, further known names are dropped without an error.
        if (id >= 0 && int(ids.size()) < max)
            ids.push_back(id);
    }
    return ids;
}

// The user's default dial-up entry, empty when none is recorded.
GQString DefaultConnection()
{
    std::optional<std::string> entry =
        platform::registry::GetString(platform::registry::Hive::CurrentUser, "RemoteAccess", "Default");
    if (!entry)
        return GQString();
    if (entry->size() > 259)
        entry->resize(259);
    return GQString(entry->c_str());
}

} // namespace

// Load and Save both walk this table, so a row added here is read and written without further
// code. The strings are the value names in the store: changing one leaves the customer's saved
// value behind under the old name. The password passes through in its scrambled form. The row
// count must agree with the array size in the header.
const std::array<GQXQuelvarConfig::AddressValue, 26> GQXQuelvarConfig::kAddressValues = {{
    {"BillTo FirstName", &GQXQuelvarConfig::billFirstName},
    {"BillTo LastName", &GQXQuelvarConfig::billLastName},
    {"BillTo MI", &GQXQuelvarConfig::billMI},
    {"BillTo Address1", &GQXQuelvarConfig::billAddress1},
    {"BillTo Address2", &GQXQuelvarConfig::billAddress2},
    {"BillTo Address3", &GQXQuelvarConfig::billAddress3},
    {"BillTo City", &GQXQuelvarConfig::billCity},
    {"BillTo State", &GQXQuelvarConfig::billState},
    {"BillTo Zip", &GQXQuelvarConfig::billZip},
    {"BillTo Country", &GQXQuelvarConfig::billCountry},
    {"BillTo Phone", &GQXQuelvarConfig::billPhone},
    {"BillTo EMail", &GQXQuelvarConfig::billEMail},
    {"BillTo CustNum", &GQXQuelvarConfig::billCustNum},
    {"BillTo UserName", &GQXQuelvarConfig::billUserName},
    {"BillTo Password", &GQXQuelvarConfig::billPassword},
    {"ShipTo FirstName", &GQXQuelvarConfig::shipFirstName},
    {"ShipTo LastName", &GQXQuelvarConfig::shipLastName},
    {"ShipTo MI", &GQXQuelvarConfig::shipMI},
    {"ShipTo Address1", &GQXQuelvarConfig::shipAddress1},
    {"ShipTo Address2", &GQXQuelvarConfig::shipAddress2},
    {"ShipTo Address3", &GQXQuelvarConfig::shipAddress3},
    {"ShipTo City", &GQXQuelvarConfig::shipCity},
    {"ShipTo State", &GQXQuelvarConfig::shipState},
    {"ShipTo Zip", &GQXQuelvarConfig::shipZip},
    {"ShipTo Country", &GQXQuelvarConfig::shipCountry},
    {"ShipTo Phone", &GQXQuelvarConfig::shipPhone},
}};

GQXQuelvarConfig::GQXQuelvarConfig()
    : GQXQuelvarConfig("Software", "Zentova", Loaded(quelvarstrings::kProductName).CStr(), nullptr, nullptr)
{
}

GQXQuelvarConfig::GQXQuelvarConfig(const char* root, const char* company, const char* product,
                                   const char* version, const char* section)
    : GQXBasicConfig(root, company, product, version, section)
{
}

GQString GQXQuelvarConfig::DefaultOrderFolder()
{
    // No separator is put between the two parts, so this relies on DataFolder() ending with '/'.
    // The result ends with '/' as well.
    return GQString((platform::DataFolder() + Loaded(quelvarstrings::kOrderFolderName).CStr() + "/").c_str());
}

int GQXQuelvarConfig::DiskColumnId(const char* name) { return ColumnId(name, &Column::disk); }
int GQXQuelvarConfig::CameraColumnId(const char* name) { return ColumnId(name, &Column::camera); }

// The text is kept beside the ids because Save writes the text back. Names that the table does not
// know, or that exceed the maximum, thus survive a load and save. Load comes through here too, so
// it also marks the settings changed.
void GQXQuelvarConfig::SetDiskDetails(const GQString& text)
{
    diskDetails_ = text;
    diskColumns_ = ParseColumns(text, DiskColumnId, kMaxDiskColumns);
    MarkChanged();
}

void GQXQuelvarConfig::SetCameraDetails(const GQString& text)
{
    cameraDetails_ = text;
    cameraColumns_ = ParseColumns(text, CameraColumnId, kMaxCameraColumns);
    MarkChanged();
}

void GQXQuelvarConfig::LoadDiskDetails()
{
    SetDiskDetails(GetString("Disk Details", Loaded(quelvarstrings::kDiskDetailsDefault).CStr()));
}

void GQXQuelvarConfig::LoadCameraDetails()
{
    SetCameraDetails(GetString("Camera Details", Loaded(quelvarstrings::kCameraDetailsDefault).CStr()));
}

void GQXQuelvarConfig::Load()
{
    GQXBasicConfig::Load();
    defaultItemSize = AsInt(GetDWORD("Default Item Size", 1));
    for (const AddressValue& value : kAddressValues)
        this->*value.member = GetString(value.name, "");
    shippingMethod = AsInt(GetDWORD("Shipping Method", 0));
    cardType = AsInt(GetDWORD("Payment CCType", 0));
    cardMonth = AsInt(GetDWORD("Payment CCMonth", 0));
    cardYear = AsInt(GetDWORD("Payment CCYear", 0));
    // The card number's former place wins while it holds anything; the next save removes it.
    cardNumber = GetString("Payment CC#", "");
    if (cardNumber.IsEmpty())
        cardNumber = GetBinaryString("Camera Settings", "");
    ordersProcessed = AsInt(GetDWORD("Orders Processed", 0));
    LoadDiskDetails();
    LoadCameraDetails();

    GQString folder = DefaultOrderFolder();
    orderFolder = GetString("Order Folder", folder.CStr());
    // The default above covers a missing value; this covers one that is stored but empty.
    if (orderFolder.IsEmpty())
        orderFolder = folder;

    uploadDelay = AsInt(GetDWORD("Upload Delay", 0));
    uploadConnection = GetString("Upload Connection", DefaultConnection().CStr());
    // The legacy pair wins whenever its user name is not empty.
    dialUserName = GetString("Upload User Name", "");
    dialPassword = GetString("Upload Password", "");
    // The pair changes over as a whole. With an empty former user name, the former password just
    // read is replaced too, so a user name from one place never meets a password from the other.
    if (dialUserName.IsEmpty()) {
        dialUserName = GetBinaryString("TWAIN Settings", "");
        dialPassword = GetBinaryString("Print Settings", "");
    }
    dialMode = AsInt(GetDWORD("Upload Dial Mode", 0));
    uploadTime = GetString("Upload Time", "02:00");
    cameraDownloadBackup = AsInt(GetDWORD("Camera Download Backup", 1));
    showPricingAtStartup = AsInt(GetDWORD("Show Pricing at Startup", 1));
    installedCameraIndex = AsInt(GetDWORD("Installed Camera Index", 0));
    // Has to stay last: it writes the members read above, and any not yet loaded would overwrite
    // its stored value with an initial one. It moves former dial-up credentials to their present
    // place and stores the defaults, such as the order folder, where Uplinker can read them.
    SaveUploadSettings();
}

bool GQXQuelvarConfig::SaveUploadSettings()
{
    bool ok = SetDWORD("Upload Delay", AsDword(uploadDelay));
    ok = SetString("Upload Connection", uploadConnection.CStr());
    ok = SetBinaryString("TWAIN Settings", dialUserName.CStr());
    ok = SetBinaryString("Print Settings", dialPassword.CStr());
    // Load prefers these two names while the user name is filled, so leaving them would let old
    // credentials override the pair just written.
    DeleteValue("Upload User Name");
    DeleteValue("Upload Password");
    ok = SetDWORD("Upload Dial Mode", AsDword(dialMode));
    ok = SetString("Upload Time", uploadTime.CStr());
    ok = SetString("Order Folder", orderFolder.CStr());
    ok = SetDWORD("Camera Download Backup", AsDword(cameraDownloadBackup));
    ok = SetDWORD("Show Pricing at Startup", AsDword(showPricingAtStartup));
    // Baud rate and port are not members of this class; they come through the base class's
    // getters.
    ok = SetDWORD("Baud Rate", AsDword(GetBaudRate()));
    ok = SetDWORD("Com Port", AsDword(GetComPort()));
    return ok;
}

void GQXQuelvarConfig::Save()
{
    GQXBasicConfig::Save();
    SaveUploadSettings();
    SetDWORD("Default Item Size", AsDword(defaultItemSize));
    for (const AddressValue& value : kAddressValues)
        SetString(value.name, (this->*value.member).CStr());
    SetDWORD("Shipping Method", AsDword(shippingMethod));
    SetDWORD("Payment CCType", AsDword(cardType));
    // The member already holds the scrambled form, so nothing is scrambled here.
    SetBinaryString("Camera Settings", cardNumber.CStr());
    DeleteValue("Payment CC#");
    SetDWORD("Payment CCMonth", AsDword(cardMonth));
    SetDWORD("Payment CCYear", AsDword(cardYear));
    SetDWORD("Orders Processed", AsDword(ordersProcessed));
    SetString("Last Folder", GetLastFolder().CStr());
    SetDWORD("Installed Camera Index", AsDword(installedCameraIndex));
    SetString("Disk Details", diskDetails_.CStr());
    SetString("Camera Details", cameraDetails_.CStr());
}
