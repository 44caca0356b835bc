#pragma once
// What the send road asks of the windows around it and of Uplinker. The order
// sheet answers OrderSendShell with its dialogs and document; the Uplinker
// link answers UploaderLink. Tests answer both and record the calls.
#include <array>
#include <cstdint>
#include <string>

class GQXDocumentFile;

class OrderSendShell {
public:
    // Answers of AskPrintRule.
    static constexpr int kRemove = 1;
    static constexpr int kCancelOrder = 2;
    static constexpr int kPrintAnyway = 5;

    virtual ~OrderSendShell() = default;
    virtual bool IsPromotionActive() = 0;
    // The "User Preferences" sheet opened on its upload page; true when it
    // ended with OK and its pages stored their values in the settings.
    virtual bool RunUploadPreferences() = 0;
    // The user-information wizard; true when it was finished.
    virtual bool RunUserInformation() = 0;
    // The print-rule dialog, mode 0 full or 1 the depth form (no "Print Anyway").
    virtual int AskPrintRule(int mode, GQXDocumentFile* item, const std::string& message) = 0;
    // The price confirmation for the prints per size; true on OK.
    virtual bool ConfirmPrice(const std::array<uint32_t, 4>& quantities) = 0;
    // The order sheet reads the list again.
    virtual void RefreshOrder() = 0;
    // The order sheet's picture of that file name, or null.
    virtual GQXDocumentFile* FindItemByName(const std::string& name) = 0;
};

// Uplinker's automation object, when Quelvar is bound to it.
class UploaderLink {
public:
    virtual ~UploaderLink() = default;
    // Uplinker's polling for order folders pauses while false.
    virtual void SetCheckForDrders(bool check) = 0;
    // An entry of Uplinker's log: level 0 information, 1 warning, 2 error.
    virtual void Log(int level, const std::string& text) = 0;
    virtual void UploadOptionsChanged() = 0;
    // Hands order folders over for sending now: paths, each followed by '|'.
    virtual bool SendSelectedOrders(const std::string& list) = 0;
    // Whether an upload is under way.
    virtual bool IsSendingOrder() = 0;
};
