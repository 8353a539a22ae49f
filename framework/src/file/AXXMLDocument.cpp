// Loading, saving and parsing XML documents through the framework's files, and the document-order
// element walk.
#include "ambrix/file/AXXMLDocument.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "FrameworkFileAccess.h"
#include "ambrix/file/AXXMLFilePrinter.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "platform/system/Debug.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

std::atomic<XmlPathLocalizer> g_localizer{nullptr};

std::string rootPath(const char* name) {
    std::string path = AXXMLDocument::kRootPrefix;
    if (name != nullptr)
        path += name;
    if (XmlPathLocalizer localizer = g_localizer.load(); localizer != nullptr) {
        if (const char* localized = localizer(path.c_str()); localized != nullptr)
            path = localized;
    }
    return path;
}

bool isXmlWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True when nothing but white space and one UTF-8 byte-order mark precedes the end.
bool holdsNoMarkup(const char* data, uint64_t length) {
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    bool bomSeen = false;
    uint64_t i = 0;
    while (i < length) {
        if (isXmlWhiteSpace(data[i])) {
            ++i;
        } else if (!bomSeen && length - i >= 3 && std::memcmp(data + i, kBom, 3) == 0) {
            bomSeen = true;
            i += 3;
        } else {
            return data[i] == '\0';
        }
    }
    return true;
}

// At most what the parser takes from operator new's heap for a text: its copy with a terminator,
// a node for every markup start ("<" but not "</") and for every run of text that is not white
// space between markup (the parser makes none for white space alone), and an attribute for every
// '=' inside markup.
uint64_t parseFootprint(const char* data, uint64_t length) {
    uint64_t nodes = 0;
    uint64_t equals = 0;
    bool inMarkup = false;
    bool pendingText = false;
    for (uint64_t i = 0; i < length; ++i) {
        const char c = data[i];
        if (c == '<') {
            nodes += (pendingText ? 1 : 0) + (i + 1 < length && data[i + 1] == '/' ? 0 : 1);
            pendingText = false;
            inMarkup = true;
        } else if (inMarkup) {
            inMarkup = c != '>';
            equals += c == '=' ? 1 : 0;
        } else if (!isXmlWhiteSpace(c)) {
            pendingText = true;
        }
    }
    nodes += pendingText ? 1 : 0;
    constexpr uint64_t kNodeBytes =
        std::max({sizeof(tinyxml2::XMLElement), sizeof(tinyxml2::XMLText), sizeof(tinyxml2::XMLComment),
                  sizeof(tinyxml2::XMLDeclaration), sizeof(tinyxml2::XMLUnknown)});
    return length + 1 + nodes * kNodeBytes + equals * sizeof(tinyxml2::XMLAttribute);
}

// The text after the last separator of a device path: the name renameFile takes.
const char* fileNamePart(const std::string& path) {
    const size_t cut = path.find_last_of("/\\:");
    return path.c_str() + (cut == std::string::npos ? 0 : cut + 1);
}

vxgl::CFileDevice* xmlFileDevice() {
    vxgl::CDX11System* system = vxgl::getSystem();
    return system != nullptr ? system->getFileDevice() : nullptr;
}

bool isFileOnDevice(vxgl::CFileDevice* device, const std::string& path) {
    vxgl::S_FILE_INFO info;
    return device->getStatus(path.c_str(), &info) == vxgl::kFileOk && info.kind == vxgl::kFileKindFile;
}

} // namespace

