// Model data built from a description, its per-instance copies, the parameter table layout and the
// model reader's callback defaults.
#include "vxgl/model/ModelData.h"

#include <cstring>

#include "vxgl/model/ShapeData.h"

namespace vxgl {

uint32_t ICreateModelDataCallBack::hashName(const char* name, uint32_t maxLength) {
    return vxgl::hashName(name, maxLength);
}

bool ICreateModelDataCallBack::isSameName(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

namespace {

bool descriptionFits(const S_MODEL_DATA_DESC& desc) {
    const size_t nodeCount = desc.nodes.size();
    for (size_t i = 0; i < nodeCount; ++i) {
        const int32_t parent = desc.nodes[i].parent;
        if (parent < -1 || (parent >= 0 && size_t(parent) >= i))
            return false;
    }
    for (const S_MODEL_GROUP& group : desc.groups) {
        if (group.nodeCount > nodeCount)
            return false;
        for (const S_MODEL_MESH& mesh : group.meshes) {
            for (const int32_t set : mesh.boneSets) {
                if (set < 0 || size_t(set) >= desc.paletteSets.size())
                    return false;
                for (const int32_t node : desc.paletteSets[size_t(set)])
                    if (node < 0 || uint32_t(node) >= group.nodeCount)
                        return false;
            }
        }
    }
    for (const auto& block : desc.parameterBlocks)
        for (const S_MODEL_PARAMETER_DESC& parameter : block)
            if (parameter.values.size() != 1 && parameter.values.size() != 3 && parameter.values.size() != 4)
                return false;
    return true;
}

size_t roundUp8(size_t value) { return (value + 7) & ~size_t(7); }

} // namespace

ModelDataTable* buildParameterTable(const std::vector<std::vector<S_MODEL_PARAMETER_DESC>>& blocks,
                                    std::vector<uint8_t>& storage,
                                    const std::vector<int32_t>& materialGroups) {
    uint32_t recordCount = 0;
    size_t extra = 0;
    for (const auto& block : blocks) {
        recordCount += uint32_t(block.size());
        for (const S_MODEL_PARAMETER_DESC& parameter : block)
            extra += roundUp8(parameter.name.size() + 1) + roundUp8(parameter.values.size() * 4);
    }
    const size_t header = modelTableHeaderSize(uint32_t(blocks.size()), recordCount);
    storage.assign(header + extra, 0);
    uint8_t* base = storage.data();
    auto* table = reinterpret_cast<ModelDataTable*>(base);
    table->groupCount = uint32_t(blocks.size());
    table->groups = reinterpret_cast<S_MODEL_TABLE_GROUP**>(table + 1);
    uint8_t* groupPlace = reinterpret_cast<uint8_t*>(table->groups + blocks.size());
    uint8_t* extraPlace = base + header;
    for (size_t b = 0; b < blocks.size(); ++b) {
        auto* group = reinterpret_cast<S_MODEL_TABLE_GROUP*>(groupPlace);
        table->groups[b] = group;
        group->recordCount = uint32_t(blocks[b].size());
        group->materialGroup = b < materialGroups.size() ? uint32_t(materialGroups[b]) & 0xFFFFu : 0u;
        for (size_t r = 0; r < blocks[b].size(); ++r) {
            const S_MODEL_PARAMETER_DESC& parameter = blocks[b][r];
            S_MODEL_TABLE_RECORD& record = group->records()[r];
            const size_t nameBytes = roundUp8(parameter.name.size() + 1);
            const size_t valueBytes = parameter.values.size() * 4;
            record.kind = parameter.kind;
            record.extraSize = uint32_t(nameBytes);
            record.dataSize = uint32_t(valueBytes);
            std::memcpy(extraPlace, parameter.name.c_str(), parameter.name.size() + 1);
            record.inner = extraPlace;
            extraPlace += nameBytes;
            std::memcpy(extraPlace, parameter.values.data(), valueBytes);
            record.data = extraPlace;
            extraPlace += roundUp8(valueBytes);
            // The value bytes live in the table here; count them as the record's extra bytes too,
            // so a copy of the table's length carries them.
            record.extraSize += uint32_t(roundUp8(valueBytes));
        }
        groupPlace += sizeof(S_MODEL_TABLE_GROUP) + blocks[b].size() * sizeof(S_MODEL_TABLE_RECORD);
    }
    return table;
}

CModelData::~CModelData() {
    if (m_shapeTable != nullptr)
        m_shapeTable->release();
    if (m_source != nullptr)
        m_source->release();
}

CModelData* CModelData::create(const S_MODEL_DATA_DESC& desc) {
    if (!descriptionFits(desc))
        return nullptr;
    auto* data = new CModelData();
    auto shared = std::make_shared<Shared>();
    shared->nodes = desc.nodes;
    shared->groups = desc.groups;
    shared->paletteSets = desc.paletteSets;
    std::memcpy(shared->clothRecords, desc.clothRecords, sizeof shared->clothRecords);
    data->m_table = buildParameterTable(desc.parameterBlocks, shared->tableStorage, desc.materialGroups);
    data->m_shared = std::move(shared);
    data->m_boundsMin = desc.boxMin;
    data->m_boundsMax = desc.boxMax;
    data->addRef();
    return data;
}

CModelData* CModelData::createInstance(CModelData* source) {
    if (source == nullptr)
        return nullptr;
    auto* instance = new CModelData();
    instance->m_shared = source->m_shared;
    instance->m_table = source->m_table;
    instance->m_source = source;
    instance->m_boundsMin = source->m_boundsMin;
    instance->m_boundsMax = source->m_boundsMax;
    source->addRef();
    instance->addRef();
    return instance;
}

const S_MODEL_GROUP* CModelData::getGroup(int32_t index) const {
    if (!m_shared || index < 0 || size_t(index) >= m_shared->groups.size())
        return nullptr;
    return &m_shared->groups[size_t(index)];
}

const std::vector<int32_t>* CModelData::getPaletteSet(int32_t index) const {
    if (!m_shared || index < 0 || size_t(index) >= m_shared->paletteSets.size())
        return nullptr;
    return &m_shared->paletteSets[size_t(index)];
}

int32_t CModelData::findNodeIndex(uint32_t id) const {
    if (!m_shared)
        return -1;
    for (size_t i = 0; i < m_shared->nodes.size(); ++i)
        if (m_shared->nodes[i].id == id)
            return int32_t(i);
    return -1;
}

void CModelData::setShapeTable(CShapeTable* table) {
    if (table == m_shapeTable)
        return;
    if (table != nullptr)
        table->addRef();
    if (m_shapeTable != nullptr)
        m_shapeTable->release();
    m_shapeTable = table;
}

const S_MODEL_SKELETON* CModelData::getSkeletonAt(int32_t row, uint32_t index) const {
    if (m_skeletonRows.empty() && m_source != nullptr)
        return m_source->getSkeletonAt(row, index);
    if (row < 0 || size_t(row) >= m_skeletonRows.size() || index >= m_skeletonRows[size_t(row)].size())
        return nullptr;
    return m_skeletonRows[size_t(row)][index];
}

} // namespace vxgl
