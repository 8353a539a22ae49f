// The attribute readers and the two node helpers: conversions of present attributes, defaults of
// absent ones.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ambrix/file/AXXMLDocument.h"
#include "data/XmlElementUtil.h"

namespace {

// Each test builds a one-attribute element from a text and passes it to the readers. The single
// document owns the parsed nodes and is parsed again on each call to element(), so an element
// should be used before the next one is asked for.
class AttributeReaderTest : public ::testing::Test {
protected:
    // One element <e a="text"/>; an absent attribute is asked as "missing".
    const tinyxml2::XMLElement* element(const char* text) {
        // The text goes in unescaped, so a caller must pass it as XML source, for example
        // "x&amp;y" for x&y.
        std::string xml = "<e a=\"";
        xml += text;
        xml += "\"/>";
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a pointer.
        EXPECT_EQ(m_document.parseMemory(xml.data(), xml.size()), ambrix::AX_XML_SUCCESS) << xml;
        return m_document.FirstChildElement();
    }
    ambrix::AXXMLDocument m_document;
};

TEST_F(AttributeReaderTest, BoolIsFalseOnlyForTheWordFalse) {
    const std::pair<const char*, bool> cases[] = {
        {"false", false}, {"FALSE", false}, {"False", false}, {"fAlSe", false},
        {"true", true},   {"no", true},     {"0", true},      {"", true},
        {"false ", true}, {"falsey", true},
    };
    for (const auto& [text, expected] : cases) {
        // The default passed is the opposite of the expected answer, so a reader that fell back to
        // its default would fail here.
        EXPECT_EQ(XmlElementUtil::getBool(element(text), "a", !expected), expected) << '"' << text << '"';
        EXPECT_EQ(XmlElementUtil::getBool(element(text), "missing", true), true);
        EXPECT_EQ(XmlElementUtil::getBool(element(text), "missing", false), false);
    }
}

TEST_F(AttributeReaderTest, IntConvertsAsAtoi) {
    // An attribute that is present but has no leading number gives 0, not the default 55. Reading
    // stops at the first character that does not fit, so "0x10" is 0, and values too large for 32
    // bits stop at the limit.
    const std::pair<const char*, int32_t> cases[] = {
        {"12ab", 12},  {"abc", 0}, {" -3", -3}, {"+7", 7}, {"", 0}, {"0x10", 0},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"99999999999", INT32_MAX},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(XmlElementUtil::getInt(element(text), "a", 55), expected) << '"' << text << '"';
    EXPECT_EQ(XmlElementUtil::getInt(element("1"), "A", 55), 55);  // names are case-sensitive
}

TEST_F(AttributeReaderTest, StringAndAttributeAnswerTheDocumentsText) {
    const tinyxml2::XMLElement* e = element("x&amp;y");
    EXPECT_STREQ(XmlElementUtil::getAttribute(e, "a"), "x&y");
    EXPECT_EQ(XmlElementUtil::getAttribute(e, "missing"), nullptr);
    EXPECT_EQ(XmlElementUtil::getAttribute(nullptr, "a"), nullptr);
    EXPECT_STREQ(XmlElementUtil::getString(e, "a", "d"), "x&y");
    const char* empty = "";
    // EXPECT_EQ on two char pointers compares addresses, so this checks that the default pointer
    // itself is returned.
    EXPECT_EQ(XmlElementUtil::getString(e, "missing", empty), empty);
}

TEST_F(AttributeReaderTest, VectorsStartFromTheDefault) {
    // The 1 in the last component shows which parts come from the default: "1,2" replaces the
    // first two and leaves 0 and 1.
    const Vector4 d4(0.0f, 0.0f, 0.0f, 1.0f);
    const Vector4 v4 = XmlElementUtil::getVector4(element("1,2"), "a", d4);
    EXPECT_EQ((std::array{v4[0], v4[1], v4[2], v4[3]}), (std::array{1.0f, 2.0f, 0.0f, 1.0f}));
    const Vector4 all = XmlElementUtil::getVector4(element("1.5,-2,3e1,4"), "a", d4);
    EXPECT_EQ((std::array{all[0], all[1], all[2], all[3]}), (std::array{1.5f, -2.0f, 30.0f, 4.0f}));
    // A blank before a comma stops the scan there.
    const Vector4 cut = XmlElementUtil::getVector4(element("1 ,2,3,4"), "a", d4);
    EXPECT_EQ((std::array{cut[0], cut[1], cut[2], cut[3]}), (std::array{1.0f, 0.0f, 0.0f, 1.0f}));

    Vector3 d3(7.0f, 8.0f, 9.0f);
    // Vector3 has a fourth lane here; the 5 marks whether the default was returned whole or
    // rebuilt.
    d3[3] = 5.0f;
    const Vector3 v3 = XmlElementUtil::getVector3(element("1,2,3"), "a", d3);
    EXPECT_EQ((std::array{v3[0], v3[1], v3[2], v3[3]}), (std::array{1.0f, 2.0f, 3.0f, 0.0f}));
    const Vector3 absent = XmlElementUtil::getVector3(element("1,2,3"), "missing", d3);
    EXPECT_EQ((std::array{absent[0], absent[1], absent[2], absent[3]}), (std::array{7.0f, 8.0f, 9.0f, 5.0f}));
    // A present attribute without numbers keeps 7, 8, 9 but clears the fourth lane to 0, unlike an
    // absent one, which keeps the 5.
    const Vector3 junk = XmlElementUtil::getVector3(element("x"), "a", d3);
    EXPECT_EQ((std::array{junk[0], junk[1], junk[2], junk[3]}), (std::array{7.0f, 8.0f, 9.0f, 0.0f}));
}

TEST_F(AttributeReaderTest, FloatAttributeAndElementName) {
    // As with the integers, the default 9 is for absent attributes only: "abc" gives 0, and text
    // after a number is ignored.
    EXPECT_FLOAT_EQ(xmlFloatAttribute(element("1.5e2"), "a", 9.0f), 150.0f);
    EXPECT_FLOAT_EQ(xmlFloatAttribute(element("abc"), "a", 9.0f), 0.0f);
    EXPECT_FLOAT_EQ(xmlFloatAttribute(element("2.5kg"), "a", 9.0f), 2.5f);
    EXPECT_FLOAT_EQ(xmlFloatAttribute(element("1"), "missing", 9.0f), 9.0f);
    EXPECT_STREQ(getXmlElementName(element("1")), "e");
    EXPECT_EQ(getXmlElementName(nullptr), nullptr);
}

} // namespace
