// The shader system as far as the framework's terrain shader needs it: shader files with their
// declared accessories, the accessory creators that size them, the engine shader base with the
// virtual slots the terrain shader and the shader decorator override, and the accessory list a
// decorator runs beside its shader. Until the shader system exists the base slots do no drawing:
// each logs itself to the stand-in log and answers what a test set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxgl/file/Stream.h"

namespace vxgl {

class CShaderParamBlock;

struct S_SHADER_ACCESSORY_DECL {
    std::string name;
    bool required = false;
};

// A shader parameter declared by a shader class beside those of its file.
struct S_SHADER_PARAM_DECL {
    const char* name;
    uint32_t code;
};
struct S_SHADER_PARAM_DECL2 {
    const char* name;
    uint32_t a;
    uint32_t b;
};
struct S_SHADER_EXTRA_DECL {
    const S_SHADER_PARAM_DECL* first;
    uint32_t firstCount;
    uint32_t secondCount;
    const S_SHADER_PARAM_DECL2* second;
};

class CShaderFile : public CResource {
public:
    // What the file declares.
    std::vector<S_SHADER_ACCESSORY_DECL> accessories;
    uint32_t parameterCount = 0;
    // Entries of the optional table of 16-bit values (0: none).
    uint32_t tableEntries = 0;
    bool suitable = true;

    void destroySelf() override { delete this; }
    // The shader system's suitability test.
    bool isSuitable() const { return suitable; }

    // Reads a shader file from stream; null when there is no reader or it fails.
    static CShaderFile* load(IInputStream* stream, IMemoryAllocator* allocator, IMemoryAllocator* second);
};

using ShaderFileReader = CShaderFile* (*)(IInputStream* stream, IMemoryAllocator* allocator);
// The reader of shader files (null: none yet).
void setShaderFileReader(ShaderFileReader reader);

struct S_ACCESSORY_CREATOR {
    uint32_t parameterCount;
    uint32_t storageBytes;
};
void registerShaderAccessoryCreator(const std::string& name, const S_ACCESSORY_CREATOR& creator);
void clearShaderAccessoryCreators();
// Storage of the file's accessories (each rounded up to 16 bytes) and their parameter count plus
// the file's own. False when a required accessory has no creator.
bool measureShaderResources(const CShaderFile& file, uint64_t* storage, uint32_t* parameterCount);
// Bytes of a parameter block of count parameters.
uint64_t shaderParameterStorageSize(uint32_t count);

// The engine shader. Objects are built inside one block from an allocator (with their parameter
// storage behind them) and give the block back at their last release.
class CShader : public CResource {
public:
    static constexpr uint32_t kStatePreparing = 0x800;
    static constexpr uint32_t kStateReady = 0x4;
    static constexpr uint32_t kTableCount = 6;

    ~CShader() override;
    void destroySelf() override;
    void setBlockAllocator(IMemoryAllocator* allocator) { m_blockAllocator = allocator; }

    virtual bool slot11();
    virtual void slot13();
    virtual void slot23();
    virtual int32_t slot29();
    virtual void slot34();
    virtual int32_t slot45();
    virtual void slot46();
    virtual bool slot55();

    // The two preparation steps the decorator's slot 23 runs first.
    void prepareFirst();
    void prepareSecond();

    bool setup(void* device, IMemoryAllocator* allocator, CShaderFile* file, void* parameterBlock,
               const S_SHADER_EXTRA_DECL* extra, uint32_t valueCount, const uint32_t* values, void* const* tables,
               void* accessoryContext);
    bool createResources();

    uint32_t getStateFlags() const { return m_stateFlags; }
    void setStateFlags(uint32_t flags) { m_stateFlags = flags; }
    uint32_t getValueCount() const { return m_valueCount; }
    const uint32_t* getValues() const { return m_values; }
    const S_SHADER_EXTRA_DECL* getExtraDeclaration() const { return m_extra; }
    bool hasResources() const { return m_resources; }

    // Answers of the base slots and of setup (tests).
    static void setSlotResults(bool slot11, int32_t slot45, bool slot55, bool setupResult);

