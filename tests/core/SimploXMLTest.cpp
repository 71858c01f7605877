/*
 * Pins down a forgiving XML dialect by stating, for given texts, the tree that is read, the text
 * written from it and whether the input counted as well formed. Trees are mostly compared through
 * dump(), which puts one into a single line. Loading and well-formedness are separate answers: a
 * broken text still loads, and WellFormed() tells the caller so. The file tests build on
 * ScratchFolderTest and look at the raw bytes saved, at what a failed save leaves behind and at
 * the reading of UTF-16.
 */
#include "core/SimploXML.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// The writer puts this in front of a root and the reader drops it again, so it is in no dumped
// tree.
const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";

// name[text]{child,child}: the whole tree in one line, so a table can state it.
std::string dump(const TElementDocXML &element) {
    // This recurses once per level, so the very deep document further down is compared by its text
    // instead.
    std::string out = element.Name;
    if (!element.Text.empty())
        out += "[" + element.Text + "]";
    if (element.Count() > 0) {
        out += "{";
        for (int i = 0; i < element.Count(); ++i)
            out += (i ? "," : "") + dump(*element.Element(i));
        out += "}";
    }
    return out;
}

std::string dump(const TSimploXML &xml) { return xml.Root() ? dump(*xml.Root()) : ""; }

// A row works in one of two ways. With load set, the text is read, then dumped and written.
// Without it, a root r is built from rootText, written and read back. An empty optional is not the
// same as an empty text, which is a case of its own and fails to load.
struct XmlEdgeCase {
    const char *name;
    std::optional<std::string> load; // read this text; otherwise build root "r" with rootText
    std::string rootText;
    bool result;         // what LoadFromString answers
    std::string tree;    // the tree read (for built cases: read back from the written text)
    std::string written; // AsString of the tree read or built
};

// Lets GoogleTest print a failing row by its name instead of its raw bytes.
std::ostream &operator<<(std::ostream &os, const XmlEdgeCase &c) { return os << c.name; }

class SimploXMLEdgeCases : public testing::TestWithParam<XmlEdgeCase> {};

TEST_P(SimploXMLEdgeCases, ReadsAndWritesAsTheDialectSays) {
    const XmlEdgeCase &c = GetParam();
    TSimploXML xml;
    int errors = 0;
    xml.OnXMLError = [&](TSimploXML *sender) {
        EXPECT_EQ(sender, &xml);
        ++errors;
    };
    if (c.load) {
        EXPECT_EQ(xml.LoadFromString(*c.load), c.result);
        EXPECT_EQ(dump(xml), c.tree);
        EXPECT_EQ(xml.AsString(), c.written);
    } else {
        xml.CreateRoot("r")->Text = c.rootText;
        const std::string written = xml.AsString();
        EXPECT_EQ(written, c.written);
        TSimploXML reread;
        EXPECT_EQ(reread.LoadFromString(written), c.result);
        EXPECT_EQ(dump(reread), c.tree);
    }
    // The handler hangs on xml and not on reread, so a built row can only state a result of true.
    EXPECT_EQ(errors, c.result ? 0 : 1);
}

