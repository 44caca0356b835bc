#pragma once
// A minimal reader for the service's replies and the roll state file: the
// fixed prolog <?xml version="1.0"?>, nested elements and their text. No
// attributes, comments, CDATA, empty-element tags or references. Names, texts,
// nesting and the number of elements are bounded, so a hostile reply fails
// the parse instead of growing without end.
#include "xmlelement.h"

#include <memory>
#include <string>

class CXmlDocument {
public:
    static constexpr std::size_t kMaxName = 255;
    static constexpr std::size_t kMaxText = 4095;
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxElements = 1000;

    CXmlDocument() = default;
    virtual ~CXmlDocument() = default;
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Reads a document from its bytes; true when the whole root element was
    // read. What was read before an error stays in the tree.
    virtual bool Parse(const std::string& bytes);

    // The first element named `name` (ignoring case) along the sibling chain
    // that starts at `start` (the root when null); no descent into children.
    CXmlElement* FindElement(const char* name, CXmlElement* start) const;
    // FindElement(name, children) exists and its text equals value, ignoring case.
    bool ChildTextEquals(const char* name, const char* value, CXmlElement* children) const;
    // The element exists: out receives its text; true only when that is not empty.
    bool GetChildText(const char* name, std::string& out, CXmlElement* children) const;

    CXmlElement* Root() const { return root_.get(); }

private:
    std::unique_ptr<CXmlElement> root_;
};
