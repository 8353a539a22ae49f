// The three record-list operations every table instantiates for its record type T: from a text
// buffer, from an encoded data file and from a plain file. The root element's child elements
// become records in document order (their tag names are not looked at): each starts as a
// default-constructed T and gets the loader's bindings applied in the order they were added.
// Records are appended to what the vector holds; nothing is appended when the document does not
// parse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/file/AXXMLDocument.h"
#include "data/records/AXXmlLoader.h"
#include "data/files/EncodedDataFile.h"
#include "data/records/FileXmlLoader.h"
#include "data/files/ByteBuffer.h"
#include "data/files/DataFileProblem.h"

namespace xmlrecords {

// The root element of a parsed document and the number of its child nodes of every kind (the
// reservation the walk makes); null when the document holds no element.
const tinyxml2::XMLElement* rootElement(const tinyxml2::XMLDocument& document, size_t* childCount);
// Points every binding at record and applies it to element.
void applyBindings(ambrix::AXXmlLoader& loader, void* record, const tinyxml2::XMLElement* element,
                   const tinyxml2::XMLDocument& document);

template <class T>
void walk(ambrix::AXXmlLoader& loader, const tinyxml2::XMLDocument& document, std::vector<T>& records) {
    size_t count = 0;
    const tinyxml2::XMLElement* root = rootElement(document, &count);
    if (root == nullptr)
        return;
    records.reserve(records.size() + count);
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        T record{};
        applyBindings(loader, &record, element, document);
        records.push_back(record);
    }
}

} // namespace xmlrecords

// Parses length bytes of text (no terminator needed). False when the text does not parse.
template <class T>
bool parseXmlRecords(ambrix::AXXmlLoader& loader, const void* text, uint64_t length, std::vector<T>& records,
                     const char* name = "(text)") {
    ambrix::AXXMLDocument document;
    if (document.parseMemory(text, length) != ambrix::AX_XML_SUCCESS) {
        noteDataFileProblem(name, document.describeError());
        return false;
    }
    xmlrecords::walk(loader, document, records);
    return true;
}

// Reads "ROOT:" + path + ".e" (language rewrite applied) into text and answers the file's name. A
// missing, unreadable or undecodable file leaves text empty, which then does not parse.
inline std::string readXmlRecordText(const char* path, ByteBuffer& text,
                                     uint32_t extraCapacity = kDefaultExtraCapacity) {
    const std::string file = dataRootPath(path);
    if (!readEncodedDataFile(file.c_str(), text, extraCapacity))
        text.resize(0);
    return file;
}

// Reads "ROOT:" + path + ".e" and parses it. A missing, unreadable or undecodable file leaves
// nothing to parse and answers false.
template <class T>
bool loadXmlRecords(ambrix::AXXmlLoader& loader, const char* path, std::vector<T>& records,
                    uint32_t extraCapacity = kDefaultExtraCapacity) {
    ByteBuffer text;
    const std::string file = readXmlRecordText(path, text, extraCapacity);
    return parseXmlRecords(loader, text.data(), text.size(), records, file.c_str());
}

// Loads the plain file "ROOT:" + path (language rewrite applied by the document).
template <class T>
bool loadPlainXmlRecords(ambrix::AXXmlLoader& loader, const char* path, std::vector<T>& records) {
    ambrix::AXXMLDocument document;
    if (document.loadFile(path) != ambrix::AX_XML_SUCCESS) {
        noteDataFileProblem(path, document.describeError());
        return false;
    }
    xmlrecords::walk(loader, document, records);
    return true;
}