// A tag's name is everything between the angle brackets, and only a closing tag with the same name
// closes it. In SelfClosingChild the element is thus called c/, so the following /r does not match
// and becomes its child, which gives r{c/{/r}}. An element has one text: in TextSplitByChild the b
// after the child replaces the a before it. Text of blanks alone is written out but read back as
// none.
const XmlEdgeCase edgeCases[] = {
    {"EmptyRoot", {}, "", true, "r", decl + "<r></r>"},
    {"LessAndGreater", {}, "a<b>c", true, "r[a<b>c]", decl + "<r>a&lt;b&gt;c</r>"},
    {"Ampersand", {}, "a & b &amp;", true, "r[a & b &amp;]", decl + "<r>a & b &amp;</r>"},
    // A typed "&lt;" is split by an empty CDATA section; stored "&lt;" still reads as "<".
    {"LiteralEntityReadsBack",
     {},
     "&lt;.png &gt;",
     true,
     "r[&lt;.png &gt;]",
     decl + "<r>&<![CDATA[]]>lt;.png &<![CDATA[]]>gt;</r>"},
    {"StoredEntityDecoded", "<r>&lt;.png&gt;</r>", "", true, "r[<.png>]",
     decl + "<r>&lt;.png&gt;</r>"},
    {"EntitySplitByCDataStaysLiteral", "<r>&<![CDATA[]]>lt;</r>", "", true, "r[&lt;]",
     decl + "<r>&<![CDATA[]]>lt;</r>"},
    {"BlanksOnly", {}, "   ", true, "r", decl + "<r>   </r>"},
    {"LineBreaksOnly", {}, "\r\n\n", true, "r", decl + "<r>\r\n\n</r>"},
    {"BlanksAroundLetter", {}, " a ", true, "r[ a ]", decl + "<r> a </r>"},
    {"CDataIsWholeText", "<r><![CDATA[<b>&x]]></r>", "", true, "r[<b>&x]",
     decl + "<r>&lt;b&gt;&x</r>"},
    {"CDataInSmallLetters", "<r><![cdata[a>b]]></r>", "", true, "r[a>b]", decl + "<r>a&gt;b</r>"},
    {"CDataJoinsSurroundingText", "<r>x<![CDATA[y]]>z</r>", "", true, "r[xyz]",
     decl + "<r>xyz</r>"},
    {"CDataEntityDecoded", "<r><![CDATA[&lt;]]></r>", "", true, "r[<]", decl + "<r>&lt;</r>"},
    {"UnclosedCData", "<r><![CDATA[abc</r>", "", true, "r[[CDATA[abc]", decl + "<r>[CDATA[abc</r>"},
    {"TwoChildrenSameName", "<r><c>1</c><c>2</c></r>", "", true, "r{c[1],c[2]}",
     decl + "<r><c>1</c><c>2</c></r>"},
    {"SelfClosingChild", "<r><c/></r>", "", true, "r{c/{/r}}", decl + "<r><c/></r><//r></c/></r>"},
    {"TextSplitByChild", "<r>a<c></c>b</r>", "", true, "r[b]{c}", decl + "<r>b<c></c></r>"},
    {"OutsideRootIgnored", "x<r>1</r>y<s>2</s>", "", true, "r[1]", decl + "<r>1</r>"},
    {"ChildNeverClosed", "<r><c>1</r>", "", true, "r{c[1]{/r}}", decl + "<r><c>1</r><//r></c></r>"},
    {"DeclarationDropped", decl + "\r\n<r>1</r>", "", true, "r[1]", decl + "<r>1</r>"},
    {"TextBeginningXmlDropped", "<r>?xml a</r>", "", true, "r", decl + "<r></r>"},
    {"BlankAfterNameKept", "<r >x</r>", "", true, "r [x]{/r}", decl + "<r >x</r><//r></r >"},
    {"AttributesBecomeName", "<r a=\"1\"></r>", "", true, "r a=\"1\"{/r}",
     decl + "<r a=\"1\"></r><//r></r a=\"1\">"},
    {"UnclosedTagGivesNoToken", "<r>1</r", "", true, "r[1]", decl + "<r>1</r>"},
    {"NoTagAtAll", "just text", "", true, "", ""},
    {"BlankText", "   ", "", true, "", ""},
    {"EmptyText", "", "", false, "", ""},
};

