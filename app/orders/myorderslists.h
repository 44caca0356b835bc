#pragma once
// What "My Orders" lists: the order folders of the "Order Folder" setting that
// still wait (never sent, or whose last attempt ended in an error) and those
// Uplinker has delivered, read from each folder's "order.log". Only real order
// folders count: folders, not links, named "ORDER.????????.????".
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace myorders {

struct PendingOrder {
    // Never sent: the order folder without '/'. Failed: its "order.log".
    std::string path;
    bool neverSent = true;
    std::time_t time = 0;     // when the folder was made, or the error's time
    uint32_t rollNumber = 0;  // failed orders only
    std::string remarks;
    // The folder the order lives in, without '/'.
    std::string Folder() const;
    // What Send Now hands Uplinker for it: the folder, with '/' when it failed.
    std::string SendPath() const;
    // "ID": empty when never sent, "---" for roll number 0.
    std::string IdText() const;
};

struct SentOrder {
    std::string logPath;
    uint32_t rollNumber = 0;
    std::time_t created = 0;
    std::time_t sent = 0;
    std::string Folder() const;
};

// How the never-sent orders' remarks are worded.
struct UploadSchedule {
    bool delayed = false;        // "Upload Delay" not 0
    std::string time = "02:00";  // "Upload Time"
    std::time_t now = 0;
};

// The waiting orders: never sent ones first, then those whose log ends in an
// error while they still hold "order.dat"; each in folder-name order.
std::vector<PendingOrder> ScanPending(const std::string& orderFolder, const UploadSchedule& schedule);
// The delivered orders: no "order.dat" left and a log with an information
// record (the first one gives roll number and time); by roll number.
std::vector<SentOrder> ScanSent(const std::string& orderFolder);
// Whether some order folder holds "order.dat": an order waits for Uplinker.
bool HasWaitingOrder(const std::string& orderFolder);

// A moment as the lists show it: the short local date, a blank, the local time.
std::string DateTimeText(std::time_t t);

// Deletes an order folder with all it holds, following no link; false when
// anything stayed.
bool DeleteOrderFolder(const std::string& folder);

} // namespace myorders
