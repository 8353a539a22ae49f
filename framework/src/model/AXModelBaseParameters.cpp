// Material parameter setters of the framework model: by name (a prefix of the parameter's name,
// first match per block), by reference lists, and node positions into parameters of an exact name,
// all written into the per-instance table copies.
#include "ambrix/model/AXModelBase.h"

#include <cstring>

#include "vxgl/math/Matrix4.h"
#include "vxgl/model/ModelData.h"

namespace ambrix {

namespace {

constexpr uint32_t kIntBytes = 4, kFloatBytes = 4, kVector3Bytes = 12, kVector4Bytes = 16;

vxgl::ModelDataTable* tableOf(vxgl::CModelObject* object) {
    return object->getModelData() != nullptr ? object->getModelData()->getDataTable() : nullptr;
}

// The parameter's name begins with name (length bytes). The record's name is read no further
// than its own bytes in the table, since those come from the model file.
bool nameBeginsWith(const vxgl::S_MODEL_TABLE_RECORD& record, const char* name, size_t length) {
    const auto* own = reinterpret_cast<const char*>(record.inner);
    if (own == nullptr)
        return false;
    return strnlen(own, record.extraSize) >= length && std::memcmp(own, name, length) == 0;
}

// The parameter's name is name (length bytes) exactly.
bool nameIs(const vxgl::S_MODEL_TABLE_RECORD& record, const char* name, size_t length) {
    const auto* own = reinterpret_cast<const char*>(record.inner);
    return own != nullptr && strnlen(own, record.extraSize) == length && std::memcmp(own, name, length) == 0;
}

// Calls visit(group index, group) for every parameter group of the object's table.
template <class Visit> void forEachGroup(vxgl::CModelObject* object, Visit visit) {
    if (vxgl::ModelDataTable* table = tableOf(object))
        for (uint32_t b = 0; b < table->groupCount; ++b)
            visit(b, *table->groups[b]);
}

// The index of the group's first parameter whose name begins with name; -1 when none does.
int32_t firstWithPrefix(vxgl::S_MODEL_TABLE_GROUP& group, const char* name, size_t length) {
    for (uint32_t p = 0; p < group.recordCount; ++p)
        if (nameBeginsWith(group.records()[p], name, length))
            return int32_t(p);
    return -1;
}

// Writes bytes into the parameter's value when the value is at least that large.
void writeValue(vxgl::S_MODEL_TABLE_RECORD& record, const void* value, uint32_t bytes) {
    if (record.data != nullptr && record.dataSize >= bytes)
        std::memcpy(record.data, value, bytes);
}

} // namespace

std::vector<vxgl::CModelObject*> AXModelBase::parameterObjects() const {
    // Only objects whose table is their own copy: an object whose copy could not be made still
    // reads the shared model data, which one model's changes must never reach.
    auto ownsTable = [](const vxgl::CModelObject* object, const void* copy) {
        return object != nullptr && object->getModelData() != nullptr && copy != nullptr &&
               static_cast<const void*>(object->getModelData()->getDataTable()) == copy;
    };
    std::vector<vxgl::CModelObject*> objects;
    for (const SubModelEntry& entry : m_subModels)
        if (ownsTable(entry.object, entry.materialCopy))
            objects.push_back(entry.object);
    for (int i = 0; i < kMainModels; ++i)
        if (ownsTable(m_modelObjects[i], m_materialCopies[i]))
            objects.push_back(m_modelObjects[i]);
    return objects;
}

template <class Writer> void AXModelBase::writeParameterByName(const char* name, Writer write) {
    if (name == nullptr)
        return;
    const size_t length = std::strlen(name);
    for (vxgl::CModelObject* object : parameterObjects())
        forEachGroup(object, [&](uint32_t, vxgl::S_MODEL_TABLE_GROUP& group) {
            const int32_t p = firstWithPrefix(group, name, length);
            if (p >= 0)
                write(group.records()[p]);
        });
}

template <class Writer>
void AXModelBase::writeParameterByRefs(const std::vector<ParameterRef>& list, Writer write) {
    size_t position = 0;
    for (vxgl::CModelObject* object : parameterObjects()) {
        vxgl::ModelDataTable* table = tableOf(object);
        for (; position < list.size() && list[position].block >= 0 && list[position].parameter >= 0;
             ++position) {
            const ParameterRef& ref = list[position];
            if (table == nullptr || uint32_t(ref.block) >= table->groupCount)
                continue;
            vxgl::S_MODEL_TABLE_GROUP* block = table->groups[ref.block];
            if (uint32_t(ref.parameter) < block->recordCount)
                write(block->records()[ref.parameter]);
        }
        if (position < list.size())
            ++position; // past the {-1, -1}
    }
}

void AXModelBase::setParameterInt(const char* name, int32_t value) {
    writeParameterByName(name, [&](vxgl::S_MODEL_TABLE_RECORD& r) { writeValue(r, &value, kIntBytes); });
}

void AXModelBase::setParameterFloat(const char* name, float value) {
    writeParameterByName(name, [&](vxgl::S_MODEL_TABLE_RECORD& r) { writeValue(r, &value, kFloatBytes); });
}

void AXModelBase::setParameterVector3(const char* name, const Vector3& value) {
    const float xyz[3] = {value[0], value[1], value[2]};
    writeParameterByName(name, [&](vxgl::S_MODEL_TABLE_RECORD& r) { writeValue(r, xyz, kVector3Bytes); });
}

void AXModelBase::setParameterVector4(const char* name, const Vector4& value) {
    const float xyzw[4] = {value[0], value[1], value[2], value[3]};
    writeParameterByName(name, [&](vxgl::S_MODEL_TABLE_RECORD& r) { writeValue(r, xyzw, kVector4Bytes); });
}

void AXModelBase::findParameters(const char* name, std::vector<ParameterRef>* list) {
    if (name == nullptr || list == nullptr)
        return;
    const size_t length = std::strlen(name);
    for (vxgl::CModelObject* object : parameterObjects()) {
        forEachGroup(object, [&](uint32_t b, vxgl::S_MODEL_TABLE_GROUP& group) {
            const int32_t p = firstWithPrefix(group, name, length);
            if (p >= 0)
                list->push_back({int32_t(b), p});
        });
        list->push_back({-1, -1});
    }
}

void AXModelBase::setParametersToNodePositions(const char* name) {
    if (name == nullptr)
        return;
    const size_t length = std::strlen(name);
    for (vxgl::CModelObject* object : parameterObjects()) {
        forEachGroup(object, [&](uint32_t, vxgl::S_MODEL_TABLE_GROUP& group) {
            for (uint32_t p = 0; p < group.recordCount; ++p) {
                vxgl::S_MODEL_TABLE_RECORD& record = group.records()[p];
                if (!nameIs(record, name, length) || record.data == nullptr || record.dataSize < kVector4Bytes)
                    continue;
                float value[4];
                std::memcpy(value, record.data, kVector4Bytes);
                // The node index comes from the model file: anything that is no index is skipped.
                if (!(value[3] >= 0.0f && value[3] < 2147483648.0f))
                    continue;
                const Matrix4* node = object->getNodeMatrix(int32_t(value[3]));
                if (node == nullptr)
                    continue;
                for (int i = 0; i < 3; ++i)
                    value[i] = node->at(3, i);
                std::memcpy(record.data, value, kVector3Bytes);
            }
        });
    }
}

void AXModelBase::setParameterIntByRefs(const std::vector<ParameterRef>& list, int32_t value) {
    writeParameterByRefs(list, [&](vxgl::S_MODEL_TABLE_RECORD& r) { writeValue(r, &value, kIntBytes); });
}

void AXModelBase::setParameterFloatByRefs(const std::vector<ParameterRef>& list, float value) {
    writeParameterByRefs(list, [&](vxgl::S_MODEL_TABLE_RECORD& r) { writeValue(r, &value, kFloatBytes); });
}

void AXModelBase::setParameterVector3ByRefs(const std::vector<ParameterRef>& list, const Vector3& value) {
    const float xyz[3] = {value[0], value[1], value[2]};
    writeParameterByRefs(list, [&](vxgl::S_MODEL_TABLE_RECORD& r) { writeValue(r, xyz, kVector3Bytes); });
}

void AXModelBase::setParameterVector4ByRefs(const std::vector<ParameterRef>& list, const Vector4& value) {
    const float xyzw[4] = {value[0], value[1], value[2], value[3]};
    writeParameterByRefs(list, [&](vxgl::S_MODEL_TABLE_RECORD& r) { writeValue(r, xyzw, kVector4Bytes); });
}

} // namespace ambrix
