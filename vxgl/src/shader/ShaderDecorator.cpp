// Stand-ins of the accessory list and the accessory creator registry.
#include "vxgl/shader/ShaderDecorator.h"

#include <map>
#include <mutex>

#include "vxgl/system/StandInLog.h"

namespace vxgl {

namespace {

std::mutex g_accessoryCreatorsMutex;
std::map<std::string, S_ACCESSORY_CREATOR> g_accessoryCreators;

} // namespace

// Registering a name again replaces its earlier creator.
void registerShaderAccessoryCreator(const std::string& name, const S_ACCESSORY_CREATOR& creator) {
    std::lock_guard<std::mutex> lock(g_accessoryCreatorsMutex);
    g_accessoryCreators[name] = creator;
}

void clearShaderAccessoryCreators() {
    std::lock_guard<std::mutex> lock(g_accessoryCreatorsMutex);
    g_accessoryCreators.clear();
}

// Copies the creator out under the lock, so the result outlives a later clear. When the name is
// not found, *creator is left untouched. The name must not be null, since a std::string is built
// from it for the lookup.
bool findShaderAccessoryCreator(const char* name, S_ACCESSORY_CREATOR* creator) {
    std::lock_guard<std::mutex> lock(g_accessoryCreatorsMutex);
    auto found = g_accessoryCreators.find(name);
    if (found == g_accessoryCreators.end())
        return false;
    *creator = found->second;
    return true;
}

uint64_t shaderParameterStorageSize(uint32_t count) {
    // Widened before multiplying: 0x10000000 rows give 0x100000000 bytes, which would wrap to 0 in
    // 32 bits.
    return uint64_t(count) * 16;
}

CShaderAccessoryList::CShaderAccessoryList() {
    standInLog().add("accessories.construct");
}
CShaderAccessoryList::~CShaderAccessoryList() {
    standInLog().add("accessories.destroy");
}

bool CShaderAccessoryList::readFromFile(const CShaderFile& file) {
    standInLog().add("accessories.readFromFile");
    m_extraValues = file.getAccessoryCount();
    return true;
}

// The caller's array must have room for as many values as readFromFile took from the accessory
// count. Three accessories give 0xACC00000, 0xACC00001 and 0xACC00002.
void CShaderAccessoryList::extraValues(uint32_t* out) const {
    for (uint32_t i = 0; i < m_extraValues; ++i)
        out[i] = 0xACC00000u + i;
}

bool CShaderAccessoryList::hookBegin() {
    standInLog().add("accessories.begin");
    return true;
}
void CShaderAccessoryList::hookEnd() {
    standInLog().add("accessories.end");
}
void CShaderAccessoryList::hookApply() {
    standInLog().add("accessories.apply");
}
void* CShaderAccessoryList::hookFindAccessory(uint32_t) {
    standInLog().add("accessories.findAccessory");
    return this;
}
void CShaderAccessoryList::hookSetTexture() {
    standInLog().add("accessories.setTexture");
}
bool CShaderAccessoryList::hookPrepareTextureSlots() {
    standInLog().add("accessories.prepareTextureSlots");
    return true;
}
void CShaderAccessoryList::hookRegisterTextureSlots() {
    standInLog().add("accessories.registerTextureSlots");
}
void CShaderAccessoryList::hookSelectParameterSet() {
    standInLog().add("accessories.selectParameterSet");
}

} // namespace vxgl
