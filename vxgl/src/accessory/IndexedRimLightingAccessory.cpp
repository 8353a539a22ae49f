// The indexed rim lighting tables, the accessory and its creator.
#include "vxgl/accessory/IndexedRimLightingAccessory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

namespace {


// Keeps per-index rim lighting tables in one shared parameter block and gives each shader an
// rmIndex row to select among them. The parameter object owns the CPU arrays, binds them to the
// block's rows once in create, and afterwards its setters write the arrays and mark just the
// changed elements. An accessory takes a reference to the installed object when constructed and
// exposes that object's block as its shared table. Install the object before building accessories,
// because one built earlier has no table to offer.
const S_PARAM_ROW_DESC kRimTableRows[] = {
    {"cRimTbl", kRowBoth, PARAM_TYPE_FLOAT4, 64, 0},
    {"nRimExt", kRowBoth, PARAM_TYPE_FLOAT4, 64, 0},
    {"vTkEmiTbl", kRowPixel, PARAM_TYPE_FLOAT4, 128, 0},
    {"vRflScrTbl", kRowBoth, PARAM_TYPE_FLOAT4, 128, 0},
    {"vTrsScrTbl", kRowBoth, PARAM_TYPE_FLOAT4, 64, 0},
};
// The 5 must match the number of rows above and the two arrays in create, which are listed in the
// same order.
const S_PARAM_SET_DESC kRimTableDescription = {nullptr, 0, 5, kRimTableRows};

const S_PARAM_ROW_DESC kRimIndexRow[] = {{"rmIndex", kRowBoth, PARAM_TYPE_INT, 0, 0}};

CIndexedRimLightingParameter* g_installedRim = nullptr;

// Guards each access by index. Bad indices make setters do nothing, while getters return zeros or
// null.
bool validIndex(int32_t index) { return index >= 0 && index < CIndexedRimLightingParameter::kRimCount; }

// Drops one reference and destroys the block on the last. Accepts null, which happens when create
// fails before a block exists.
void releaseTable(CShaderParamBlock* table) {
    if (table != nullptr && --table->referenceCount == 0)
        CShaderParamBlock::destroy(table);
}

} // namespace

CIndexedRimLightingParameter* CIndexedRimLightingParameter::create(IMemoryAllocator* allocator) {
    void* memory = allocateParameterObject(allocator, sizeof(CIndexedRimLightingParameter));
    if (memory == nullptr)
        return nullptr;
    auto* p = new (memory) CIndexedRimLightingParameter();
    p->m_allocator = allocator;
    p->m_refCount.store(1, std::memory_order_relaxed);
    // Defaults that hold until a setter runs: rim colour 2, transmission, and below it reflection,
    // at 1, emissive 0, and -1 in the third extra component.
    for (int32_t i = 0; i < kRimCount; ++i) {
        std::fill_n(p->m_rimColors[i], 4, 2.0f);
        const int32_t extra[4] = {0, 0, -1, 0};
        std::copy_n(extra, 4, p->m_rimExtras[i]);
        std::fill_n(p->m_transmission[i], 4, 1.0f);
    }
    for (int32_t i = 0; i < 2 * kRimCount; ++i) {
        std::fill_n(p->m_emissive[i], 4, 0.0f);
        std::fill_n(p->m_reflection[i], 4, 1.0f);
    }
    p->m_table = CShaderParamBlock::create(allocator, &kRimTableDescription, 0);
    if (p->m_table == nullptr) {
        // Dropping the only reference disposes of the half-built object; the destructor copes with
        // the null table.
        p->release();
        return nullptr;
    }
    void* arrays[5] = {p->m_rimColors, p->m_rimExtras, p->m_emissive, p->m_reflection, p->m_transmission};
    // Sizes in bytes: 64 elements of four 4-byte values are 1024, and 128 are 2048. They must
    // follow the element counts in kRimTableRows.
    const uint32_t sizes[5] = {1024, 1024, 2048, 2048, 1024};
    for (uint32_t row = 0; row < 5; ++row)
        p->m_table->bindBufferSource(row, arrays[row], sizes[row]);
    return p;
}

CIndexedRimLightingParameter::~CIndexedRimLightingParameter() {
    releaseTable(m_table);
    m_table = nullptr;
}

void CIndexedRimLightingParameter::destroySelf() {
    // Saved before the destructor ends the member's lifetime; the memory itself is returned
    // afterwards.
    IMemoryAllocator* allocator = m_allocator;
    this->~CIndexedRimLightingParameter();
    if (allocator != nullptr)
        allocator->free(this);
}

