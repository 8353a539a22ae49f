// The multi-BRDF shader: atlas loading from the shader file, BRDF slot filling, the atlas texture
// binding and the variant words of its parameter sets.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/material/MultiBRDFData.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

namespace {

// Draws with several BRDFs from one atlas, chosen by a count and an index array in the shader's
// own parameter table. Slot preparation loads the atlas and ties four table rows to member arrays;
// refreshBrdfSlots later copies the chosen records into those arrays. Each apply refreshes the
// slots, settles the variant words, binds the atlas texture and then hands over to the base class.
// The name methods and bindParameterList let records be listed and chosen by name, and
// bindParameterList writes the resulting indices straight into the caller's list.
constexpr const char* kIndexParameter = "MBIdx";
constexpr const char* kNameParameter = "MBName";

// Reads the element's bits as they are, without conversion. The caller must have checked that the
// table has the row.
int32_t rowInt(const CShaderParamBlock* table, uint32_t row, uint32_t element) {
    int32_t value = 0;
    std::memcpy(&value, table->row(row).elements() + 4 * element, 4);
    return value;
}

// The parameter a defaults entry names.
bool namesParameter(const void* record, const char* name) {
    // The name offset counts from the start of the entry itself, and 0 stands for no name.
    const auto* entry = static_cast<const S_SHADER_DEFAULT_ENTRY*>(record);
    return record != nullptr && entry->nameOffset != 0 &&
           std::strcmp(reinterpret_cast<const char*>(record) + entry->nameOffset, name) == 0;
}

S_SHADER_PARAMETER_LIST_ENTRY* findListEntry(S_SHADER_PARAMETER_LIST* list, const char* name) {
    for (uint32_t i = 0; i < list->count; ++i) {
        const char* entryName = list->entries[i].name;
        if (entryName != nullptr && std::strcmp(entryName, name) == 0)
            return &list->entries[i];
    }
    return nullptr;
}

// The value words of a parameter list entry, laid out as a model's parameter record: the value's
// byte size at byte 0, its element count in the upper half of the word at byte 12 and a pointer to
// the value (the text of a text entry) at byte 24.
uint32_t listEntryBytes(const S_SHADER_PARAMETER_LIST_ENTRY& entry) {
    uint32_t bytes = 0;
    std::memcpy(&bytes, entry.unused0, 4);
    return bytes;
}
uint32_t listEntryCount(const S_SHADER_PARAMETER_LIST_ENTRY& entry) {
    uint16_t count = 0;
    // The upper half of a little-endian word lies two bytes in: a word of 0x00030000 gives a count
    // of 3.
    std::memcpy(&count, entry.unused12 + 2, 2);
    return count;
}
void* listEntryValue(const S_SHADER_PARAMETER_LIST_ENTRY& entry) {
    void* value = nullptr;
    std::memcpy(&value, entry.unused24, sizeof value);
    return value;
}

} // namespace

CMultiBRDFShader::~CMultiBRDFShader() {
    if (m_brdfData != nullptr)
        m_brdfData->release();
    m_brdfData = nullptr;
}

