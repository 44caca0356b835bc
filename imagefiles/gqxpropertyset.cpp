#include "gqxpropertyset.h"

#include <cstring>
#include <new>

GQXPropertySet::GQXPropertySet(const GQXPropertySet& other) : group_(other.group_)
{
    for (GQXProperty* p = other.first_; p; p = p->next_) {
        auto* copy = new (std::nothrow) GQXProperty(*p);
        if (copy)
            copy->AppendTo(this);
    }
}

GQXPropertySet::~GQXPropertySet()
{
    while (first_) {
        GQXProperty* p = first_;
        p->Unlink();
        delete p;
    }
}

GQXProperty* GQXPropertySet::Find(PropertyId id) const
{
    for (GQXProperty* p = first_; p; p = p->next_)
        if (p->id_ == id)
            return p;
    return nullptr;
}

void GQXPropertySet::Append(GQXProperty* property)
{
    if (property)
        property->AppendTo(this);
}

void GQXPropertySet::Remove(GQXProperty* property)
{
    if (property)
        property->Unlink();
}

int GQXPropertySet::SetValue(PropertyId id, uint16_t type, uint32_t count, const void* value)
{
    GQXProperty* p = Find(id);
    if (!p) {
        p = new (std::nothrow) GQXProperty;
        if (!p)
            return GQXProperty::kNoMemory;
        p->AppendTo(this);
    }
    p->Init(id, type, count);
    return p->SetFromBytes(value);
}
