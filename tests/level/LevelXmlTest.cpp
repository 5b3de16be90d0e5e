// The XML level form: element forms, reading rules and round trips.
#include "level/LevelXml.h"

#include <gtest/gtest.h>

#include <cmath>

#include "level/LevelFixtures.h"
#include "level/Zlib.h"
#include "platform/Base64.h"

namespace tw {
namespace {

// A pugi::xml_document cannot be copied; the local one is built in place or moved out to the
// caller. Nodes taken from it are handles that stay valid only as long as the document lives.
pugi::xml_document documentOf(const BundleList& saves) {
    pugi::xml_document doc;
    LevelXml::write(saves, doc);
    return doc;
}

BundleList readText(const std::string& text) {
    pugi::xml_document doc;
    std::string error;
    // A parse failure is recorded without stopping the function, so the test fails with the
    // parser's message even if reading then goes on.
    EXPECT_TRUE(LevelXml::parse(text, doc, &error)) << error;
    return LevelXml::read(doc);
}

// One record holding the given entry elements.
BundlePtr readModel(const std::string& entries) {
    const auto saves = readText("<models><model>" + entries + "</model></models>");
    return saves.empty() ? nullptr : saves[0];
}

TEST(LevelXml, WritesAWallIndentedByFourSpaces) {
    // The comparison covers the whole text, including the declaration, the order of entries and
    // the final line break. Whole doubles are written without a fraction, so 3.0 appears as 3.
    EXPECT_EQ(LevelXml::toText(documentOf({test::wallBundle()})),
              "<?xml version=\"1.0\"?>\n"
              "<models>\n"
              "    <model>\n"
              "        <utfString name=\"classname\">wall</utfString>\n"
              "        <double name=\"x\">3</double>\n"
              "        <double name=\"y\">4</double>\n"
              "        <double name=\"rotation\">0</double>\n"
              "    </model>\n"
              "</models>\n");
}

TEST(LevelXml, ListOfTextsIsTypedChildrenWithoutNames) {
    Bundle b;
    b.putUtfStringArray("occupiedClassnames", std::make_shared<StringList>(StringList{"a", "b"}));
    const auto doc = documentOf({std::make_shared<Bundle>(b)});
    const pugi::xml_node element = doc.child("models").child("model").first_child();
    EXPECT_STREQ(element.name(), "utfStringArray");
    EXPECT_STREQ(element.attribute("name").value(), "occupiedClassnames");
    std::vector<std::string> children;
    for (pugi::xml_node c : element.children()) {
        EXPECT_STREQ(c.name(), "utfString");
        // A missing attribute comes back as an empty handle that converts to false.
        EXPECT_FALSE(c.attribute("name"));
        children.push_back(c.text().get());
    }
    EXPECT_EQ(children, (std::vector<std::string>{"a", "b"}));
}

TEST(LevelXml, RoundTripsEveryTypeWithItsCode) {
    const BundleList saves = {test::everyTypeBundle(), test::wallBundle()};
    const auto back = readText(LevelXml::toText(documentOf(saves)));
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < saves.size(); ++i) {
        // Contents are compared, not pointers; the dumps on both sides show which entry differs.
        EXPECT_EQ(*back[i], *saves[i]) << back[i]->toString() << "\n" << saves[i]->toString();
    }
}

// Unlike the binary form, which narrows to 32 bits, the XML form writes the full double: 0.1 comes
// back as exactly 0.1 while the type stays FLOAT.
TEST(LevelXml, FloatKeepsItsFullValue) {
    auto b = std::make_shared<Bundle>();
    b->putFloat("f", 0.1);
    const auto back = readText(LevelXml::toText(documentOf({b})));
    EXPECT_EQ(back.at(0)->getFloat("f"), 0.1);
    EXPECT_EQ(back.at(0)->getType("f"), DataType::FLOAT);
}

// The binary form counts a removed key and writes it as VOID; here it leaves no element at all.
// Types without an element form give an empty node, as OUTPUT shows.
TEST(LevelXml, RemovedKeysAreNotWritten) {
    auto b = std::make_shared<Bundle>();
    b->putInt("gone", 1);
    b->remove("gone");
    EXPECT_FALSE(documentOf({b}).child("models").child("model").first_child());
    EXPECT_FALSE(
        LevelXml::createTypeNode(pugi::xml_document().append_child("x"), DataType::OUTPUT));
}

// One element text together with the type and value it must be read as. The element name selects
// the type, so the two have to agree.
struct ScalarCase {
    const char* element;
    const char* text;
    int type;
    double value;  // NaN expects NaN; booleans as 0 and 1
};

class LevelXmlScalar : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(LevelXmlScalar, ConvertsElementText) {
    const ScalarCase& c = GetParam();
    const auto b =
        readModel(std::string("<") + c.element + " name=\"k\">" + c.text + "</" + c.element + ">");
    // readModel gives null when no record was read; stopping here avoids dereferencing it below.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getType("k"), c.type);
    // Booleans are mapped to 1 and 0, and all numeric types are fetched with getDouble, so one
    // expected field serves every case.
    const double got = c.type == DataType::BOOL ? (b->getBool("k") ? 1 : 0) : b->getDouble("k");
    // NaN is unequal even to itself, so it needs its own check.
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(got)) << c.text;
    } else {
        EXPECT_EQ(got, c.value) << c.element << " " << c.text;
    }
}

