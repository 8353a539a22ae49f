// Opening a field map's parameter document.
#include "field/data/FMFieldParamDocument.h"

#include <tinyxml2.h>

#include "data/files/ByteBuffer.h"
#include "data/files/EncodedDataFile.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"

namespace {

// Turns a map number into the path of its parameter file and parses the decoded text into the
// caller's document, with an empty path standing for a map number out of range.
constexpr size_t kFieldMapTagPrefix = 9;  // "FIELDMAP_"

} // namespace

std::string fieldParamFileName(int32_t mapNumber) {
    if (mapNumber < 0 || mapNumber >= kFieldMapTagCount)
        return {};
    const std::string tag = getFieldMapTagName(mapNumber);
    // The prefix is cut by length without being compared: FIELDMAP_X gives Saves/field/X.xml, and
    // a tag of nine characters or fewer is used whole.
    return "Saves/field/" + (tag.size() > kFieldMapTagPrefix ? tag.substr(kFieldMapTagPrefix) : tag) + ".xml";
}

bool readFieldParamDocument(int32_t mapNumber, tinyxml2::XMLDocument& document) {
    const std::string name = fieldParamFileName(mapNumber);
    if (name.empty())
        return false;
    ByteBuffer text;
    if (!readEncodedDataFile(dataRootPath(name.c_str()).c_str(), text))
        return false;
    // Text can parse and still hold no element, so the root is checked as well.
    return document.Parse(reinterpret_cast<const char*>(text.data()), text.size()) == tinyxml2::XML_SUCCESS &&
           document.RootElement() != nullptr;
}