    // What the shader state manager reads of a bound shader: its own parameter table, its four
    // stage parameter tables, its usage mask of the general block (from its shader file; 0 without
    // one) and its light configuration (words 1 to 4: the light counts; null when it has none).
    CShaderParamBlock* getParameterTable() const { return m_parameterTable; }
    CShaderParamBlock* getStageParameterTable(uint32_t n) const { return n < 4 ? m_stageTables[n] : nullptr; }
    uint64_t getGeneralUsageMask() const { return m_generalUsage; }
    const int32_t* getLightConfiguration() const { return m_lightConfiguration; }
    void setParameterTable(CShaderParamBlock* table) { m_parameterTable = table; }
    void setStageParameterTable(uint32_t n, CShaderParamBlock* table) {
        if (n < 4)
            m_stageTables[n] = table;
    }
    void setGeneralUsageMask(uint64_t mask) { m_generalUsage = mask; }
    void setLightConfiguration(const int32_t* words) { m_lightConfiguration = words; }

protected:
    CShader() = default;
    // Logs "<prefix>.<what>".
    void log(const char* what) const;
    virtual const char* logPrefix() const { return "shader"; }

private:
    IMemoryAllocator* m_blockAllocator = nullptr;
    uint32_t m_stateFlags = 0;
    uint32_t m_valueCount = 0;
    uint32_t m_values[4] = {};
    const S_SHADER_EXTRA_DECL* m_extra = nullptr;
    bool m_resources = false;
    CShaderParamBlock* m_parameterTable = nullptr;
    CShaderParamBlock* m_stageTables[4] = {};
    uint64_t m_generalUsage = 0;
    const int32_t* m_lightConfiguration = nullptr;
};

// The accessories of a decorated shader, run beside the shader's slots.
class CShaderAccessoryList {
public:
    static constexpr uint32_t kMaxExtraValues = 4;

    CShaderAccessoryList();
    ~CShaderAccessoryList();
    // Reads the file's accessory declarations; answers false when that fails.
    bool readFromFile(const CShaderFile& file);
    // Extra values the accessories add (one per accessory here).
    uint32_t extraValueCount() const { return m_extraValues; }
    void extraValues(uint32_t* out) const;

    bool hook11();
    void hook13();
    void hook23();
    int32_t hook29();
    void hook34();
    bool hook45();
    void hook46();
    void hook55();

private:
    uint32_t m_extraValues = 0;
};

// A shader followed by an accessory list; its slots pair the shader's own with the list's hooks.
template <class T>
class CShaderDecorator final : public T {
public:
    CShaderDecorator() { this->setStateFlags(this->getStateFlags() & ~CShader::kStatePreparing); }

    CShaderAccessoryList& accessories() { return m_accessories; }

    bool slot11() override {
        const bool result = T::slot11();
        if (result)
            m_accessories.hook11();
        return result;
    }
    void slot13() override {
        m_accessories.hook13();
        T::slot13();
    }
    void slot23() override {
        this->prepareFirst();
        this->prepareSecond();
        this->setStateFlags(this->getStateFlags() | CShader::kStatePreparing);
        m_accessories.hook23();
        T::slot23();
        this->setStateFlags(this->getStateFlags() & ~CShader::kStatePreparing);
    }
    int32_t slot29() override { return m_accessories.hook29(); }
    void slot34() override {
        T::slot34();
        m_accessories.hook34();
    }
    int32_t slot45() override {
        const int32_t result = T::slot45();
        if (result != 0)
            m_accessories.hook45();
        return result;
    }
    void slot46() override {
        T::slot46();
        m_accessories.hook46();
    }
    bool slot55() override {
        const bool result = T::slot55();
        const uint32_t both = CShader::kStatePreparing | CShader::kStateReady;
        if (result && (this->getStateFlags() & both) == both)
            m_accessories.hook55();
        return result;
    }

private:
    // Destroyed before the shader, as the decorator's destructor requires.
    CShaderAccessoryList m_accessories;
};

// The blend-map terrain shader of the terrain subsystem: the engine shader with its terrain
// slots and four additions (58 to 61).
class CBlendMapTerrainShader : public CShader {
public:
    bool slot11() override;
    void slot13() override;
    void slot23() override;
    int32_t slot45() override;

    virtual void slot58() {}
    virtual int32_t slot59() { return 0; }
    virtual int32_t slot60() { return 1; }
    virtual int32_t slot61(bool flag) { return flag ? 2 : 1; }

protected:
    const char* logPrefix() const override { return "terrain"; }
};

} // namespace vxgl
