// The general shader: file rows at set-up, texture items at apply.
#include "vxgl/shader/GeneralShader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vxgl/dx11/TextureSet.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace {

// Builds a constant table from the defaults in a shader file and keeps the textures the file
// names. prepareTextureSlots picks the usable entries, sizes one memory block for row
// descriptions, table, value data and texture pointers, then fills it. The texture setters put a
// counted resource and its record into the matching items, and apply sends the records for the
// current pass to their pixel registers before the base apply. The setters do nothing until set-up
// has made the item arrays, and the destructor gives back the references and the block.
constexpr uint64_t roundGeneralSize(uint64_t size) {
    // Rounds up to a multiple of 16: 0 stays 0, 16 stays 16 and 17 becomes 32.
    return (size + 15) & ~uint64_t(15);
}

// Clear absence bits 0, 1, 4, 5, 6, 7 of a record's flags set stage bits 0x01 to 0x20.
uint8_t generalStageMask(uint32_t flags) {
    // The position in this array, not the flag's own bit number, gives the stage bit. Flags 0x12
    // carry absence bits 0x02 and 0x10, positions 1 and 2, so the mask is 0x39; flags 0 give 0x3F.
    static constexpr uint32_t kAbsenceBits[6] = {0x01, 0x02, 0x10, 0x20, 0x40, 0x80};
    uint8_t mask = 0;
    for (int i = 0; i < 6; ++i) {
        if ((flags & kAbsenceBits[i]) == 0)
            mask |= uint8_t(1u << i);
    }
    return mask;
}

float generalFloatAt(const uint8_t* value, uint32_t n) {
    float f;
    std::memcpy(&f, value + 4 * uint64_t(n), 4);
    return f;
}

// An int or bool stored as a float: truncated, saturated to the int range, NaN as 0.
int32_t generalIntAt(const uint8_t* value, uint32_t n) {
    const float f = generalFloatAt(value, n);
    if (std::isnan(f))
        return 0;
    // Clamped as double because a float cannot hold INT32_MAX exactly. 3.9 gives 3, -3.9 gives -3
    // and 1e10 gives 2147483647.
    return int32_t(std::clamp(double(f), double(INT32_MIN), double(INT32_MAX)));
}

// The floats of a record's value, as the setters take them (unaligned in the file).
std::vector<float> generalFloats(const uint8_t* value, uint64_t count) {
    std::vector<float> floats(count);
    std::memcpy(floats.data(), value, 4 * count);
    return floats;
}

void setGeneralInitialValue(CShaderParamBlock* table, uint32_t row, uint32_t type, uint32_t count,
                            const uint8_t* value) {
    // Indexed by the parameter type, so the type must have passed isParamTypeValid before this is
    // called. Ints and bools take one float each, as the file stores them that way.
    static constexpr uint32_t kFloatsPerType[8] = {0, 1, 2, 3, 4, 1, 1, 16};
    // A count of 0 means a single value, any other count an array, even a count of 1.
    if (count != 0) {
        if (type == PARAM_TYPE_INT || type == PARAM_TYPE_BOOL) {
            std::vector<int32_t> words(count);
            for (uint32_t i = 0; i < count; ++i)
                words[i] = generalIntAt(value, i);
            if (type == PARAM_TYPE_INT)
                table->setIntArray(row, 0, count, words.data());
            else
                table->setBoolArray(row, 0, count, reinterpret_cast<const uint32_t*>(words.data()));
        } else {
            const std::vector<float> floats = generalFloats(value, uint64_t(count) * kFloatsPerType[type]);
            table->setArray(row, int(type), count, floats.data());
        }
        return;
    }
    const std::vector<float> f = generalFloats(value, type == PARAM_TYPE_FLOAT4X4 ? 4 : kFloatsPerType[type]);
    switch (type) {
    case PARAM_TYPE_FLOAT:
        table->setFloat(row, f[0]);
        break;
    case PARAM_TYPE_FLOAT2:
        table->setFloat2(row, f[0], f[1]);
        break;
    case PARAM_TYPE_FLOAT3:
        table->setFloat3(row, f[0], f[1], f[2]);
        break;
    case PARAM_TYPE_FLOAT4:
        table->setVector4(row, f.data());
        break;
    case PARAM_TYPE_INT:
        table->setInt(row, generalIntAt(value, 0));
        break;
    case PARAM_TYPE_BOOL:
        // The bool goes through the integer conversion, so 0.5 is truncated to 0 and counts as
        // false.
        table->setBool(row, uint32_t(generalIntAt(value, 0)));
        break;
    default: {
        // A single matrix takes the first four floats in each of its rows.
        float matrix[16];
        for (int r = 0; r < 4; ++r)
            std::copy(f.begin(), f.begin() + 4, matrix + 4 * r);
        table->setMatrix(row, matrix);
        break;
    }
    }
}

