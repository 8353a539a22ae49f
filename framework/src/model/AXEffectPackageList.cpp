// The process-wide effect package list.
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/model/AXEffectService.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "vxgl/effect/EffectData.h"
#include "vxgl/effect/EffectObject.h"

namespace ambrix {

namespace {

constexpr int32_t kResidentPackages[] = {0, 1, 100, 200};
constexpr int32_t kPackageChannel = 1;
constexpr int kEffectNumberDigits = 3;

struct Package {
    AXResourceHandle* handle = nullptr;
    std::string path;
    int32_t refCount = 0;
};

struct EffectSlot {
    int32_t package = 0;
    int32_t index = 0;
};

using PackageMap = std::map<int32_t, Package>;
using EffectMap = std::map<int32_t, EffectSlot>;

PackageMap* g_packages = nullptr;
EffectMap* g_effects = nullptr;

vxgl::IMemoryAllocator* userHeap() {
    return getHeapByKind(HEAP_KIND_USER);
}
constexpr vxgl::S_ALLOC_TAG kObjectTag{vxgl::ALLOC_CATEGORY_OBJECT};

// Entries of a settled container; 0 for none.
size_t entryCount(const AXResourceHandle* handle) {
    return handle != nullptr ? handle->children().size() : 0;
}

AXResourceHandle* entryAt(const AXResourceHandle* handle, size_t index) {
    return index < entryCount(handle) ? handle->children()[index] : nullptr;
}

Package* findPackage(int32_t number) {
    if (g_packages == nullptr)
        return nullptr;
    const auto found = g_packages->find(number);
    return found != g_packages->end() ? &found->second : nullptr;
}

} // namespace

bool isResidentEffectPackage(int32_t package) {
    for (const int32_t resident : kResidentPackages)
        if (package == resident)
            return true;
    return false;
}

namespace {

bool createMaps() {
    if (g_packages == nullptr)
        g_packages = createObject<PackageMap>(userHeap(), kObjectTag);
    if (g_effects == nullptr)
        g_effects = createObject<EffectMap>(userHeap(), kObjectTag);
    return g_packages != nullptr && g_effects != nullptr;
}

void readList(const AXXMLDocument& document) {
    const tinyxml2::XMLElement* root = document.RootElement();
    for (const tinyxml2::XMLElement* element = root != nullptr ? root->FirstChildElement() : nullptr;
         element != nullptr; element = element->NextSiblingElement()) {
        const char* no = element->Attribute("no");
        const int32_t number = int32_t(std::strtol(no != nullptr ? no : "", nullptr, 10));
        const char* packagePath = element->Attribute("path");
        (*g_packages)[number] = Package{nullptr, packagePath != nullptr ? packagePath : "", 0};
        int32_t position = 0;
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement(), ++position)
            (*g_effects)[child->IntAttribute("number", 0)] = EffectSlot{number, position};
    }
}

} // namespace

bool parseEffectPackageList(const void* data, uint64_t length) {
    if (!createMaps())
        return false;
    AXXMLDocument document;
    if (data == nullptr || document.parseMemory(data, length) != AX_XML_SUCCESS)
        return false;
    readList(document);
    return true;
}

bool loadEffectPackageList(const char* path) {
    if (!createMaps())
        return false;
    AXXMLDocument document;
    if (path == nullptr || document.loadFile(path) != AX_XML_SUCCESS)
        return false;
    readList(document);
    for (const auto& [number, package] : *g_packages)
        if (isResidentEffectPackage(number))
            loadEffectPackage(number, false);
    return true;
}

void releaseEffectPackageList() {
    unloadAllEffectPackages();
    destroyObject(g_packages, userHeap());
    destroyObject(g_effects, userHeap());
    g_packages = nullptr;
    g_effects = nullptr;
}

int32_t loadEffectPackage(int32_t number, bool noWait) {
    Package* package = findPackage(number);
    if (package == nullptr)
        return 0;
    if (package->refCount++ > 0)
        return package->refCount;
    if (package->handle == nullptr) {
        package->handle = loadEffectSet(package->path.c_str(), kPackageChannel, 0);
        if (package->handle != nullptr && !noWait)
            package->handle->waitUntilSettled();
    }
    return package->refCount;
}

bool requestEffectPackage(int32_t number) {
    if (g_packages == nullptr)
        return false;
    Package& package = (*g_packages)[number];
    if (package.handle != nullptr)
        return package.handle->isSettled();
    // Only a package never requested takes a reference here, so callers polling every frame
    // while it loads do not pile up references.
    loadEffectPackage(number, true);
    return false;
}

void unloadEffectPackage(int32_t number, bool force) {
    Package* package = findPackage(number);
    if (package == nullptr)
        return;
    if (--package->refCount > 0 && !force)
        return;
    if (package->handle != nullptr) {
        package->handle->waitUntilSettled();
        package->handle->release();
        package->handle = nullptr;
    }
    package->refCount = 0;
}

