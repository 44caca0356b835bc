/*
 * Builds the text of "order.dat" in memory from the settings and the list's print quantities. The
 * quantities are gathered before anything is written, because the header states the shipping cost
 * and the number of details ahead of the detail sections. Lines then collects the text in file
 * order: free text goes through Value, which strips control characters, and numbers and fixed
 * codes go through Add.
 */
#include "orderdatafile.h"

#include "gqxquelvarconfig.h"
#include "orderprices.h"

#include "framework/settings/scramblekey.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Indexed by print size, the same index that a record's quantities and UnitPrice use, so the order
// here must match theirs.
const char* const kSizeCodes[kPrintSizeCount] = {"D3X1", "D4X1", "D5X1", "D12X"};

struct Detail {
    int picture;
    int size;
    uint32_t quantity;
};

// A value as it may stand on a line: no control characters.
std::string Clean(const char* value)
{
    // Dropping CR and LF keeps a value on its own line: "A\r\nB" becomes "AB". The cast keeps
    // bytes from 0x80 up, which a signed char would turn negative and so below 0x20.
    std::string out;
    for (const char* p = value; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7F)
            out += *p;
    return out;
}

std::string Unscrambled(const GQString& stored) { return UnscrambledSetting(stored).CStr(); }

class Lines {
public:
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // vsnprintf cuts a line at 1023 characters. Text of unknown length belongs in Value, which
        // has no such limit.
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text_ += line;
        text_ += "\r\n";
    }
    void Value(const char* key, const std::string& value)
    {
        text_ += key;
        text_ += '=';
        text_ += Clean(value.c_str());
        text_ += "\r\n";
    }
    void Value(const char* key, const GQString& value) { Value(key, std::string(value.CStr())); }
    // Moves the text out, so this is the last call on the object.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

} // namespace

std::string MakeOrderData(const GQXQuelvarConfig& c, const std::vector<OrderListRecord>& records,
                          const std::tm& date, const std::string& version)
{
    std::vector<Detail> details;
    uint32_t total = 0;
    for (std::size_t p = 0; p < records.size(); ++p)
        for (int s = 0; s < kPrintSizeCount; ++s)
            if (uint32_t q = records[p].quantities[std::size_t(s)]; q > 0) {
                // Pictures count from 1. A first record with quantities 2, 0, 1, 0 gives the
                // details (1, 0, 2) and (1, 2, 1) and adds 3 to the total.
                details.push_back({int(p + 1), s, q});
                total += q;
            }

    Lines out;
    out.Add("[ORDER HEADER]");
    out.Add("ARCHIVE.PASSWORD=");
    out.Value("BILL.FIRST.NAME", c.billFirstName);
    out.Value("BILL.MI", c.billMI);
    out.Value("BILL.LAST.NAME", c.billLastName);
    out.Value("BILL.ADDRESS.1", c.billAddress1);
    out.Value("BILL.ADDRESS.2", c.billAddress2);
    out.Value("BILL.ADDRESS.3", c.billAddress3);
    out.Value("BILL.CITY", c.billCity);
    out.Value("BILL.STATE", c.billState);
    out.Value("BILL.ZIP", c.billZip);
    out.Value("BILL.COUNTRY", c.billCountry);
    out.Value("BILL.PHONE", c.billPhone);
    out.Value("BILL.EMAIL", c.billEMail);
    out.Value("BILL.CUST.NUM", c.billCustNum);
    out.Value("BILL.USER.NAME", c.billUserName);
    // The settings hold the password and the card number scrambled; the order takes them
    // unscrambled.
    out.Value("BILL.PASSWORD", Unscrambled(c.billPassword));
    out.Value("BILL.BANK.CARD", Unscrambled(c.cardNumber));
    // The settings may hold any number: the sums are taken wide.
    out.Add("BILL.BC.EXPDATE=%02d%02d", c.cardMonth, int((int64_t(c.cardYear) + 1999) % 100));
    out.Value("SHIP.FIRST.NAME", c.shipFirstName);
    out.Value("SHIP.MI", c.shipMI);
    out.Value("SHIP.LAST.NAME", c.shipLastName);
    out.Value("SHIP.ADDRESS.1", c.shipAddress1);
    out.Value("SHIP.ADDRESS.2", c.shipAddress2);
    out.Value("SHIP.ADDRESS.3", c.shipAddress3);
    out.Value("SHIP.CITY", c.shipCity);
    out.Value("SHIP.STATE", c.shipState);
    out.Value("SHIP.ZIP", c.shipZip);
    out.Value("SHIP.COUNTRY", c.shipCountry);
    out.Add("ORDER.BIZ.CODE=01");
    out.Add("ORDER.SOURCE=GQ2");
    out.Add("ORDER.SHIP.METHOD=%s", ShippingCode(c.shippingMethod));
    // tm counts months from 0 and years from 1900: 11, 17 and 126 give "12/17/2026".
    out.Add("ORDER.DATE=%d/%d/%d", date.tm_mon + 1, date.tm_mday, date.tm_year + 1900);
    out.Add("ORDER.SHIP.COST=%.2f", details.empty() ? 0.0 : ShippingCost(c.shippingMethod, total));
    out.Value("SOFTWARE.VERSION", version);
    out.Add("ORDER.FORM=%d", c.ordersProcessed == 0 ? 920 : 1021);
    // Counts this order too. Widening before the addition lets a stored 2147483647 give 2147483648
    // instead of overflowing.
    out.Add("LTD.ORDERS=%lld", static_cast<long long>(c.ordersProcessed) + 1);
    out.Add("ROLL.TITLE=");
    out.Add("ROLL.DESCRIPTION=");
    // The extra one is the fixed first detail below, which is written even when no prints are
    // ordered. Two print details give a count of 3.
    out.Add("DETAIL.COUNT=%d", int(details.size()) + 1);
    out.Add("[ORDER DETAIL 1]");
    out.Add("ITEM.IMAGE.NBR=99");
    out.Add("ITEM.ORDERED=DUA1");
    out.Add("ITEM.QUANTITY=1");
    out.Add("ITEM.PRICE=0.00");
    // Section 1 is taken by the fixed detail, so the prints start at 2 and the last number equals
    // DETAIL.COUNT.
    int k = 2;
    for (const Detail& d : details) {
        out.Add("[ORDER DETAIL %d]", k++);
        out.Add("ITEM.IMAGE.NBR=%d", d.picture);
        out.Add("ITEM.ORDERED=%s", kSizeCodes[d.size]);
        out.Add("ITEM.QUANTITY=%u", d.quantity);
        // The price is for the whole line, quantity times unit price, not for one print.
        out.Add("ITEM.PRICE=%.2f", d.quantity * UnitPrice(d.size));
    }
    return out.Take();
}
