// The accessory base and the chain operations over the accessories of one shader.
#include "vxgl/shader/ShaderAccessory.h"

#include <cstring>

#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

// Runs the accessories of one shader as a linked chain built inside a single block of caller
// memory. accessoryChainCreate turns records into objects through the registered creators and
// links them in record order; the other chain functions start at a head and pass one call down the
// getNext links. The chain does not own its memory: accessoryChainDelete runs the destructors and
// leaves the block alone. Name lookup compares hashes before text, so a differing hash costs no
// string compare.
bool CShaderAccessory::isNamed(const char* name, uint32_t hash) const {
    return m_record != nullptr && name != nullptr && hash == m_record->nameHash &&
           std::strcmp(name, m_record->name()) == 0;
}

// Places one accessory's rows behind its parent's: a parent with firstRow 4 and rowCount 3 gives
// firstRow 7. Parent and rows are kept as pointers, so both must live as long as own is in use.
const S_PARAM_SET_DESC* CShaderAccessory::chainRows(S_PARAM_SET_DESC& own, const S_PARAM_SET_DESC* parent,
                                                    uint32_t rowCount, const S_PARAM_ROW_DESC* rows) {
    own.parent = parent;
    own.firstRow = parent != nullptr ? parent->firstRow + parent->rowCount : 0;
    own.rowCount = rowCount;
    own.rows = rows;
    return &own;
}

bool accessoryChainCreate(void* memory, const CShaderFile* file, uint32_t extraCount,
                          const S_SHADER_ACCESSORY_RECORD* const* extra, uint32_t* made) {
    auto* at = static_cast<uint8_t*>(memory);
    CShaderAccessory* previous = nullptr;
    uint32_t count = 0;
    const uint32_t fileCount = file != nullptr ? file->getAccessoryCount() : 0;
    bool ok = true;
    for (uint32_t n = 0; n < fileCount + extraCount && ok; ++n) {
        // File records come first, then the extra ones: with fileCount 2, n = 3 reads extra[1].
        const S_SHADER_ACCESSORY_RECORD* record = n < fileCount ? file->getAccessory(n) : extra[n - fileCount];
        CShaderAccessoryCreator* creator = CShaderAccessoryCreator::findForRecord(record);
        // A record without a creator, or with size 0, is skipped and is no failure; a null result
        // from create ends the build.
        if (creator == nullptr)
            continue;
        const uint32_t size = creator->getAccessorySize(record);
        if (size == 0)
            continue;
        CShaderAccessory* accessory = creator->create(at, record, file);
        if (accessory == nullptr) {
            ok = false;
            break;
        }
        if (previous != nullptr)
            previous->setNext(accessory);
        accessory->link(nullptr, record);
        previous = accessory;
        ++count;
        // The block must hold the sum of the rounded sizes, not of the raw ones.
        at += roundAccessorySize(size);
    }
    // Written on failure too: the accessories counted here stay constructed in the block.
    if (made != nullptr)
        *made = count;
    return ok && count > 0;
}

const S_PARAM_SET_DESC* accessoryChainReserve(CShaderAccessory* head, const S_PARAM_SET_DESC* description) {
    for (CShaderAccessory* a = head; a != nullptr; a = a->getNext())
        description = a->chainParameterDescription(description);
    return description;
}

uint32_t accessoryChainCollect(CShaderAccessory* head, CShaderParamBlock* tables[4], IMemoryAllocator* allocator) {
    uint32_t count = 0;
    for (CShaderAccessory* a = head; a != nullptr; a = a->getNext()) {
        CShaderParamBlock* table = a->getSharedParameterTable(allocator);
        if (table == nullptr)
            continue;
        // Only four tables are stored, but counting goes on: five tables return 5.
        if (count < 4)
            tables[count] = table;
        ++count;
    }
    return count;
}

void accessoryChainDelete(CShaderAccessory* head) {
    for (CShaderAccessory* a = head; a != nullptr;) {
        // The link is read first because the destructor ends the object's lifetime.
        CShaderAccessory* next = a->getNext();
        a->~CShaderAccessory();
        a = next;
    }
}

CShaderAccessory* accessoryChainFind(CShaderAccessory* head, const char* name) {
    if (name == nullptr)
        return nullptr;
    const uint32_t hash = hashShaderName(name);
    for (CShaderAccessory* a = head; a != nullptr; a = a->getNext()) {
        if (a->isNamed(name, hash))
            return a;
    }
    return nullptr;
}

bool accessoryChainPrepare(CShaderAccessory* head, CShader* shader) {
    for (CShaderAccessory* a = head; a != nullptr; a = a->getNext()) {
        // The first refusal stops the walk; accessories before it have already had their onAttach
        // call.
        if (!a->onAttach(shader))
            return false;
    }
    return true;
}

bool accessoryChainValidate(CShaderAccessory* head, CShader* shader) {
    for (CShaderAccessory* a = head; a != nullptr; a = a->getNext()) {
        if (!a->begin(shader))
            return false;
    }
    return true;
}

void accessoryChainApply(CShaderAccessory* head, CShader* shader) {
    for (CShaderAccessory* a = head; a != nullptr; a = a->getNext())
        a->applyTextures(shader);
}

void accessoryChainFinish(CShaderAccessory* head, CShader* shader) {
    for (CShaderAccessory* a = head; a != nullptr; a = a->getNext())
        a->end(shader);
}

void accessoryChainRegisterTextureSlots(CShaderAccessory* head, CShader* shader) {
    for (CShaderAccessory* a = head; a != nullptr; a = a->getNext())
        a->onTextureSlotsRegistered(shader);
}

void accessoryChainSetObjectParams(CShaderAccessory* head, int32_t kind, const S_TEXTURE_DATA* binding,
                                   CResource* texture, CShader* shader) {
    for (CShaderAccessory* a = head; a != nullptr; a = a->getNext())
        a->setTexture(kind, binding, texture, shader);
}

} // namespace vxgl
