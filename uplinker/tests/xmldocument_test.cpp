/*
 * Parses short XML literals with CXmlDocument and checks the verdict of Parse, then reads the tree
 * back by element name, by child text and along the sibling chain. Every case gets a fresh
 * document, so nothing carries over from one parse to the next. The tests pin down the accepted
 * prolog, the tree of a typical reply, what stays readable after a failed parse, and the size
 * limits from both sides.
 */
#include "xmldocument.h"

#include <gtest/gtest.h>

namespace {

const char kProlog[] = "<?xml version=\"1.0\"?>";

TEST(XmlDocument, AcceptsOnlyTheFixedProlog)
{
    // Letter case and blanks around the equals sign may vary, but a blank inside the quotes, an
    // encoding or a line break ahead of the prolog is refused. A prolog with no root element
    // behind it fails as well.
    struct Case {
        const char* doc;
        bool ok;
    } cases[] = {
        {"<?xml version=\"1.0\"?><R>t</R>", true},
        {"<?XML VERSION = \"1.0\" ?><R>t</R>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><R>t</R>", false},
        {"\r\n<?xml version=\"1.0\"?><R>t</R>", false},
        {"<?xml version=\" 1.0\"?><R>t</R>", false},
        {"<?xml version=\"1.0\"?>", false},
        {"<R>t</R>", false},
        {"", false},
    };
    for (const Case& c : cases) {
        CXmlDocument doc;
        EXPECT_EQ(doc.Parse(c.doc), c.ok) << c.doc;
    }
}

TEST(XmlDocument, ReadsNestedRepliesWithTrimmedTexts)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.Parse(std::string(kProlog) +
                          "\r\n<StartOfRollResponse>\r\n  <Version>1.0</Version>\r\n"
                          "  <StatusCode>\r\n 0 \t</StatusCode>\r\n  <user>a &amp; b</user>\r\n"
                          "  <Empty></Empty>\r\n</startofrollresponse>\r\n"));
    CXmlElement* root = doc.FindElement("STARTOFROLLRESPONSE", nullptr);
    ASSERT_NE(root, nullptr);
    // The line breaks and blanks between the children do not count as text of the root.
    EXPECT_EQ(root->Text(), "");
    CXmlElement* kids = root->FirstChild();
    std::string text;
    EXPECT_TRUE(doc.ChildTextEquals("version", "1.0", kids));
    EXPECT_TRUE(doc.GetChildText("StatusCode", text, kids));
    EXPECT_EQ(text, "0");
    EXPECT_TRUE(doc.GetChildText("User", text, kids));
    EXPECT_EQ(text, "a &amp; b");
    // An empty element exists for FindElement, yet GetChildText answers false for it, so a caller
    // cannot tell empty from missing by GetChildText alone.
    EXPECT_FALSE(doc.GetChildText("Empty", text, kids));
    EXPECT_NE(doc.FindElement("Empty", kids), nullptr);
    EXPECT_EQ(doc.FindElement("Missing", kids), nullptr);
    EXPECT_EQ(doc.FindElement(nullptr, kids), nullptr);
    // The chain: first child, then the later ones newest first.
    std::vector<std::string> order;
    for (CXmlElement* e = kids; e; e = e->Next())
        order.push_back(e->Name());
    // Each later child goes in right behind the first: Version, StatusCode becomes Version, user,
    // StatusCode, and then Empty lands in front of user.
    EXPECT_EQ(order, (std::vector<std::string>{"Version", "Empty", "user", "StatusCode"}));
}

TEST(XmlDocument, RefusesWhatItDoesNotSupportAndKeepsWhatItRead)
{
    struct Case {
        const char* body;
        const char* why;
    } cases[] = {
        {"<R><A/></R>", "empty-element tag"},
        {"<R><A>x</B></R>", "closing tag of another name"},
        {"<R><A>x</A>text after a child</R>", "text after a child"},
        {"<R><A>1</A><B>2", "document breaks off"},
        {"<R><A>1</A>", "no closing root tag"},
    };
    for (const Case& c : cases) {
        CXmlDocument doc;
        EXPECT_FALSE(doc.Parse(std::string(kProlog) + c.body)) << c.why;
        // A false from Parse does not discard the tree. This has to be an ASSERT, because the next
        // lines dereference the root.
        ASSERT_NE(doc.Root(), nullptr) << c.why;
        EXPECT_EQ(doc.Root()->Name(), "R") << c.why;
        EXPECT_NE(doc.FindElement("A", doc.Root()->FirstChild()), nullptr) << c.why;
    }
}

TEST(XmlDocument, BoundsNamesTextsNestingAndCount)
{
    auto parse = [](const std::string& body) {
        CXmlDocument doc;
        return doc.Parse(std::string(kProlog) + body);
    };
    std::string name(CXmlDocument::kMaxName, 'n');
    std::string text(CXmlDocument::kMaxText, 't');
    EXPECT_TRUE(parse("<" + name + ">" + text + "</" + name + ">"));
    EXPECT_FALSE(parse("<" + name + "n>x</" + name + "n>"));
    EXPECT_FALSE(parse("<R>" + text + "t</R>"));
    EXPECT_FALSE(parse("<R>x</" + name + "nn>"));

    // nested(2) gives <R><E><E>x</E></E></R>, so the depth counts the levels below the root.
    auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<E>";
            close += "</E>";
        }
        return "<R>" + open + "x" + close + "</R>";
    };
    EXPECT_TRUE(parse(nested(CXmlDocument::kMaxDepth)));
    EXPECT_FALSE(parse(nested(CXmlDocument::kMaxDepth + 1)));
    // Far beyond the limit, Parse must still return false instead of exhausting the stack.
    EXPECT_FALSE(parse(nested(100000)));

    std::string many = "<R>";
    // With the root on top, the document holds kMaxElements + 1 elements.
    for (int i = 0; i < CXmlDocument::kMaxElements; ++i)
        many += "<E>1</E>";
    EXPECT_FALSE(parse(many + "</R>"));
}

} // namespace
