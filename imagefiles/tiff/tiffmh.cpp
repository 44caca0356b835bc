// Modified Huffman (ITU-T T.4 one-dimensional) decoding. The code tables
// become one binary tree per colour; leaves hold a run length, the end of
// line, or an invalid code.
#include "tiffbytestream.h"
#include "tiffcodecs.h"

#include <cstring>
#include <vector>

namespace {

// The markers are negative so that they can't be mistaken for a run length, which starts at 0.
// TiffMhDecode treats kEndOfLine and kInvalid alike, through one test for a negative run.
constexpr int16_t kInternal = -3;
constexpr int16_t kEndOfLine = -2;
constexpr int16_t kInvalid = -1;

struct Code {
    const char* bits;
    int16_t value;
};

// Terminating codes 0..63, then the make-up codes 64..1728.
const Code kWhiteCodes[] = {
    {"00110101", 0}, {"000111", 1}, {"0111", 2}, {"1000", 3}, {"1011", 4}, {"1100", 5}, {"1110", 6},
    {"1111", 7}, {"10011", 8}, {"10100", 9}, {"00111", 10}, {"01000", 11}, {"001000", 12},
    {"000011", 13}, {"110100", 14}, {"110101", 15}, {"101010", 16}, {"101011", 17}, {"0100111", 18},
    {"0001100", 19}, {"0001000", 20}, {"0010111", 21}, {"0000011", 22}, {"0000100", 23},
    {"0101000", 24}, {"0101011", 25}, {"0010011", 26}, {"0100100", 27}, {"0011000", 28},
    {"00000010", 29}, {"00000011", 30}, {"00011010", 31}, {"00011011", 32}, {"00010010", 33},
    {"00010011", 34}, {"00010100", 35}, {"00010101", 36}, {"00010110", 37}, {"00010111", 38},
    {"00101000", 39}, {"00101001", 40}, {"00101010", 41}, {"00101011", 42}, {"00101100", 43},
    {"00101101", 44}, {"00000100", 45}, {"00000101", 46}, {"00001010", 47}, {"00001011", 48},
    {"01010010", 49}, {"01010011", 50}, {"01010100", 51}, {"01010101", 52}, {"00100100", 53},
    {"00100101", 54}, {"01011000", 55}, {"01011001", 56}, {"01011010", 57}, {"01011011", 58},
    {"01001010", 59}, {"01001011", 60}, {"00110010", 61}, {"00110011", 62}, {"00110100", 63},
    {"11011", 64}, {"10010", 128}, {"010111", 192}, {"0110111", 256}, {"00110110", 320},
    {"00110111", 384}, {"01100100", 448}, {"01100101", 512}, {"01101000", 576}, {"01100111", 640},
    {"011001100", 704}, {"011001101", 768}, {"011010010", 832}, {"011010011", 896},
    {"011010100", 960}, {"011010101", 1024}, {"011010110", 1088}, {"011010111", 1152},
    {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344}, {"011011011", 1408},
    {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
    // Bit strings that begin no code; the end of line ends the row.
    {"000000001", kInvalid}, {"0000000001", kInvalid}, {"00000000001", kInvalid},
    {"000000000000", kInvalid}, {"000000000001", kEndOfLine},
};

// Eight zeros are enough to tell an invalid code here, because every black and shared code has a 1
// within its first eight bits.
const Code kBlackCodes[] = {
    {"0000110111", 0}, {"010", 1}, {"11", 2}, {"10", 3}, {"011", 4}, {"0011", 5}, {"0010", 6},
    {"00011", 7}, {"000101", 8}, {"000100", 9}, {"0000100", 10}, {"0000101", 11}, {"0000111", 12},
    {"00000100", 13}, {"00000111", 14}, {"000011000", 15}, {"0000010111", 16}, {"0000011000", 17},
    {"0000001000", 18}, {"00001100111", 19}, {"00001101000", 20}, {"00001101100", 21},
    {"00000110111", 22}, {"00000101000", 23}, {"00000010111", 24}, {"00000011000", 25},
    {"000011001010", 26}, {"000011001011", 27}, {"000011001100", 28}, {"000011001101", 29},
    {"000001101000", 30}, {"000001101001", 31}, {"000001101010", 32}, {"000001101011", 33},
    {"000011010010", 34}, {"000011010011", 35}, {"000011010100", 36}, {"000011010101", 37},
    {"000011010110", 38}, {"000011010111", 39}, {"000001101100", 40}, {"000001101101", 41},
    {"000011011010", 42}, {"000011011011", 43}, {"000001010100", 44}, {"000001010101", 45},
    {"000001010110", 46}, {"000001010111", 47}, {"000001100100", 48}, {"000001100101", 49},
    {"000001010010", 50}, {"000001010011", 51}, {"000000100100", 52}, {"000000110111", 53},
    {"000000111000", 54}, {"000000100111", 55}, {"000000101000", 56}, {"000001011000", 57},
    {"000001011001", 58}, {"000000101011", 59}, {"000000101100", 60}, {"000001011010", 61},
    {"000001100110", 62}, {"000001100111", 63},
    {"0000001111", 64}, {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256},
    {"000000110011", 320}, {"000000110100", 384}, {"000000110101", 448}, {"0000001101100", 512},
    {"0000001101101", 576}, {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768},
    {"0000001001101", 832}, {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216},
    {"0000001010010", 1280}, {"0000001010011", 1344}, {"0000001010100", 1408},
    {"0000001010101", 1472}, {"0000001011010", 1536}, {"0000001011011", 1600},
    {"0000001100100", 1664}, {"0000001100101", 1728},
    // An end of line inside a black run reads as an invalid code.
    {"00000000", kInvalid},
};

// The make-up codes 1792..2560 that both colours share.
const Code kExtendedCodes[] = {
    {"00000001000", 1792}, {"00000001100", 1856}, {"00000001101", 1920}, {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// child holds indexes into the tree's nodes_, not pointers, so they stay good when the vector
// grows; -1 means no branch. A value other than kInternal makes the node a leaf.
struct Node {
    int16_t child[2] = {-1, -1};
    int16_t value = kInternal;
};

class Tree {
public:
    template <std::size_t N>
    explicit Tree(const Code (&codes)[N])
    {
        nodes_.emplace_back();
        for (const Code& code : codes)
            Add(code);
        // The shared codes all begin with seven zeros and a 1, a path that neither colour table
        // uses, so both trees can take them.
        for (const Code& code : kExtendedCodes)
            Add(code);
    }

    const Node& operator[](int index) const { return nodes_[index]; }
    bool Consistent() const { return consistent_; }

private:
    // Walks from the root along the code's bits and creates the nodes that are not there yet. In
    // the white tree 00110101 makes nodes 1 to 8; 000111 then shares nodes 1 and 2 for its leading
    // 00 and adds nodes 9 to 12, the last of which gets the value 1.
    void Add(const Code& code)
    {
        int node = 0;
        for (const char* bit = code.bits; *bit; ++bit) {
            if (nodes_[node].value != kInternal)
                consistent_ = false; // a code that begins with another code
            int b = *bit - '0';
            if (nodes_[node].child[b] < 0) {
                // The current size is the index the new node will get, so it is stored before
                // emplace_back. That call may move the whole vector, which is why nodes are
                // reached by index each time and no reference is kept.
                nodes_[node].child[b] = static_cast<int16_t>(nodes_.size());
                nodes_.emplace_back();
            }
            node = nodes_[node].child[b];
        }
        // Catches a repeated code and a code that is the start of one added earlier; the test in
        // the loop catches the reverse order. Together they make the verdict independent of the
        // order of the table.
        if (nodes_[node].value != kInternal || nodes_[node].child[0] >= 0 || nodes_[node].child[1] >= 0)
            consistent_ = false;
        nodes_[node].value = code.value;
    }

    std::vector<Node> nodes_;
    bool consistent_ = true;
};

const Tree& WhiteTree()
{
    static const Tree tree(kWhiteCodes);
    return tree;
}

const Tree& BlackTree()
{
    static const Tree tree(kBlackCodes);
    return tree;
}

// Bits of the stream, most significant first; a new reader starts at the
// next byte boundary.
class BitReader {
public:
    explicit BitReader(TiffByteStream& stream) : stream_(stream) {}

    // 0 or 1, or -1 when the stream ends.
    int Bit()
    {
        // A byte is fetched only when the last one is used up, so the reader never takes the
        // stream further than the byte that holds the last bit returned.
        if (left_ == 0) {
            int b = stream_.GetByte();
            if (b < 0)
                return -1;
            byte_ = b;
            left_ = 8;
        }
        // The byte 0x35 comes out as 0, 0, 1, 1, 0, 1, 0, 1, which is the white code for a run of
        // 0.
        --left_;
        return (byte_ >> left_) & 1;
    }
    void Align() { left_ = 0; }

    // The leaf reached in tree: a run, kEndOfLine or kInvalid; -10 when the stream ends.
    int Decode(const Tree& tree)
    {
        int node = 0;
        while (tree[node].value == kInternal) {
            int bit = Bit();
            if (bit < 0)
                return -10;
            node = tree[node].child[bit];
            if (node < 0)
                return kInvalid;
        }
        return tree[node].value;
    }

    // Counts 0 bits up to the next 1 and consumes it; -1 when the stream ends.
    int ZerosBeforeOne()
    {
        // An end of line shows as a result of 11 or more, since zeros used as fill in front of it
        // are counted too: the bytes 0x00 0x01 give 15.
        int zeros = 0;
        for (;;) {
            int bit = Bit();
            if (bit < 0)
                return -1;
            if (bit == 1)
                return zeros;
            ++zeros;
        }
    }

private:
    TiffByteStream& stream_;
    int byte_ = 0;
    int left_ = 0;
};

// Sets (black) the bits of pixels from..from+count-1 of a row.
void SetBlack(uint8_t* row, uint32_t from, uint32_t count)
{
    // Bits are only switched on, so the row must start out zeroed. For from 5 and count 14, end is
    // 19: pixels 5 to 7 set the low three bits of byte 0, memset fills byte 1, and pixels 16 to 18
    // set the top three bits of byte 2.
    uint32_t end = from + count;
    while (from < end && (from & 7) != 0) {
        row[from >> 3] |= static_cast<uint8_t>(0x80 >> (from & 7));
        ++from;
    }
    if (end - from >= 8) {
        std::memset(row + (from >> 3), 0xFF, (end - from) >> 3);
        from += (end - from) & ~7u;
    }
    while (from < end) {
        row[from >> 3] |= static_cast<uint8_t>(0x80 >> (from & 7));
        ++from;
    }
}

} // namespace

bool TiffMhTablesConsistent()
{
    return WhiteTree().Consistent() && BlackTree().Consistent();
}

int TiffMhDecode(TiffByteStream& stream, uint8_t* destination, uint32_t bytesPerRow, uint32_t count,
                 bool endOfLine)
{
    if (bytesPerRow == 0)
        return 0;
    // White is 0, so clearing the buffer draws the white runs in advance and the loop has to write
    // only the black ones.
    std::memset(destination, 0, count);
    uint32_t rows = count / bytesPerRow;
    uint32_t stored = 0;
    BitReader bits(stream);
    for (uint32_t row = 0; row < rows; ++row) {
        bits.Align();
        uint8_t* out = destination + stored;
        uint32_t width = bytesPerRow * 8;
        uint32_t produced = 0;
        bool black = false;
        bool makeUpPending = false;
        // A make-up code needs a terminating code even when the row is already full. For 1728
        // white pixels the codes are 010011011 and 00110101, 17 bits; stopping after the first
        // would leave the last bit, in the third byte, to be taken for the next row.
        while (produced < width || makeUpPending) {
            int run = bits.Decode(black ? BlackTree() : WhiteTree());
            if (run == -10)
                return -1;
            if (run < 0)
                break; // an end of line or a bad code ends the row here
            if (static_cast<uint32_t>(run) > width - produced)
                return -1;
            if (stored + (produced + run + 7) / 8 > count)
                return -2;
            if (black)
                SetBlack(out, produced, static_cast<uint32_t>(run));
            produced += static_cast<uint32_t>(run);
            // Values from 64 up are make-up codes and keep the colour, so that the next code adds
            // to the same run: 100 black pixels come as 64 and 36. A terminating code, 0 included,
            // switches it.
            makeUpPending = run >= 64;
            if (!makeUpPending)
                black = !black;
        }
        stored += (produced + 7) / 8;
        if (endOfLine) {
            // Writers put the end of line before each row, so the last row
            // of a strip may be followed by the end of the data instead.
            int zeros = bits.ZerosBeforeOne();
            if (zeros < 11 && !(zeros < 0 && row + 1 == rows))
                return -1;
        }
    }
    return 0;
}

int TiffMhSkipEol(TiffByteStream& stream)
{
    // The reader is dropped on return together with the bits left in its current byte, so the
    // stream goes on at the next byte boundary, where TiffMhDecode begins a row. Shorter groups of
    // zeros are passed over.
    BitReader bits(stream);
    for (;;) {
        int zeros = bits.ZerosBeforeOne();
        if (zeros < 0)
            return -1;
        if (zeros >= 11)
            return 0;
    }
}