// The caller must have stored the new value already, since this only records which element
// changed. A row without storage has nothing to mark.
void CIndexedRimLightingParameter::markElement(uint32_t row, uint32_t element) {
    if (m_table == nullptr || !m_table->row(row).hasStorage())
        return;
    S_PARAM_ROW& r = m_table->row(row);
    // A row with nothing pending starts its range at the element, so only changed elements go up.
    if (r.pendingCount == 0) {
        // For a first change at element 10 the range becomes start 10, count 1. The row's dirty
        // bit is set by hand here because markRangeDirty is not called on this path.
        r.pendingStart = uint16_t(element);
        r.pendingCount = 1;
        m_table->dirtyMask |= CShaderParamBlock::rowBit(row);
        return;
    }
    m_table->markRangeDirty(row, element, 1);
}

void CIndexedRimLightingParameter::setRimColor(int32_t index, const float color[4]) {
    // Writing an equal value is dropped, so repeated calls with the same colour cause no upload.
    if (!validIndex(index) || std::equal(color, color + 4, m_rimColors[index]))
        return;
    std::copy_n(color, 4, m_rimColors[index]);
    markElement(ROW_RIM_COLOR, uint32_t(index));
}

// The component selects one of the four integers of an element and must be 0 to 3.
void CIndexedRimLightingParameter::setRimExtra(int32_t index, int component, int32_t value) {
    if (!validIndex(index) || m_rimExtras[index][component] == value)
        return;
    m_rimExtras[index][component] = value;
    markElement(ROW_RIM_EXTRA, uint32_t(index));
}

int32_t CIndexedRimLightingParameter::getRimExtra(int32_t index, int component) const {
    return validIndex(index) ? m_rimExtras[index][component] : 0;
}

// Each index owns two neighbouring elements: index 5 uses 10 and 11. The halves are compared
// separately, so a change in values[4..7] alone marks just element 11.
void CIndexedRimLightingParameter::setPair(uint32_t row, float (*pairs)[4], int32_t index, const float values[8]) {
    if (!validIndex(index))
        return;
    for (uint32_t k = 0; k < 2; ++k) {
        const uint32_t element = 2 * uint32_t(index) + k;
        if (std::equal(values + 4 * k, values + 4 * k + 4, pairs[element]))
            continue;
        std::copy_n(values + 4 * k, 4, pairs[element]);
        markElement(row, element);
    }
}

void CIndexedRimLightingParameter::getPair(const float (*pairs)[4], int32_t index, float out[8]) {
    if (!validIndex(index)) {
        std::fill_n(out, 8, 0.0f);
        return;
    }
    std::copy_n(pairs[2 * index], 4, out);
    std::copy_n(pairs[2 * index + 1], 4, out + 4);
}

// Only x, y and z are compared and written; w keeps the 1 given by create.
void CIndexedRimLightingParameter::setTransmissionScale(int32_t index, const float xyz[3]) {
    if (!validIndex(index) || std::equal(xyz, xyz + 3, m_transmission[index]))
        return;
    std::copy_n(xyz, 3, m_transmission[index]);
    markElement(ROW_TRANSMISSION, uint32_t(index));
}

// Points into the live array, so it shows later changes and is valid only while the parameter
// object exists.
const float* CIndexedRimLightingParameter::getRimColor(int32_t index) const {
    return validIndex(index) ? m_rimColors[index] : nullptr;
}

void CIndexedRimLightingParameter::getTransmissionScale(int32_t index, float out[3]) const {
    if (validIndex(index))
        std::copy_n(m_transmission[index], 3, out);
    else
        std::fill_n(out, 3, 0.0f);
}

void setIndexedRimLightingParameter(CIndexedRimLightingParameter* parameter) {
    replaceReference(g_installedRim, parameter);
}

CIndexedRimLightingParameter* getIndexedRimLightingParameter() { return g_installedRim; }

// Holds its own reference, so replacing the installed object later does not pull the tables from
// under this accessory.
CIndexedRimLightingAccessory::CIndexedRimLightingAccessory() : m_parameter(g_installedRim) {
    if (m_parameter != nullptr)
        m_parameter->addRef();
}

CIndexedRimLightingAccessory::~CIndexedRimLightingAccessory() {
    if (m_parameter != nullptr)
        m_parameter->release();
    m_parameter = nullptr;
}

const S_PARAM_SET_DESC* CIndexedRimLightingAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 1, kRimIndexRow);
}

// The allocator goes unused because the block was made with the parameter object. Null means that
// none was installed at construction.
CShaderParamBlock* CIndexedRimLightingAccessory::getSharedParameterTable(IMemoryAllocator*) {
    return m_parameter != nullptr ? m_parameter->getParameterTable() : nullptr;
}

// Starts the shader at index 0. A missing table is not treated as a failure.
bool CIndexedRimLightingAccessory::onAttach(CShader* shader) {
    if (CShaderParamBlock* table = shader != nullptr ? shader->getParamTable() : nullptr)
        table->setInt(m_declaration.firstRow, 0);
    return true;
}

CShaderAccessory* CIndexedRimLightingAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                                 const CShaderFile*) {
    return memory != nullptr ? new (memory) CIndexedRimLightingAccessory() : nullptr;
}

void registerIndexedRimLightingAccessoryCreator() {
    static CIndexedRimLightingAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
