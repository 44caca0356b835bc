/*
 * Parses a small XML document in one forward pass by recursive descent, then answers lookups on
 * the tree. Parse checks the prolog, then has the parser fill the root and, through it, the nested
 * elements. The whole recursion shares one read position and one element count, and a failed step
 * ends the parse.
 */
#include "xmldocument.h"

#include <strings.h>

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trimmed(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}
} // namespace

// The element state machine over the document's characters.
class XmlParser {
public:
    explicit XmlParser(const std::string& bytes) : s_(bytes) {}

    bool Prolog()
    {
        static const char expected[] = "<?xmlversion=\"1.0\"?>";
        std::string collected;
        bool quoted = false;
        while (collected.size() < sizeof expected - 1) {
            char c;
            if (!Get(c))
                return false;
            // Spaces outside quotes are dropped, so version = "1.0" matches too; a tab or an
            // encoding attribute does not.
            if (c == ' ' && !quoted)
                continue;
            if (c == '"')
                quoted = !quoted;
            collected += c;
        }
        return ::strcasecmp(collected.c_str(), expected) == 0;
    }

    bool Element(CXmlElement& e, int depth)
    {
        // The root has depth 0, so 17 levels fit. The count covers the whole document, not one
        // parent.
        if (depth > CXmlDocument::kMaxDepth || ++elements_ > CXmlDocument::kMaxElements)
            return false;
        char c;
        do { // anything before the start tag
            if (!Get(c))
                return false;
        } while (c != '<');
        for (;;) { // the start-tag name, attributes and blanks included
            // A slash anywhere in the start tag fails, which rules out <a/>. Attributes stay in
            // the name, so the closing tag must repeat them.
            if (!Get(c) || c == '/')
                return false;
            if (c == '>')
                break;
            if (e.name_.size() == CXmlDocument::kMaxName)
                return false;
            e.name_ += c;
        }
        std::string text;
        for (;;) {
            if (!Get(c))
                return false;
            if (c == '<')
                break;
            // The limit counts blanks that are trimmed afterwards.
            if (text.size() == CXmlDocument::kMaxText)
                return false;
            text += c;
        }
        e.text_ = Trimmed(text);
        for (;;) { // just after a '<'
            if (!Get(c))
                return false;
            if (c == '/')
                return ClosingTag(e);
            // The child's Element call looks for its own '<'. In <a><b> that is index 3; reading
            // 'b' left the position at 5.
            pos_ -= 2; // back to the '<' of the child
            auto* child = new CXmlElement;
            // Linked before it is parsed, so the parent owns it and a partial child stays in the
            // tree on failure.
            e.AddChild(child);
            if (!Element(*child, depth + 1))
                return false;
            do { // only blanks may follow a child
                if (!Get(c) || (c != '<' && !IsSpace(c)))
                    return false;
            } while (c != '<');
        }
    }

private:
    bool Get(char& c)
    {
        if (pos_ >= s_.size())
            return false;
        c = s_[pos_++];
        return true;
    }

    bool ClosingTag(const CXmlElement& e)
    {
        std::string name;
        char c;
        while (Get(c)) {
            if (c == '>')
                return e.NameEquals(name.c_str());
            if (name.size() == CXmlDocument::kMaxName)
                return false;
            name += c;
        }
        return false;
    }

    const std::string& s_;
    std::size_t pos_ = 0;
    int elements_ = 0;
};

bool CXmlDocument::Parse(const std::string& bytes)
{
    // Frees the old tree, so element pointers from an earlier Parse become invalid. A bad prolog
    // leaves no root.
    root_.reset();
    XmlParser parser(bytes);
    if (!parser.Prolog())
        return false;
    root_ = std::make_unique<CXmlElement>();
    return parser.Element(*root_, 0);
}

CXmlElement* CXmlDocument::FindElement(const char* name, CXmlElement* start) const
{
    if (!name)
        return nullptr;
    // A null start means the root, so passing the FirstChild of a childless element searches there
    // instead.
    for (CXmlElement* e = start ? start : root_.get(); e; e = e->Next())
        if (e->NameEquals(name))
            return e;
    return nullptr;
}

bool CXmlDocument::ChildTextEquals(const char* name, const char* value, CXmlElement* children) const
{
    CXmlElement* e = FindElement(name, children);
    return e && e->TextEquals(value);
}

bool CXmlDocument::GetChildText(const char* name, std::string& out, CXmlElement* children) const
{
    CXmlElement* e = FindElement(name, children);
    if (!e)
        return false;
    out = e->Text();
    return !out.empty();
}