S_ALLOC_TAG generalShaderTag() {
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    return tag;
}

} // namespace

// Gives the bytes of value memory a row needs in the shader's block, or 0 if it needs none there.
// Sizing and filling in prepareTextureSlots both call it and must get the same answer.
uint32_t CGeneralShader::dataAreaSize(uint32_t type, uint32_t count) {
    if (!isParamTypeValid(int(type)))
        return 0;
    const uint32_t size = kParamTypeBytes[type];
    // The || binds before the ?:, so int and bool arrays need memory only above four elements,
    // while arrays of other types need it at any length: three ints give 0, but three float4
    // values give three times the type size.
    if (count != 0)
        return count > 4 || (type != PARAM_TYPE_INT && type != PARAM_TYPE_BOOL) ? count * size : 0;
    // Of the single values only a matrix gets memory in the block.
    return type == PARAM_TYPE_FLOAT4X4 ? size : 0;
}

CGeneralShader::~CGeneralShader() {
    if (m_block != nullptr) {
        // m_textures lies inside the block, so the references are released before the block is
        // freed.
        for (uint32_t i = 0; i < m_itemCount; ++i) {
            if (m_textures[i] != nullptr)
                m_textures[i]->release();
        }
        // The manager must not keep pointing at a table that is about to go away.
        if (m_manager != nullptr && m_ownTable != nullptr && m_manager->getBlock(int(kShaderBlockSlot)) == m_ownTable)
            m_manager->setBlockSlot(int(kShaderBlockSlot), nullptr);
        // A nonzero row count means the table was built inside m_block. The pointer is dropped so
        // that the base destructor, which runs afterwards, does not find freed memory.
        if (m_fileRows.rowCount != 0)
            m_ownTable = nullptr;
        if (m_allocator != nullptr)
            m_allocator->free(m_block);
        m_block = nullptr;
    }
}

