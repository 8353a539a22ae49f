// The attribute readers and the two node helpers: conversions of present attributes, defaults of
// absent ones; the record value writers and readers as a round trip through an element.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/file/XmlElementUtil.h"

namespace {

// Checks how XmlElementUtil and the free helpers turn attribute text into values, and how values
// written to an element read back. The reading tests take their element from element(), which
// parses a one-element text into m_document. The writing tests make a loose element with
// NewElement(), write, compare the text, read it back and delete the node. m_document owns all
// these nodes, and every call of element() replaces the parsed tree, so a pointer from one call
// must not be used after the next.
class AttributeReaderTest : public ::testing::Test {
protected:
    // One element <e a="text"/>; an absent attribute is asked as "missing".
    const tinyxml2::XMLElement* element(const char* text) {
        // The text goes in unescaped, so a case must supply its own entities, such as "&amp;".
        std::string xml = "<e a=\"";
        xml += text;
        xml += "\"/>";
        // EXPECT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(m_document.parseMemory(xml.data(), xml.size()), ambrix::AX_XML_SUCCESS) << xml;
        return m_document.FirstChildElement();
    }
    ambrix::AXXMLDocument m_document;
};

TEST_F(AttributeReaderTest, BoolIsFalseOnlyForTheWordFalse) {
    // The whole value must be the word, in whatever case: a trailing blank or letter makes it
    // true, and so do "0", "no" and the empty text.
    const std::pair<const char*, bool> cases[] = {
        {"false", false}, {"FALSE", false}, {"False", false}, {"fAlSe", false},
        {"true", true},   {"no", true},     {"0", true},      {"", true},
        {"false ", true}, {"falsey", true},
    };
    for (const auto& [text, expected] : cases) {
        // The default is the opposite of the expected answer, so a reader that fell back to it for
        // a present attribute would fail. "no" must give true against a default of false.
        EXPECT_EQ(XmlElementUtil::getBool(element(text), "a", !expected), expected) << '"' << text << '"';
        EXPECT_EQ(XmlElementUtil::getBool(element(text), "missing", true), true);
        EXPECT_EQ(XmlElementUtil::getBool(element(text), "missing", false), false);
    }
}

TEST_F(AttributeReaderTest, IntConvertsAsAtoi) {
    // Leading blanks and a sign are taken and reading stops at the first other character, so
    // "0x10" gives 0. Text without digits gives 0, not the default 55, because the attribute is
    // present. Too large a number is held at INT32_MAX.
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
    // The parser has already decoded the entity, so callers get the plain text.
    EXPECT_STREQ(XmlElementUtil::getAttribute(e, "a"), "x&y");
    EXPECT_EQ(XmlElementUtil::getAttribute(e, "missing"), nullptr);
    EXPECT_EQ(XmlElementUtil::getAttribute(nullptr, "a"), nullptr);
    EXPECT_STREQ(XmlElementUtil::getString(e, "a", "d"), "x&y");
    const char* empty = "";
    // Compares pointers, not text: the caller's default itself comes back, so it has to live as
    // long as the result is used.
    EXPECT_EQ(XmlElementUtil::getString(e, "missing", empty), empty);
}

TEST_F(AttributeReaderTest, VectorsStartFromTheDefault) {
    const Vector4 d4(0.0f, 0.0f, 0.0f, 1.0f);
    const Vector4 v4 = XmlElementUtil::getVector4(element("1,2"), "a", d4);
    // Two numbers replace the first two components; z = 0 and w = 1 stay from the default.
    EXPECT_EQ((std::array{v4[0], v4[1], v4[2], v4[3]}), (std::array{1.0f, 2.0f, 0.0f, 1.0f}));
    const Vector4 all = XmlElementUtil::getVector4(element("1.5,-2,3e1,4"), "a", d4);
    EXPECT_EQ((std::array{all[0], all[1], all[2], all[3]}), (std::array{1.5f, -2.0f, 30.0f, 4.0f}));
    // A blank before a comma stops the scan there.
    const Vector4 cut = XmlElementUtil::getVector4(element("1 ,2,3,4"), "a", d4);
    EXPECT_EQ((std::array{cut[0], cut[1], cut[2], cut[3]}), (std::array{1.0f, 0.0f, 0.0f, 1.0f}));

    Vector3 d3(7.0f, 8.0f, 9.0f);
    // Vector3 has a fourth slot. It is set to 5 here to show which paths carry it over and which
    // clear it.
    d3[3] = 5.0f;
    const Vector3 v3 = XmlElementUtil::getVector3(element("1,2,3"), "a", d3);
    // A present attribute clears the fourth slot; the absent one below returns the default whole,
    // 5 included.
    EXPECT_EQ((std::array{v3[0], v3[1], v3[2], v3[3]}), (std::array{1.0f, 2.0f, 3.0f, 0.0f}));
    const Vector3 absent = XmlElementUtil::getVector3(element("1,2,3"), "missing", d3);
    EXPECT_EQ((std::array{absent[0], absent[1], absent[2], absent[3]}), (std::array{7.0f, 8.0f, 9.0f, 5.0f}));
    const Vector3 junk = XmlElementUtil::getVector3(element("x"), "a", d3);
    // Nothing could be read from "x", so x, y and z keep the default, yet the fourth slot is
    // cleared as the attribute is present.
    EXPECT_EQ((std::array{junk[0], junk[1], junk[2], junk[3]}), (std::array{7.0f, 8.0f, 9.0f, 0.0f}));
}

TEST_F(AttributeReaderTest, FloatAttributeAndElementName) {
    EXPECT_FLOAT_EQ(xmlFloatAttribute(element("1.5e2"), "a", 9.0f), 150.0f);
    // As with integers, the default serves absent attributes only: unreadable text gives 0, and
    // "2.5kg" gives the number before the unit.
    EXPECT_FLOAT_EQ(xmlFloatAttribute(element("abc"), "a", 9.0f), 0.0f);
    EXPECT_FLOAT_EQ(xmlFloatAttribute(element("2.5kg"), "a", 9.0f), 2.5f);
    EXPECT_FLOAT_EQ(xmlFloatAttribute(element("1"), "missing", 9.0f), 9.0f);
    EXPECT_STREQ(getXmlElementName(element("1")), "e");
    EXPECT_EQ(getXmlElementName(nullptr), nullptr);
}

TEST_F(AttributeReaderTest, FloatVectorsOfOneToFourWriteAndReadBackOthersAreLeftAlone) {
    const struct {
        uint32_t count;
        const char* text;
    } cases[] = {
        {1, "1.500000"},
        {2, "1.500000, 2.000000"},
        {3, "1.500000, 2.000000, -3.250000"},
        {4, "1.500000, 2.000000, -3.250000, 4.000000"},
    };
    // These values are exact in binary and within six decimals, so the text round trip can be
    // compared without a tolerance.
    const float written[5] = {1.5f, 2.0f, -3.25f, 4.0f, 5.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        tinyxml2::XMLElement* e = m_document.NewElement("env");
        // The last argument is a size in bytes, 4 for each float.
        XmlElementUtil::writeFloats(e, "k", written, 4 * c.count);
        ASSERT_NE(e->Attribute("k"), nullptr);
        EXPECT_STREQ(e->Attribute("k"), c.text);
        // The nines mark what must stay untouched: with a count of 2, read[2] and read[3] still
        // hold 9 afterwards.
        float read[4] = {9.0f, 9.0f, 9.0f, 9.0f};
        XmlElementUtil::readFloats(e, "k", read, 4 * c.count);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(read[i], i < c.count ? written[i] : 9.0f) << i;
        // The element was not inserted into the tree, so it is handed back to the document here.
        m_document.DeleteNode(e);
    }

    tinyxml2::XMLElement* e = m_document.NewElement("env");
    XmlElementUtil::writeFloats(e, "five", written, 20);
    EXPECT_EQ(e->Attribute("five"), nullptr) << "five floats are not written";
    // Set by hand, so that the read below is refused for its size of 20 bytes and not for a
    // missing attribute.
    e->SetAttribute("five", "1, 2, 3, 4, 5");
    float kept[5] = {7.0f, 7.0f, 7.0f, 7.0f, 7.0f};
    XmlElementUtil::readFloats(e, "five", kept, 20);
    EXPECT_EQ(kept[0], 7.0f) << "nor read";
    EXPECT_EQ(kept[4], 7.0f);
    // The visitor answers the size divided by 4 and applies no limit of four: 20 bytes give 5, 8
    // bytes give 2.
    EXPECT_EQ(XmlElementUtil::KeyVisitor{}.visitFloats("five", kept, 20), 5u);
    EXPECT_EQ(XmlElementUtil::KeyVisitor{}.visitFloats("pair", kept, 8), 2u);
    m_document.DeleteNode(e);
}

TEST_F(AttributeReaderTest, ScalarsAndQuaternionsRoundTripAndAbsentKeysKeepTheValue) {
    tinyxml2::XMLElement* e = m_document.NewElement("env");
    // The size in bytes follows each value: 4 for the integer and the float, 1 for the bool, 16
    // for the quaternion's four floats.
    XmlElementUtil::writeInt(e, "i", -42, 4);
    XmlElementUtil::writeFloat(e, "f", 0.25f, 4);
    XmlElementUtil::writeBool(e, "b", false, 1);
    XmlElementUtil::writeQuaternion(e, "q", Quaternion(0.5f, -1.0f, 2.0f, 1.0f), 16);
    EXPECT_STREQ(e->Attribute("i"), "-42");
    EXPECT_STREQ(e->Attribute("f"), "0.250000");
    EXPECT_STREQ(e->Attribute("b"), "false");
    EXPECT_STREQ(e->Attribute("q"), "0.500000, -1.000000, 2.000000, 1.000000");

    // Each start value differs from the written one, so a reader that stored nothing would be
    // noticed.
    int32_t i = 0;
    float f = 0.0f;
    bool b = true;
    Quaternion q(0.0f, 0.0f, 0.0f, 0.0f);
    XmlElementUtil::readInt(e, "i", i, 4);
    XmlElementUtil::readFloat(e, "f", f, 4);
    XmlElementUtil::readBool(e, "b", b, 1);
    XmlElementUtil::readQuaternion(e, "q", q, 16);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(f, 0.25f);
    EXPECT_FALSE(b);
    EXPECT_EQ((std::array{q.x(), q.y(), q.z(), q.w()}), (std::array{0.5f, -1.0f, 2.0f, 1.0f}));

    // The variables now hold the values read above. A missing key must leave them alone, which
    // lets callers preset their defaults.
    XmlElementUtil::readInt(e, "none", i, 4);
    XmlElementUtil::readFloat(e, "none", f, 4);
    XmlElementUtil::readBool(e, "none", b, 1);
    XmlElementUtil::readQuaternion(e, "none", q, 16);
    float pair[2] = {3.0f, 4.0f};
    XmlElementUtil::readFloats(e, "none", pair, 8);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(f, 0.25f);
    EXPECT_FALSE(b);
    EXPECT_EQ(q.w(), 1.0f);
    EXPECT_EQ(pair[1], 4.0f);
    m_document.DeleteNode(e);
}

} // namespace
