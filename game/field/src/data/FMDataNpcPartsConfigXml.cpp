// The NPC costume-part table.
#include "field/data/FMDataNpcPartsConfigXml.h"

namespace {

struct NpcPartsConfigXml {
    int32_t skirt = -1;
    int32_t shoes = -1;
    int32_t tear = -1;
    int32_t ribbon = -1;
    int32_t attachGlasses = -1;
    Vector3 hairColor{0.0f};
    Vector3 skinColor{0.0f};
};

// The table gives three components; the fourth is filled with 0.
Vector4 npcPartsColor(const Vector3& rgb) { return Vector4(rgb.getX(), rgb.getY(), rgb.getZ(), 0.0f); }

} // namespace

FMDataNpcPartsConfigXml* FMDataNpcPartsConfigXml::s_instance = nullptr;

// Registers the document with two steps: one ties attributes to record fields, the other turns
// parsed records into rows. The second captures this, so the object must outlive every use of that
// step.
FMDataNpcPartsConfigXml::FMDataNpcPartsConfigXml() {
    addDocument(
        kFile,
        [](FileXmlLoader& loader) {
            loader.addId(&NpcPartsConfigXml::skirt, "skirt");
            loader.addId(&NpcPartsConfigXml::shoes, "shoes");
            loader.addId(&NpcPartsConfigXml::tear, "tear");
            loader.addId(&NpcPartsConfigXml::ribbon, "ribbon");
            loader.addId(&NpcPartsConfigXml::attachGlasses, "attach_glasses");
            loader.addVector3(&NpcPartsConfigXml::hairColor, "hair_color");
            loader.addVector3(&NpcPartsConfigXml::skinColor, "skin_color");
        },
        [this](FileXmlLoader& loader) {
            const auto records = parseRecords<NpcPartsConfigXml>(loader, kFile);
            // Replaces all rows at once, so pointers from getPartsConfig() end with a reload. A
            // row's id is its position in the document: the third record is id 2.
            m_rows.assign(records.size(), FMDataNpcPartsConfig{});
            for (size_t i = 0; i < records.size(); ++i) {
                const NpcPartsConfigXml& x = records[i];
                // The values are matched by position, so their order has to follow
                // FMDataNpcPartsConfig.
                m_rows[i] = {x.skirt, x.shoes, x.tear, x.ribbon, x.attachGlasses, npcPartsColor(x.hairColor),
                             npcPartsColor(x.skinColor)};
            }
        });
}

FMDataNpcPartsConfigXml* FMDataNpcPartsConfigXml::getInstance() {
    if (s_instance == nullptr)
        s_instance = new FMDataNpcPartsConfigXml();
    return s_instance;
}

// Resetting the pointer lets the next getInstance() build a new object. Calling this without an
// instance does nothing.
void FMDataNpcPartsConfigXml::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// An id must fit both kRowCount and the rows actually read: with 3 rows, id 3 gives null. So does
// -1, the value npcPartsId() returns for a blank tag.
const FMDataNpcPartsConfig* FMDataNpcPartsConfigXml::getPartsConfig(int32_t id) const {
    if (id < 0 || id >= kRowCount || size_t(id) >= m_rows.size())
        return nullptr;
    return &m_rows[size_t(id)];
}
