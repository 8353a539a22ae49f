// Reading and writing the curve-data element tree, and carrying it to and from XML files.
#include "ambrix/curve/CurveDataFile.h"

#include "ambrix/file/AXXMLDocument.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Attribute numbers are read as the C library's atoi and atof read them: leading blanks skipped,
// as much of a number as there is, 0 when there is none. Integers beyond 32 bits saturate.
int readIntAttribute(const CurveDataNode& node, const char* name) {
    const char* text = node.attribute(name);
    if (text == nullptr)
        return 0;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

float readFloatAttribute(const CurveDataNode& node, const char* name) {
    const char* text = node.attribute(name);
    return text != nullptr ? float(std::strtod(text, nullptr)) : 0.0f;
}

// Enough digits that every float reads back as the same float.
std::string formatFloat(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(value));
    return buffer;
}

std::string formatInt(int value) { return std::to_string(value); }

// The entry index of an id "curve_obj_<integer>": -1 when it is out of the int range, 0 when the
// text does not follow the pattern.
long long entryIndexOfId(const char* id) {
    size_t prefixLength = std::strlen(kCurveIdPrefix);
    if (std::strncmp(id, kCurveIdPrefix, prefixLength) != 0)
        return 0;
    const char* digits = id + prefixLength;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(digits, &end, 10);
    if (end == digits)
        return 0;
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return -1;
    return value;
}

void readEntry(CurveDataEntry* entry, const CurveDataNode& linker) {
    entry->initData = readFloatAttribute(linker, "initData");
    entry->num = readIntAttribute(linker, "num");
    entry->bLoop = readIntAttribute(linker, "bLoop");
    entry->offset = readIntAttribute(linker, "offset");
    // Every child node takes up a key position, whatever it is; only key elements fill theirs.
    int position = 0;
    for (const CurveDataNode& child : linker.children) {
        if (position >= kCurveDataKeySlots)
            break;
        if (child.isElement && child.name == kCurveKeyElement) {
            CurveDataKey& key = entry->keys[position];
            key.point = readFloatAttribute(child, "point");
            key.frame = readIntAttribute(child, "frame");
            key.liner = readIntAttribute(child, "liner");
        }
        ++position;
    }
}

// The tree of a parsed document. Every node keeps its place, since the key walk counts non-element
// nodes too; the parser's depth limit bounds the recursion.
void copyFromXml(const tinyxml2::XMLNode& source, std::vector<CurveDataNode>* nodes) {
    for (const tinyxml2::XMLNode* node = source.FirstChild(); node != nullptr; node = node->NextSibling()) {
        const tinyxml2::XMLElement* element = node->ToElement();
        if (element == nullptr) {
            nodes->emplace_back().isElement = false;
            continue;
        }
        CurveDataNode& copy = nodes->emplace_back();
        copy.name = element->Name();
        for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
             attribute = attribute->Next())
            copy.attributes.emplace_back(attribute->Name(), attribute->Value());
        copyFromXml(*element, &copy.children);
    }
}

// The elements of the tree into parent. Non-element nodes carry no content to write.
void copyToXml(const std::vector<CurveDataNode>& nodes, tinyxml2::XMLDocument* document, tinyxml2::XMLNode* parent) {
    for (const CurveDataNode& node : nodes) {
        if (!node.isElement)
            continue;
        tinyxml2::XMLElement* element = document->NewElement(node.name.c_str());
        for (const auto& [name, value] : node.attributes)
            element->SetAttribute(name.c_str(), value.c_str());
        parent->InsertEndChild(element);
        copyToXml(node.children, document, element);
    }
}

} // namespace

const char* CurveDataNode::attribute(const char* attributeName) const {
    for (const auto& [key, value] : attributes)
        if (key == attributeName)
            return value.c_str();
    return nullptr;
}

