#pragma once
// "Zentova.ord", the order being put together: a 12-byte header (record count
// and 8 reserved bytes that every rewrite keeps) and 328-byte records naming
// the pictures of the working folder in the order they were added, each with
// its crop, the item-detail frame and the prints wanted per print size.
// Little-endian, field by field. Every change rewrites the whole list through
// a safe save, the count last, so a failure leaves the list as it was.
#include "framework/text/gqrect.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// 0 = 3.5 x 5, 1 = 4 x 6, 2 = 5 x 7, 3 = 8 x 12.
enum PrintSize : int { kPrint35x5 = 0, kPrint4x6 = 1, kPrint5x7 = 2, kPrint8x12 = 3, kPrintSizeCount = 4 };

struct OrderListRecord {
    static constexpr std::size_t kSize = 328;
    static constexpr std::size_t kNameSize = 264;

    std::array<char, kNameSize> name {};
    GQRect crop;
    std::array<uint8_t, 16> reserved1 {};
    GQRect frame;
    std::array<uint8_t, 16> reserved2 {};
    std::array<uint32_t, kPrintSizeCount> quantities {};

    std::string Name() const;
    // The name area zero-filled, then the name (cut to leave its NUL).
    void SetName(const std::string& text);
    uint32_t TotalQuantity() const;
    void Store(uint8_t* bytes) const;
    static OrderListRecord Load(const uint8_t* bytes);
};

// Not empty, no '/', not "." or "..": a name that stays in its folder. A list
// damaged or made elsewhere may name anything, and names become paths that
// are read and deleted.
bool IsPlainFileName(const std::string& name);

struct OrderListContents {
    std::array<uint8_t, 8> reserved {};
    std::vector<OrderListRecord> records;

    // The first record of that name (compared byte for byte), or null.
    OrderListRecord* Find(const std::string& name);
};

class OrderListFile {
public:
    static constexpr std::size_t kHeaderSize = 12;
    // String id of the file's name, "Zentova.ord".
    static constexpr unsigned kNameId = 4;

    // The list of the working folder (its path ends with '/').
    explicit OrderListFile(const std::string& folder);
    const std::string& Path() const { return path_; }

    bool Exists() const;
    // Creates the list empty (zero bytes) when it is missing; false when it cannot be.
    bool CreateIfMissing() const;
    // The list's content; false when it is missing or cannot be read. A header
    // shorter than 12 bytes counts as an empty list; a last record cut short is dropped.
    bool Read(OrderListContents& contents) const;
    // Rewrites the list (it is created when missing); false, and the list as
    // it was, when any write fails.
    bool Write(const OrderListContents& contents) const;
    // The header's count: 0 when the list is missing or its header short.
    uint32_t Count() const;

private:
    std::string path_;
};
