// The framework's XML document: loading and saving through the mounted ROOT: folder, error
// numbers, safe saving, parsing from memory and the document-order element walk.
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"

#include "MountedRootSupport.h"
#include "PackArchiveTestSupport.h"
#include "files/FileFaultInjector.h"

#include <cstring>
#include <string>

using ambrix::AXXMLDocument;
using namespace ambrix;

namespace {

// Tests AXXMLDocument as a file and memory reader: documents are parsed, saved under the mounted
// ROOT: folder, loaded back and compared with what tinyxml2 itself prints. A load or parse first
// drops the tree held before, and its result is also kept in errorCode(). Saving goes through a
// temporary file beside the target. The path localizer and the file fault hook are global settings
// that single tests switch on, so TearDown() resets them. Archive lookups need the pack fixture
// and have their own class at the end.
class XmlDocumentTest : public testsupport::MountedRootTest {
protected:
    // Some tests hook in an injector that is a local variable, so the hook must not outlive the
    // test. Both settings are cleared before the base class takes the mounted folder down.
    void TearDown() override {
        platform::setFileFaultHook(nullptr);
        setXmlPathLocalizer(nullptr);
        MountedRootTest::TearDown();
    }
};

// What tinyxml2 itself prints for a document.
std::string printedByLibrary(const tinyxml2::XMLDocument& document) {
    // The text belongs to the printer and goes with it, so it is returned as a std::string copy.
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

// Rewrites the first "Saves/" in a path: "Saves/big.xml" becomes "Saves_EN/big.xml". A path
// already rewritten has no "Saves/" left and passes unchanged. The result stays in a static
// string, valid until the next call.
const char* localizeToEnglish(const char* path) {
    static std::string result;
    result = path;
    if (const size_t at = result.find("Saves/"); at != std::string::npos)
        result.replace(at, 6, "Saves_EN/");
    return result.c_str();
}

} // namespace

TEST_F(XmlDocumentTest, SavesAndLoadsBackUnderRoot) {
    AXXMLDocument document;
    ASSERT_EQ(document.parseMemory("<root a=\"1\"><item>text &amp; more</item></root>", 47), AX_XML_SUCCESS);
    // The folder is made first because saveFile() does not create missing ones.
    std::filesystem::create_directories(hostPath("data"));
    ASSERT_EQ(document.saveFile("data/out.xml"), AX_XML_SUCCESS);
    EXPECT_EQ(readHostFile("data/out.xml"), printedByLibrary(document))
        << "the file holds what the library prints";
    // Neither helper file may remain once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(hostPath("data/out.xml.tmp")));
    EXPECT_FALSE(std::filesystem::exists(hostPath("data/out.xml.bak")));

    AXXMLDocument loaded;
    ASSERT_EQ(loaded.loadFile("data/out.xml"), AX_XML_SUCCESS);
    const tinyxml2::XMLElement* item = loaded.RootElement()->FirstChildElement("item");
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetText(), "text & more");
    EXPECT_EQ(loaded.RootElement()->IntAttribute("a"), 1);
}

