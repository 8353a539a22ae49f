// The framework's XML document: tinyxml2's document reading from and writing to the framework's
// file system instead of the C library's files, its error numbers, and the document-order
// element walk the data readers use.
#pragma once

#include <string>

#include <cstdint>

#include <tinyxml2.h>

namespace ambrix {

// Error numbers of the framework's XML calls. They keep the numbering the game's callers were
// written against, which differs from the installed tinyxml2's (toAXXMLError maps them).
enum AXXMLError : int {
    AX_XML_SUCCESS = 0,
    AX_XML_NO_ATTRIBUTE = 1,
    AX_XML_WRONG_ATTRIBUTE_TYPE = 2,
    AX_XML_ERROR_FILE_NOT_FOUND = 3,
    AX_XML_ERROR_FILE_COULD_NOT_BE_OPENED = 4,
    AX_XML_ERROR_FILE_READ_ERROR = 5,
    AX_XML_ERROR_ELEMENT_MISMATCH = 6,
    AX_XML_ERROR_PARSING_ELEMENT = 7,
    AX_XML_ERROR_PARSING_ATTRIBUTE = 8,
    AX_XML_ERROR_IDENTIFYING_TAG = 9,
    AX_XML_ERROR_PARSING_TEXT = 10,
    AX_XML_ERROR_PARSING_CDATA = 11,
    AX_XML_ERROR_PARSING_COMMENT = 12,
    AX_XML_ERROR_PARSING_DECLARATION = 13,
    AX_XML_ERROR_PARSING_UNKNOWN = 14,
    AX_XML_ERROR_EMPTY_DOCUMENT = 15,
    AX_XML_ERROR_MISMATCHED_ELEMENT = 16,
    AX_XML_ERROR_PARSING = 17,
    AX_XML_CAN_NOT_CONVERT_TEXT = 18,
    AX_XML_NO_TEXT_NODE = 19,
    // Newer than the numbering above: nesting beyond the library's depth limit.
    AX_XML_ERROR_ELEMENT_DEPTH_EXCEEDED = 20,
    // A save whose data did not all reach the file; the previous file is left as it was.
    AX_XML_ERROR_FILE_WRITE_FAILED = 21,
    // A file or text larger than the document's size limit, or than operator new's heap can take
    // at the time; nothing of it was parsed.
    AX_XML_ERROR_FILE_TOO_LARGE = 22,
};

// The framework number of a tinyxml2 error; AX_XML_ERROR_PARSING for a number it does not know.
AXXMLError toAXXMLError(tinyxml2::XMLError error);

// Replaces language-dependent folder names in a path; answers the path to use (the default
// keeps the path). Installed by the screen-layout layer, which knows the current language.
using XmlPathLocalizer = const char* (*)(const char* path);
void setXmlPathLocalizer(XmlPathLocalizer localizer);

class AXXMLDocument : public tinyxml2::XMLDocument {
public:
    // Prefix of the names loadFile and saveFile take.
    static constexpr const char* kRootPrefix = "ROOT:";
    // The largest file or text a document takes. The parser copies the text into operator new's
    // heap (User, 64 MiB) and builds its nodes there, where a failed allocation ends the process,
    // so the text may take a quarter of that heap at most.
    static constexpr uint64_t kMaxFileBytes = 16ull << 20;

    AXXMLDocument();

    // "ROOT:" + name, language folders substituted, loaded or saved as by loadPath / savePath.
    AXXMLError loadFile(const char* name);
    AXXMLError saveFile(const char* name);
    // Parses a copy of length bytes; the bytes need no terminating zero. More bytes than the size
    // limit, or a text whose copy and nodes operator new's heap has no room for at the time, give
    // AX_XML_ERROR_FILE_TOO_LARGE and an empty document.
    AXXMLError parseMemory(const void* data, uint64_t length);

    // Loads a file by device path (pack archives first, then the disk). A missing file gives
    // AX_XML_ERROR_FILE_NOT_FOUND and an empty document; a file holding nothing but white space
    // and a byte-order mark gives AX_XML_ERROR_EMPTY_DOCUMENT. A file larger than the size limit
    // is refused before anything is allocated for it (one line names it, its size and the limit):
    // AX_XML_ERROR_FILE_TOO_LARGE and an empty document; so is, with a line, one whose copy and
    // nodes operator new's heap has no room for.
    AXXMLError loadPath(const char* path);
    // Prints the document into path + ".tmp" and, once every byte is written, puts it in place of
    // path, so a failed save leaves the previous file untouched. AX_XML_ERROR_FILE_COULD_NOT_BE_OPENED
    // when the temporary file cannot be created, AX_XML_ERROR_FILE_WRITE_FAILED when writing or
    // replacing fails.
    AXXMLError savePath(const char* path);

    // The largest file or text this document takes (kMaxFileBytes until set).
    void setSizeLimit(uint64_t bytes) { m_sizeLimit = bytes; }
    uint64_t sizeLimit() const { return m_sizeLimit; }

    // The result of the last load, save or parse in framework numbers. The base's ErrorID keeps
    // tinyxml2's own numbers and knows nothing of failures to open or write files.
    AXXMLError errorCode() const { return m_error; }
    // The last error as text for a user: the file missing, the document empty, or the XML error
    // with its line ("XML error at line 3: ...").
    std::string describeError() const;
    // The first file load that failed on this thread since the last take ("path: reason"), or
    // empty; forgets it. Reports of failed data loads name the file with it.
    static std::string takeFirstLoadFailure();
    // Longest failure text kept, terminator included (longer ones are cut).
    static constexpr size_t kLoadFailureCapacity = 512;

private:
    AXXMLError parseBytes(const char* data, uint64_t length);

    AXXMLError m_error = AX_XML_SUCCESS;
    uint64_t m_sizeLimit = kMaxFileBytes;
    // The size of the file or text the last load or parse refused for its size.
    uint64_t m_refusedSize = 0;
};

// The element after element in document order: its first child element, else the next sibling
// element of it or of its nearest ancestor that has one; null at the end or for null.
tinyxml2::XMLElement* nextElementInDocument(tinyxml2::XMLElement* element);
const tinyxml2::XMLElement* nextElementInDocument(const tinyxml2::XMLElement* element);
// The first element after element in document order named exactly name (not only inside
// element's subtree); null when there is none or element is null.
tinyxml2::XMLElement* findNextElement(tinyxml2::XMLElement* element, const char* name);
const tinyxml2::XMLElement* findNextElement(const tinyxml2::XMLElement* element, const char* name);

} // namespace ambrix
