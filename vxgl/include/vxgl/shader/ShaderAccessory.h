// Shader accessories: small objects that add one feature to any shader whose file names them. They
// live in the shader's own memory block behind the shader object and form a singly linked chain;
// the chain operations below call one operation on every accessory of a chain, from the head along
// the next links. Accessories never free memory: the shader's block goes back in one piece.
#pragma once

#include <cstdint>

namespace vxgl {

class CResource;
class CShader;
class CShaderFile;
class CShaderParamBlock;
class IMemoryAllocator;
struct S_PARAM_ROW_DESC;
struct S_PARAM_SET_DESC;
struct S_SHADER_ACCESSORY_RECORD;
struct S_TEXTURE_DATA;

class CShaderAccessory {
public:
    CShaderAccessory() = default;
    virtual ~CShaderAccessory() = default;
    CShaderAccessory(const CShaderAccessory&) = delete;
    CShaderAccessory& operator=(const CShaderAccessory&) = delete;

    // Answers the description the shader is set up with after this accessory's rows.
    virtual const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* description) {
        return description;
    }
    // A process-wide table shared by every shader using the accessory; null when none.
    virtual CShaderParamBlock* getSharedParameterTable(IMemoryAllocator* allocator) { return nullptr; }
    virtual bool onAttach(CShader* shader) { return true; }
    virtual bool begin(CShader* shader) { return true; }
    virtual void end(CShader* shader) {}
    virtual void applyTextures(CShader* shader) {}
    // Walked from registerTextureSlots, so it runs again on every register-map rebuild (a pass switch)
    // and not only once at set-up: an accessory's slot lookups stay valid for the map in use.
    virtual void onTextureSlotsRegistered(CShader* shader) {}
    virtual void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) {}
    // True when hash is the record's name hash and name equals the record's name.
    virtual bool isNamed(const char* name, uint32_t hash) const;

    // The names the framework's shader registry calls these operations by: declareParameters is
    // chainParameterDescription, apply is applyTextures, onBindVertexElements is
    // onTextureSlotsRegistered.
    const S_PARAM_SET_DESC* declareParameters(const S_PARAM_SET_DESC* chain) { return chainParameterDescription(chain); }
    void apply(CShader* shader) { applyTextures(shader); }
    void onBindVertexElements(CShader* shader) { onTextureSlotsRegistered(shader); }

    CShaderAccessory* getNext() const { return m_next; }
    const S_SHADER_ACCESSORY_RECORD* getRecord() const { return m_record; }
    void link(CShaderAccessory* next, const S_SHADER_ACCESSORY_RECORD* record) {
        m_next = next;
        m_record = record;
    }
    void setNext(CShaderAccessory* next) { m_next = next; }

protected:
    // For accessories that add rows: chains own behind parent and answers it.
    static const S_PARAM_SET_DESC* chainRows(S_PARAM_SET_DESC& own, const S_PARAM_SET_DESC* parent,
                                             uint32_t rowCount, const S_PARAM_ROW_DESC* rows);

private:
    CShaderAccessory* m_next = nullptr;
    const S_SHADER_ACCESSORY_RECORD* m_record = nullptr;
};

inline constexpr uint64_t roundAccessorySize(uint64_t size) {
    return (size + 15) & ~uint64_t(15);
}

// Builds the chain at memory from the file's records (file order), then the extra records. True
// when at least one accessory was made and none failed; made (optional) receives the number made,
// so a caller knows whether memory holds a chain head even after a failure.
bool accessoryChainCreate(void* memory, const CShaderFile* file, uint32_t extraCount,
                          const S_SHADER_ACCESSORY_RECORD* const* extra, uint32_t* made = nullptr);
const S_PARAM_SET_DESC* accessoryChainReserve(CShaderAccessory* head, const S_PARAM_SET_DESC* description);
// Stores the first four shared tables; answers how many accessories answered one.
uint32_t accessoryChainCollect(CShaderAccessory* head, CShaderParamBlock* tables[4], IMemoryAllocator* allocator);
void accessoryChainDelete(CShaderAccessory* head);
CShaderAccessory* accessoryChainFind(CShaderAccessory* head, const char* name);
bool accessoryChainPrepare(CShaderAccessory* head, CShader* shader);
bool accessoryChainValidate(CShaderAccessory* head, CShader* shader);
void accessoryChainApply(CShaderAccessory* head, CShader* shader);
void accessoryChainFinish(CShaderAccessory* head, CShader* shader);
void accessoryChainRegisterTextureSlots(CShaderAccessory* head, CShader* shader);
void accessoryChainSetObjectParams(CShaderAccessory* head, int32_t kind, const S_TEXTURE_DATA* binding,
                                   CResource* texture, CShader* shader);

} // namespace vxgl