void CurveDataNode::setAttribute(const char* attributeName, std::string value) {
    for (auto& [key, existing] : attributes) {
        if (key == attributeName) {
            existing = std::move(value);
            return;
        }
    }
    attributes.emplace_back(attributeName, std::move(value));
}

CurveDataNode& CurveDataNode::addElement(const char* elementName) {
    CurveDataNode& child = children.emplace_back();
    child.name = elementName;
    return child;
}

bool readCurveData(const CurveDataDocument& document) {
    CurveDataTable* table = getCurveDataTable();
    if (table == nullptr)
        return false;
    const CurveDataNode* root = nullptr;
    for (const CurveDataNode& node : document.nodes) {
        if (node.isElement) {
            root = &node;
            break;
        }
    }
    if (root == nullptr)
        return false;
    if (!table->resize(getCurveDataCount()))
        return false;
    // Last to first, so that of two elements with one id the earlier one is written last and stays.
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it) {
        const CurveDataNode& element = *it;
        if (!element.isElement || element.name != kCurveDataElement)
            continue;
        const char* id = element.attribute("id");
        if (id == nullptr)
            continue;
        long long index = entryIndexOfId(id);
        if (index < 0 || index >= table->size())
            continue;
        if (element.children.empty())
            continue;
        const CurveDataNode& linker = element.children.front();
        if (!linker.isElement || linker.name != kCurveLinkerElement)
            continue;
        readEntry(table->entry(int(index)), linker);
    }
    return true;
}

bool writeCurveData(CurveDataDocument* document) {
    const CurveDataTable* table = getCurveDataTable();
    if (table == nullptr)
        return false;
    document->version = kCurveDataXmlVersion;
    document->encoding = kCurveDataXmlEncoding;
    document->nodes.clear();
    CurveDataNode& root = document->nodes.emplace_back();
    root.name = "root";
    // Every entry of the count is written; an entry the table does not hold is written as zero.
    static const CurveDataEntry kEmptyEntry{};
    for (int i = 0; i < getCurveDataCount(); ++i) {
        const CurveDataEntry* entry = table->entry(i);
        if (entry == nullptr)
            entry = &kEmptyEntry;
        char id[32];
        std::snprintf(id, sizeof id, "%s%03d", kCurveIdPrefix, i);
        CurveDataNode& element = root.addElement(kCurveDataElement);
        element.setAttribute("id", id);
        CurveDataNode& linker = element.addElement(kCurveLinkerElement);
        linker.setAttribute("initData", formatFloat(entry->initData));
        linker.setAttribute("num", formatInt(entry->num));
        linker.setAttribute("bLoop", formatInt(entry->bLoop));
        linker.setAttribute("offset", formatInt(entry->offset));
        for (const CurveDataKey& key : entry->keys) {
            CurveDataNode& keyElement = linker.addElement(kCurveKeyElement);
            keyElement.setAttribute("point", formatFloat(key.point));
            keyElement.setAttribute("frame", formatInt(key.frame));
            keyElement.setAttribute("liner", formatInt(key.liner));
        }
    }
    return true;
}

bool readCurveDataFile(const char* path) {
    CurveDataDocument tree;
    {
        ambrix::AXXMLDocument document;
        if (document.loadFile(path) != ambrix::AX_XML_SUCCESS)
            return false;
        copyFromXml(document, &tree.nodes);
    }
    return readCurveData(tree);
}

bool writeCurveDataFile(const char* path) {
    CurveDataDocument tree;
    if (!writeCurveData(&tree))
        return false;
    ambrix::AXXMLDocument document;
    const std::string declaration = "xml version=\"" + tree.version + "\" encoding=\"" + tree.encoding + "\"";
    document.InsertEndChild(document.NewDeclaration(declaration.c_str()));
    copyToXml(tree.nodes, &document, &document);
    return document.saveFile(path) == ambrix::AX_XML_SUCCESS;
}

bool loadCurveData(const char* path, int count) {
    if (!createCurveDataTable(count))
        return false;
    return readCurveDataFile(path);
}
