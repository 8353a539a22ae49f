// Reading a table file's rows: one row record per child element of the root, filled through the
// record loader's field bindings, which each row type declares in its static bind. Private to
// this library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/files/EncodedDataFile.h"
#include "data/records/FileXmlLoader.h"
#include "data/records/XmlFieldBinding.h"
#include "data/records/XmlRecordList.h"
#include "data/files/ByteBuffer.h"

// Formats an attribute name with one or two numbers ("skill_tag_%d", "param%02d%02d").
inline std::string attributeName(const char* format, int a, int b = 0) {
    char name[32];
    std::snprintf(name, sizeof(name), format, a, b);
    return name;
}

// Binds element i of an array member to the attribute format formats with i (or with the
// numbers given).
template <class T, class E, size_t N>
void bindElement(FileXmlLoader& loader, int32_t kind, E (T::*member)[N], size_t i, const std::string& name) {
    loader.addField(kind, xmlFieldOffset(member) + uint32_t(i * sizeof(E)), name.c_str());
}
template <class T, class E, size_t N>
void bindArray(FileXmlLoader& loader, int32_t kind, E (T::*member)[N], const char* format, int first = 0) {
    for (size_t i = 0; i < N; ++i)
        bindElement(loader, kind, member, i, attributeName(format, int(i) + first));
}
// Binds element i of an array member to names[i].
template <class T, class E, size_t N>
void bindArray(FileXmlLoader& loader, int32_t kind, E (T::*member)[N], const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i)
        bindElement(loader, kind, member, i, names[i]);
}

// Reads "ROOT:" + path + ".e" (language rewrite applied) into text; false when the file is missing
// or decodes to nothing.
inline bool readTableText(const char* path, ByteBuffer& text) {
    return readEncodedDataFile(dataRootPath(path).c_str(), text) && text.size() > 0;
}

// Parses text into rows with Row's bindings; false when the text is not XML (no rows then). name
// is the text's name in the problem notes.
template <class Row>
bool parseTableRows(const void* text, uint64_t length, std::vector<Row>& rows, const char* name = "(text)") {
    FileXmlLoader loader;
    loader.reset();
    Row::bind(loader);
    return parseXmlRecords(loader, text, length, rows, name);
}

template <class Row>
bool parseTableRows(const ByteBuffer& text, std::vector<Row>& rows) {
    return parseTableRows(text.data(), text.size(), rows);
}

// Reads and parses one encoded table file with Row's bindings; false when the file is missing,
// undecodable or not XML.
template <class Row>
bool loadTableRows(const char* path, std::vector<Row>& rows) {
    FileXmlLoader loader;
    loader.reset();
    Row::bind(loader);
    const bool parsed = loadXmlRecords(loader, path, rows);
    loader.release();
    return parsed;
}

// Reads a table that its Loader parses by hand (parseDocument over the text) into list, emptied
// first. False, with the list empty, when the file is missing, undecodable or not XML.
template <class Loader, class List>
bool readHandParsedTable(const char* path, List& list) {
    list.clear();
    ByteBuffer text;
    if (!readTableText(path, text))
        return false;
    Loader loader;
    if (!loader.parseDocument(text.data(), text.size(), list)) {
        list.clear();
        return false;
    }
    return true;
}
