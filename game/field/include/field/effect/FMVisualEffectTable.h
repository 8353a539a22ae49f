// The field's effect groups, read from "Saves/FieldMap/visualEffect.xml": each row places one
// particle effect (its number, offset, rotation, scale, lives, colour and depth test) and rows
// with the same "index" in a run form a group. Groups are addressed by their position in the
// file, not by the "index" value. Gimmicks play a group at their position.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

struct FMVisualEffectEntry {
    int32_t no = 0;
    Vector3 offset{0.0f};    // field units
    Vector3 rotation{0.0f};  // radians
    Vector3 scale{0.0f};
    float eLife = 0.0f;
    float pLife = 0.0f;
    Vector4 color{1.0f};  // white when the row names no colour
    int32_t ztest = 0;
};

using FMVisualEffectGroup = std::vector<FMVisualEffectEntry>;

class FMVisualEffectTable {
public:
    static constexpr const char* kFile = "Saves/FieldMap/visualEffect.xml";
    static constexpr int32_t kMaxGroups = 33;
    static constexpr int32_t kDataLoadEntry = 16;

    static FMVisualEffectTable* getInstance();
    static FMVisualEffectTable* peekInstance() { return s_instance; }
    static void destroyInstance();

    // Clears the groups and reads the document; false when it cannot be read or parsed.
    bool load();
    // Builds the groups from a document's text (what load does after reading the file).
    bool parse(const void* text, uint64_t length);
    const std::vector<FMVisualEffectGroup>& getGroups() const { return m_groups; }

private:
    static FMVisualEffectTable* s_instance;
    std::vector<FMVisualEffectGroup> m_groups;
};

// The group at position n; null without the table, outside 0..32 or beyond the groups read.
const FMVisualEffectGroup* getVisualEffectGroup(int32_t n);