bool CGeneralShader::prepareTextureSlots() {
    if (m_file == nullptr)
        return false;
    const S_SHADER_DEFAULTS_BLOCK* section = m_file->getDefaults();
    // A file without defaults needs nothing here, and an existing block means the set-up was
    // already done, so a repeated call succeeds without building a second one.
    if (section == nullptr || m_block != nullptr)
        return true;
    CShaderParamBlock* own = m_ownTable;
    const S_PARAM_SET_DESC* parent = own != nullptr ? own->description : nullptr;
    std::vector<uint32_t> selected;
    uint64_t dataBytes = 0;
    for (uint32_t n = 0; n < section->entryCount; ++n) {
        const S_SHADER_DEFAULT_ENTRY* entry = m_file->getDefaultEntry(n);
        if ((entry->flags & 8) != 0 || !isParamTypeValid(int(entry->kind)))
            continue;
        const char* name = reinterpret_cast<const char*>(entry) + entry->nameOffset;
        // A name the shader's own table already has keeps its own row; the file entry is left out.
        if (own != nullptr && own->findRow(name) >= 0)
            continue;
        selected.push_back(n);
        // Each area is rounded on its own, exactly as the data pointer moves on in the filling
        // loop. The two must stay alike or the areas would run into the texture pointers.
        dataBytes += roundGeneralSize(dataAreaSize(entry->kind, entry->count & 0xFFFF));
    }
    const uint32_t k = uint32_t(selected.size());
    const uint32_t m = section->textureCount;
    const uint32_t parentRows = CShaderParamBlock::getDescriptionRowCount(parent);
    // The file's rows continue the numbering of the parent description, so parent row indices stay
    // valid in the new table.
    m_fileRows.parent = parent;
    m_fileRows.firstRow = parentRows;
    m_fileRows.rowCount = k;
    m_fileRows.rows = nullptr;
    // Rows past 64 would alias the table's dirty and used bits.
    if (uint64_t(parentRows) + k > CShaderParamBlock::kMaxRows) {
        m_fileRows.rowCount = 0;
        return false;
    }
    // Without new rows the current table stays in use, and the block holds just two arrays of
    // 8-byte pointers, 16 bytes per texture item.
    if (k == 0) {
        if (m != 0) {
            m_block = static_cast<uint8_t*>(m_allocator->allocateZero(16 * uint64_t(m), generalShaderTag()));
            if (m_block == nullptr)
                return false;
            m_textures = reinterpret_cast<CResource**>(m_block);
            m_bindings = reinterpret_cast<const S_TEXTURE_DATA**>(m_block + 8 * uint64_t(m));
            m_itemCount = m;
        }
        return true;
    }
    const uint64_t rowTableBytes = 16 * uint64_t(k);
    const uint64_t tableBytes = 112 * (uint64_t(parentRows) + k + 1);
    // With two file rows, three parent rows, 64 data bytes and one texture this is 32 + 672 + 64 +
    // 16 = 784, so the data starts at 704, the textures at 768 and the bindings at 776.
    const uint64_t total = rowTableBytes + tableBytes + dataBytes + 16 * uint64_t(m);
    // The memory has to come back zeroed: exchange and the destructor take a nonnull texture
    // pointer for a held reference.
    m_block = m_allocator != nullptr ? static_cast<uint8_t*>(m_allocator->allocateZero(total, generalShaderTag())) : nullptr;
    if (m_block == nullptr) {
        m_fileRows.rowCount = 0;
        return false;
    }
    auto* rowTable = reinterpret_cast<S_PARAM_ROW_DESC*>(m_block);
    uint8_t* tableMemory = m_block + rowTableBytes;
    uint8_t* data = tableMemory + tableBytes;
    m_textures = reinterpret_cast<CResource**>(data + dataBytes);
    m_bindings = reinterpret_cast<const S_TEXTURE_DATA**>(data + dataBytes + 8 * uint64_t(m));
    m_itemCount = m;
    for (uint32_t i = 0; i < k; ++i) {
        const S_SHADER_DEFAULT_ENTRY* entry = m_file->getDefaultEntry(selected[i]);
        // The name is not copied but points into the file's entry, so the file data must outlive
        // the table.
        rowTable[i].name = reinterpret_cast<const char*>(entry) + entry->nameOffset;
        rowTable[i].stageMask = generalStageMask(entry->flags);
        rowTable[i].type = int8_t(entry->kind & 0xFF);
        rowTable[i].elementCount = uint16_t(entry->count & 0xFFFF);
    }
    // The description is completed before construct receives it.
    m_fileRows.rows = rowTable;
    CShaderParamBlock* table = CShaderParamBlock::construct(tableMemory, &m_fileRows);
    m_ownTable = table;
    for (uint32_t i = 0; i < k; ++i) {
        const S_SHADER_DEFAULT_ENTRY* entry = m_file->getDefaultEntry(selected[i]);
        const uint32_t row = parentRows + i;
        const uint32_t count = entry->count & 0xFFFF;
        const uint32_t size = dataAreaSize(entry->kind, count);
        // The data pointer moves on only for rows that own memory, so an entry of size 0 leaves no
        // gap.
        if (size != 0) {
            table->bindArraySource(row, data, size);
            data += roundGeneralSize(size);
        }
        // A value offset of 0 means the entry has no initial value, and no setter is called for
        // the row.
        if (entry->valueOffset != 0)
            setGeneralInitialValue(table, row, entry->kind, count,
                                   reinterpret_cast<const uint8_t*>(entry) + entry->valueOffset);
    }
    return true;
}

