/*
 * Checks that property lists survive writing and reading in both formats, that text and files
 * which cannot be represented are refused, and that point strings parse strictly. The fixture
 * makes a temporary folder the resource root of a new FileUtils, so a test can write a file by
 * full path and read it back by its short name. A log capture runs alongside, which lets a test
 * compare both the value returned and the messages written on the way.
 */
#include "stage/io/PropertyList.h"

#include "TempFolder.h"
#include "stage/io/FileUtils.h"

#include <gtest/gtest.h>

namespace stage {
namespace {

class PropertyListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new instance for each test keeps the root path set by an earlier test in the same
        // process from being used here.
        FileUtils::destroyInstance();
        FileUtils::getInstance()->setDefaultResourceRootPath(root.path());
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    // Members outlive TearDown, so the FileUtils that points at this folder is destroyed before
    // the folder is removed.
    test::TempFolder root;
    test::LogCapture logs;
};

// Puts scalars, nested containers and empty containers in one tree, so a single comparison after a
// round trip covers them together.
ValueMap sampleBook() {
    ValueMap page;
    page["name"] = Value("valdemar_p24");
    page["index"] = Value(24);
    page["delay"] = Value(-0.25);
    page["visible"] = Value(false);
    // The array mixes kinds. Its text holds characters that XML has to escape, and letters that
    // take two and three bytes in UTF-8.
    ValueVector pages{Value(page), Value(std::string("text with <xml> & \"quotes\" and ñ, 語")), Value(true),
                      Value(ValueVector{}), Value(ValueMap{})};
    ValueMap book;
    book["pages"] = Value(pages);
    book["chapter"] = Value(ValueMap{{"title", Value("dorado")}, {"count", Value(-7)}});
    // 0.8 has no exact binary form, so the XML text needs enough digits to read back as the same
    // double.
    book["speed"] = Value(0.8);
    // This is 2 to the power 32, one more than an unsigned 32-bit integer can hold: a whole number
    // that must still be kept as a real.
    book["large"] = Value(4294967296.0);
    book["huge"] = Value(1e300);
    book["zero"] = Value(0);
    book["empty"] = Value("");
    book["yes"] = Value(true);
    return book;
}

TEST_F(PropertyListTest, NestedDictionariesAndArraysRoundTripInBothFormats) {
    const ValueMap book = sampleBook();
    // Both rounds use the same path, so the second write also replaces a file of the other format.
    // Reading is given no format and has to tell it from the content.
    for (PropertyList::Format format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        SCOPED_TRACE(format == PropertyList::Format::Xml ? "xml" : "binary");
        const std::string path = root / "book.plist";
        ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(book, path, format));
        const std::string bytes = FileUtils::getInstance()->getStringFromFile(path);
        // With a start position of 0, rfind can match only at the very beginning, so 0 means
        // "starts with" and anything else gives npos.
        EXPECT_EQ(bytes.rfind(format == PropertyList::Format::Xml ? "<?xml" : "bplist00", 0), 0u);

        const ValueMap read = FileUtils::getInstance()->getValueMapFromFile("book.plist");
        // Wrapping both maps in Value compares the whole trees and makes a readable description
        // available when they differ.
        EXPECT_EQ(Value(read), Value(book)) << Value(read).getDescription();
        EXPECT_EQ(read.at("large").asDouble(), 4294967296.0); // beyond int: read as a real
        EXPECT_TRUE(logs.lines().empty());
    }

    // An array at the top level goes through its own write and read functions, so it is checked
    // apart from the dictionary.
    ValueVector list{Value(1), Value("two"), Value(ValueVector{Value(3.5)})};
    ASSERT_TRUE(FileUtils::getInstance()->writeValueVectorToFile(list, root / "list.plist",
                                                                 PropertyList::Format::Binary));
    EXPECT_EQ(Value(FileUtils::getInstance()->getValueVectorFromFile("list.plist")), Value(list));
}

// Text that would not read back as written is refused, and the old file stays.
TEST_F(PropertyListTest, StringsThatCannotBeWrittenAsTextAreRefused) {
    const std::string path = root / "cache.plist";
    // This is the old file that the refused writes below must leave alone.
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile({{"version", Value(1)}}, path));
    // Three ways to be invalid: a lone lead byte, a zero character (the length 3 keeps the string
    // from ending at it), and an encoded surrogate, which UTF-8 forbids.
    const Value bad[] = {Value(std::string("caf\xe9")), Value(std::string("a\0b", 3)),
                         Value(std::string("\xed\xa0\x80"))};
    // Each text is tried in both formats, once as a nested value and once as a key, which makes
    // twelve refused writes before the old file is read again.
    for (const Value& text : bad)
        for (PropertyList::Format format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
            EXPECT_FALSE(FileUtils::getInstance()->writeValueMapToFile(
                {{"entry", Value(ValueMap{{"name", text}})}}, path, format));
            EXPECT_FALSE(FileUtils::getInstance()->writeValueMapToFile({{text.asString(), Value(1)}}, path, format));
        }
    EXPECT_EQ(FileUtils::getInstance()->getValueMapFromFile(path).at("version").asInt(), 1);
    // The message gives the path to the bad value with its keys joined by dots: "entry", then
    // "name".
    EXPECT_GE(logs.countContaining("entry.name is not UTF-8 text"), 1u);
}

