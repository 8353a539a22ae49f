// The process-wide factories of shader accessories. Every accessory kind has one creator, found by
// the accessory record's name; the creators form one list sorted by name hash (ascending,
// unsigned), built during start-up and only read afterwards. A creator says how many parameter rows
// and how many bytes its accessory needs for a record, and constructs the accessory in place inside
// the shader's memory block.
#pragma once

#include <cstdint>

namespace vxgl {

class CShaderAccessory;
class CShaderFile;
struct S_SHADER_ACCESSORY_RECORD;

class CShaderAccessoryCreator {
public:
    // Links the creator into the list in front of the first creator whose hash is not lower.
    explicit CShaderAccessoryCreator(const char* name);
    // Unlinks the creator when it is in the list.
    virtual ~CShaderAccessoryCreator();
    CShaderAccessoryCreator(const CShaderAccessoryCreator&) = delete;
    CShaderAccessoryCreator& operator=(const CShaderAccessoryCreator&) = delete;

    // Parameter rows the accessory appends to the shader's own table.
    virtual uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const;
    // The name the framework's shader registry calls getParameterSize by.
    uint32_t getParameterCount(const S_SHADER_ACCESSORY_RECORD* record) const { return getParameterSize(record); }
    // Bytes of the accessory object; 0: no accessory is made for the record.
    virtual uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const;
    virtual CShaderAccessory* create(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile* file);
    // Constructs the accessory at memory and reads its options; null when it cannot be made.
    virtual CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                        const CShaderFile* file);

    uint32_t getNameHash() const { return m_nameHash; }
    const char* getName() const { return m_name; }
    CShaderAccessoryCreator* getNext() const { return m_next; }

    // The creator of the record's name (hash, then the name byte for byte); null when none.
    static CShaderAccessoryCreator* findForRecord(const S_SHADER_ACCESSORY_RECORD* record);
    static CShaderAccessoryCreator* getHead();

private:
    uint32_t m_nameHash;
    const char* m_name;
    CShaderAccessoryCreator* m_next = nullptr;
};

// The record's name: the bytes behind its options.
const char* getAccessoryRecordName(const S_SHADER_ACCESSORY_RECORD* record);

} // namespace vxgl