bool CMultiBRDFShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // The atlas is loaded once and kept over later calls. A missing or unreadable block does not
    // fail the preparation; m_brdfData stays null and the other methods test for that.
    if (m_brdfData == nullptr && m_file != nullptr) {
        uint64_t size = 0;
        if (const uint8_t* block = m_file->getBrdfAtlasBlock(&size)) {
            // Names are read whenever the block carries them: a block without a name block simply
            // gives none.
            CByteArrayInputStream stream;
            stream.setBuffer(block, 0, size);
            m_brdfData = CMultiBRDFData::read(&stream, size, getGraphicsDevice(), m_allocator, true);
        }
    }
    CShaderParamBlock* table = m_ownTable;
    if (table == nullptr || table->rowCount < kRows)
        return true;
    // These rows draw on the member arrays, which is why refreshBrdfSlots writes the arrays and
    // marks the rows dirty instead of calling setters. The arrays must therefore live as long as
    // the table uses them.
    table->bindArraySource(ROW_OFFSETS, m_brdfOffsets, sizeof m_brdfOffsets);
    table->bindArraySource(ROW_SIZES, m_brdfSizes, sizeof m_brdfSizes);
    table->bindArraySource(ROW_SCALES, m_brdfScales, sizeof m_brdfScales);
    table->bindArraySource(ROW_AMBIENTS, m_brdfAmbients, sizeof m_brdfAmbients);
    float dirt = 0.0f;
    std::memcpy(&dirt, table->row(ROW_DIRT).elements(), 4);
    if (dirt != 1.0f)
        table->setFloat(ROW_DIRT, 1.0f);
    const int32_t zeros[kMaxBrdfs] = {};
    // The starting state is one BRDF with index 0, so the first refresh puts record 0 in slot 0.
    table->setInt(ROW_COUNT, 1);
    table->setIntArray(ROW_INDICES, 0, kMaxBrdfs, zeros);
    // Forces the next refresh to fill the slots even if count and indices equal those of the last
    // fill.
    m_brdfFilled = false;
    return true;
}

void CMultiBRDFShader::registerTextureSlots(S_TEXTURE_REGISTER_MAP& map) {
    CShader::registerTextureSlots(map);
    if (m_textureBlock == nullptr)
        return;
    const S_TEXTURE_SLOT_ENTRY* entries = m_textureBlock->entries();
    // The search runs to the end, so the last entry with the atlas code decides. Without a match
    // the slot keeps its earlier value, and apply checks its range before use.
    for (uint32_t i = 0; i < m_textureBlock->entryCount; ++i) {
        if (entries[i].firstCode == kAtlasTextureCode)
            m_brdfTextureSlot = entries[i].slot;
    }
}