// Row names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SimploXMLEdgeCases, testing::ValuesIn(edgeCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The reader builds a tree from anything; whether the text was well formed is kept for readers
// that must not take a broken document for a whole one.
TEST(SimploXML, TellsWhetherTheTextWasWellFormed) {
    // In the row with 1X/c the opening bracket of the closing tag is lost, so c stays open and the
    // /r after it cannot close it.
    const struct {
        std::string text;
        bool wellFormed;
    } cases[] = {
        {decl + "\r\n<r><c>1</c><d></d></r>\r\n", true},
        {"<r>a & b; &amp; &lt;x&gt; &quot;&apos; &#65; &#x41;</r>", true},
        {"<r><c>1</r>", false},      // a child never closed
        {"<r>1</r", false},          // the root never closed
        {"<r><c>1X/c></r>", false},  // a closing tag with a changed byte
        {"<r>1</r><s>2</s>", false}, // a second root
        {"x<r>1</r>", false},        // text outside the root
        {"<r><c/></r>", false},      // no such element name
        {"<r a=\"1\"></r>", false},  // attributes are no part of the dialect
        // Texts are never judged: "&" and the writers' own escapes are plain text.
        {"<r>&bogus;</r>", true},
        {"<r>&#x4G;</r>", true},
        {"<r>&#EM60;?xml&#EM62;&#EM60;Settings&#EM62;</r>", true},
        {"<r>**ot**FN**ct**&lmpt;a&gmpt;</r>", true},
        {"<r>R&D; 2024 &amp; Tom & Jerry</r>", true},
        {"<r><1c>1</1c></r>", false}, // a name starting with a digit
        {"just text", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TSimploXML xml;
        // Loading succeeds for all of these rows, the broken ones included; only WellFormed()
        // tells them apart.
        EXPECT_TRUE(xml.LoadFromString(c.text));
        EXPECT_EQ(xml.WellFormed(), c.wellFormed);
    }
    TSimploXML xml;
    EXPECT_FALSE(xml.LoadFromString(""));
    EXPECT_FALSE(xml.WellFormed());
    xml.CreateRoot("r"); // built in memory
    EXPECT_TRUE(xml.WellFormed());
}

// What the writer makes of any text is a document the reader takes whole and gives back: the
// texts that hold markup characters or look like references included.
TEST(SimploXML, EveryWrittenTextReadsBackFromAWellFormedDocument) {
    for (const std::string text :
         {"a<b", "a>b", "<<Отпуск>>", "R&D; 2024", "Tom & Jerry", "&amp;", "&#EM60;", "&lmpt;",
          "&lt;", "&gt;.png", "&&lt;<&gt;&", "&amp;lt;",
          "&#EM60;?xml&#EM62;&#EM60;E&#EM62;-1&#EM60;/E&#EM62;", "**ot**FN**ct**a &lmpt;b&gmpt;"}) {
        SCOPED_TRACE(text);
        TSimploXML written;
        written.CreateRoot("r")->AddElement("c")->Text = text;
        TSimploXML read;
        ASSERT_TRUE(read.LoadFromString(written.AsString()));
        EXPECT_TRUE(read.WellFormed());
        // These are ASSERTs because the lines below go through the root and its first child.
        ASSERT_NE(read.Root(), nullptr);
        ASSERT_EQ(read.Root()->Count(), 1);
        EXPECT_EQ(read.Root()->Element(0)->Text, text);
    }
}

TEST(SimploXML, ElementsByNameGivesDirectChildrenInOrder) {
    TSimploXML xml;
    // The c inside d is a grandchild and C differs in case, so two of the four candidates remain.
    ASSERT_TRUE(xml.LoadFromString("<r><c>1</c><d><c>x</c></d><C>y</C><c>2</c></r>"));
    const TBlockDocXML found = xml.Root()->ElementsByName("c");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->Text, "1");
    EXPECT_EQ(found[1]->Text, "2");
    EXPECT_TRUE(xml.Root()->ElementsByName("e").empty());
}

TEST(SimploXML, DeleteOutsideRangeChangesNothing) {
    TSimploXML xml;
    TElementDocXML *root = xml.CreateRoot("r");
    root->AddElement("a");
    root->AddElement("b");
    root->AddElement("c")->AddElement("grandchild");
    EXPECT_FALSE(root->Delete(-1));
    // Three children take the indexes 0 to 2, so -1 and 3 are the nearest values outside.
    EXPECT_FALSE(root->Delete(3));
    EXPECT_EQ(dump(xml), "r{a,b,c{grandchild}}");
    EXPECT_TRUE(root->Delete(1));
    EXPECT_EQ(dump(xml), "r{a,c{grandchild}}");
    root->Text = "t";
    // Clear on an element drops its children but keeps its name and text.
    root->Clear();
    EXPECT_EQ(dump(xml), "r[t]");
}

TEST(SimploXML, NestedTreeRoundTripsThroughText) {
    TSimploXML xml;
    TElementDocXML *root = xml.CreateRoot("Project");
    root->Text = "Привет <мир>";
    TElementDocXML *slide = root->AddElement("Slide");
    slide->AddElement("Duration")->Text = "5000";
    slide->AddElement("Empty");
    root->AddElement("Name")->Text = "line1\r\nline2";
    TSimploXML copy;
    ASSERT_TRUE(copy.LoadFromString(xml.AsString()));
    EXPECT_EQ(dump(copy), dump(xml));
    // Writing the copy again must change nothing, or a document would drift with each load and
    // save.
    EXPECT_EQ(copy.AsString(), xml.AsString());
}

TEST(SimploXML, CreateRootReplacesTheDocument) {
    TSimploXML xml;
    xml.CreateRoot("a")->AddElement("x");
    xml.CreateRoot("b");
    EXPECT_EQ(dump(xml), "b");
    // Clear on the document removes the root too, and then not even the declaration is written.
    xml.Clear();
    EXPECT_EQ(xml.Root(), nullptr);
    EXPECT_EQ(xml.AsString(), "");
}

