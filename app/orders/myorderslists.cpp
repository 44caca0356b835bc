/*
 * Sorts the order folders into waiting and delivered orders by looking at two files in each,
 * "order.dat" and "order.log". No log means never sent; a log ending in an error beside
 * "order.dat" means failed; a log with an information record and no "order.dat" means delivered. A
 * folder can be in neither list, for example when "order.dat" is still there but the log's last
 * record is no error. Nothing is kept between calls: each scan reads the disk again.
 */
#include "myorderslists.h"

#include "framework/text/dateformat.h"
#include "platform/files/fileio.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"
#include "uplinker/orderfolders.h"
#include "uplinker/orderlogfile.h"
#include "uplinker/uploadtime.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace myorders {

namespace {

constexpr uint32_t kError = 2;
constexpr uint32_t kInformation = 0;

std::string WithoutSlash(std::string path)
{
    // Stops at one character so that "/" itself stays; "a//" becomes "a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ParentOf(const std::string& path)
{
    // "/o/x/order.log" gives "/o/x"; a path without a slash gives an empty string.
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::time_t CreatedTime(const std::string& path)
{
    platform::FileInfo info;
    // A folder whose details cannot be read is still listed, with time 0.
    return platform::GetFileInfo(path, info) ? info.created : 0;
}

bool HasFile(const std::string& folder, const char* name) { return !orderfolders::FindFile(folder, name).empty(); }

} // namespace

std::string PendingOrder::Folder() const { return neverSent ? path : ParentOf(path); }

std::string PendingOrder::SendPath() const { return neverSent ? path : ParentOf(path) + "/"; }

std::string PendingOrder::IdText() const
{
    if (neverSent)
        return {};
    return rollNumber == 0 ? "---" : std::to_string(rollNumber);
}

std::string SentOrder::Folder() const { return ParentOf(logPath); }

std::vector<PendingOrder> ScanPending(const std::string& orderFolder, const UploadSchedule& schedule)
{
    std::string remarks =
        schedule.delayed ? platform::FormatResourceString(quelvarstrings::kOrderScheduled,
                                                          {DateTimeText(uploadtime::Next(schedule.time, schedule.now))})
                         : platform::FormatResourceString(quelvarstrings::kOrderImmediate, {});
    // Two lists keep the never sent orders ahead of the failed ones while each group stays in
    // folder order.
    std::vector<PendingOrder> neverSent, failed;
    for (const std::string& folder : orderfolders::List(orderfolders::AsFolder(orderFolder))) {
        std::string log = orderfolders::FindFile(folder, "order.log");
        if (log.empty()) {
            PendingOrder order;
            order.path = WithoutSlash(folder);
            order.time = CreatedTime(folder);
            order.remarks = remarks;
            neverSent.push_back(order);
            continue;
        }
        if (!HasFile(folder, "order.dat"))
            continue;
        CNVQLogFile file(log);
        OrderLogEntry entry, last;
        std::string text, lastText;
        bool any = false;
        // The log is read to its end because only the last record decides: an error followed by a
        // later record of another level is no longer a failure. Each record is copied, since the
        // next read reuses entry and text.
        for (bool more = file.ReadFirst(entry, text); more; more = file.ReadNext(entry, text)) {
            last = entry;
            lastText = text;
            any = true;
        }
        file.Close();
        // A log without any readable record counts as neither failed nor never sent.
        if (!any || last.level != kError)
            continue;
        PendingOrder order;
        order.path = log;
        // Changes what path means: Folder() and SendPath() now cut the log's name off it.
        order.neverSent = false;
        order.time = last.time;
        order.rollNumber = last.rollNumber;
        order.remarks = lastText;
        failed.push_back(order);
    }
    neverSent.insert(neverSent.end(), failed.begin(), failed.end());
    return neverSent;
}

std::vector<SentOrder> ScanSent(const std::string& orderFolder)
{
    std::vector<SentOrder> sent;
    for (const std::string& folder : orderfolders::List(orderfolders::AsFolder(orderFolder))) {
        if (HasFile(folder, "order.dat"))
            continue;
        std::string log = orderfolders::FindFile(folder, "order.log");
        if (log.empty())
            continue;
        CNVQLogFile file(log);
        OrderLogEntry entry;
        std::string text;
        bool more = file.ReadFirst(entry, text);
        // Stops at the first information record, whose number and time are used below. more is
        // tested first so that entry is looked at only after a successful read; false afterwards
        // means the log has no such record.
        while (more && entry.level != kInformation)
            more = file.ReadNext(entry, text);
        file.Close();
        if (!more)
            continue;
        SentOrder order;
        order.logPath = log;
        order.rollNumber = entry.rollNumber;
        order.created = CreatedTime(folder);
        order.sent = entry.time;
        sent.push_back(order);
    }
    // Newest roll first; equal numbers keep folder order.
    std::stable_sort(sent.begin(), sent.end(),
                     [](const SentOrder& a, const SentOrder& b) { return a.rollNumber > b.rollNumber; });
    return sent;
}

bool HasWaitingOrder(const std::string& orderFolder)
{
    for (const std::string& folder : orderfolders::List(orderfolders::AsFolder(orderFolder)))
        if (HasFile(folder, "order.dat"))
            return true;
    return false;
}

std::string DateTimeText(std::time_t t)
{
    std::tm local {};
    ::localtime_r(&t, &local);
    GQString date = FormatDate(local, kDateShort);
    GQString time = FormatTime(local, 0);
    return std::string(date.CStr()) + " " + time.CStr();
}

bool DeleteOrderFolder(const std::string& folder)
{
    // remove_all removes a link itself, never what it points at.
    std::error_code error;
    // The slash has to go: a link's path ending in '/' would be resolved to the folder it points
    // at.
    std::filesystem::remove_all(WithoutSlash(folder), error);
    // symlink_status looks at the link itself, so a dangling link left behind still counts as
    // present. A folder that was already gone gives true.
    return !error && !std::filesystem::exists(std::filesystem::symlink_status(WithoutSlash(folder)));
}

} // namespace myorders
