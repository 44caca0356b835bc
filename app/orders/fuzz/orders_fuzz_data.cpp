// libFuzzer target: the customer's settings as the settings store may hold
// them (any text, any number) and a list's quantities, turned into
// "order.dat". Whatever the values, the file keeps its lines: every line a
// section or KEY=value without control characters, and as many lines as
// the same order with empty values gives. The column lists are parsed too.
#include "gqxquelvarconfig.h"
#include "orderdatafile.h"
#include "fuzzsetup.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    int Number()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4 && p_ < end_; ++i)
            v |= uint32_t(*p_++) << (8 * i);
        return int(v);
    }
    // Text up to the next NUL (settings texts hold none).
    GQString Text()
    {
        const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(p_, 0, std::size_t(end_ - p_)));
        if (!stop)
            stop = end_;
        std::string text(p_, stop);
        p_ = stop < end_ ? stop + 1 : end_;
        return GQString(text.c_str());
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start != text.size())
        std::abort(); // every line ends with CR LF
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    ordersfuzz::Prepare();
    Input in(data, size);
    GQXQuelvarConfig config;
    config.shippingMethod = in.Number();
    config.cardMonth = in.Number();
    config.cardYear = in.Number();
    config.ordersProcessed = in.Number();
    std::vector<OrderListRecord> records(std::size_t(in.Number()) % 8);
    for (OrderListRecord& record : records)
        for (uint32_t& q : record.quantities)
            q = uint32_t(in.Number());
    GQString* texts[] = {&config.billFirstName, &config.billMI,       &config.billLastName, &config.billAddress1,
                         &config.billAddress2,  &config.billAddress3, &config.billCity,     &config.billState,
                         &config.billZip,       &config.billCountry,  &config.billPhone,    &config.billEMail,
                         &config.billCustNum,   &config.billUserName, &config.shipFirstName, &config.shipMI,
                         &config.shipLastName,  &config.shipAddress1, &config.shipAddress2, &config.shipAddress3,
                         &config.shipCity,      &config.shipState,    &config.shipZip,      &config.shipCountry};
    for (GQString* text : texts)
        *text = in.Text();
    config.SetDiskDetails(in.Text());
    config.SetCameraDetails(in.Text());
    std::string version = in.Text().CStr();

    std::tm date {};
    date.tm_year = 126;
    date.tm_mon = 11;
    date.tm_mday = 17;
    std::vector<std::string> lines = Lines(MakeOrderData(config, records, date, version));
    for (GQString* text : texts)
        *text = "";
    std::vector<std::string> plain = Lines(MakeOrderData(config, records, date, ""));
    if (lines.size() != plain.size())
        std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                std::abort();
        // The same key on the same line as the order without values.
        std::size_t key = plain[i].find('=');
        if (key == std::string::npos ? line != plain[i] : line.compare(0, key + 1, plain[i], 0, key + 1) != 0)
            std::abort();
    }
    return 0;
}
