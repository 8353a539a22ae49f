// The creator list: one head pointer, creators linked in ascending order of name hash.
#include "vxgl/shader/ShaderAccessoryCreator.h"

#include <cstring>

#include "vxgl/shader/ShaderFile.h"

namespace vxgl {

namespace {

// Keeps the accessory creators in one intrusive list that their constructors join and their
// destructors leave. findForRecord walks it by name hash and then by name to pick the creator for
// a shader's record. The list does no locking of its own.
CShaderAccessoryCreator* g_accessoryCreatorHead = nullptr;

} // namespace

CShaderAccessoryCreator::CShaderAccessoryCreator(const char* name)
    : m_nameHash(hashShaderName(name)), m_name(name) {
    // Walking the address of each link lets the head and inner positions share one insertion path.
    // The walk stops at an equal hash, so a newer creator goes before older ones with the same
    // hash and is found first.
    CShaderAccessoryCreator** at = &g_accessoryCreatorHead;
    while (*at != nullptr && (*at)->m_nameHash < m_nameHash)
        at = &(*at)->m_next;
    m_next = *at;
    *at = this;
}

CShaderAccessoryCreator::~CShaderAccessoryCreator() {
    for (CShaderAccessoryCreator** at = &g_accessoryCreatorHead; *at != nullptr; at = &(*at)->m_next) {
        if (*at == this) {
            *at = m_next;
            break;
        }
    }
}

uint32_t CShaderAccessoryCreator::getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const {
    return 0;
}

// Zero makes accessoryChainCreate skip the record, so a creator that builds something has to
// report a size.
uint32_t CShaderAccessoryCreator::getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const {
    return 0;
}

CShaderAccessory* CShaderAccessoryCreator::create(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                  const CShaderFile* file) {
    return construct(memory, record, file);
}

CShaderAccessory* CShaderAccessoryCreator::construct(void*, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) {
    return nullptr;
}

CShaderAccessoryCreator* CShaderAccessoryCreator::getHead() {
    return g_accessoryCreatorHead;
}

CShaderAccessoryCreator* CShaderAccessoryCreator::findForRecord(const S_SHADER_ACCESSORY_RECORD* record) {
    if (record == nullptr)
        return nullptr;
    const char* name = getAccessoryRecordName(record);
    for (CShaderAccessoryCreator* c = g_accessoryCreatorHead; c != nullptr; c = c->m_next) {
        // Ascending order allows the early exit: looking for 15 among 10, 20, 30 ends at 20.
        if (c->m_nameHash > record->nameHash)
            return nullptr;
        if (c->m_nameHash == record->nameHash && std::strcmp(c->m_name, name) == 0)
            return c;
    }
    return nullptr;
}

const char* getAccessoryRecordName(const S_SHADER_ACCESSORY_RECORD* record) {
    return record->name();
}

} // namespace vxgl
