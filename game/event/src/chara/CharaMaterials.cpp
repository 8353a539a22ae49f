// The character's material tables, its model colour and the emissive operations of the events.
#include <algorithm>

#include "event/chara/Chara.h"
#include "event/chara/CharaMaterialTables.h"

std::vector<vxgl::ModelDataTable*> Chara::getMaterialTables(MaterialScope scope) const {
    const std::vector<vxgl::CModelObject*> own = parameterObjects();
    std::vector<vxgl::ModelDataTable*> tables;
    auto add = [&](const vxgl::CModelObject* object) {
        if (object != nullptr && std::find(own.begin(), own.end(), object) != own.end())
            tables.push_back(object->getModelData()->getDataTable());
    };
    if (scope == MaterialScope::FirstEntry) {
        add(m_subModels.empty() ? getCurrentModelObject() : m_subModels.front().object);
        return tables;
    }
    add(getCurrentModelObject());
    for (const ambrix::SubModelEntry& entry : m_subModels)
        add(entry.object);
    return tables;
}

void Chara::setModelColor(int32_t object, int32_t group, const Vector3& color) {
    m_modelColor = color;
    if (object < 0 || object >= ambrix::AXModelBase::kMainModels)
        return;
    const vxgl::CModelObject* target = m_modelObjects[object];
    const std::vector<vxgl::CModelObject*> own = parameterObjects();
    if (target == nullptr || std::find(own.begin(), own.end(), target) == own.end())
        return;
    forEachMaterialParameter(target->getModelData()->getDataTable(), group, "ccrMCol", kMaterialKindFloat3,
                             false, [&](int32_t, float* values) {
                                 values[0] = color.getX();
                                 values[1] = color.getY();
                                 values[2] = color.getZ();
                             });
}

// Every emissive operation goes on to the character's weapon characters (each forwards to its own
// in turn) and to the child characters hung on its effect slots, so what an event sets on a
// character shows on everything it carries. A character is never in both lists: attaching one of
// its own weapons shows the weapon instead of making it a child.
template <typename Call>
void Chara::forwardEmissive(Call&& call) {
    for (const std::vector<Chara*>* list : {&m_weapons, &m_childCharas})
        for (Chara* chara : *list)
            if (chara != nullptr)
                call(*chara);
}

void Chara::setEmissiveParam(int32_t index, float value1, float value2) {
    m_emissiveParam.setParamByIndex(index, value1, value2);
    forwardEmissive([&](Chara& chara) { chara.setEmissiveParam(index, value1, value2); });
}

void Chara::resetEmissiveParam(int32_t index) {
    m_emissiveParam.resetParamByIndex(index);
    forwardEmissive([&](Chara& chara) { chara.resetEmissiveParam(index); });
}

void Chara::setEmissiveParamAll(float value1, float value2) {
    m_emissiveParam.setParamAll(value1, value2);
    forwardEmissive([&](Chara& chara) { chara.setEmissiveParamAll(value1, value2); });
}

void Chara::resetEmissiveParamAll() {
    m_emissiveParam.resetParamAll();
    forwardEmissive([&](Chara& chara) { chara.resetEmissiveParamAll(); });
}

void Chara::startEmissiveMove(int32_t index, float from1, float from2, float to1, float to2, float seconds,
                              int32_t curve) {
    m_emissiveParam.startMoveByIndex(index, from1, from2, to1, to2, seconds, curve);
    forwardEmissive([&](Chara& chara) { chara.startEmissiveMove(index, from1, from2, to1, to2, seconds, curve); });
}
