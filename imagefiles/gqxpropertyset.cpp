/*
 * Keeps a linked list in which ownership runs forward, from first_ through each next_, while
 * previous_, last_ and owner_ are plain pointers back into it. Append and Remove keep these in
 * step, and SetValue builds on Find and Append.
 */
#include "gqxpropertyset.h"

#include <cstring>
#include <new>

GQXPropertySet::GQXPropertySet(const GQXPropertySet& other) : group_(other.group_)
{
    for (GQXProperty* p = other.first_.get(); p; p = p->next_.get())
        Append(std::unique_ptr<GQXProperty>(new (std::nothrow) GQXProperty(*p)));
}

GQXPropertySet::~GQXPropertySet()
{
    // One at a time: letting the first go would free the chain recursively,
    // as deep as the list is long.
    while (first_)
        first_ = std::move(first_->next_);
}

GQXProperty* GQXPropertySet::Find(PropertyId id) const
{
    for (GQXProperty* p = first_.get(); p; p = p->next_.get())
        if (p->id_ == id)
            return p;
    return nullptr;
}

GQXProperty* GQXPropertySet::Append(std::unique_ptr<GQXProperty> property)
{
    if (!property)
        return nullptr;
    GQXProperty* p = property.get();
    p->owner_ = this;
    p->previous_ = last_;
    (last_ ? last_->next_ : first_) = std::move(property);
    last_ = p;
    return p;
}

std::unique_ptr<GQXProperty> GQXPropertySet::Remove(GQXProperty* property)
{
    if (!property || property->owner_ != this)
        return nullptr;
    // The unique_ptr that owns property: next_ of its predecessor, or first_ at the head, so one
    // path serves both.
    std::unique_ptr<GQXProperty>& holder = property->previous_ ? property->previous_->next_ : first_;
    std::unique_ptr<GQXProperty> removed = std::move(holder);
    holder = std::move(removed->next_);
    if (holder)
        holder->previous_ = removed->previous_;
    else
        last_ = removed->previous_;
    removed->previous_ = nullptr;
    removed->owner_ = nullptr;
    return removed;
}

int GQXPropertySet::SetValue(PropertyId id, uint16_t type, uint32_t count, const void* value)
{
    GQXProperty* p = Find(id);
    if (!p)
        p = Append(std::unique_ptr<GQXProperty>(new (std::nothrow) GQXProperty));
    if (!p)
        return GQXProperty::kNoMemory;
    // A property that is replaced keeps its place and links. If the value then cannot be stored,
    // the property stays listed without one.
    p->Init(id, type, count);
    return p->SetFromBytes(value);
}