// A binary file may hold a string or key with a zero character (the library asserted on the key,
// and on the string when read as a copy): such a file is not read.
TEST_F(PropertyListTest, ABinaryStringOrKeyWithAZeroCharacterIsRefused) {
    for (const char* where : {"key", "value"}) {
        SCOPED_TRACE(where);
        std::string bytes;
        // The accented letter matters: a binary list stores pure ASCII text as single bytes, and
        // only other text as two-byte UTF-16 units.
        const Value book(ValueMap{{std::string(where) == "key" ? "ka\xc3\xa9" : "k", Value("va\xc3\xa9")}});
        ASSERT_TRUE(PropertyList::serialize(book, PropertyList::Format::Binary, bytes));
        // UTF-16 units of the non-ASCII text: turn its "a" into U+0000.
        const std::string utf16 = std::string("\0", 1) + (std::string(where) == "key" ? "k" : "v") + std::string("\0a", 2);
        // For the key the pattern is the four bytes 00 'k' 00 'a'. Offset 3 is therefore the low
        // byte of the "a", and clearing it changes no length or offset in the file.
        const std::size_t at = bytes.find(utf16);
        ASSERT_NE(at, std::string::npos);
        bytes[at + 3] = '\0';
        EXPECT_TRUE(PropertyList::parse(bytes.data(), bytes.size(), "zero").isNull());
        EXPECT_TRUE(logs.countContaining("zero holds a string with a zero character") >= 1);
    }
}

TEST_F(PropertyListTest, MissingCorruptOrMismatchedFilesGiveEmptyResultsAndOneLogLine) {
    std::string binary;
    ASSERT_TRUE(PropertyList::serialize(Value(sampleBook()), PropertyList::Format::Binary, binary));
    std::string xml;
    ASSERT_TRUE(PropertyList::serialize(Value(sampleBook()), PropertyList::Format::Xml, xml));
    root.write("garbage.plist", "this is not a property list");
    root.write("empty.plist", "");
    root.write("cut.plist", xml.substr(0, xml.size() / 2));
    // A binary list ends in a 32-byte trailer that locates its objects, so losing the last 9 bytes
    // damages the trailer itself.
    root.write("cutbin.plist", binary.substr(0, binary.size() - 9));
    // Well formed, but its root is an array: a mismatch for the dictionary reader and valid for
    // the array reader further down.
    root.write("array.plist", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>");

    for (const char* name :
         {"missing.plist", "garbage.plist", "empty.plist", "cut.plist", "cutbin.plist", "array.plist"}) {
        SCOPED_TRACE(name);
        // Cleared for each file, so the count of one below belongs to this name alone.
        logs.clear();
        EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile(name).empty());
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find(name), std::string::npos) << logs.lines()[0];
    }
    logs.clear();
    EXPECT_TRUE(PropertyList::readValueVector("garbage.plist").empty());
    EXPECT_EQ(logs.countContaining("garbage.plist"), 1u);
    EXPECT_EQ(PropertyList::readValueVector("array.plist").size(), 1u);
}

TEST_F(PropertyListTest, DatesAndDataAreLeftOutWithALogLine) {
    root.write("mixed.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>when</key><date>2016-05-04T10:00:00Z</date>
  <key>blob</key><data>AAEC</data>
  <key>kept</key><string>yes</string>
  <key>list</key><array><data>AAEC</data><integer>5</integer></array>
</dict></plist>)");
    const ValueMap read = PropertyList::readValueMap("mixed.plist");
    // Four keys go in; "when" and "blob" are dropped, leaving "kept" and "list".
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at("kept").asString(), "yes");
    // A dropped element leaves no gap: 5 was second in the file and is now first.
    EXPECT_EQ(Value(read.at("list")), Value(ValueVector{Value(5)}));
    EXPECT_EQ(logs.countContaining("date value at when"), 1u);
    EXPECT_EQ(logs.countContaining("data value at blob"), 1u);
    // The log gives the position in the file, not the position in the resulting array.
    EXPECT_EQ(logs.countContaining("data value at list[0]"), 1u);
}

TEST_F(PropertyListTest, ScalarsConvertThroughValue) {
    root.write("labels.plist", R"(<plist version="1.0"><dict>
  <key>n</key><string>42</string><key>f</key><string>0.5</string><key>b</key><integer>1</integer>
  <key>r</key><real>2</real><key>t</key><true/>
</dict></plist>)");
    const ValueMap m = PropertyList::readValueMap("labels.plist");
    EXPECT_EQ(m.at("n").asInt(), 42);
    EXPECT_FLOAT_EQ(m.at("f").asFloat(), 0.5f);
    EXPECT_TRUE(m.at("b").asBool());
    EXPECT_EQ(m.at("r").asInt(), 2);
    EXPECT_EQ(m.at("t").asString(), "true");
    EXPECT_TRUE(m.count("absent") == 0);
}

TEST(PointFromStringTest, ParsesBracedPairsAndRejectsTheRest) {
    // Spaces are accepted around the braces and the numbers, as are signs and exponents. A missing
    // brace or comma, trailing text, an empty field or "nan" rejects the whole string.
    struct Case {
        const char* text;
        Vec2 expected;
    } cases[] = {
        {"{1,2}", {1, 2}},
        {"{ -3.5 , 4e1 }", {-3.5f, 40}},
        {"  {0.25,-0.75}  ", {0.25f, -0.75f}},
        {"{+1,2}", {1, 2}},
        {"{1 2}", {}},
        {"1,2", {}},
        {"{1,2", {}},
        {"{a,2}", {}},
        {"{1,2}x", {}},
        {"", {}},
        {"{nan,1}", {}},
        {"{1,,2}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Rejected text gives a default Vec2, never a half-read pair: "{1,2" does not yield the 1
        // and 2 it contains.
        EXPECT_EQ(PointFromString(c.text), c.expected);
    }
}

} // namespace
} // namespace stage
