// Shader system stand-ins.
#include "vxgl/shader/Shader.h"

#include <map>
#include <mutex>

#include "vxgl/system/StandInLog.h"

namespace vxgl {

namespace {

ShaderFileReader g_reader = nullptr;
std::mutex g_creatorsMutex;
std::map<std::string, S_ACCESSORY_CREATOR> g_creators;

struct SlotResults {
    bool slot11 = true;
    int32_t slot45 = 1;
    bool slot55 = true;
    bool setup = true;
};
SlotResults g_results;

uint64_t roundUp16(uint64_t value) { return (value + 15) & ~uint64_t(15); }

} // namespace

CShaderFile* CShaderFile::load(IInputStream* stream, IMemoryAllocator* allocator, IMemoryAllocator* second) {
    return g_reader != nullptr && stream != nullptr ? g_reader(stream, second != nullptr ? second : allocator) : nullptr;
}

void setShaderFileReader(ShaderFileReader reader) { g_reader = reader; }

void registerShaderAccessoryCreator(const std::string& name, const S_ACCESSORY_CREATOR& creator) {
    std::lock_guard<std::mutex> lock(g_creatorsMutex);
    g_creators[name] = creator;
}

void clearShaderAccessoryCreators() {
    std::lock_guard<std::mutex> lock(g_creatorsMutex);
    g_creators.clear();
}

bool measureShaderResources(const CShaderFile& file, uint64_t* storage, uint32_t* parameterCount) {
    std::lock_guard<std::mutex> lock(g_creatorsMutex);
    uint64_t bytes = 0;
    uint32_t parameters = file.parameterCount;
    for (const S_SHADER_ACCESSORY_DECL& accessory : file.accessories) {
        auto found = g_creators.find(accessory.name);
        if (found == g_creators.end()) {
            if (accessory.required)
                return false;
            continue;
        }
        parameters += found->second.parameterCount;
        bytes += roundUp16(found->second.storageBytes);
    }
    *storage = bytes;
    *parameterCount = parameters;
    return true;
}

uint64_t shaderParameterStorageSize(uint32_t count) { return uint64_t(count) * 16; }

CShader::~CShader() { log("destroy"); }

void CShader::destroySelf() {
    IMemoryAllocator* allocator = m_blockAllocator;
    this->~CShader();
    if (allocator != nullptr)
        allocator->free(this);
}

void CShader::log(const char* what) const { standInLog().add(std::string(logPrefix()) + "." + what); }

bool CShader::slot11() {
    log("slot11");
    return g_results.slot11;
}
void CShader::slot13() { log("slot13"); }
void CShader::slot23() { log("slot23"); }
int32_t CShader::slot29() {
    log("slot29");
    return 0;
}
void CShader::slot34() { log("slot34"); }
int32_t CShader::slot45() {
    log("slot45");
    return g_results.slot45;
}
void CShader::slot46() { log("slot46"); }
bool CShader::slot55() {
    log("slot55");
    return g_results.slot55;
}
void CShader::prepareFirst() { log("prepareFirst"); }
void CShader::prepareSecond() { log("prepareSecond"); }

bool CShader::setup(void*, IMemoryAllocator*, CShaderFile*, void*, const S_SHADER_EXTRA_DECL* extra, uint32_t valueCount,
                    const uint32_t* values, void* const*, void*) {
    log("setup");
    m_extra = extra;
    m_valueCount = valueCount < 4 ? valueCount : 4;
    for (uint32_t i = 0; i < m_valueCount; ++i)
        m_values[i] = values[i];
    return g_results.setup;
}

bool CShader::createResources() {
    log("createResources");
    m_resources = true;
    return true;
}

void CShader::setSlotResults(bool slot11, int32_t slot45, bool slot55, bool setupResult) {
    g_results = {slot11, slot45, slot55, setupResult};
}

CShaderAccessoryList::CShaderAccessoryList() { standInLog().add("accessories.construct"); }
CShaderAccessoryList::~CShaderAccessoryList() { standInLog().add("accessories.destroy"); }

bool CShaderAccessoryList::readFromFile(const CShaderFile& file) {
    standInLog().add("accessories.readFromFile");
    m_extraValues = uint32_t(file.accessories.size());
    return true;
}

void CShaderAccessoryList::extraValues(uint32_t* out) const {
    for (uint32_t i = 0; i < m_extraValues; ++i)
        out[i] = 0xACC00000u + i;
}

bool CShaderAccessoryList::hook11() {
    standInLog().add("accessories.hook11");
    return true;
}
void CShaderAccessoryList::hook13() { standInLog().add("accessories.hook13"); }
void CShaderAccessoryList::hook23() { standInLog().add("accessories.hook23"); }
int32_t CShaderAccessoryList::hook29() {
    standInLog().add("accessories.hook29");
    return 29;
}
void CShaderAccessoryList::hook34() { standInLog().add("accessories.hook34"); }
bool CShaderAccessoryList::hook45() {
    standInLog().add("accessories.hook45");
    return true;
}
void CShaderAccessoryList::hook46() { standInLog().add("accessories.hook46"); }
void CShaderAccessoryList::hook55() { standInLog().add("accessories.hook55"); }

bool CBlendMapTerrainShader::slot11() { return CShader::slot11(); }
void CBlendMapTerrainShader::slot13() { CShader::slot13(); }
void CBlendMapTerrainShader::slot23() { CShader::slot23(); }
int32_t CBlendMapTerrainShader::slot45() { return CShader::slot45(); }

} // namespace vxgl
