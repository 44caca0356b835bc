/*
 * Copies out and compares an element's strings, and links children into a chain where each element
 * owns the next.
 */
#include "xmlelement.h"

#include <strings.h>

bool CXmlElement::GetName(std::string& name) const
{
    name = name_;
    return !name.empty();
}

bool CXmlElement::GetText(std::string& text) const
{
    text = text_;
    return !text.empty();
}

void CXmlElement::AddChild(CXmlElement* child)
{
    if (!firstChild_) {
        firstChild_.reset(child);
        return;
    }
    // The old tail must move to child first, or reset would destroy it. Adding c to a, b gives a,
    // c, b.
    child->next_ = std::move(firstChild_->next_);
    firstChild_->next_.reset(child);
}

bool CXmlElement::TextEquals(const char* value) const
{
    return value && ::strcasecmp(text_.c_str(), value) == 0;
}

bool CXmlElement::NameEquals(const char* value) const
{
    return value && ::strcasecmp(name_.c_str(), value) == 0;
}