// Writing and freeing walk the tree without recursion: a deep document is no stack overflow.
TEST(SimploXML, DeepNestingReadsWritesAndFrees) {
    constexpr int depth = 200000;
    // The lambda answers with an empty text when all went well and otherwise with the reason.
    // Memory is capped so that a cost growing with depth times length shows: the text is 200000 *
    // 7 + 1 = 1400001 bytes long, and one copy per level would not fit.
    expectCleanWithinMemory(256, [] {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        text += "x";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        auto xml = std::make_unique<TSimploXML>();
        if (!xml->LoadFromString(text))
            return std::string("not read");
        const std::string written = xml->AsString();
        if (written != decl + text)
            return std::string("written differently");
        // The deep tree is freed in two ways: Clear takes everything below the root, and after the
        // second load the destructor takes the whole.
        xml->Root()->Clear();
        xml->LoadFromString(text);
        xml.reset();
        return std::string();
    });
}

class SimploXMLFile : public ScratchFolderTest {
protected:
    std::string bytesOf(const std::string &name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Saves the document r{a[text]} as name.
    bool save(const std::string &text, const std::string &name) const {
        TSimploXML xml;
        xml.CreateRoot("r")->AddElement("a")->Text = text;
        return xml.SaveAsFile(path(name));
    }
};

TEST_F(SimploXMLFile, SavesLinesWithCrLfAndReadsThemBack) {
    TSimploXML xml;
    TElementDocXML *root = xml.CreateRoot("r");
    root->AddElement("a")->Text = "x\ny";
    ASSERT_TRUE(xml.SaveAsFile(path("doc.xml")));
    std::ifstream in(path("doc.xml"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The lone line feed is saved as CR LF and another CR LF follows the root. Reading keeps the
    // pair, so the text comes back as x, CR, LF, y and not as it was set.
    EXPECT_EQ(bytes, decl + "<r><a>x\r\ny</a></r>\r\n");

    TSimploXML read;
    ASSERT_TRUE(read.LoadFromFile(path("doc.xml")));
    EXPECT_EQ(dump(read), "r{a[x\r\ny]}");
}

TEST_F(SimploXMLFile, ReadsUtf16WithByteOrderMark) {
    const std::u16string text = u"<r>Ж</r>";
    std::ofstream out(path("u16.xml"), std::ios::binary);
    // FF FE marks little-endian UTF-16, so the low byte of each unit goes first: Ж is 0x0416 and
    // is stored as 16 04.
    out.put(char(0xFF)).put(char(0xFE));
    for (char16_t unit : text)
        out.put(char(unit & 0xFF)).put(char(unit >> 8));
    out.close();
    TSimploXML xml;
    ASSERT_TRUE(xml.LoadFromFile(path("u16.xml")));
    EXPECT_EQ(dump(xml), "r[Ж]");
}

TEST_F(SimploXMLFile, MissingFileFailsWithError) {
    TSimploXML xml;
    // The old root is there to show that a failed load empties the document instead of keeping it.
    xml.CreateRoot("old");
    int errors = 0;
    xml.OnXMLError = [&](TSimploXML *) { ++errors; };
    EXPECT_FALSE(xml.LoadFromFile(path("missing.xml")));
    EXPECT_EQ(xml.Root(), nullptr);
    EXPECT_EQ(errors, 1);
}

TEST_F(SimploXMLFile, FailedSaveKeepsTheOldDocument) {
    ASSERT_TRUE(save("old", "doc.xml"));
    const std::string before = bytesOf("doc.xml");
    bool saved = true;
    {
        // Writing stops with an error after 16 bytes (even for root), in the middle of the save.
        const FileSizeLimit limit(16);
        saved = save(std::string(1000, 'n'), "doc.xml");
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(bytesOf("doc.xml"), before);
    EXPECT_EQ(entryCount(), 1u) << "a partial file was left beside the document";

    // Saving does not create missing folders; it fails.
    EXPECT_FALSE(save("x", "no/such/folder/doc.xml"));
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(SimploXMLFile, GoodSaveReplacesTheOldDocument) {
    // The old document is longer than the new one, so leftovers of it would show up in the byte
    // comparison.
    ASSERT_TRUE(save(std::string(1000, 'o'), "doc.xml"));
    ASSERT_TRUE(save("new", "doc.xml"));
    EXPECT_EQ(bytesOf("doc.xml"), decl + "<r><a>new</a></r>\r\n");
    EXPECT_EQ(entryCount(), 1u);
    TSimploXML read;
    ASSERT_TRUE(read.LoadFromFile(path("doc.xml")));
    EXPECT_EQ(dump(read), "r{a[new]}");
}

} // namespace