AXXMLError toAXXMLError(tinyxml2::XMLError error) {
    using namespace tinyxml2;
    switch (error) {
    case XML_SUCCESS: return AX_XML_SUCCESS;
    case XML_NO_ATTRIBUTE: return AX_XML_NO_ATTRIBUTE;
    case XML_WRONG_ATTRIBUTE_TYPE: return AX_XML_WRONG_ATTRIBUTE_TYPE;
    case XML_ERROR_FILE_NOT_FOUND: return AX_XML_ERROR_FILE_NOT_FOUND;
    case XML_ERROR_FILE_COULD_NOT_BE_OPENED: return AX_XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    case XML_ERROR_FILE_READ_ERROR: return AX_XML_ERROR_FILE_READ_ERROR;
    case XML_ERROR_PARSING_ELEMENT: return AX_XML_ERROR_PARSING_ELEMENT;
    case XML_ERROR_PARSING_ATTRIBUTE: return AX_XML_ERROR_PARSING_ATTRIBUTE;
    case XML_ERROR_PARSING_TEXT: return AX_XML_ERROR_PARSING_TEXT;
    case XML_ERROR_PARSING_CDATA: return AX_XML_ERROR_PARSING_CDATA;
    case XML_ERROR_PARSING_COMMENT: return AX_XML_ERROR_PARSING_COMMENT;
    case XML_ERROR_PARSING_DECLARATION: return AX_XML_ERROR_PARSING_DECLARATION;
    case XML_ERROR_PARSING_UNKNOWN: return AX_XML_ERROR_PARSING_UNKNOWN;
    case XML_ERROR_EMPTY_DOCUMENT: return AX_XML_ERROR_EMPTY_DOCUMENT;
    case XML_ERROR_MISMATCHED_ELEMENT: return AX_XML_ERROR_MISMATCHED_ELEMENT;
    case XML_ERROR_PARSING: return AX_XML_ERROR_PARSING;
    case XML_CAN_NOT_CONVERT_TEXT: return AX_XML_CAN_NOT_CONVERT_TEXT;
    case XML_NO_TEXT_NODE: return AX_XML_NO_TEXT_NODE;
    case XML_ELEMENT_DEPTH_EXCEEDED: return AX_XML_ERROR_ELEMENT_DEPTH_EXCEEDED;
    default: return AX_XML_ERROR_PARSING;
    }
}

void setXmlPathLocalizer(XmlPathLocalizer localizer) { g_localizer.store(localizer); }

AXXMLDocument::AXXMLDocument() : tinyxml2::XMLDocument(true) {}

namespace {
// A fixed buffer, not a string: a thread's record may outlive the heaps its strings come from.
thread_local char t_firstLoadFailure[AXXMLDocument::kLoadFailureCapacity];
} // namespace

std::string AXXMLDocument::takeFirstLoadFailure() {
    std::string failure = t_firstLoadFailure;
    t_firstLoadFailure[0] = '\0';
    return failure;
}

std::string AXXMLDocument::describeError() const {
    switch (m_error) {
    case AX_XML_SUCCESS:
        return "no error";
    case AX_XML_ERROR_FILE_NOT_FOUND:
        return "the file is missing or cannot be read";
    case AX_XML_ERROR_EMPTY_DOCUMENT:
        return "the document is empty";
    case AX_XML_ERROR_FILE_TOO_LARGE:
        if (m_refusedSize <= m_sizeLimit)
            return "its " + std::to_string(m_refusedSize) +
                   " bytes and their nodes do not fit into the User heap now";
        return "the file is " + std::to_string(m_refusedSize) + " bytes, more than the " +
               std::to_string(m_sizeLimit) + " bytes a document takes";
    default:
        break;
    }
    std::string text = "XML error";
    if (ErrorLineNum() > 0)
        text += " at line " + std::to_string(ErrorLineNum());
    text += std::string(": ") + ErrorName();
    // The parser's own text repeats the name and line before its detail (such as the element).
    const std::string detail = ErrorStr() != nullptr ? ErrorStr() : "";
    const size_t lineField = detail.find("Line number=");
    const size_t colon = lineField == std::string::npos ? std::string::npos : detail.find(": ", lineField);
    if (colon != std::string::npos && colon + 2 < detail.size())
        text += " (" + detail.substr(colon + 2) + ")";
    return text;
}

AXXMLError AXXMLDocument::loadFile(const char* name) {
    const std::string path = rootPath(name);
    const AXXMLError result = loadPath(path.c_str());
    if (result != AX_XML_SUCCESS && t_firstLoadFailure[0] == '\0')
        std::snprintf(t_firstLoadFailure, sizeof t_firstLoadFailure, "%s: %s", path.c_str(), describeError().c_str());
    return result;
}

AXXMLError AXXMLDocument::saveFile(const char* name) { return savePath(rootPath(name).c_str()); }

AXXMLError AXXMLDocument::parseMemory(const void* data, uint64_t length) {
    Clear();
    if (data == nullptr && length != 0)
        return m_error = AX_XML_ERROR_EMPTY_DOCUMENT;
    return parseBytes(static_cast<const char*>(data), length);
}