// Only the trimmed text "true" is true. Integers are read as numbers first and then cut towards
// zero: 3.9 gives 3, -2.9 gives -2, and text that is no number gives 0. Values beyond 32 bits
// wrap, so 4294967301 - 4294967296 = 5. A short or byte is not narrowed on reading, which is why
// 70000 and 300 stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelXmlScalar,
    ::testing::Values(
        ScalarCase{"bool", "  true \n", DataType::BOOL, 1},
        ScalarCase{"bool", "True", DataType::BOOL, 0}, ScalarCase{"bool", "1", DataType::BOOL, 0},
        ScalarCase{"int", "3.9", DataType::INT, 3}, ScalarCase{"int", "-2.9", DataType::INT, -2},
        ScalarCase{"int", "abc", DataType::INT, 0}, ScalarCase{"int", "", DataType::INT, 0},
        ScalarCase{"int", "0x10", DataType::INT, 16},
        ScalarCase{"int", "4294967301", DataType::INT, 5},
        ScalarCase{"short", "70000", DataType::SHORT, 70000},
        ScalarCase{"byte", " 300 ", DataType::BYTE, 300},
        ScalarCase{"double", "abc", DataType::DOUBLE, std::nan("")},
        ScalarCase{"double", "", DataType::DOUBLE, 0},
        ScalarCase{"double", "1e-7", DataType::DOUBLE, 1e-7},
        ScalarCase{"float", "320", DataType::FLOAT, 320},
        ScalarCase{"float", "-Infinity", DataType::FLOAT, -INFINITY}));

// Elements are read type by type, and a later put replaces an earlier one for the same key. Here
// 3.5 is stored first and then replaced by 5, although the int element comes first in the text.
TEST(LevelXml, LaterGroupWinsForTheSameKey) {
    // "int" is read after "double" whatever the document order.
    auto b = readModel("<int name=\"x\">5</int><double name=\"x\">3.5</double>");
    EXPECT_EQ(b->getType("x"), DataType::INT);
    EXPECT_EQ(b->getInt("x"), 5);
    // Within a group the later element wins.
    b = readModel("<int name=\"x\">1</int><int name=\"x\">2</int>");
    EXPECT_EQ(b->getInt("x"), 2);
    // The bundle group is read after the texts, so "t" is replaced even though its element comes
    // last.
    b = readModel("<bundle name=\"x\"/><utfString name=\"x\">t</utfString>");
    EXPECT_EQ(b->getType("x"), DataType::BUNDLE);
}

TEST(LevelXml, ReadsWhatItMeetsLeniently) {
    // The root element's name is not checked, and of its children only those called model become
    // records, so the one called other is skipped and two remain.
    const auto saves = readText(
        "<anything><model><int>4</int><unknown name=\"u\">1</unknown>"
        "<long name=\"l\">9</long><longArray name=\"la\"><long>1</long></longArray>"
        "<utfString name=\"s\">  padded  </utfString><utfString name=\"e\"/></model>"
        "<other><int name=\"n\">1</int></other><model/></anything>");
    ASSERT_EQ(saves.size(), 2u);
    const auto& b = *saves[0];
    // An element without a name attribute is stored under the empty key.
    EXPECT_EQ(b.getInt(""), 4);
    // The unknown element and the two long forms put nothing, and an absent key reports VOID. That
    // leaves the empty key, "s" and "e", hence the size of 3.
    EXPECT_EQ(b.getType("u"), DataType::VOID);
    EXPECT_EQ(b.getType("l"), DataType::VOID);
    EXPECT_EQ(b.getType("la"), DataType::VOID);
    EXPECT_EQ(b.getUtfString("s"), "padded");
    EXPECT_EQ(b.getUtfString("e"), "");
    EXPECT_EQ(b.size(), 3);
    EXPECT_TRUE(saves[1]->isEmpty());
}

