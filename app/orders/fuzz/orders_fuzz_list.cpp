// libFuzzer target: the fuzzer's bytes as "Zentova.ord" of a working folder.
// The list read, the order catalog's paths (each must name a file inside the
// working folder), a record read and written back by name, the crop reset, and
// a rewrite of everything read, which must read back the same.
#include "cordercatalogmanager.h"
#include "fuzzsetup.h"
#include "orderlist.h"
#include "orderlistfile.h"

#include <cstdlib>
#include <cstring>

namespace {

bool SameRecords(const OrderListContents& a, const OrderListContents& b)
{
    if (a.reserved != b.reserved || a.records.size() != b.records.size())
        return false;
    uint8_t x[OrderListRecord::kSize], y[OrderListRecord::kSize];
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        a.records[i].Store(x);
        b.records[i].Store(y);
        if (std::memcmp(x, y, sizeof x) != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const std::string folder = ordersfuzz::Prepare() + "work/";
    static const bool made = ordersfuzz::MakeFolder(folder);
    if (!made)
        std::abort();
    OrderListFile file(folder);
    ordersfuzz::WriteBytes(file.Path(), data, size);

    OrderListContents contents;
    if (!file.Read(contents))
        std::abort();
    for (const GQString& path : ReadOrderList(folder)) {
        std::string rest = path.CStr();
        if (rest.compare(0, folder.size(), folder) != 0)
            std::abort();
        rest.erase(0, folder.size());
        if (rest.empty() || rest == "." || rest == ".." || rest.find('/') != std::string::npos)
            std::abort();
    }

    OrderList list(folder, int(size % 5));
    if (!contents.records.empty()) {
        std::string name = contents.records.front().Name();
        OrderListRecord record;
        if (list.ReadOrderRecord(name, record)) {
            record.crop = {1, 2, 3, 4};
            list.WriteOrderRecord(name, record);
            list.ResetPictureCrop(name);
        }
    }

    OrderListContents again, back;
    if (!file.Read(again) || !file.Write(again) || !file.Read(back) || !SameRecords(again, back))
        std::abort();
    return 0;
}