TEST_F(XmlDocumentTest, SavingReplacesAnOldFileAndKeepsTheByteOrderMark) {
    // Longer than the new document, so writing over it without cutting it off would leave a tail
    // of old text.
    writeHostFile("doc.xml", "old contents that are longer than the new document will be ...........");
    AXXMLDocument document;
    // Seven bytes: three of byte order mark and four of "<a/>".
    ASSERT_EQ(document.parseMemory("\xEF\xBB\xBF<a/>", 7), AX_XML_SUCCESS);
    ASSERT_EQ(document.saveFile("doc.xml"), AX_XML_SUCCESS);
    const std::string saved = readHostFile("doc.xml");
    EXPECT_EQ(saved, printedByLibrary(document));
    EXPECT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(XmlDocumentTest, LongPiecesAreWrittenWhole) {
    // One attribute of 6,000 characters gives the writer a single long piece; the 3,000 rows below
    // give it many short ones.
    const std::string value(6000, 'v');
    AXXMLDocument document;
    // InsertEndChild() returns the node it added, which allows the attribute to be set in the same
    // statement.
    document.InsertEndChild(document.NewElement("root"))->ToElement()->SetAttribute("long", value.c_str());
    for (int i = 0; i < 3000; ++i)
        document.RootElement()->InsertEndChild(document.NewElement("row"))->ToElement()->SetAttribute("n", i);
    ASSERT_EQ(document.saveFile("big.xml"), AX_XML_SUCCESS);
    EXPECT_EQ(readHostFile("big.xml"), printedByLibrary(document));
}

TEST_F(XmlDocumentTest, AFailedSaveLeavesTheOldFileIntact) {
    const std::string old = "<old>kept</old>\n";
    writeHostFile("keep.xml", old);
    AXXMLDocument document;
    ASSERT_EQ(document.parseMemory("<new/>", 6), AX_XML_SUCCESS);

    platform::FileFaultInjector faults;
    // The filter names the temporary file, so reads and writes of keep.xml itself are unaffected.
    faults.setPathFilter("keep.xml.tmp");
    faults.failWritesFrom(1, 112); // the disk is full
    platform::setFileFaultHook(&faults);
    EXPECT_EQ(document.saveFile("keep.xml"), AX_XML_ERROR_FILE_WRITE_FAILED);
    EXPECT_EQ(document.errorCode(), AX_XML_ERROR_FILE_WRITE_FAILED);

    platform::FileFaultInjector shortWrites;
    shortWrites.setPathFilter("keep.xml.tmp");
    shortWrites.shortenWrite(1, 2);
    // Takes the place of the first injector; both are locals, and the hook is cleared before they
    // go out of scope.
    platform::setFileFaultHook(&shortWrites);
    EXPECT_EQ(document.saveFile("keep.xml"), AX_XML_ERROR_FILE_WRITE_FAILED) << "a short write is a failure";
    platform::setFileFaultHook(nullptr);

    // The new text reaches the target only after the temporary file is complete, so both failures
    // leave the old contents, and the partial file is removed.
    EXPECT_EQ(readHostFile("keep.xml"), old);
    EXPECT_FALSE(std::filesystem::exists(hostPath("keep.xml.tmp")));
}

TEST_F(XmlDocumentTest, SavingIntoAMissingFolderCannotOpen) {
    AXXMLDocument document;
    ASSERT_EQ(document.parseMemory("<a/>", 4), AX_XML_SUCCESS);
    EXPECT_EQ(document.saveFile("no/such/folder/a.xml"), AX_XML_ERROR_FILE_COULD_NOT_BE_OPENED);
}

TEST_F(XmlDocumentTest, LoadErrors) {
    struct Case {
        const char* name;
        const char* contents; // null: no file
        AXXMLError expected;
    };
    // Blanks and a byte order mark, in either order, count as no document at all. Text that starts
    // a tag and then breaks gets the parser's own error, and a mark followed by a blank and an
    // element is accepted.
    const Case cases[] = {
        {"missing.xml", nullptr, AX_XML_ERROR_FILE_NOT_FOUND},
        {"empty.xml", "", AX_XML_ERROR_EMPTY_DOCUMENT},
        {"blank.xml", " \r\n\t ", AX_XML_ERROR_EMPTY_DOCUMENT},
        {"bom.xml", "\xEF\xBB\xBF", AX_XML_ERROR_EMPTY_DOCUMENT},
        {"bomblank.xml", "\xEF\xBB\xBF  \n", AX_XML_ERROR_EMPTY_DOCUMENT},
        {"blankbom.xml", "  \xEF\xBB\xBF", AX_XML_ERROR_EMPTY_DOCUMENT},
        {"mismatch.xml", "<a></b>", AX_XML_ERROR_MISMATCHED_ELEMENT},
        {"attr.xml", "<a b=></a>", AX_XML_ERROR_PARSING_ATTRIBUTE},
        {"fine.xml", "\xEF\xBB\xBF <a/>", AX_XML_SUCCESS},
    };
    for (const Case& c : cases) {
        // A null means that no file is written, which is a different case from an empty file.
        if (c.contents != nullptr)
            writeHostFile(c.name, c.contents);
        AXXMLDocument document;
        // Gives the document a tree and a success code beforehand, so that the checks can tell a
        // reset from a document that was empty all along.
        ASSERT_EQ(document.parseMemory("<stale/>", 8), AX_XML_SUCCESS);
        EXPECT_EQ(document.loadFile(c.name), c.expected) << c.name;
        EXPECT_EQ(document.errorCode(), c.expected) << c.name;
        if (c.expected != AX_XML_SUCCESS) {
            EXPECT_EQ(document.RootElement(), nullptr) << c.name << ": the old tree is gone";
        }
    }
}

TEST_F(XmlDocumentTest, FilesAndTextsOverTheSizeLimitAreRefusedByName) {
    EXPECT_EQ(AXXMLDocument().sizeLimit(), AXXMLDocument::kMaxFileBytes);
    writeHostFile("Saves_EN/big.xml", "<a>over</a>"); // 11 bytes
    setXmlPathLocalizer(localizeToEnglish);
    // The first load failure is kept until it is taken. One left by an earlier test would
    // otherwise be returned further down in place of this one.
    AXXMLDocument::takeFirstLoadFailure();
    AXXMLDocument document;
    ASSERT_EQ(document.parseMemory("<stale/>", 8), AX_XML_SUCCESS);
    document.setSizeLimit(10);
    // Counted before the load: an unchanged count shows that the file's size is compared with the
    // limit before a buffer is taken from this heap.
    const int64_t staging = getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM);
    testing::internal::CaptureStderr();
    EXPECT_EQ(document.loadFile("Saves/big.xml"), AX_XML_ERROR_FILE_TOO_LARGE);
    const std::string said = testing::internal::GetCapturedStderr();
    // The message names the rewritten path with its ROOT: prefix, the file really asked for, and
    // not the name the caller gave.
    EXPECT_EQ(
        said,
        "nerith: the file ROOT:Saves_EN/big.xml is 11 bytes, more than the 10 bytes its reader takes; it "
        "was not read\n");
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_SYSTEM), staging) << "nothing staged";
    EXPECT_EQ(document.RootElement(), nullptr) << "the old tree is gone";
    EXPECT_EQ(AXXMLDocument::takeFirstLoadFailure(),
              "ROOT:Saves_EN/big.xml: the file is 11 bytes, more than the 10 bytes a document takes");

    // Texts from memory meet the same limit; one of exactly the limit parses.
    EXPECT_EQ(document.parseMemory("<a>over</a>", 11), AX_XML_ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(document.RootElement(), nullptr);
    // The limit is inclusive: 10 bytes pass at a limit of 10, where 11 were refused.
    ASSERT_EQ(document.parseMemory("<a>ten</a>", 10), AX_XML_SUCCESS);
    // One byte more is enough for the file refused above, and the same document can be used again
    // after the refusals.
    document.setSizeLimit(11);
    ASSERT_EQ(document.loadFile("Saves/big.xml"), AX_XML_SUCCESS);
    EXPECT_STREQ(document.RootElement()->GetText(), "over");
}

