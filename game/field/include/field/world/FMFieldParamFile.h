// A field map's parameter file, "Saves/field/<map tag without FIELDMAP_>.xml" (stored encoded):
// its camera sections go into the map's camera data, every other section into the stage, its
// render values and the frame's point-light list of the shared render resources (its lights go
// nowhere while those resources do not exist). Sections are applied in a fixed order; the fog,
// light and clustered-light sections only when the environment gave the field no lights of its
// own. A missing section leaves its destinations as they were; a missing attribute its default.
#pragma once

#include <cstdint>
#include <string>

class FMFieldCameraData;
class FMStage;

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}

class FMFieldParamFile {
public:
    // "Saves/field/" + the tag without its "FIELDMAP_" prefix + ".xml"; empty outside 0..367.
    static std::string fileName(int32_t mapNumber);
    // Reads and parses the map's file into document; false when the map number is out of range or
    // the file is missing, undecodable, not XML or without a root element.
    static bool readDocument(int32_t mapNumber, tinyxml2::XMLDocument& document);

    // Resets the camera areas, the stage's lights and character-shader values, then reads the
    // map's file; false (after the reset only) when the map number is out of range or the file
    // is missing, undecodable or not XML.
    static bool load(int32_t mapNumber, FMFieldCameraData& camera, FMStage& stage);
    // The sections of a parsed document's root.
    static void apply(const tinyxml2::XMLElement* root, FMFieldCameraData& camera, FMStage& stage);
    // The camera data's whole-file load (installed by the full world): when the published stage
    // holds the map, load into the camera data and that stage, loaded telling how it went, and
    // true; false (nothing read) without such a stage.
    static bool loadForPublishedStage(int32_t mapNumber, FMFieldCameraData& camera, bool& loaded);
};