TEST(LevelXml, ArraysTakeOnlyChildrenOfTheirElementType) {
    const auto b = readModel(
        "<intArray name=\"i\"><int>1</int><double>2</double><int>x</int></intArray>"
        "<bundleArray name=\"b\"><bundle><int name=\"n\">1</int></bundle><int/></bundleArray>");
    // The double child is skipped, not converted, while the int child with the text x counts and
    // becomes 0. In the bundle array the stray int is skipped in the same way.
    EXPECT_EQ(*b->getIntArray("i"), (IntList{1, 0}));
    ASSERT_EQ(b->getBundleArray("b")->size(), 1u);
    EXPECT_EQ(b->getBundleArray("b")->at(0)->getInt("n"), 1);
}

TEST(LevelXml, ByteArrayIsBase64OfZlib) {
    const std::vector<std::uint8_t> bytes = {9, 8, 7};
    std::string text = base64Encode(zlibCompress(bytes));
    // Breaks the base64 in the middle with a line break and spaces, as an indented document would;
    // the reader has to ignore them.
    text.insert(4, "\n   ");
    const auto b = readModel("<byteArray name=\"b\">" + text + "</byteArray>");
    EXPECT_EQ(b->getByteArray("b")->bytes(), bytes);

    EXPECT_THROW(readModel("<byteArray name=\"b\">aGVsbG8=</byteArray>"), LevelFormatError);
    // Here a character follows the padding sign, which must end the base64 text.
    EXPECT_THROW(readModel("<byteArray name=\"b\">eJxjZGI=X</byteArray>"), LevelFormatError);
}

TEST(LevelXml, MalformedDocumentsAreRefusedWithAReason) {
    // Empty text, an unclosed model element, text without any element and a declaration without a
    // root are all refused by parse, before read is involved.
    for (const char* text :
         {"", "<models><model></models>", "just text", "<?xml version=\"1.0\"?>"}) {
        pugi::xml_document doc;
        std::string error;
        EXPECT_FALSE(LevelXml::parse(text, doc, &error)) << text;
        EXPECT_NE(error.find("malformed XML"), std::string::npos) << text;
    }
}

TEST(LevelXml, MutatedDocumentsReadOrFailCleanly) {
    const std::string good = LevelXml::toText(documentOf({test::everyTypeBundle()}));
    // Mostly markup signs, quotes, digits and number letters, so that replacements hit tags,
    // attributes and values rather than just changing plain words.
    const std::string alphabet = "<>/=\"&; abz019+-.eEx\n";
    std::uint32_t seed = 99;
    const auto next = [&seed] { return seed = seed * 1664525 + 1013904223; };
    int read = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text = good;
        for (int i = 0; i < 3; ++i) text[next() % text.size()] = alphabet[next() % alphabet.size()];
        pugi::xml_document doc;
        // Documents that the parser refuses are skipped, as the target is the reader behind it.
        // The reader may succeed or throw LevelFormatError; any other exception fails the test.
        if (!LevelXml::parse(text, doc)) continue;
        try {
            LevelXml::read(doc);
            ++read;
        } catch (const LevelFormatError&) {
        }
    }
    // Enough mutated documents must get past the parser for the reader to be exercised.
    EXPECT_GT(read, 100);
}

TEST(LevelXml, RefusesTextsXmlCannotHold) {
    // The length is given explicitly because a string built from the literal alone would end at
    // the zero character and hold just "a".
    const std::string withNul("a\0b", 3);
    auto text = std::make_shared<Bundle>();
    text->putUtfString("t", withNul);
    auto list = std::make_shared<Bundle>();
    list->putUtfStringArray("l", std::make_shared<StringList>(StringList{withNul}));
    auto key = std::make_shared<Bundle>();
    key->putInt(withNul, 1);
    // A single text, a list element and a key are separate places where a text enters the
    // document, and each must be refused while writing.
    for (const auto& b : {text, list, key}) EXPECT_THROW(documentOf({b}), LevelFormatError);
}

TEST(LevelXml, RefusesNestingBeyondTheLimit) {
    std::string deep;
    // The elements are closed properly, so the document is well-formed and passes parse; the error
    // has to come from the depth check in read.
    for (int i = 0; i < 1000; ++i) deep += "<bundle name=\"n\">";
    for (int i = 0; i < 1000; ++i) deep += "</bundle>";
    EXPECT_THROW(readModel(deep), LevelFormatError);
}

}  // namespace
}  // namespace tw
