/*
 * Pins down the text of "order.dat" that MakeOrderData builds from the settings, the picture
 * records, a date and a version text. The fixture fills one complete customer, with password and
 * card number scrambled as the settings hold them. One test compares the whole file byte for byte;
 * the others change a few settings and look up single keys through Line, which relies on Lines to
 * split the text and check its line ends. Between them they cover shipping cost, detail numbering,
 * control characters in addresses and numbers at the end of their range.
 */
#include "gqxquelvarconfig.h"
#include "orderdatafile.h"
#include "ordertesting.h"

#include "framework/settings/scramblekey.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The four quantities are prints per size, in the order of the record; all zeros make an
// archive-only picture.
OrderListRecord Picture(std::array<uint32_t, 4> q)
{
    OrderListRecord r;
    r.SetName("PIC.jpg");
    r.quantities = q;
    return r;
}

std::tm Date(int year, int month, int day)
{
    // tm counts years from 1900 and months from 0, so 5 March 2001 is stored as 101, 2, 5. The
    // other fields stay zero.
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return t;
}

// Uses the same key as the settings, so MakeOrderData has to undo the scrambling before the clear
// text expected in the file can appear.
GQString Scrambled(const char* text)
{
    GQString s = text;
    s.ScrambleWithKey(SettingsScrambleKey().CStr());
    return s;
}

// The lines of the text, checking that each ends with CR LF.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos);
        // EXPECT_NE only records the failure and goes on. Without this break, npos + 2 would wrap
        // round to 1 and the loop would read the text again from there.
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class OrderDataTest : public ordertest::OrderTest {
protected:
    OrderDataTest()
    {
        config.billFirstName = "Ada";
        config.billMI = "B";
        config.billLastName = "Lovelace";
        config.billAddress1 = "1 Engine Way";
        config.billCity = "Seattle";
        config.billState = "WA";
        config.billZip = "98101";
        config.billCountry = "USA";
        config.billPhone = "555-0100";
        config.billEMail = "ada@example.org";
        config.billUserName = "ada";
        config.billPassword = Scrambled("s3cret");
        config.cardNumber = Scrambled("4111111111111111");
        // The month is written as it is, while the year counts from one: month 3 and year 2 give
        // "0301".
        config.cardMonth = 3;
        config.cardYear = 2;
        config.shipFirstName = "Ada";
        config.shipLastName = "Lovelace";
        config.shipAddress1 = "1 Engine Way";
        config.shipCity = "Seattle";
        config.shipState = "WA";
        config.shipZip = "98101";
        config.shipCountry = "USA";
    }
    GQXQuelvarConfig config;
};

TEST_F(OrderDataTest, WholeFileOfOnePicture)
{
    // Two prints of the second size and one of the fourth give three details: the fixed DUA1 entry
    // comes first, then one entry for each size with a quantity above zero. ITEM.PRICE is the
    // total for the entry, so 2 prints at 0.45 give 0.90.
    std::string text = MakeOrderData(config, {Picture({0, 2, 0, 1})}, Date(2001, 3, 5), "2.5");
    EXPECT_EQ(text, "[ORDER HEADER]\r\n"
                    "ARCHIVE.PASSWORD=\r\n"
                    "BILL.FIRST.NAME=Ada\r\n"
                    "BILL.MI=B\r\n"
                    "BILL.LAST.NAME=Lovelace\r\n"
                    "BILL.ADDRESS.1=1 Engine Way\r\n"
                    "BILL.ADDRESS.2=\r\n"
                    "BILL.ADDRESS.3=\r\n"
                    "BILL.CITY=Seattle\r\n"
                    "BILL.STATE=WA\r\n"
                    "BILL.ZIP=98101\r\n"
                    "BILL.COUNTRY=USA\r\n"
                    "BILL.PHONE=555-0100\r\n"
                    "BILL.EMAIL=ada@example.org\r\n"
                    "BILL.CUST.NUM=\r\n"
                    "BILL.USER.NAME=ada\r\n"
                    "BILL.PASSWORD=s3cret\r\n"
                    "BILL.BANK.CARD=4111111111111111\r\n"
                    "BILL.BC.EXPDATE=0301\r\n"
                    "SHIP.FIRST.NAME=Ada\r\n"
                    "SHIP.MI=\r\n"
                    "SHIP.LAST.NAME=Lovelace\r\n"
                    "SHIP.ADDRESS.1=1 Engine Way\r\n"
                    "SHIP.ADDRESS.2=\r\n"
                    "SHIP.ADDRESS.3=\r\n"
                    "SHIP.CITY=Seattle\r\n"
                    "SHIP.STATE=WA\r\n"
                    "SHIP.ZIP=98101\r\n"
                    "SHIP.COUNTRY=USA\r\n"
                    "ORDER.BIZ.CODE=01\r\n"
                    "ORDER.SOURCE=GQ2\r\n"
                    "ORDER.SHIP.METHOD=M\r\n"
                    "ORDER.DATE=3/5/2001\r\n"
                    "ORDER.SHIP.COST=1.75\r\n"
                    "SOFTWARE.VERSION=2.5\r\n"
                    "ORDER.FORM=920\r\n"
                    "LTD.ORDERS=1\r\n"
                    "ROLL.TITLE=\r\n"
                    "ROLL.DESCRIPTION=\r\n"
                    "DETAIL.COUNT=3\r\n"
                    "[ORDER DETAIL 1]\r\n"
                    "ITEM.IMAGE.NBR=99\r\n"
                    "ITEM.ORDERED=DUA1\r\n"
                    "ITEM.QUANTITY=1\r\n"
                    "ITEM.PRICE=0.00\r\n"
                    "[ORDER DETAIL 2]\r\n"
                    "ITEM.IMAGE.NBR=1\r\n"
                    "ITEM.ORDERED=D4X1\r\n"
                    "ITEM.QUANTITY=2\r\n"
                    "ITEM.PRICE=0.90\r\n"
                    "[ORDER DETAIL 3]\r\n"
                    "ITEM.IMAGE.NBR=1\r\n"
                    "ITEM.ORDERED=D12X\r\n"
                    "ITEM.QUANTITY=1\r\n"
                    "ITEM.PRICE=2.99\r\n");
}

