// The curve-data file: the element tree of "Saves/curve/curve_data.xml", the rules that turn it
// into the curve-data table and back, and the file calls, which carry the tree to and from disk
// through the framework's XML document (names resolved below "ROOT:").
//
// File layout: a root element (any name; the writer calls it "root") holding one "CurveData"
// element per entry with id "curve_obj_NNN"; inside it one "CURVE_ENVELOPE_LINKER_DATA" element
// (initData, num, bLoop, offset) holding up to 16 "CURVE_ENVELOPE_DATA" elements (point, frame,
// liner).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ambrix/curve/CurveData.h"

// One node of the tree. Nodes that are not elements (text, comments) keep their place among their
// siblings but carry nothing the reader uses.
struct CurveDataNode {
    bool isElement = true;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<CurveDataNode> children;

    // The attribute's text, or null when absent.
    const char* attribute(const char* attributeName) const;
    void setAttribute(const char* attributeName, std::string value);
    CurveDataNode& addElement(const char* elementName);
};

struct CurveDataDocument {
    // The XML declaration; empty when there is none.
    std::string version;
    std::string encoding;
    std::vector<CurveDataNode> nodes;
};

inline constexpr const char* kCurveDataElement = "CurveData";
inline constexpr const char* kCurveLinkerElement = "CURVE_ENVELOPE_LINKER_DATA";
inline constexpr const char* kCurveKeyElement = "CURVE_ENVELOPE_DATA";
inline constexpr const char* kCurveIdPrefix = "curve_obj_";
inline constexpr const char* kCurveDataXmlVersion = "1.0";
inline constexpr const char* kCurveDataXmlEncoding = "SHIFT-JIS";

// Fills the published table from a document: the table is resized to the entry count (all zero),
// then each "CurveData" element fills the entry its id names. Of two elements with the same id the
// earlier in the document wins; an id without the "curve_obj_" pattern fills entry 0; a missing id
// or an index outside the table is skipped. Answers false when there is no table, the document has
// no root element or the table cannot be resized.
bool readCurveData(const CurveDataDocument& document);
// Builds the document of the published table (every entry, all 16 key slots). Answers false when
// there is no table.
bool writeCurveData(CurveDataDocument* document);

// The file calls take names below "ROOT:" (kCurveDataFilePath for the game's file).
// Fills the published table from an XML file as readCurveData does. Answers false when the file
// cannot be loaded or parsed, and as readCurveData does otherwise; the table is left as it was
// when the file cannot be loaded.
bool readCurveDataFile(const char* path);
// Saves the published table as an XML file (the layout of writeCurveData). The save goes through
// a temporary file, so a failure leaves any previous file whole. Answers false when there is no
// table or the file cannot be written.
bool writeCurveDataFile(const char* path);
// createCurveDataTable(count), then readCurveDataFile(path); answers false when either fails (the
// new table stays published, empty, when only the reading failed).
bool loadCurveData(const char* path, int count);
