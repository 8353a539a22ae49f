// A field map's parameter document, "Saves/field/<map tag without FIELDMAP_>.xml" (stored
// encoded): where it lives and how it is opened. What its sections mean is for its readers (the
// map's camera data, and the parameter file that applies the rest to the stage).
#pragma once

#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLDocument;
}

// "Saves/field/" + the tag without its "FIELDMAP_" prefix + ".xml"; empty outside 0..367.
std::string fieldParamFileName(int32_t mapNumber);
// Reads and parses the map's file into document; false when the map number is out of range or the
// file is missing, undecodable, not XML or without a root element.
bool readFieldParamDocument(int32_t mapNumber, tinyxml2::XMLDocument& document);