// A text whose nodes operator new's heap has no room for is not parsed (a failed allocation there
// would end the process). The small User heap stands in as that heap around the parse.
TEST_F(XmlDocumentTest, ATextWhoseNodesTheHeapCannotHoldIsRefused) {
    auto* user = static_cast<AXHeap*>(getHeapByKind(HEAP_KIND_USER));
    std::string text = "<r>";
    // Each ten-character element needs an element node and an attribute object, far more memory
    // than its text. An eighth of the heap in text therefore still fits as a copy, while its nodes
    // do not.
    while (text.size() < user->getMemorySize() / 8)
        text += "<a b=\"1\"/>";
    text += "</r>";
    // The extra byte is for the copy's terminator.
    ASSERT_GT(user->getLargestFreeSize(), text.size() + 1) << "the copy alone would fit";
    AXXMLDocument document;
    // This program keeps the host's allocator: the User heap only stands in as operator new's heap.
    setDefaultHeap(user, user->getMemory(), user->getMemorySize());
    setOperatorNewUsesDefaultHeap(true);
    // Only the parse runs while operator new uses the small heap. The result is kept in a variable
    // and checked after the switch back, since the checks and their strings allocate as well.
    const AXXMLError refused = document.parseMemory(text.data(), text.size());
    // The switch is turned off before the default heap is cleared, so operator new is at no moment
    // directed to a heap that is not set.
    setOperatorNewUsesDefaultHeap(false);
    setDefaultHeap(nullptr, nullptr, 0);
    // The same number as for the size limit, though the text is within it; describeError() tells
    // the two cases apart.
    EXPECT_EQ(refused, AX_XML_ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(document.describeError(), "its " + std::to_string(text.size()) +
                                            " bytes and their nodes do not fit into the User heap now");
    EXPECT_EQ(document.parseMemory(text.data(), text.size()), AX_XML_SUCCESS)
        << "the host's allocator takes them";
}

TEST_F(XmlDocumentTest, NamesPassThroughTheLanguageFolderRewrite) {
    writeHostFile("Saves_EN/curve/curve_data.xml", "<english/>");
    setXmlPathLocalizer(localizeToEnglish);
    AXXMLDocument document;
    // Only the Saves_EN copy exists, so the load succeeds only if the name was rewritten on its
    // way to the file.
    ASSERT_EQ(document.loadFile("Saves/curve/curve_data.xml"), AX_XML_SUCCESS);
    EXPECT_STREQ(document.RootElement()->Name(), "english");
}

TEST(XmlDocument, ParsesExactlyTheGivenLength) {
    const char bytes[] = {'<', 'a', '/', '>', '<', 'b'}; // no terminator; "<b" would not parse
    AXXMLDocument document;
    // Were the fifth and sixth bytes read as well, this would fail like the call with length 6
    // below.
    ASSERT_EQ(document.parseMemory(bytes, 4), AX_XML_SUCCESS);
    EXPECT_STREQ(document.RootElement()->Name(), "a");
    EXPECT_EQ(document.parseMemory(bytes, 6), AX_XML_ERROR_PARSING_ELEMENT);
    // The length decides, not the pointer: nothing to read means an empty document, though the
    // bytes are there.
    EXPECT_EQ(document.parseMemory(bytes, 0), AX_XML_ERROR_EMPTY_DOCUMENT);
}

TEST(XmlDocument, MapsEveryLibraryErrorNumber) {
    using namespace tinyxml2;
    // The framework's numbers are an enum of their own, so each library error is paired by name
    // and not by value.
    const std::pair<XMLError, AXXMLError> table[] = {
        {XML_SUCCESS, AX_XML_SUCCESS},
        {XML_NO_ATTRIBUTE, AX_XML_NO_ATTRIBUTE},
        {XML_WRONG_ATTRIBUTE_TYPE, AX_XML_WRONG_ATTRIBUTE_TYPE},
        {XML_ERROR_FILE_NOT_FOUND, AX_XML_ERROR_FILE_NOT_FOUND},
        {XML_ERROR_FILE_COULD_NOT_BE_OPENED, AX_XML_ERROR_FILE_COULD_NOT_BE_OPENED},
        {XML_ERROR_FILE_READ_ERROR, AX_XML_ERROR_FILE_READ_ERROR},
        {XML_ERROR_PARSING_ELEMENT, AX_XML_ERROR_PARSING_ELEMENT},
        {XML_ERROR_PARSING_ATTRIBUTE, AX_XML_ERROR_PARSING_ATTRIBUTE},
        {XML_ERROR_PARSING_TEXT, AX_XML_ERROR_PARSING_TEXT},
        {XML_ERROR_PARSING_CDATA, AX_XML_ERROR_PARSING_CDATA},
        {XML_ERROR_PARSING_COMMENT, AX_XML_ERROR_PARSING_COMMENT},
        {XML_ERROR_PARSING_DECLARATION, AX_XML_ERROR_PARSING_DECLARATION},
        {XML_ERROR_PARSING_UNKNOWN, AX_XML_ERROR_PARSING_UNKNOWN},
        {XML_ERROR_EMPTY_DOCUMENT, AX_XML_ERROR_EMPTY_DOCUMENT},
        {XML_ERROR_MISMATCHED_ELEMENT, AX_XML_ERROR_MISMATCHED_ELEMENT},
        {XML_ERROR_PARSING, AX_XML_ERROR_PARSING},
        {XML_CAN_NOT_CONVERT_TEXT, AX_XML_CAN_NOT_CONVERT_TEXT},
        {XML_NO_TEXT_NODE, AX_XML_NO_TEXT_NODE},
        {XML_ELEMENT_DEPTH_EXCEEDED, AX_XML_ERROR_ELEMENT_DEPTH_EXCEEDED},
    };
    // Compares the number of rows with the library's count: a tinyxml2 with an added error stops
    // the build here until the table has a row for it.
    static_assert(std::size(table) == XML_ERROR_COUNT, "every library error has a row");
    for (const auto& [library, framework] : table)
        EXPECT_EQ(toAXXMLError(library), framework) << int(library);
    // The numbers the game's callers test for.
    EXPECT_EQ(AX_XML_ERROR_FILE_NOT_FOUND, 3);
    // Written as plain numbers, so that reordering the enum fails here even while the table above
    // still agrees with itself.
    EXPECT_EQ(AX_XML_ERROR_FILE_COULD_NOT_BE_OPENED, 4);
    EXPECT_EQ(AX_XML_ERROR_EMPTY_DOCUMENT, 15);
}

TEST(XmlDocument, WalksElementsInDocumentOrder) {
    AXXMLDocument document;
    // The note and the loose text are nodes but not elements, so the walk must step over them.
    const char text[] = "<root><a><!-- note --><b/></a>text<c><d/></c></root>";
    ASSERT_EQ(document.parseMemory(text, std::strlen(text)), AX_XML_SUCCESS);
    std::string order;
    // Children come first, then siblings, then the siblings of a parent: after b, which has
    // neither, the walk climbs to a and goes on to c.
    for (const tinyxml2::XMLElement* e = document.RootElement(); e != nullptr; e = nextElementInDocument(e))
        order += e->Name();
    EXPECT_EQ(order, "rootabcd");

    tinyxml2::XMLElement* b = document.RootElement()->FirstChildElement("a")->FirstChildElement("b");
    tinyxml2::XMLElement* c = findNextElement(b, "c");
    ASSERT_NE(c, nullptr) << "the search continues past b's subtree";
    EXPECT_STREQ(c->Name(), "c");
    // a is b's parent and comes before it in the document. The search goes forward only and does
    // not wrap round.
    EXPECT_EQ(findNextElement(b, "a"), nullptr) << "elements before the start are not searched";
    EXPECT_EQ(findNextElement(c, "c"), nullptr) << "the start itself is not a match";
    // A null start answers null in both functions, so the result of a failed child lookup can be
    // passed on without a check.
    EXPECT_EQ(findNextElement(static_cast<tinyxml2::XMLElement*>(nullptr), "c"), nullptr);
    EXPECT_EQ(nextElementInDocument(static_cast<tinyxml2::XMLElement*>(nullptr)), nullptr);
}

namespace {
// Built on the pack fixture and not on MountedRootTest, because it needs writeArchive() and the
// archive slots.
class XmlArchiveTest : public packtest::FileSystemTest {};
} // namespace

TEST_F(XmlArchiveTest, AnArchiveCopyIsLoadedBeforeTheDisk) {
    // The same path exists on disk and in the pack; the different root names tell which copy was
    // read.
    writeFile("data/doc.xml", packtest::bytesOf("<disk/>"));
    const std::string archive = writeArchive("x.pak", {packtest::input("\\data\\doc.xml", "<archive/>")}, true);
    ASSERT_TRUE(mountArchive(0, archive.c_str()));
    AXXMLDocument document;
    ASSERT_EQ(document.loadFile("data/doc.xml"), AX_XML_SUCCESS);
    EXPECT_STREQ(document.RootElement()->Name(), "archive");
}
