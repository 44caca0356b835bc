#pragma once
// RC5-32 with a ready-made key table. The table is never computed from a key
// here: it comes whole in a key record, one kept in the control's settings for
// the authorisation reply and one in each reply for the uploaded file.
//
// A key record, little-endian 32-bit words:
//   0   CRC-32 of the whole record, computed with this field as 0
//   4   rounds r
//   8   words n (= 2r + 2)
//   12  the table S[0..n-1]
// With 16 rounds a record is 148 bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

class CRC5KeyTable {
public:
    static constexpr std::size_t kHeaderBytes = 12;
    static constexpr uint32_t kMaxRounds = 255;

    // An empty table for `rounds` rounds (words = 2 × rounds + 2, CRC 0).
    explicit CRC5KeyTable(uint32_t rounds = 16);
    // Overwrites the table with zeros.
    ~CRC5KeyTable();
    CRC5KeyTable(const CRC5KeyTable&) = delete;
    CRC5KeyTable& operator=(const CRC5KeyTable&) = delete;

    // True when the `size` bytes at `record` hold a sound record (word count
    // 2r + 2 with r ≤ 255, and all 12 + 4n bytes present) whose CRC matches.
    // Unsound records are refused before their CRC is looked at.
    static bool CheckRecord(const uint8_t* record, std::size_t size);
    // The byte count of a record with `rounds` rounds.
    static std::size_t RecordSize(uint32_t rounds) { return kHeaderBytes + 4 * (2 * std::size_t{rounds} + 2); }

    // Takes the table of a record that passes CheckRecord; otherwise false and
    // the table stays as it was.
    bool Import(const uint8_t* record, std::size_t size);

    // Enciphers or deciphers `count` consecutive 8-byte blocks in place, each
    // on its own (no chaining). Several blocks go at once where the processor can.
    void Encrypt(uint8_t* blocks, std::size_t count) const;
    void Decrypt(uint8_t* blocks, std::size_t count) const;

    uint32_t Crc() const { return crc_; }
    uint32_t Rounds() const { return rounds_; }
    uint32_t Words() const { return words_; }
    const uint32_t* Table() const { return table_.get(); }

private:
    void Wipe();

    uint32_t crc_ = 0;
    uint32_t rounds_ = 0;
    uint32_t words_ = 0;
    std::unique_ptr<uint32_t[]> table_;
};
