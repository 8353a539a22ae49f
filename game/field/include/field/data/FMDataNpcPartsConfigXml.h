// The costume-part rows of the shared school NPC models: which skirt, shoes, tear, ribbon and
// glasses variant a person wears and the hair and skin colours (0 to 255). Row n is costume-part
// id n, in the order of the FM_NPC_PARTS_CONFIG_ tags; people records name their row.
#pragma once

#include <cstdint>
#include <vector>

#include "field/data/FieldXmlTable.h"
#include "vxgl/math/Vector.h"

struct FMDataNpcPartsConfig {
    int32_t skirt = -1;
    int32_t shoes = -1;
    int32_t tear = -1;
    int32_t ribbon = -1;
    int32_t attachGlasses = -1;
    Vector4 hairColor{0.0f};  // r, g, b, 0
    Vector4 skinColor{0.0f};
};

class FMDataNpcPartsConfigXml : public FieldXmlTable {
public:
    static constexpr const char* kFile = "Saves/FieldMap/npc/fm_npc_parts_config.xml";
    static constexpr int32_t kRowCount = 109;
    static constexpr int32_t kDataLoadEntry = 36;

    static FMDataNpcPartsConfigXml* getInstance();
    static FMDataNpcPartsConfigXml* peekInstance() { return s_instance; }
    static void destroyInstance();

    bool loadAsync() { return loadAsyncOf(this); }
    // Null outside 0..108 and beyond the rows read.
    const FMDataNpcPartsConfig* getPartsConfig(int32_t id) const;
    size_t getRowCount() const { return m_rows.size(); }
    void clear() { m_rows.clear(); }

private:
    FMDataNpcPartsConfigXml();
    static FMDataNpcPartsConfigXml* s_instance;
    std::vector<FMDataNpcPartsConfig> m_rows;
};
