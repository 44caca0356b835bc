#pragma once
// One element of the service's small XML documents: a name, the text before
// its first child, and its children. The first child parsed stays first and
// every later one goes directly after it, so a chain reads: first, last,
// next-to-last, ..., second (it matters only when a name repeats).
#include <memory>
#include <string>

class CXmlElement {
public:
    CXmlElement() = default;
    CXmlElement(const CXmlElement&) = delete;
    CXmlElement& operator=(const CXmlElement&) = delete;

    // Both true when the copied text is not empty.
    bool GetName(std::string& name) const;
    bool GetText(std::string& text) const;
    // Takes ownership.
    void AddChild(CXmlElement* child);
    // Ignoring case.
    bool TextEquals(const char* value) const;
    bool NameEquals(const char* value) const;

    const std::string& Name() const { return name_; }
    const std::string& Text() const { return text_; }
    CXmlElement* FirstChild() const { return firstChild_.get(); }
    CXmlElement* Next() const { return next_.get(); }

private:
    friend class XmlParser;
    std::string name_;
    std::string text_;
    std::unique_ptr<CXmlElement> firstChild_;
    std::unique_ptr<CXmlElement> next_;
};
