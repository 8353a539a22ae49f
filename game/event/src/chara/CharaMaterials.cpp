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

void Chara::setEmissiveParam(int32_t index, float value1, float value2) {
    m_emissiveParam.setParamByIndex(index, value1, value2);
    for (Chara* weapon : m_weapons)
        if (weapon != nullptr)
            weapon->setEmissiveParam(index, value1, value2);
}

void Chara::resetEmissiveParam(int32_t index) {
    m_emissiveParam.resetParamByIndex(index);
    for (Chara* weapon : m_weapons)
        if (weapon != nullptr)
            weapon->resetEmissiveParam(index);
}

void Chara::setEmissiveParamAll(float value1, float value2) {
    m_emissiveParam.setParamAll(value1, value2);
    for (Chara* weapon : m_weapons)
        if (weapon != nullptr)
            weapon->setEmissiveParamAll(value1, value2);
}

void Chara::resetEmissiveParamAll() {
    m_emissiveParam.resetParamAll();
    for (Chara* weapon : m_weapons)
        if (weapon != nullptr)
            weapon->resetEmissiveParamAll();
}

void Chara::startEmissiveMove(int32_t index, float from1, float from2, float to1, float to2, float seconds,
                              int32_t curve) {
    m_emissiveParam.startMoveByIndex(index, from1, from2, to1, to2, seconds, curve);
    for (Chara* weapon : m_weapons)
        if (weapon != nullptr)
            weapon->startEmissiveMove(index, from1, from2, to1, to2, seconds, curve);
}