// Brings arrays and set word 0 in line with the count and indices in the table. It is cheap to
// call repeatedly, because an unchanged request returns after the comparison.
void CMultiBRDFShader::refreshBrdfSlots() {
    CShaderParamBlock* table = m_ownTable;
    if (m_brdfData == nullptr || table == nullptr || table->rowCount < kRows)
        return;
    const int32_t requested = rowInt(table, ROW_COUNT, 0);
    int32_t indices[kMaxBrdfs];
    for (uint32_t s = 0; s < kMaxBrdfs; ++s)
        indices[s] = rowInt(table, ROW_INDICES, s);
    if (m_brdfFilled && requested == m_filledCount &&
        std::equal(indices, indices + kMaxBrdfs, m_filledIndices))
        return;
    m_brdfFilled = true;
    // The count is remembered as requested, before clamping, since the comparison above also uses
    // the raw value.
    m_filledCount = requested;
    std::copy(indices, indices + kMaxBrdfs, m_filledIndices);

    // A request of -3 gives 0 slots and one above kMaxBrdfs gives kMaxBrdfs, so the loop below
    // stays inside the arrays. Word 0 of the live set carries this clamped number.
    const uint32_t n = uint32_t(std::clamp(requested, 0, int32_t(kMaxBrdfs)));
    if (readParameterSetWord(m_liveSet, 0) != int32_t(n))
        writeLiveParameterSetWord(0, int32_t(n));
    for (uint32_t s = 0; s < n; ++s) {
        // A negative index reads as a large one: no record.
        const S_BRDF_RECORD* record = m_brdfData->recordAt(uint32_t(indices[s]));
        if (record != nullptr) {
            std::copy(record->offset, record->offset + 4, m_brdfOffsets[s]);
            std::copy(record->size, record->size + 4, m_brdfSizes[s]);
            // A record supplies three scale values; the slot's fourth component is not touched
            // here, while the branch without a record sets it to 1.
            std::copy(record->scale, record->scale + 3, m_brdfScales[s]);
            std::copy(record->ambient, record->ambient + 4, m_brdfAmbients[s]);
        } else {
            // An index without a record gets zero size, scale and ambient, so nothing of the
            // slot's former BRDF remains in those rows. The offsets are left as they were.
            std::fill(m_brdfSizes[s], m_brdfSizes[s] + 4, 0.0f);
            const float scale[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            std::copy(scale, scale + 4, m_brdfScales[s]);
            std::fill(m_brdfAmbients[s], m_brdfAmbients[s] + 4, 0.0f);
        }
    }
    // Relies on the four row numbers being consecutive, from ROW_OFFSETS to ROW_AMBIENTS. Just the
    // first n elements are marked, as slots beyond them were not written.
    for (uint32_t row = ROW_OFFSETS; row <= ROW_AMBIENTS && n != 0; ++row)
        table->markRangeDirty(row, 0, n);
}

// Gives -1 when the material has no texture for the code, otherwise 0 or 1. With the layout flag
// set the answer is 1 at once; without it, the texture's coordinate set is compared with that of
// the first primary texture, or with 0 if there is none. A texture on set 1 beside a first texture
// on set 0 gives 1.
int32_t CMultiBRDFShader::variantWord(uint32_t code) const {
    const S_MATERIAL_TEXTURE_LIST_ENTRY* entry = findMaterialTexture(m_textureList, code);
    if (entry == nullptr)
        return -1;
    constexpr uint32_t kLayoutPresent = 1u << 8;
    if ((m_tablePresence & kLayoutPresent) != 0 && (m_textureLayout.flags & 8u) != 0)
        return 1;
    const uint32_t reference = m_textureList.primaryCount != 0 ? m_textureList.entries[0].coordinateSet : 0;
    return entry->coordinateSet != reference ? 1 : 0;
}

void CMultiBRDFShader::apply() {
    // Comes first because it may write word 0 of the live set, which has to be in place before the
    // set is committed and the technique chosen.
    refreshBrdfSlots();
    if (m_file != nullptr && m_file->getParameterSetCount() > 1) {
        if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
            commitParameterSet();
        refreshTechnique();
        updateTextureBindings();
        // Codes and words are paired by position: the second variant's code decides word 2, the
        // first variant's code word 1.
        const uint32_t codes[2] = {kSecondVariantCode, kFirstVariantCode};
        const uint32_t words[2] = {2, 1};
        for (int k = 0; k < 2; ++k) {
            const int32_t value = variantWord(codes[k]);
            if (value != readParameterSetWord(m_liveSet, words[k]))
                writeLiveParameterSetWord(words[k], value);
        }
        // The loop may have changed words 1 and 2, so commit, technique and bindings are gone
        // through again; otherwise the draw would use the technique chosen for the old words.
        if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
            commitParameterSet();
        refreshTechnique();
        updateTextureBindings();
    }
    // Stays null without an atlas or with an empty texture set, and the atlas slot is then given
    // null.
    const S_TEXTURE_DATA* view = nullptr;
    if (m_brdfData != nullptr) {
        CDX11TexContext* texture = m_brdfData->getTexture();
        if (texture != nullptr && texture->getCount() > 0)
            view = texture->getEntries()[0];
    }
    if (m_brdfTextureSlot >= 0 && m_brdfTextureSlot < int32_t(kPixelTextureSlots))
        setPixelTextureEntry(uint32_t(m_brdfTextureSlot), view);
    refreshBrdfSlots();
    CShader::apply();
}

uint32_t CMultiBRDFShader::getNameCount(const void* record) {
    if (namesParameter(record, kIndexParameter))
        return m_brdfData != nullptr ? m_brdfData->recordCount() : 0;
    return CShader::getNameCount(record);
}

// Returns the name's length without its NUL, even when the buffer is too small, so a caller can
// learn the size it needs. A 5-letter name needs size 6; with size 5 the result is 5 and the
// buffer holds an empty string. With size 0 the destination is not touched.
uint32_t CMultiBRDFShader::getNameAt(char* destination, uint32_t size, const void* record, uint32_t n) {
    if (!namesParameter(record, kIndexParameter))
        return CShader::getNameAt(destination, size, record, n);
    if (size > 0)
        destination[0] = '\0';
    if (m_brdfData == nullptr || n >= m_brdfData->recordCount())
        return 0;
    if (m_brdfData->hasNames()) {
        const uint32_t length = m_brdfData->nameLength(n);
        if (length < size)
            std::memcpy(destination, m_brdfData->nameAt(n), length + 1);
        return length;
    }
    // Without names the record number serves as the name. Digits come out lowest first, so 120 is
    // stored as 0, 2, 1 and reversed below; the do loop makes 0 give one digit. A 32-bit number
    // has at most 10 digits, so 12 places are enough.
    char digits[12];
    uint32_t length = 0;
    uint32_t value = n;
    do {
        digits[length++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (length >= size)
        return length;
    for (uint32_t i = 0; i < length; ++i)
        destination[i] = digits[length - 1 - i];
    destination[length] = '\0';
    return length;
}

// Line k of the name text selects the record for index k. The result goes through the list's own
// pointer, so the caller's index array changes; a line that matches no record leaves its index
// alone.
void CMultiBRDFShader::bindParameterList(S_SHADER_PARAMETER_LIST* list) {
    CShader::bindParameterList(list);
    if (list == nullptr || m_brdfData == nullptr || !m_brdfData->hasNames())
        return;
    S_SHADER_PARAMETER_LIST_ENTRY* indexEntry = findListEntry(list, kIndexParameter);
    S_SHADER_PARAMETER_LIST_ENTRY* nameEntry = findListEntry(list, kNameParameter);
    if (indexEntry == nullptr || nameEntry == nullptr)
        return;
    auto* indices = static_cast<int32_t*>(listEntryValue(*indexEntry));
    const auto* text = static_cast<const char*>(listEntryValue(*nameEntry));
    if (indices == nullptr || text == nullptr)
        return;
    // The index array holds at most its byte size in elements; the text ends at its byte size or
    // at a NUL, whichever comes first.
    const uint32_t slots = std::min({listEntryCount(*indexEntry), listEntryBytes(*indexEntry) / 4, kMaxBrdfs});
    const uint32_t textBytes = listEntryBytes(*nameEntry);
    const char* end = static_cast<const char*>(std::memchr(text, '\0', textBytes));
    const std::string_view all(text, end != nullptr ? size_t(end - text) : textBytes);
    // Lines end at LF or at CR (a CR LF pair counts once).
    size_t at = 0;
    // findIndex needs a terminated string, which a view into the middle of the text cannot give.
    std::string line;
    // An empty line still uses up a slot: in "A", LF, LF, "B" the name B belongs to slot 2.
    for (uint32_t k = 0; k < slots && at < all.size(); ++k) {
        size_t stop = at;
        while (stop < all.size() && all[stop] != '\n' && all[stop] != '\r')
            ++stop;
        line.assign(all.substr(at, stop - at));
        const int32_t found = m_brdfData->findIndex(line.c_str());
        if (found >= 0)
            indices[k] = found;
        at = stop + 1;
        // For "Skin", CR, LF, "Cloth" the line stops at 4 and at becomes 5; the LF there is
        // skipped, so the next line starts at 6.
        if (stop < all.size() && all[stop] == '\r' && at < all.size() && all[at] == '\n')
            ++at;
    }
}

bool CMultiBRDFShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    using R = SetWordRule;
    // Word 0 is the BRDF count and words 1 and 2 are the variant words written by apply. The count
    // of 3 passed below must follow the length of this array.
    static constexpr S_SET_WORD_RULE rules[] = {{0, R::EqualUnlessBothMinusOneInWord2}, {1, R::Loose}, {2, R::Loose}};
    return parameterSetsMatch(a, b, parameterSetBytes(), rules, 3);
}

} // namespace vxgl
