// The effects a map shows while it rains: a list of placed effects read from
// "Saves/FieldMap/sky/effect/<map folder>.xml" (one "effect" element per record, with "eff_no",
// "pos" in metres, "rot" in degrees and "scale", each vector three comma-separated floats). The sky
// manager spawns the whole set when the sky turns to rain and stops it otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

class EffectManager;

namespace ambrix {
class AXCollisionScene;
}

struct SkyEffectRecord {
    int32_t effectId = -1;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f}; // metres
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f}; // degrees
    Vector4 scale{1.0f, 1.0f, 1.0f, 0.0f};
};

class SkyEffectSet {
public:
    static constexpr const char* kFolder = "Saves/FieldMap/sky/effect/";
    // The effect the editing operation places on the ground.
    static constexpr int32_t kGroundEffect = 559;
    // Field units per metre.
    static constexpr float kUnitsPerMetre = 100.0f;
    // How far the ground ray reaches down, and how far above the hit the effect stands.
    static constexpr float kGroundRayLength = 1000.0f;
    static constexpr float kGroundLift = 3.0f;

    // The file of a map ("Saves/FieldMap/sky/effect/" + the map's folder name + ".xml"); empty for
    // a map without an information record.
    static std::string filePath(int32_t map);

    // Empties the records, then reads the map's file; false (no records) when the file is missing
    // or does not parse.
    bool load(int32_t map);
    // The records of a document; elements not named "effect" are skipped. False, with no records,
    // when the text does not parse.
    bool parse(const std::string& text);
    // The document the records write as: a root "root" with one "effect" per record, the id as
    // "%d" and the vectors as "%0.2f,%0.2f,%0.2f".
    std::string toXml() const;
    // For the editing tools: writes the map's file under folder (which must be given: the
    // installed data is never written over). False when the folder is empty, the map has no
    // folder name or the file cannot be written.
    bool save(int32_t map, const std::string& folder) const;

    // Stops what the set shows, then creates one effect per record at its position (x 100), its
    // rotation (in radians) and scale. A record whose effect cannot be made keeps -1 as its handle.
    void spawnAll(EffectManager* effects);
    // Stops every stored handle and forgets them.
    void stopAll(EffectManager* effects);
    // Places the shown effects again from their records, record i with handle i.
    void updateTransforms(EffectManager* effects);
    // The same with the field effect core's manager; nothing without the core.
    void spawnIfCore();
    void stopIfCore();
    void updateIfCore();

    // Appends a ground effect below p (field units): on the first collision straight down within
    // kGroundRayLength it stands kGroundLift above the hit along the normal, its up axis along the
    // normal and turned by a random multiple of 10 degrees; without a hit (or a scene) it stays at
    // p unrotated.
    void addAtGround(const Vector3& p, ambrix::AXCollisionScene* scene);
    void removeLast();

    const std::vector<SkyEffectRecord>& getRecords() const { return m_records; }
    const std::vector<int32_t>& getHandles() const { return m_handles; }

private:
    std::vector<SkyEffectRecord> m_records;
    std::vector<int32_t> m_handles;
};
