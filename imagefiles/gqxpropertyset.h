#pragma once
// The metadata of one file: properties in the order they were added, owned
// by the set (the set owns the first, each property the next). Its group tells who filled it (0 new, 1 camera text segment,
// 2 the Exif reader); it is not the group part of the ids it holds.
#include "gqxproperty.h"

#include <memory>

class GQXPropertySet {
public:
    GQXPropertySet() = default;
    // Copies the group and every property, in order, stored locations included.
    // Properties whose buffer cannot be had are copied without their value.
    GQXPropertySet(const GQXPropertySet& other);
    GQXPropertySet& operator=(const GQXPropertySet&) = delete;
    ~GQXPropertySet();

    uint32_t GetGroup() const { return group_; }
    void SetGroup(uint32_t group) { group_ = group; }
    GQXProperty* GetFirst() const { return first_.get(); }
    GQXProperty* GetNext(const GQXProperty* property) const { return property ? property->next_.get() : nullptr; }
    GQXProperty* GetLast() const { return last_; }
    // The first property of that id in list order, or null.
    GQXProperty* Find(PropertyId id) const;
    // Links property last and owns it from then on; answers it (null for null).
    GQXProperty* Append(std::unique_ptr<GQXProperty> property);
    // Unlinks property and hands it back; null for null or a property of
    // another set.
    std::unique_ptr<GQXProperty> Remove(GQXProperty* property);
    // Sets (or replaces in place, keeping its position) the value of id:
    // value points at one element of an inline kind or at the whole bytes.
    // 0 on success; nonzero for a type or count that holds nothing, 3 when
    // memory runs out.
    int SetValue(PropertyId id, uint16_t type, uint32_t count, const void* value);

private:
    std::unique_ptr<GQXProperty> first_;
    GQXProperty* last_ = nullptr;
    uint32_t group_ = 0;

    friend class GQXProperty;
};
