/*
 * Checks how a property stores its value and how a set keeps its properties in a linked list. Type
 * and count given to Init choose between an inline value, a buffer and no storage, and the getters
 * and setters answer 0 only when they match that choice. The set owns its properties: SetValue
 * adds or replaces by id, Append adds without looking at ids, and Remove hands ownership back to
 * the caller. The pointers from Find and Append are only borrowed.
 */
#include "gqxpropertyset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

TEST(GQXProperty, StorageKindFollowsTypeAndCount)
{
    // A single number of up to four bytes is held inline, a float in the same kind as a long.
    // Rationals and doubles need eight bytes and go to a buffer, as do two shorts and even a
    // single ASCII character. A count of 0, or a type such as 0 or 13, leaves no storage.
    struct Case {
        uint16_t type;
        uint32_t count;
        int16_t kind;
    } cases[] = {
        {PropertyByte, 1, GQXProperty::kInlineByte},   {PropertyAscii, 1, GQXProperty::kBuffer},
        {PropertyShort, 1, GQXProperty::kInlineShort}, {PropertyShort, 2, GQXProperty::kBuffer},
        {PropertyLong, 1, GQXProperty::kInlineLong},   {PropertyFloat, 1, GQXProperty::kInlineLong},
        {PropertyRational, 1, GQXProperty::kBuffer},   {PropertyDouble, 1, GQXProperty::kBuffer},
        {PropertyUndefined, 1, GQXProperty::kInlineByte}, {PropertyLong, 0, GQXProperty::kNoStorage},
        {0, 1, GQXProperty::kNoStorage},               {13, 4, GQXProperty::kNoStorage},
    };
    for (const Case& c : cases) {
        GQXProperty p;
        p.Init(1, c.type, c.count);
        EXPECT_EQ(p.GetStorageKind(), c.kind) << "type " << c.type << " count " << c.count;
    }
}

TEST(GQXProperty, SettersNeedTheirKindAndBuffersEndInNul)
{
    GQXPropertySet set;
    // One character with no terminator of its own: the zero found at bytes[1] lies past the count
    // and has to come from the property.
    const char letter = 'A';
    ASSERT_EQ(set.SetValue(1, PropertyAscii, 1, &letter), 0);
    const uint8_t* bytes = nullptr;
    ASSERT_EQ(set.Find(1)->GetBuffer(bytes), 0);
    EXPECT_EQ(bytes[0], 'A');
    EXPECT_EQ(bytes[1], 0);

    // Two shorts fill four bytes of a buffer, so GetShort answers 1 although the type is
    // PropertyShort. The kind of storage decides, not the type alone.
    uint16_t pair[2] = {7, 9};
    ASSERT_EQ(set.SetValue(2, PropertyShort, 2, pair), 0);
    GQXProperty* p = set.Find(2);
    uint16_t single;
    EXPECT_EQ(p->GetShort(single), 1);
    ASSERT_EQ(p->GetBuffer(bytes), 0);
    EXPECT_EQ(std::memcmp(bytes, pair, 4), 0);

    // A setter of the wrong kind clears the value and answers 1.
    EXPECT_EQ(p->SetLong(5), 1);
    EXPECT_FALSE(p->HasValue());
    // No storage: the property exists without a value and the answer is nonzero.
    EXPECT_NE(set.SetValue(3, PropertyLong, 0, pair), 0);
    ASSERT_NE(set.Find(3), nullptr);
    EXPECT_FALSE(set.Find(3)->HasValue());
}

TEST(GQXProperty, GetDoubleByType)
{
    struct Case {
        uint16_t type;
        std::vector<uint8_t> bytes;
        int result;
        double value;
    };
    // Both numbers are copied in the byte order of the machine. The rows written out byte by byte
    // below expect the low byte first, so {1, 0, 0, 0x80} is 0x80000001, or 2147483649.
    auto le32 = [](uint32_t a, uint32_t b) {
        std::vector<uint8_t> v(8);
        std::memcpy(v.data(), &a, 4);
        std::memcpy(v.data() + 4, &b, 4);
        return v;
    };
    double half = 0.5;
    std::vector<uint8_t> halfBytes(8);
    std::memcpy(halfBytes.data(), &half, 8);
    float quarter = 0.25f;
    std::vector<uint8_t> quarterBytes(4);
    std::memcpy(quarterBytes.data(), &quarter, 4);
    // Signed types reuse bit patterns of the unsigned ones: the byte 200 read as signed is 200 -
    // 256 = -56. A zero denominator answers 1 instead of dividing, and text and undefined bytes
    // are not numbers even when there is just one.
    Case cases[] = {
        {PropertyByte, {200}, 0, 200},
        {PropertySByte, {200}, 0, -56},
        {PropertyShort, {0xFF, 0xFF}, 0, 65535},
        {PropertySShort, {0xFF, 0xFF}, 0, -1},
        {PropertyLong, {1, 0, 0, 0x80}, 0, 2147483649.0},
        {PropertySLong, {0xFE, 0xFF, 0xFF, 0xFF}, 0, -2},
        {PropertyRational, le32(3, 4), 0, 0.75},
        {PropertyRational, le32(1, 0), 1, 0},
        {PropertySRational, le32(uint32_t(-1), 3), 0, -1.0 / 3},
        {PropertySRational, le32(5, 0), 1, 0},
        {PropertyFloat, quarterBytes, 0, 0.25},
        {PropertyDouble, halfBytes, 0, 0.5},
        {PropertyAscii, {'7'}, 1, 0},
        {PropertyUndefined, {7}, 1, 0},
    };
    for (const Case& c : cases) {
        GQXPropertySet set;
        set.SetValue(1, c.type, 1, c.bytes.data());
        double out = -99;
        EXPECT_EQ(set.Find(1)->GetDouble(out), c.result) << "type " << c.type;
        if (c.result == 0) {
            EXPECT_DOUBLE_EQ(out, c.value) << "type " << c.type;
        }
    }
    // Two numbers are not one number.
    GQXPropertySet set;
    uint16_t two[2] = {1, 2};
    set.SetValue(1, PropertyShort, 2, two);
    double out;
    EXPECT_EQ(set.Find(1)->GetDouble(out), 1);
}