AXXMLError AXXMLDocument::loadPath(const char* path) {
    Clear();
    uint8_t* data = nullptr;
    uint64_t size = 0;
    // The read block is only a staging copy: Parse keeps its own.
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_VXGL_SYSTEM);
    uint64_t refused = 0;
    if (!fileaccess::readWholeFile(path, heap,
                                   vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW, __LINE__, __FILE__}, 1, &data,
                                   &size, m_sizeLimit, &refused)) {
        m_refusedSize = refused;
        return m_error = refused != 0 ? AX_XML_ERROR_FILE_TOO_LARGE : AX_XML_ERROR_FILE_NOT_FOUND;
    }
    const AXXMLError result = parseBytes(reinterpret_cast<const char*>(data), size);
    freeMemory(data, heap);
    // A file over the limit was refused by the read; this is a heap without room for the copy.
    if (result == AX_XML_ERROR_FILE_TOO_LARGE)
        platform::noticeUser(std::string("the file ") + path + " (" + std::to_string(size) +
                             " bytes) does not fit into the User heap now; it was not read");
    return result;
}

AXXMLError AXXMLDocument::parseBytes(const char* data, uint64_t length) {
    m_refusedSize = 0;
    // The parser copies the text (and a terminator) into operator new's heap and builds its nodes
    // there, where a failed allocation ends the process: a text they may not fit is not parsed.
    if (length > m_sizeLimit || !defaultHeapCanTake(length + 1) ||
        !defaultHeapHasFree(parseFootprint(data, length))) {
        Clear();
        m_refusedSize = length;
        return m_error = AX_XML_ERROR_FILE_TOO_LARGE;
    }
    if (length == 0 || holdsNoMarkup(data, length)) {
        Clear();
        return m_error = AX_XML_ERROR_EMPTY_DOCUMENT;
    }
    return m_error = toAXXMLError(Parse(data, size_t(length)));
}

AXXMLError AXXMLDocument::savePath(const char* path) {
    vxgl::CFileDevice* device = xmlFileDevice();
    if (path == nullptr || device == nullptr)
        return m_error = AX_XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    const std::string target = path;
    const std::string temporary = target + ".tmp";
    const std::string backup = target + ".bak";
    const std::string targetName = fileNamePart(target);

    fileaccess::DeviceFileWriter writer;
    if (writer.open(temporary.c_str()) != vxgl::kFileOk)
        return m_error = AX_XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    bool written;
    {
        AXXMLFilePrinter printer(writer);
        Print(&printer);
        written = printer.finish();
    }
    written = writer.closeChecked() && written;
    if (!written) {
        device->deleteFile(temporary.c_str());
        return m_error = AX_XML_ERROR_FILE_WRITE_FAILED;
    }

    // The old file steps aside under a backup name until the new one is in place, so there is
    // always one complete document under one of the two names.
    const bool hadOld = isFileOnDevice(device, target);
    if (hadOld) {
        device->deleteFile(backup.c_str());
        if (device->renameFile(target.c_str(), fileNamePart(backup)) != vxgl::kFileOk) {
            device->deleteFile(temporary.c_str());
            return m_error = AX_XML_ERROR_FILE_WRITE_FAILED;
        }
    }
    if (device->renameFile(temporary.c_str(), targetName.c_str()) != vxgl::kFileOk) {
        if (hadOld)
            device->renameFile(backup.c_str(), targetName.c_str());
        device->deleteFile(temporary.c_str());
        return m_error = AX_XML_ERROR_FILE_WRITE_FAILED;
    }
    if (hadOld)
        device->deleteFile(backup.c_str());
    return m_error = AX_XML_SUCCESS;
}

const tinyxml2::XMLElement* nextElementInDocument(const tinyxml2::XMLElement* element) {
    if (element == nullptr)
        return nullptr;
    if (const tinyxml2::XMLElement* child = element->FirstChildElement())
        return child;
    for (const tinyxml2::XMLNode* node = element; node != nullptr; node = node->Parent()) {
        if (const tinyxml2::XMLElement* sibling = node->NextSiblingElement())
            return sibling;
    }
    return nullptr;
}

tinyxml2::XMLElement* nextElementInDocument(tinyxml2::XMLElement* element) {
    return const_cast<tinyxml2::XMLElement*>(nextElementInDocument(static_cast<const tinyxml2::XMLElement*>(element)));
}

const tinyxml2::XMLElement* findNextElement(const tinyxml2::XMLElement* element, const char* name) {
    if (name == nullptr)
        return nullptr;
    for (const tinyxml2::XMLElement* next = nextElementInDocument(element); next != nullptr;
         next = nextElementInDocument(next)) {
        if (std::strcmp(next->Name(), name) == 0)
            return next;
    }
    return nullptr;
}

tinyxml2::XMLElement* findNextElement(tinyxml2::XMLElement* element, const char* name) {
    return const_cast<tinyxml2::XMLElement*>(findNextElement(static_cast<const tinyxml2::XMLElement*>(element), name));
}

} // namespace ambrix