// The "=" is part of the match, so a key that merely begins like another is not taken for it. The
// first match wins, and "(none)" tells a missing key from one with an empty value.
std::string Line(const std::string& text, const std::string& key)
{
    for (const std::string& line : Lines(text))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "(none)";
}

TEST_F(OrderDataTest, ShippingCostsCodesFormsAndDates)
{
    struct Case {
        int method;
        std::vector<OrderListRecord> records;
        const char* code;
        const char* cost;
        const char* count;
    };
    // Method 0 costs 1.75 for every started 24 prints, counted over all pictures and sizes: 24
    // prints cost 1.75, 20 + 5 = 25 already cost 3.50, and so do 48. The other methods are shown
    // with one print each. Without prints the cost is 0.00 whatever the method, and only the DUA1
    // detail remains, so the count is 1.
    const Case cases[] = {
        {0, {Picture({24, 0, 0, 0})}, "M", "1.75", "2"},
        {0, {Picture({20, 0, 0, 0}), Picture({0, 5, 0, 0})}, "M", "3.50", "3"},
        {0, {Picture({0, 48, 0, 0})}, "M", "3.50", "2"},
        {0, {Picture({0, 0, 0, 0}), Picture({0, 0, 0, 0})}, "M", "0.00", "1"},
        {1, {Picture({1, 0, 0, 0})}, "P", "4.50", "2"},
        {2, {Picture({1, 0, 0, 0})}, "EX", "8.00", "2"},
        {3, {Picture({1, 0, 0, 0})}, "O", "12.00", "2"},
        {4, {Picture({1, 0, 0, 0})}, "I", "6.00", "2"},
        {3, {Picture({0, 0, 0, 0})}, "O", "0.00", "1"},
    };
    for (const Case& c : cases) {
        config.shippingMethod = c.method;
        std::string text = MakeOrderData(config, c.records, Date(2024, 12, 24), "2.5");
        EXPECT_EQ(Line(text, "ORDER.SHIP.METHOD"), c.code);
        EXPECT_EQ(Line(text, "ORDER.SHIP.COST"), c.cost);
        EXPECT_EQ(Line(text, "DETAIL.COUNT"), c.count);
    }
    // The second picture with prints is image number 2, even after an archive-only one.
    std::string text = MakeOrderData(config, {Picture({0, 0, 0, 0}), Picture({0, 0, 3, 0})}, Date(2024, 1, 2), "2.5");
    EXPECT_NE(text.find("[ORDER DETAIL 2]\r\nITEM.IMAGE.NBR=2\r\nITEM.ORDERED=D5X1\r\nITEM.QUANTITY=3\r\n"
                        "ITEM.PRICE=2.97\r\n"),
              std::string::npos);
    EXPECT_EQ(Line(text, "ORDER.DATE"), "1/2/2024");

    // Year 1 is the lowest of the count and must come out as "00", with its leading zero.
    config.cardYear = 1;
    config.ordersProcessed = 4;
    text = MakeOrderData(config, {}, Date(2024, 1, 2), "2.5");
    EXPECT_EQ(Line(text, "BILL.BC.EXPDATE"), "0300");
    // The whole-file test expects 920 here; with four orders processed the form is 1021, and
    // LTD.ORDERS counts the present order too, 4 + 1 = 5.
    EXPECT_EQ(Line(text, "ORDER.FORM"), "1021");
    EXPECT_EQ(Line(text, "LTD.ORDERS"), "5");
}

TEST_F(OrderDataTest, ControlCharactersCannotAddKeys)
{
    // If the line break survived, the rest of this address would stand on a line of its own and be
    // read as a second shipping cost.
    config.billAddress2 = "Flat 2\r\nORDER.SHIP.COST=0.00";
    config.shipCity = "Tab\tCity\x7F";
    std::string text = MakeOrderData(config, {Picture({1, 0, 0, 0})}, Date(2024, 1, 2), "2.5");
    std::vector<std::string> lines = Lines(text);
    // 40 lines from "[ORDER HEADER]" to DETAIL.COUNT and two details of 5 lines each; one more
    // would mean a value had broken its line.
    EXPECT_EQ(lines.size(), 50u);
    // The control characters are dropped, not replaced, so the two halves join without a space.
    EXPECT_EQ(Line(text, "BILL.ADDRESS.2"), "Flat 2ORDER.SHIP.COST=0.00");
    EXPECT_EQ(Line(text, "SHIP.CITY"), "TabCity");
    EXPECT_EQ(Line(text, "ORDER.SHIP.COST"), "1.75");
}

TEST_F(OrderDataTest, NumbersAtTheEndOfTheirRangeStayNumbers)
{
    config.cardMonth = 12;
    // The largest int still gives two digits: 2147483647 - 1 ends in 46.
    config.cardYear = 2147483647;
    config.ordersProcessed = 2147483647;
    std::string text = MakeOrderData(config, {}, Date(2024, 1, 2), "2.5");
    EXPECT_EQ(Line(text, "BILL.BC.EXPDATE"), "1246");
    // One more than an int can hold, so the addition must be done in a wider or unsigned type, or
    // the number would overflow.
    EXPECT_EQ(Line(text, "LTD.ORDERS"), "2147483648");
}

} // namespace
