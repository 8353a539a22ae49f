// The record loaders: the eight binding kinds, the walk over the root's children, the three
// record-list operations over files, the file-backed loader and the encoded document.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../DataFileTestSupport.h"
#include "data/records/FileXmlLoader.h"
#include "data/records/XMLDocumentEncrypt.h"
#include "data/records/XmlRecordList.h"

namespace {

// Parses XML text into records through attribute bindings and checks what ends up in the fields.
// bindAll ties one attribute to one field for each kind, parse runs a text into a fresh vector,
// and the file tests send encoded and plain files, picked by language, down the same path. Fields
// whose kind writes a default start at a different value, so a field left alone can be told from
// one that was given its default. The last tests cover the loader's text buffer and the document
// class for encoded files.
struct Record {
    int32_t marker = 77;  // no binding touches it
    bool flag = true;
    int32_t number = 5;
    int32_t id = 5;
    float value = 5.0f;
    float unset = 5.0f;
    Vector3 position = makePosition();
    Vector4 colour{1.0f, 2.0f, 3.0f, 4.0f};
    std::string name = "constructed";

    static Vector3 makePosition() {
        // The constructor takes three components, yet index 3 reaches a fourth. Setting it to 5
        // shows later whether a conversion touched it.
        Vector3 v(7.0f, 8.0f, 9.0f);
        v[3] = 5.0f;
        return v;
    }
};

// The bindings are made from Record's members, so a loader set up here fits vectors of Record and
// no other type.
void bindAll(FileXmlLoader& loader) {
    loader.reset();
    loader.addBool(&Record::flag, "flag");
    loader.addInt(&Record::number, "number");
    loader.addId(&Record::id, "id");
    loader.addFloat(&Record::value, "value");
    loader.addFloatUnset(&Record::unset, "unset");
    loader.addVector3(&Record::position, "pos");
    loader.addVector4(&Record::colour, "colour");
    loader.addString(&Record::name, "name");
}

// Starts from an empty vector on each call, so the result holds this text's rows alone; the
// appending checks call parseXmlRecords themselves. ok may stay null where the record count
// already tells enough.
std::vector<Record> parse(FileXmlLoader& loader, const std::string& xml, bool* ok = nullptr) {
    std::vector<Record> records;
    const bool parsed = parseXmlRecords(loader, xml.data(), xml.size(), records);
    if (ok != nullptr)
        *ok = parsed;
    return records;
}

// Copies all four components, so comparing the arrays also covers the fourth one of a Vector3.
std::array<float, 4> floats(const Vector3& v) { return {v[0], v[1], v[2], v[3]}; }
std::array<float, 4> floats(const Vector4& v) { return {v[0], v[1], v[2], v[3]}; }

TEST(XmlRecordLoader, AbsentAttributesTakeEachKindsDefault) {
    FileXmlLoader loader;
    bindAll(loader);
    const std::vector<Record> records = parse(loader, "<root><row/></root>");
    ASSERT_EQ(records.size(), 1u);
    const Record& r = records[0];
    EXPECT_EQ(r.marker, 77);
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(r.number, 0);
    EXPECT_EQ(r.id, -1);
    EXPECT_EQ(r.value, 0.0f);
    // The largest finite float marks a missing attribute, which lets a record tell "not given"
    // from a written 0. The plain float kind gives 0 in both cases.
    EXPECT_EQ(r.unset, 3.4028235e38f);
    // The two vector kinds have no default: without the attribute the constructed components
    // survive, the fourth included.
    EXPECT_EQ(floats(r.position), (std::array{7.0f, 8.0f, 9.0f, 5.0f}));
    EXPECT_EQ(floats(r.colour), (std::array{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(r.name, "");
}

TEST(XmlRecordLoader, PresentAttributesConvert) {
    FileXmlLoader loader;
    bindAll(loader);
    const std::vector<Record> records = parse(loader,
        "<root>"
        "<row flag='0' number='12x' id='' value='1.5e2' unset='-2' pos='1,2' colour='9,8' name='a&lt;b'/>"
        "<row flag='FALSE' number=' -3' id='41' value='abc' unset='' pos='x' colour='1,1,1,1' name=''/>"
        "</root>");
    ASSERT_EQ(records.size(), 2u);
    const Record& a = records[0];
    // A flag is not read as a number: '0' gives true, while 'FALSE' in the second row gives false.
    EXPECT_TRUE(a.flag);
    // Conversion stops at the first character that doesn't fit, so '12x' gives 12. In the second
    // row ' -3' skips the leading space and gives -3.
    EXPECT_EQ(a.number, 12);
    // The default of -1 belongs to an absent attribute. An attribute that is present but empty
    // converts to 0, and the unset='' of the second row likewise gives 0 instead of the marker.
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.value, 150.0f);
    EXPECT_EQ(a.unset, -2.0f);
    // Two numbers fill two components and the third keeps its constructed 9, but a present
    // attribute clears the fourth from 5 to 0. A Vector4 differs: colour='9,8' leaves both
    // remaining components as they were.
    EXPECT_EQ(floats(a.position), (std::array{1.0f, 2.0f, 9.0f, 0.0f}));
    EXPECT_EQ(floats(a.colour), (std::array{9.0f, 8.0f, 3.0f, 4.0f}));
    EXPECT_EQ(a.name, "a<b");
    const Record& b = records[1];
    EXPECT_FALSE(b.flag);
    EXPECT_EQ(b.number, -3);
    EXPECT_EQ(b.id, 41);
    EXPECT_EQ(b.value, 0.0f);
    EXPECT_EQ(b.unset, 0.0f);
    // Nothing in 'x' converts, so the first three components stay, yet the fourth is still cleared
    // because the attribute is present.
    EXPECT_EQ(floats(b.position), (std::array{7.0f, 8.0f, 9.0f, 0.0f}));
    EXPECT_EQ(floats(b.colour), (std::array{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(b.name, "");
}

TEST(XmlRecordLoader, EveryChildElementOfTheRootBecomesARecordInOrder) {
    FileXmlLoader loader;
    loader.reset();
    loader.addInt(&Record::number, "n");
    loader.addField(99, 0, "n");  // an unknown kind writes nothing
    bool ok = false;
    // Only the first top-level element is the root; a stray element after it is not walked.
    const std::vector<Record> rows = parse(loader,
        "<?xml version='1.0'?><!-- head --><root>text<a n='1'/><!-- c --><b n='2'><inner n='9'/></b>"
        "<!-- c --><c n='3'/></root><after n='4'/>", &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(rows.size(), 3u);
    // The values run 1, 2, 3, so text and comments between the rows add no record, and the 9 of
    // the nested element neither becomes a row nor overwrites its parent's 2.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].number, int32_t(i + 1));
        // marker is the record's first member and has no binding, so 77 shows that the unknown
        // kind left no trace there.
        EXPECT_EQ(rows[i].marker, 77);
    }
}

TEST(XmlRecordLoader, EmptyRootsMalformedTextAndAppending) {
    FileXmlLoader loader;
    bindAll(loader);
    bool ok = false;
    EXPECT_TRUE(parse(loader, "<root/>", &ok).empty());
    EXPECT_TRUE(ok);

    std::vector<Record> records(2);
    // The first row is well formed and the second never closes. The count staying at 2 shows that
    // a broken text appends nothing, not even the rows before the error.
    const std::string broken = "<root><row number='1'/><row number='2'></root>";
    EXPECT_FALSE(parseXmlRecords(loader, broken.data(), broken.size(), records));
    EXPECT_EQ(records.size(), 2u);
    // A text of no length is a failure, with or without a pointer, unlike an empty root, which
    // succeeds with no records.
    EXPECT_FALSE(parseXmlRecords(loader, "", 0, records));
    EXPECT_FALSE(parseXmlRecords(loader, nullptr, 0, records));
    const std::string good = "<root><row number='1'/></root>";
    EXPECT_TRUE(parseXmlRecords(loader, good.data(), good.size(), records));
    // Success appends behind the two records already there, so the new row sits at index 2.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].number, 1);

    // The text needs no terminator: only length bytes are read.
    const std::string padded = good + "garbage";
    records.clear();
    EXPECT_TRUE(parseXmlRecords(loader, padded.data(), good.size(), records));
    EXPECT_EQ(records.size(), 1u);
}

TEST(XmlRecordLoader, ReleaseDropsTheBindings) {
    FileXmlLoader loader;
    bindAll(loader);
    loader.release();
    const std::vector<Record> records = parse(loader, "<root><row number='3' name='x'/></root>");
    ASSERT_EQ(records.size(), 1u);
    // The row still becomes a record, but without bindings neither its attributes nor the defaults
    // are written: number stays 5 although the text says 3.
    EXPECT_EQ(records[0].number, 5);
    EXPECT_EQ(records[0].name, "constructed");
}

class XmlRecordFileTest : public datatest::DataFileTest {};

TEST_F(XmlRecordFileTest, EncodedAndPlainListsReadTheLanguagesFile) {
    // The files go into a folder per language, while the loads below ask for plain "Saves/". The
    // two language files differ in row count, so the result shows which one was read.
    writeEncoded("Saves_EN/t/table.xml", "<root><r number='1'/><r number='2'/></root>");
    writeEncoded("Saves_JP/t/table.xml", "<root><r number='3'/></root>");
    writePlain("Saves_EN/t/plain.xml", "<root><r number='4'/></root>");
    FileXmlLoader loader;
    bindAll(loader);

    std::vector<Record> records;
    ASSERT_TRUE(loadXmlRecords(loader, "Saves/t/table.xml", records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].number, 2);
    records.clear();
    ASSERT_TRUE(loadPlainXmlRecords(loader, "Saves/t/plain.xml", records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 4);

    ambrix::setLanguage(ambrix::kLanguageJapanese);
    records.clear();
    ASSERT_TRUE(loadXmlRecords(loader, "Saves/t/table.xml", records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 3);

    // Absent files: false, the vector keeps what it had.
    EXPECT_FALSE(loadXmlRecords(loader, "Saves/t/plain.xml", records));
    // The table exists here in encoded form alone, and the plain loader doesn't fall back to it.
    EXPECT_FALSE(loadPlainXmlRecords(loader, "Saves/t/table.xml", records));
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(XmlRecordFileTest, FileLoaderKeepsTheTextUntilRelease) {
    writePlain("Saves_EN/p.xml", "<root/>");
    writeEncoded("Saves_EN/e.xml", "<root><r/></root>");
    FileXmlLoader loader;
    EXPECT_EQ(loader.textBuffer(), nullptr);
    ASSERT_TRUE(loader.load("Saves/p.xml"));
    ASSERT_NE(loader.textBuffer(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loader.textBuffer()->data()), loader.textBuffer()->size()),
              "<root/>");
    // A second load replaces the first text, and the size is that of the decoded text.
    ASSERT_TRUE(loader.loadEncoded("Saves/e.xml"));
    EXPECT_EQ(loader.textBuffer()->size(), std::string("<root><r/></root>").size());

    // A failed load answers false and leaves no earlier text behind to be taken for this file's.
    EXPECT_FALSE(loader.loadEncoded("Saves/p.xml"));
    // After a failure the buffer is there but empty, which differs from the null pointer seen
    // before the first load and after release. Callers have to check the result or the size, not
    // just the pointer.
    EXPECT_EQ(loader.textBuffer()->size(), 0u);
    ASSERT_TRUE(loader.load("Saves/p.xml"));
    EXPECT_FALSE(loader.load("Saves/none.xml"));
    EXPECT_EQ(loader.textBuffer()->size(), 0u);

    loader.release();
    EXPECT_EQ(loader.textBuffer(), nullptr);
    EXPECT_TRUE(loader.bindings().empty());
}

// The encoded file is read only when a file of the plain name stands beside it (its content is
// never read).
TEST_F(XmlRecordFileTest, EncodedDocumentNeedsThePlainNameBesideTheEncodedFile) {
    // "bad" and "empty" get their plain neighbour too, so that their failures below come from the
    // encoded file itself and not from a missing name.
    for (const char* name : {"channel", "ch_article", "bad", "empty"})
        writePlain(std::string("Saves_EN/channel/") + name + ".xml", "not read");
    writeEncoded("Saves_EN/channel/channel.xml", "<root><first/></root>");
    writeEncoded("Saves_EN/channel/ch_article.xml", "<root><second/></root>");
    // Raw bytes under the encoded name, to make decoding fail.
    writeFile("Saves_EN/channel/bad.xml.e", packtest::bytesOf("never encoded"));
    // Decodes to blanks, so it gets past the file checks and fails in the parser.
    writeEncoded("Saves_EN/channel/empty.xml", "   ");
    writePlain("Saves_EN/channel/plain.xml", "<root/>");
    writeEncoded("Saves_EN/channel/alone.xml", "<root><alone/></root>");

    XMLDocumentEncrypt document;
    ASSERT_EQ(document.loadFile("Saves/channel/channel.xml"), 0);
    // Loading again on the same document replaces the tree. The missing sibling checked below
    // shows that the first root is gone instead of standing beside the new one.
    ASSERT_EQ(document.loadFile("Saves/channel/ch_article.xml"), 0);
    ASSERT_NE(document.RootElement(), nullptr);
    EXPECT_STREQ(document.RootElement()->FirstChildElement()->Name(), "second");
    EXPECT_EQ(document.RootElement()->NextSiblingElement(), nullptr);

    // Failures before parsing leave the tree alone: an encoded file without its plain name is
    // not even read.
    EXPECT_EQ(document.loadFile("Saves/channel/alone.xml"), XMLDocumentEncrypt::kFileUnavailable);
    EXPECT_EQ(document.loadFile("Saves/channel/plain.xml"), XMLDocumentEncrypt::kFileUnavailable);
    EXPECT_EQ(document.loadFile("Saves/channel/bad.xml"), XMLDocumentEncrypt::kFileUnavailable);
    EXPECT_STREQ(document.RootElement()->FirstChildElement()->Name(), "second");
    // This failure carries the parser's own error code, so a caller can tell a file that couldn't
    // be had from one that held no XML.
    EXPECT_EQ(document.loadFile("Saves/channel/empty.xml"), ambrix::AX_XML_ERROR_EMPTY_DOCUMENT);
}

} // namespace
