// Field scene writers: placement and light sections and the compressed containers.
#include "FieldSceneWriter.h"

#include <algorithm>

#include "ContainerWriter.h"
#include "GzBlockWriter.h"

namespace nerithfieldscene {

namespace {

using nerithcontainer::appendBytes;
using nerithcontainer::appendF32;
using nerithcontainer::appendText;
using nerithcontainer::appendU32;

// Turns descriptions of placed objects, grass, decals, lights and rivers into the byte sections of
// a field map, then gathers numbered sections into one compressed container. Each section builder
// appends to a fresh vector in file order and returns it; the caller puts the results into a map
// keyed by section number for buildSceneContainer. The builders share no state, and the order of
// the append calls is the layout, so adding, dropping or swapping one moves everything after it.
constexpr int kKindValues = 14;
constexpr size_t kCollisionSlots = 8;
// The values of a kind are laid out as 0 to 2 model files, 3 to 10 collision files and 11 motion;
// 12 and 13 keep the fill value of -1.
constexpr size_t kMotionValue = 11;

// Widens three floats to the four the file stores; the caller chooses w, 1 for translation and
// scale, 0 for rotation.
void appendVector(std::vector<uint8_t>& out, const std::array<float, 3>& v, float w) {
    for (float x : v)
        appendF32(out, x);
    appendF32(out, w);
}

void appendGroups(std::vector<uint8_t>& out, const std::vector<PlacedKind>& kinds) {
    appendU32(out, uint32_t(kinds.size()));
    for (const PlacedKind& kind : kinds) {
        appendU32(out, uint32_t(kind.name.size()));
        appendText(out, kind.name);
        float values[kKindValues];
        // Filling with -1 first marks each slot that gets no section below as holding none.
        std::fill(values, values + kKindValues, -1.0f);
        for (size_t i = 0; i < kind.modelSections.size(); ++i)
            values[i] = float(kind.modelSections[i]);
        // Collision sections beyond the eighth are dropped, since a ninth would land on the motion
        // value at index 11.
        for (size_t i = 0; i < kind.collisionSections.size() && i < kCollisionSlots; ++i)
            values[3 + i] = float(kind.collisionSections[i]);
        values[kMotionValue] = float(kind.motionSection);
        for (float v : values)
            appendF32(out, v);
        // These three bytes do not align what follows: the placement floats start right behind
        // them, at whatever offset the name length gives.
        const uint8_t bytes[3] = {};
        appendBytes(out, bytes, sizeof bytes);
        // All eight placements of six floats are written however many the kind has, so the
        // instance count stays at a fixed distance; missing ones become zeros and those past the
        // eighth are left out.
        for (size_t i = 0; i < kCollisionSlots; ++i)
            for (size_t k = 0; k < 6; ++k)
                appendF32(out, i < kind.collisionPlacements.size() ? kind.collisionPlacements[i][k] : 0.0f);
        appendU32(out, uint32_t(kind.instances.size()));
        for (const PlacedInstance& instance : kind.instances) {
            appendVector(out, instance.translation, 1.0f);
            appendVector(out, instance.rotation, 0.0f);
            appendVector(out, instance.scale, 1.0f);
            appendU32(out, uint32_t(instance.name.size()));
            appendText(out, instance.name);
            const uint8_t reserved[16] = {};
            appendBytes(out, reserved, sizeof reserved);
            // Going through uint16_t stops sign extension: a group of -1 is stored as 0x0000ffff,
            // not 0xffffffff.
            appendU32(out, uint32_t(uint16_t(instance.groupA)));
            appendU32(out, uint32_t(uint16_t(instance.groupB)));
            appendU32(out, instance.flags);
            appendU32(out, 0);
        }
    }
}

} // namespace

std::vector<uint8_t> buildPlacementSection(const std::vector<PlacedKind>& kinds, bool olderLayout,
                                           const std::vector<PlacedKind>& effects) {
    std::vector<uint8_t> out;
    appendGroups(out, kinds);
    // In the older layout an empty effect list still writes its zero count; otherwise effects is
    // ignored.
    if (olderLayout)
        appendGroups(out, effects);
    return out;
}

std::vector<uint8_t> buildGrassSection(const GrassLayout& layout) {
    std::vector<uint8_t> out;
    for (float v : {layout.extentX, layout.extentZ, layout.third, layout.scale})
        appendF32(out, v);
    appendU32(out, layout.rows);
    appendU32(out, layout.columns);
    appendU32(out, uint32_t(layout.parameters.size()));
    for (const std::array<float, 5>& record : layout.parameters)
        for (float v : record)
            appendF32(out, v);
    // Types and elements have the same form, a count and then three words a record, so one loop
    // writes both, types first.
    for (const auto* records : {&layout.types, &layout.elements}) {
        appendU32(out, uint32_t(records->size()));
        for (const std::array<uint32_t, 3>& record : *records)
            for (uint32_t v : record)
                appendU32(out, v);
    }
    // The count is that of the cells given, independent of rows times columns; a negative cell
    // keeps its bit pattern, -1 becoming 0xffffffff.
    appendU32(out, uint32_t(layout.cells.size()));
    for (int32_t cell : layout.cells)
        appendU32(out, uint32_t(cell));
    return out;
}

std::vector<uint8_t> buildDecalSection(const std::vector<PlacedDecal>& decals, int32_t countOverride) {
    std::vector<uint8_t> out(16, 0);
    // Any negative override means the real number of decals, while 0 is an override like any other
    // and declares no records.
    const uint32_t count = countOverride >= 0 ? uint32_t(countOverride) : uint32_t(decals.size());
    // Only the low 16 bits of the count are stored, low byte first: 300 puts 0x2c at byte 10 and
    // 0x01 at byte 11.
    out[10] = uint8_t(count);
    out[11] = uint8_t(count >> 8);
    for (const PlacedDecal& d : decals) {
        const size_t start = out.size();
        for (float v : d.position)
            appendF32(out, v);
        appendF32(out, 0.0f);
        for (float v : d.rotation)
            appendF32(out, v);
        for (float v : d.halfExtents)
            appendF32(out, v);
        appendF32(out, 0.0f);
        for (float v : d.strengths)
            appendF32(out, v);
        appendF32(out, d.opacity);
        appendF32(out, d.angle);
        for (float v : d.parameters)
            appendF32(out, v);
        for (int16_t t : d.textures) {
            out.push_back(uint8_t(uint16_t(t)));
            out.push_back(uint8_t(uint16_t(t) >> 8));
        }
        out.push_back(uint8_t(d.index));
        out.push_back(uint8_t(d.index >> 8));
        // Twenty floats, four texture indices and the decal index make 90 bytes; the resize adds
        // six zero bytes. Measured from start, it would also cut off any field that pushed the
        // record past 96.
        out.resize(start + 96, 0);
    }
    return out;
}

std::vector<uint8_t> buildLightSection(const std::vector<PlacedLight>& lights) {
    std::vector<uint8_t> out;
    appendU32(out, uint32_t(lights.size()));
    // Each light is nine floats and one word, which gives the 40-byte record.
    for (const PlacedLight& light : lights) {
        for (float v : light.position)
            appendF32(out, v);
        for (float v : light.color)
            appendF32(out, v);
        appendF32(out, light.range);
        appendF32(out, light.falloffFactor);
        appendF32(out, light.falloffExponent);
        appendU32(out, uint32_t(light.timeFilter));
    }
    return out;
}

std::vector<uint8_t> buildRiverSection(const std::vector<RiverRecord>& rivers) {
    std::vector<uint8_t> out;
    appendU32(out, uint32_t(rivers.size()));
    for (const RiverRecord& r : rivers) {
        auto floats = [&out](const auto& values) {
            for (float v : values)
                appendF32(out, v);
        };
        floats(r.colorV);
        floats(r.colorH);
        floats(r.diffuse);
        floats(r.extraValues);
        // The array must keep the file order, in which spectrum3 comes before spectrum2. Its size
        // of 28 matches the values listed: a value removed without lowering it would leave a zero
        // at the end.
        floats(std::array<float, 28>{r.refractiveIndex, r.transparency, r.reflectionTermA, r.reflectionTermB,
                                     r.scalar5, r.waterLevel, r.windX, r.windZ, r.amplitude, r.spectrum1,
                                     r.spectrum3, r.spectrum2, r.blendDuration, r.levelDistance, r.layer1VelocityX,
                                     r.layer1VelocityZ, r.wrapX1, r.wrapZ1, r.layer2VelocityX, r.layer2VelocityZ,
                                     r.normalRepeat, r.normalMapRate, r.repeatFactorX, r.repeatFactorZ,
                                     r.surfaceColorScaleSource[0], r.surfaceColorScaleSource[1],
                                     r.surfaceColorScaleSource[2], r.surfaceColorScaleSource[3]});
        floats(r.albedoReflectance);
        appendF32(out, r.surfaceAlpha);
        // The count ends the fixed part of the record, 49 floats and this word or 200 bytes; each
        // point adds 16, so a river with three points takes 248.
        appendU32(out, uint32_t(r.points.size()));
        for (const std::array<float, 4>& point : r.points)
            floats(point);
    }
    return out;
}

bool buildSceneContainer(const std::map<uint32_t, std::vector<uint8_t>>& sections, uint32_t minimumCount,
                         std::vector<uint8_t>& packed, const std::string& namePrefix) {
    uint32_t count = minimumCount;
    // The map is sorted, so its last key is the highest section number: keys 0 and 4 with a
    // minimum of 3 give five sections.
    if (!sections.empty())
        count = std::max(count, sections.rbegin()->first + 1);
    std::vector<nerithcontainer::Section> table(count);
    // Every slot gets its name, including those that stay without data.
    for (uint32_t i = 0; i < count; ++i)
        table[i].name = namePrefix + std::to_string(i);
    for (const auto& [index, data] : sections)
        table[index].data = data;
    std::vector<uint8_t> image;
    if (!nerithcontainer::buildContainer(table, 1, image, nullptr))
        return false;
    // Reached only once the container is built, so a failed build leaves packed as it was, while a
    // failed compression does not keep its old contents.
    packed.clear();
    return gzblock::writeUnpackableContainer(packed, image.data(), image.size());
}

std::string mainContainerPath(const std::string& map) { return "Field/" + map + "/" + map + ".ambrix.gz"; }

std::string objectContainerPath(const std::string& map) { return "Field/" + map + "/" + map + "_Obj.ambrix.gz"; }

} // namespace nerithfieldscene
