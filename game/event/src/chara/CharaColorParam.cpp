// The character's two captured material colours.
#include "event/chara/CharaColorParam.h"

#include "event/chara/CharaMaterialTables.h"

// Reads and writes the float3 "ccrMCol" parameter of two material groups across the model tables
// that m_tables() yields. captureColors() has to run before restoreColors(), which writes the two
// stored colours back through the setters. The setters change the tables but not the stored
// copies, so a restore undoes them. When several parameters match a read, the last one visited
// wins; with no match the colour keeps its value.
void CharaColorParam::readGroup(int32_t group, Vector3& color) const {
    for (vxgl::ModelDataTable* table : m_tables())
        forEachMaterialParameter(
            table, group, "ccrMCol", kMaterialKindFloat3, true,
            [&](int32_t, float* values) { color = Vector3(values[0], values[1], values[2]); });
}

void CharaColorParam::writeGroup(int32_t group, const Vector3& color) {
    for (vxgl::ModelDataTable* table : m_tables())
        forEachMaterialParameter(table, group, "ccrMCol", kMaterialKindFloat3, false,
                                 [&](int32_t, float* values) {
                                     values[0] = color.getX();
                                     values[1] = color.getY();
                                     values[2] = color.getZ();
                                 });
}

void CharaColorParam::captureColors() {
    readGroup(kGroup1, m_color1);
    readGroup(kGroup2, m_color2);
}

void CharaColorParam::restoreColors() {
    setColor1(m_color1);
    setColor2(m_color2);
}

void CharaColorParam::setColor1(const Vector3& color) {
    writeGroup(kGroup1, color);
}

void CharaColorParam::setColor2(const Vector3& color) {
    writeGroup(kGroup2, color);
}