void CGeneralShader::apply() {
    if (m_file != nullptr && m_bindings != nullptr) {
        // A negative current pass is treated as pass 0.
        const uint32_t pass = uint32_t(std::max(m_currentPass, 0));
        for (uint32_t i = 0; i < m_itemCount; ++i) {
            const S_SHADER_TEXTURE_ITEM* item = m_file->getTextureItem(i);
            // The test for pass > 31 comes before the shift, which is undefined for 32 or more. An
            // item is bound only if its bit for this pass is set, so pass 1 needs 0x2; an item
            // with a fixed slot of 0 or more also needs flag 0x100.
            if (item == nullptr || pass > 31 || (item->flags & (1u << pass)) == 0 || (item->bindFlags & 0x30) != 0 ||
                (item->flags & 0x200) != 0 || (item->slot >= 0 && (item->flags & 0x100) == 0))
                continue;
            if (item->firstKind == 0)
                continue;
            const int32_t entry = getRegisterEntry(uint32_t(item->firstKind));
            // An item whose kind has no register gives a negative entry and is passed over. The
            // record may be null here if no texture was set.
            if (entry >= 0)
                setPixelTextureEntry(uint32_t(entry), m_bindings[i]);
        }
    }
    CShader::apply();
}

void CGeneralShader::exchange(uint32_t item, const S_TEXTURE_DATA* binding, CResource* texture) {
    m_bindings[item] = binding;
    // The new reference is taken before the old one is released, so setting the same texture again
    // cannot destroy it in between. The record is a plain pointer without a count of its own.
    if (texture != nullptr)
        texture->addRef();
    if (m_textures[item] != nullptr)
        m_textures[item]->release();
    m_textures[item] = texture;
}

void CGeneralShader::setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) {
    if (m_file == nullptr || m_bindings == nullptr)
        return;
    // There is no early exit: every item whose first or second kind matches gets the texture, each
    // with its own reference.
    for (uint32_t i = 0; i < m_itemCount; ++i) {
        const S_SHADER_TEXTURE_ITEM* item = m_file->getTextureItem(i);
        if (item != nullptr && (uint32_t(item->firstKind) == usageKind || uint32_t(item->secondKind) == usageKind))
            exchange(i, binding, texture);
    }
}

bool CGeneralShader::setTextureByName(const char* name, CResource* texture, const S_TEXTURE_DATA* record) {
    if (m_file == nullptr || m_bindings == nullptr || name == nullptr)
        return false;
    for (uint32_t i = 0; i < m_itemCount; ++i) {
        const S_SHADER_TEXTURE_ITEM* item = m_file->getTextureItem(i);
        if (item != nullptr && std::strcmp(item->name(), name) == 0) {
            // A null texture clears the record too, so no record stays behind without its owner.
            // Clearing still returns true, as the result only says whether the name was found; the
            // first match ends the search.
            exchange(i, texture != nullptr ? record : nullptr, texture);
            return true;
        }
    }
    return false;
}

bool CGeneralShader::setTextureFromSet(const char* name, CDX11TexContext* set, int32_t index) {
    if (m_file == nullptr || m_bindings == nullptr || name == nullptr)
        return false;
    for (uint32_t i = 0; i < m_itemCount; ++i) {
        const S_SHADER_TEXTURE_ITEM* item = m_file->getTextureItem(i);
        if (item != nullptr && std::strcmp(item->name(), name) == 0) {
            // The set itself is the counted resource, which keeps it alive while the item points
            // at one of its entries. A null set clears the item.
            exchange(i, set != nullptr ? set->getEntry(index) : nullptr, set);
            return true;
        }
    }
    return false;
}

} // namespace vxgl
