// libFuzzer target: the fuzzer's bytes as the "order.log" of an order folder
// (the first byte says whether "order.dat" waits beside it): My Orders' two
// lists, then one record appended, which must read back as the last record
// whenever the log held only whole records (a log whose last record was cut
// short by outside damage hides what is appended after it).
#include "fuzzsetup.h"
#include "myorderslists.h"

#include "uplinker/orderlogfile.h"

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const std::string orders = ordersfuzz::Prepare() + "orders/";
    static const std::string folder = orders + "ORDER.20261217.0001/";
    static const bool made = ordersfuzz::MakeFolder(orders) && ordersfuzz::MakeFolder(folder);
    if (!made)
        std::abort();
    const std::string log = folder + "order.log";
    ordersfuzz::WriteBytes(log, data + 1, size - 1);
    if (data[0] & 1)
        ordersfuzz::WriteBytes(folder + "order.dat", data, 1);
    else
        ::unlink((folder + "order.dat").c_str());

    myorders::UploadSchedule schedule;
    schedule.delayed = data[0] & 2;
    myorders::ScanPending(orders, schedule);
    myorders::ScanSent(orders);
    myorders::HasWaitingOrder(orders);

    CNVQLogFile file(log);
    OrderLogEntry entry, last;
    std::string text, lastText;
    const int version = file.GetVersion();
    uint64_t whole = version == 2 ? 8 : 0;
    for (bool more = file.ReadFirst(entry, text); more; more = file.ReadNext(entry, text))
        whole += (version == 1 ? 12 : 16) + uint64_t(entry.length);
    file.Close();
    const bool clean = version != 2 || whole == size - 1;
    if (file.Append(2, "appended", 77) != 0 || !clean)
        return 0;
    for (bool more = file.ReadFirst(entry, text); more; more = file.ReadNext(entry, text)) {
        last = entry;
        lastText = text;
    }
    file.Close();
    if (lastText != "appended" || last.level != 2 || last.rollNumber != 77)
        std::abort();
    return 0;
}
