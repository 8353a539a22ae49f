// Writers of a field map's scene containers, as the framework field reads them:
// - the placement section: a list of kinds, each with its name, 14 floats (the first 13 the
//   object container's section numbers of its model files, collision files and motion, -1 for
//   none), 3 bytes, 8 collision placements of 6 floats and its instances; an instance holds its
//   translation, rotation and scale as three 4-float vectors, a name, 16 bytes, its two 16-bit
//   group values as 32-bit words and 8 bytes whose first four are its flag word; in the older
//   layout (12 sections or fewer) a second list of the same form places effects;
// - the light section: a count and 40-byte records;
// - the decal section: a 16-byte header with the 16-bit record count at byte 10, then 96-byte
//   decal records;
// - the compressed container "Field/<map>/<map>.ambrix.gz" (or "_Obj") around numbered sections.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nerithfieldscene {

struct PlacedInstance {
    std::array<float, 3> translation{0.0f, 0.0f, 0.0f};
    std::array<float, 3> rotation{0.0f, 0.0f, 0.0f};
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    std::string name;
    int16_t groupA = -1;
    int16_t groupB = -1;
    uint32_t flags = 0;
};

struct PlacedKind {
    std::string name;
    // Object container sections of the kind's model file and the two files beside it (-1: none).
    std::array<int32_t, 3> modelSections{-1, -1, -1};
    // Object container sections of the kind's collision files (at most 8) and their placements.
    std::vector<int32_t> collisionSections;
    std::vector<std::array<float, 6>> collisionPlacements;
    int32_t motionSection = -1;
    std::vector<PlacedInstance> instances;
};

struct PlacedLight {
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    std::array<float, 3> color{1.0f, 1.0f, 1.0f};
    float range = 0.0f;
    float falloffFactor = -1.0f;
    float falloffExponent = -1.0f;
    int32_t timeFilter = 0;
};

// The grass layout: extent, a third value and the blade scale, rows x columns cells (one signed
// block type index each, negative for none), parameter records of five floats, block types of
// atlas rows, atlas columns and element count, and elements of atlas row, atlas column and
// parameter index. Counts are written as given, so a test can make them disagree.
struct GrassLayout {
    float extentX = 0.0f;
    float extentZ = 0.0f;
    float third = 0.0f;
    float scale = 1.0f;
    uint32_t rows = 0;
    uint32_t columns = 0;
    std::vector<std::array<float, 5>> parameters;
    std::vector<std::array<uint32_t, 3>> types;
    std::vector<std::array<uint32_t, 3>> elements;
    std::vector<int32_t> cells;
};

// A decal: a textured box. Texture indices name elements of the map's decal texture array (-1
// for none); index is the value the shaders receive for the decal.
struct PlacedDecal {
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 3> halfExtents{50.0f, 50.0f, 50.0f};
    std::array<float, 4> strengths{1.0f, 1.0f, 1.0f, 1.0f};
    float opacity = 1.0f;
    float angle = 0.0f;
    std::array<float, 2> parameters{0.0f, 0.0f};
    std::array<int16_t, 4> textures{-1, -1, -1, -1};
    uint16_t index = 0;
};

// One river record: its material and wave values in file order, then its control points (x, y, z,
// width). The point count is written as the number of points given.
struct RiverRecord {
    std::array<float, 3> colorV{0.1f, 0.3f, 0.4f};
    std::array<float, 3> colorH{0.2f, 0.4f, 0.5f};
    std::array<float, 3> diffuse{0.1f, 0.2f, 0.2f};
    std::array<float, 4> extraValues{0.0f, 0.0f, 0.0f, 0.0f};
    float refractiveIndex = 1.33299f;
    float transparency = 0.5f;
    float reflectionTermA = 0.2f;
    float reflectionTermB = 1.0f;
    float scalar5 = 1.0f;
    float waterLevel = 0.0f;
    float windX = 0.0f;
    float windZ = 600.0f;
    float amplitude = 30.0f;
    float spectrum1 = 1.0f;
    float spectrum3 = 0.0f;
    float spectrum2 = 980.0f;
    float blendDuration = 1.0f;
    float levelDistance = 20000.0f;
    float layer1VelocityX = 0.0f;
    float layer1VelocityZ = 50.0f;
    float wrapX1 = 1000.0f;
    float wrapZ1 = 1000.0f;
    float layer2VelocityX = 0.0f;
    float layer2VelocityZ = 25.0f;
    float normalRepeat = 500.0f;
    float normalMapRate = 8.0f;
    float repeatFactorX = 1.0f;
    float repeatFactorZ = 1.0f;
    // Written as the record keeps it: the scale's fourth value first.
    std::array<float, 4> surfaceColorScaleSource{1.0f, 1.0f, 1.0f, 1.0f};
    // Albedo (four values), then reflectance (three).
    std::array<float, 7> albedoReflectance{0.2f, 0.3f, 0.3f, 1.0f, 0.02f, 0.02f, 0.02f};
    float surfaceAlpha = 1.0f;
    std::vector<std::array<float, 4>> points;
};

// The placement section; effects (each kind one effect, each instance one place) are written as
// the second list only when olderLayout is set.
std::vector<uint8_t> buildPlacementSection(const std::vector<PlacedKind>& kinds, bool olderLayout = false,
                                           const std::vector<PlacedKind>& effects = {});
std::vector<uint8_t> buildLightSection(const std::vector<PlacedLight>& lights);
std::vector<uint8_t> buildGrassSection(const GrassLayout& layout);
// The header's count is the number of decals unless countOverride is given (a test's count that
// disagrees with the records).
std::vector<uint8_t> buildDecalSection(const std::vector<PlacedDecal>& decals, int32_t countOverride = -1);
// The river section: the record count, then each record.
std::vector<uint8_t> buildRiverSection(const std::vector<RiverRecord>& rivers);

// The compressed container of the numbered sections (absent numbers stay absent; the table runs to
// the highest number given, or to minimumCount sections). Section i is named namePrefix + i: the
// resource loader enters an object container's sections under their names, so the object
// containers of maps loaded together need prefixes of their own. False when it cannot be built.
bool buildSceneContainer(const std::map<uint32_t, std::vector<uint8_t>>& sections, uint32_t minimumCount,
                         std::vector<uint8_t>& packed, const std::string& namePrefix = "section");

// "Field/<map>/<map>.ambrix.gz" and "Field/<map>/<map>_Obj.ambrix.gz".
std::string mainContainerPath(const std::string& map);
std::string objectContainerPath(const std::string& map);

} // namespace nerithfieldscene
