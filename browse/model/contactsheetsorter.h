#pragma once
// The keys a contact sheet sorts by: one key per item of the sheet's item
// list, built once per sort, and the comparison of two items by their keys.
// Long keys (size, dates) put larger keys first; string keys (name, type)
// put keys first in alphabetical order ignoring case, items without one first.
#include "framework/text/gqstring.h"

#include <cstdint>
#include <memory>
#include <vector>

class GQXDocumentFile;

class GQXContactSheetSorter {
public:
    virtual ~GQXContactSheetSorter() = default;
    // Builds the key of every item of items, in order; false when memory runs out.
    virtual bool Prepare(const std::vector<GQXDocumentFile*>& items) = 0;
    // True when item a goes before item b (indexes into the prepared list).
    virtual bool Compare(int a, int b) const = 0;
    // Whether two items have keys that compare alike.
    virtual bool SameKey(int a, int b) const = 0;
    int KeyCount() const { return count_; }

    // The sorter of a sort kind's low bits (2 to 6), or null for any other.
    static std::unique_ptr<GQXContactSheetSorter> Create(unsigned kind);

protected:
    int count_ = 0;
};

class GQXContactSheetLongSorter : public GQXContactSheetSorter {
public:
    bool Prepare(const std::vector<GQXDocumentFile*>& items) override;
    // key[a] >= key[b].
    bool Compare(int a, int b) const override { return keys_[a] >= keys_[b]; }
    bool SameKey(int a, int b) const override { return keys_[a] == keys_[b]; }
    // 0 for an item whose value cannot be read. Sizes and times are kept
    // wider than 32 bits, so files past 2 GB and dates past 2038 keep their order.
    virtual int64_t GetKey(const GQXDocumentFile* item) const = 0;

private:
    std::vector<int64_t> keys_;
};

class GQXContactSheetStringSorter : public GQXContactSheetSorter {
public:
    bool Prepare(const std::vector<GQXDocumentFile*>& items) override;
    // Both keys: a before b ignoring case; a without key: b has one; b without: false.
    bool Compare(int a, int b) const override;
    bool SameKey(int a, int b) const override;
    // Null when the item has no key.
    virtual std::unique_ptr<GQString> GetKey(const GQXDocumentFile* item) const = 0;

private:
    std::vector<std::unique_ptr<GQString>> keys_;
};

// Sort kind 2: the file name with its extension.
class GQXContactSheetNameSorter final : public GQXContactSheetStringSorter {
public:
    std::unique_ptr<GQString> GetKey(const GQXDocumentFile* item) const override;
};

// Sort kind 3: the file size in bytes.
class GQXContactSheetSizeSorter final : public GQXContactSheetLongSorter {
public:
    int64_t GetKey(const GQXDocumentFile* item) const override;
};

// Sort kind 4: the modification time.
class GQXContactSheetDateSorter final : public GQXContactSheetLongSorter {
public:
    int64_t GetKey(const GQXDocumentFile* item) const override;
};

// Sort kind 5: the extension the file object reports (the last dot and at
// most three characters after it), so x.jpeg sorts as .jpe.
class GQXContactSheetTypeSorter final : public GQXContactSheetStringSorter {
public:
    std::unique_ptr<GQString> GetKey(const GQXDocumentFile* item) const override;
};

// Sort kind 6: the creation time.
class GQXContactSheetCreatedDateSorter final : public GQXContactSheetLongSorter {
public:
    int64_t GetKey(const GQXDocumentFile* item) const override;
};