TEST(GQXPropertySet, ReplacingKeepsThePositionAndCopiesAreDeep)
{
    GQXPropertySet set;
    set.SetGroup(2);
    uint16_t s = 3;
    uint32_t l = 9;
    set.SetValue(0x10, PropertyShort, 1, &s);
    set.SetValue(0x20, PropertyAscii, 4, "abc");
    set.SetValue(0x30, PropertyLong, 1, &l);
    // Set before the copy is made, so that the copy can be shown to carry the location as well as
    // the value.
    set.Find(0x20)->SetStoredLocation(1234, 4);
    // Another type for an id already there: same place in the list.
    set.SetValue(0x10, PropertyLong, 1, &l);
    ASSERT_EQ(set.GetFirst()->GetId(), 0x10u);
    EXPECT_EQ(set.GetFirst()->GetType(), PropertyLong);

    GQXPropertySet copy(set);
    EXPECT_EQ(copy.GetGroup(), 2u);
    std::vector<uint32_t> ids;
    for (GQXProperty* p = copy.GetFirst(); p; p = copy.GetNext(p))
        ids.push_back(p->GetId());
    EXPECT_EQ(ids, (std::vector<uint32_t> {0x10, 0x20, 0x30}));
    uint32_t offset, length;
    copy.Find(0x20)->GetStoredLocation(offset, length);
    EXPECT_EQ(offset, 1234u);
    EXPECT_EQ(length, 4u);

    // Changing the copy leaves the original alone.
    copy.SetValue(0x20, PropertyAscii, 4, "xyz");
    // The text is fetched after the copy was changed. A buffer shared between the two sets would
    // show "xyz" here.
    const uint8_t* text = nullptr;
    set.Find(0x20)->GetBuffer(text);
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "abc");
    EXPECT_NE(copy.Find(0x20), set.Find(0x20));
}

TEST(GQXPropertySet, FindGivesTheFirstOfAnIdAndRemoveRelinks)
{
    GQXPropertySet set;
    // Append allows two properties with the same id, which SetValue would replace. The ids are
    // given afterwards through the returned pointers, while the set already owns the objects.
    GQXProperty* a = set.Append(std::make_unique<GQXProperty>());
    GQXProperty* b = set.Append(std::make_unique<GQXProperty>());
    GQXProperty* c = set.Append(std::make_unique<GQXProperty>());
    a->Init(5, PropertyByte, 1);
    b->Init(5, PropertyShort, 1);
    c->Init(6, PropertyByte, 1);
    EXPECT_EQ(set.Find(5), a);

    // Holding the result keeps b alive, so its links can still be looked at after it has left the
    // list. The same goes for c below, which is later passed to Remove again as a live property
    // that belongs to no set.
    std::unique_ptr<GQXProperty> middle = set.Remove(b);
    EXPECT_EQ(middle.get(), b);
    EXPECT_EQ(b->GetNext(), nullptr);
    EXPECT_EQ(a->GetNext(), c);
    EXPECT_EQ(c->GetPrevious(), a);
    std::unique_ptr<GQXProperty> last = set.Remove(c);
    EXPECT_EQ(set.GetLast(), a);
    EXPECT_EQ(a->GetNext(), nullptr);
    EXPECT_EQ(set.Remove(nullptr), nullptr);
    EXPECT_EQ(set.Remove(c), nullptr); // no longer the set's
    // The returned owner is a temporary that frees the property at the end of this statement, so a
    // must not be used after it.
    EXPECT_EQ(set.Remove(a).get(), a); // the only one
    EXPECT_EQ(set.GetFirst(), nullptr);
    EXPECT_EQ(set.GetLast(), nullptr);
}

// A maker note can add properties by the hundred thousand; freeing the chain
// must not go as deep as the list is long.
TEST(GQXPropertySet, ALongListAndItsCopyAreFreedOneByOne)
{
    // Held by pointer so that the original is freed at a known place, by reset, after the copy has
    // gone at the end of the inner block. With 300000 links, a destructor that called itself for
    // the next property could exhaust the stack.
    auto set = std::make_unique<GQXPropertySet>();
    for (uint32_t i = 0; i < 300000; ++i)
        set->Append(std::make_unique<GQXProperty>())->Init(i, PropertyByte, 1);
    {
        GQXPropertySet copy(*set);
        EXPECT_EQ(copy.GetLast()->GetId(), 299999u);
    }
    set.reset();
}