void unloadAllEffectPackages() {
    if (g_packages == nullptr)
        return;
    for (auto& [number, package] : *g_packages)
        unloadEffectPackage(number, true);
}

void unloadNonResidentEffectPackages() {
    if (g_packages == nullptr)
        return;
    for (auto& [number, package] : *g_packages)
        if (!isResidentEffectPackage(number))
            unloadEffectPackage(number, true);
}

void loadAllEffectPackages() {
    if (g_packages == nullptr)
        return;
    for (auto& [number, package] : *g_packages)
        loadEffectPackage(number, false);
}

void clearEffectPackageList() {
    if (g_packages != nullptr)
        g_packages->clear();
    if (g_effects != nullptr)
        g_effects->clear();
}

bool isEffectPackageLoaded(int32_t number) {
    if (g_packages == nullptr || g_effects == nullptr)
        return false;
    return (*g_packages)[number].handle != nullptr;
}

EffectPackageInfo getEffectPackageInfo(int32_t number) {
    const Package* package = findPackage(number);
    if (package == nullptr)
        return {};
    return {true, package->handle != nullptr, package->refCount};
}

vxgl::CEffectObject* createEngineEffect(int32_t effect) {
    if (g_effects == nullptr)
        return nullptr;
    const auto slot = g_effects->find(effect);
    if (slot == g_effects->end())
        return nullptr;
    Package* package = findPackage(slot->second.package);
    if (package == nullptr)
        return nullptr;
    if (package->handle == nullptr)
        loadEffectPackage(slot->second.package, false);
    if (package->handle == nullptr)
        return nullptr;
    package->handle->waitUntilSettled();
    const size_t n = entryCount(package->handle);
    const int32_t index = slot->second.index;
    // Effect entries are 0 .. n-3; n-2 is the shared data.
    if (index < 0 || size_t(index) + 2 >= n)
        return nullptr;
    AXResourceHandle* entry = entryAt(package->handle, size_t(index));
    AXResourceHandle* shared = entryAt(package->handle, n - 2);
    if (entry == nullptr || shared == nullptr)
        return nullptr;
    auto* data = dynamic_cast<vxgl::CEffectData*>(entry->getResource());
    if (data == nullptr)
        return nullptr;
    // Through the effect system, which gives the object its work pool, camera and GPU particle
    // shaders; without one (the framework run on its own) the object stands alone.
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_VXGL_SYSTEM);
    vxgl::CEffectObject* created = nullptr;
    if (vxgl::CEffectSystem* system = getEffectSystem()) {
        created = system->createEffectObject(data, shared->getResource(), heap);
    } else if ((created = vxgl::CEffectObject::createFromEffectData(data, heap, nullptr)) != nullptr) {
        created->setTextureSet(shared->getResource());
    }
    if (created == nullptr)
        return nullptr;
    if (AXResourceHandle* meshSet = entryAt(package->handle, n - 1))
        created->bindMeshContainer(meshSet->getResource());
    return created;
}

void destroyEngineEffect(vxgl::CEffectObject*& effect) {
    if (effect == nullptr)
        return;
    for (uint32_t i = 0; i < effect->getContainerCount(); ++i) {
        vxgl::CEffectContainer* container = effect->getContainer(i);
        container->sendEndParameters();
        container->setParent(nullptr, 0);
    }
    effect->release();
    effect = nullptr;
}

int32_t findEffectNumberByName(const char* text) {
    if (g_packages == nullptr || text == nullptr)
        return -1;
    for (const auto& [number, package] : *g_packages) {
        const size_t n = entryCount(package.handle);
        for (size_t i = 0; i + 2 < n; ++i) {
            const AXResourceHandle* entry = entryAt(package.handle, i);
            if (entry == nullptr || entry->getName().find(text) == std::string::npos)
                continue;
            const std::string digits = entry->getName().substr(0, kEffectNumberDigits);
            return int32_t(std::strtol(digits.c_str(), nullptr, 10));
        }
    }
    return -1;
}

int32_t getHighestEffectNumber() {
    if (g_effects == nullptr || g_effects->empty())
        return -1;
    return g_effects->rbegin()->first;
}

bool isEffectNumberListed(int32_t effect) {
    return g_effects != nullptr && g_effects->count(effect) != 0;
}

const char* getEffectEntryName(int32_t effect) {
    if (g_effects == nullptr)
        return nullptr;
    const auto slot = g_effects->find(effect);
    if (slot == g_effects->end())
        return nullptr;
    const Package* package = findPackage(slot->second.package);
    if (package == nullptr || package->handle == nullptr)
        return nullptr;
    const size_t n = entryCount(package->handle);
    const int32_t index = slot->second.index;
    if (index < 0 || size_t(index) + 2 >= n)
        return nullptr;
    const AXResourceHandle* entry = entryAt(package->handle, size_t(index));
    return entry != nullptr ? entry->getName().c_str() : nullptr;
}

} // namespace ambrix
