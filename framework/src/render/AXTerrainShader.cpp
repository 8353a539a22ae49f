// Creation of the framework terrain shader.
#include "ambrix/render/AXTerrainShader.h"

#include <cstring>
#include <new>

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/shader/ShaderDecorator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

const vxgl::S_SHADER_PARAM_DECL kFirst[] = {
    {"scale", 0x401},      {"gMrpRng", 0x401},      {"texsize0", 0x40B},       {"texsize1", 0x20B},
    {"bmsize", 0x40B},     {"clipToRTT", 0x401},    {"spec0", 0x403},          {"spec1", 0x403},
    {"texsizeFar", 0x40B}, {"mNormalL2V", 0x30403}, {"heightmapScale", 0x40E},
};
const vxgl::S_SHADER_PARAM_DECL2 kSecond[] = {
    {"fBeginFadeShadow", 2, 1},
    {"fEndFadeShadow", 2, 1},
    {"cvColor", 2, 4},
};

// Rounds up to a multiple of 16: 0 stays 0, 16 stays 16 and 17 becomes 32.
uint64_t roundUp16(uint64_t value) {
    return (value + 15) & ~uint64_t(15);
}

using DecoratedTerrainShader = vxgl::CShaderDecorator<AXTerrainShader>;

} // namespace

// The 11 and 3 are the lengths of kFirst and kSecond and must change with them.
const vxgl::S_SHADER_EXTRA_DECL kTerrainShaderExtraParameters = {kFirst, 11, 3, kSecond};

// Builds the shader and everything it needs in one allocation. The caller's reference to the file
// is consumed: every path with a file releases it, whether or not a shader comes back.
vxgl::CResource* createTerrainShaderFromFile(vxgl::CDX11SynergisticGraphicsContext* context,
                                             vxgl::CShaderFile* file, const uint32_t* values,
                                             uint32_t valueCount, vxgl::IMemoryAllocator* allocator,
                                             bool flag, void* accessoryContext) {
    (void)accessoryContext;
    if (file == nullptr)
        return nullptr;
    uint64_t accessoryStorage = 0;
    uint32_t parameterCount = 0;
    if (allocator == nullptr || !file->measureResources(&accessoryStorage, &parameterCount)) {
        file->release();
        return nullptr;
    }
    // The file's own count does not include the terrain's extra parameters, so their rows are
    // added before the block is sized.
    parameterCount += kTerrainShaderExtraParameterCount;
    // Accessory storage decides the type: a file that needs some gets the decorated shader, which
    // is larger and carries the accessory chain.
    const bool decorated = accessoryStorage != 0;
    uint64_t programs = 0;
    for (int stage = 0; stage < vxgl::kShaderFileStageCount; ++stage)
        programs += file->getProgramCount(stage);
    const uint64_t objectBytes =
        roundUp16(decorated ? sizeof(DecoratedTerrainShader) : sizeof(AXTerrainShader));
    const uint64_t parameterBytes = roundUp16(uint64_t(parameterCount) * sizeof(vxgl::S_PARAM_ROW));
    const uint64_t bindingBytes = roundUp16(programs * sizeof(vxgl::CStageProgramBinding*));
    const uint64_t setBytes = roundUp16(2 * uint64_t(file->getParameterSetSize()));
    // The block holds, in this order, the object, the accessories, the parameter rows, the binding
    // pointers and the parameter sets (two copies' worth). The pointers computed below follow the
    // same order, so a new part has to be added in both places.
    const uint64_t total = objectBytes + accessoryStorage + parameterBytes + bindingBytes + setBytes;
    auto* block = static_cast<uint8_t*>(
        allocator->allocateAlignedZero(total, 16, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_SHADER}));
    if (block == nullptr) {
        file->release();
        return nullptr;
    }
    uint8_t* accessoryArea = block + objectBytes;
    uint8_t* afterAccessories = accessoryArea + accessoryStorage;
    auto* bindingStorage = reinterpret_cast<vxgl::CStageProgramBinding**>(afterAccessories + parameterBytes);
    vxgl::CStageProgramBinding** bindings[vxgl::kShaderFileStageCount] = {};
    // Each stage gets a slice of the one pointer array, starting where the previous stage's ends.
    // Program counts of 2, 0 and 1 start at 0, 2 and 2.
    for (int stage = 0, at = 0; stage < vxgl::kShaderFileStageCount; ++stage) {
        bindings[stage] = bindingStorage + at;
        at += int(file->getProgramCount(stage));
    }
    void* parameterSets = afterAccessories + parameterBytes + bindingBytes;

    AXTerrainShader* shader = nullptr;
    vxgl::CShaderParamBlock* sharedTables[4] = {};
    uint32_t sharedCount = 0;
    if (decorated) {
        // The object is constructed at the start of the block. From here a failure goes through
        // the shader's release instead of dropping the raw block.
        auto* decoratedShader = new (block) DecoratedTerrainShader();
        shader = decoratedShader;
        shader->setBlockAllocator(allocator);
        uint32_t made = 0;
        const bool created = vxgl::accessoryChainCreate(accessoryArea, file, 0, nullptr, &made);
        // The head is set even when creation failed part way, so the accessories already made
        // belong to the shader before it is released. With none made the head is null.
        auto* head = made != 0 ? reinterpret_cast<vxgl::CShaderAccessory*>(accessoryArea) : nullptr;
        decoratedShader->setAccessoryHead(head);
        if (created)
            sharedCount = vxgl::accessoryChainCollect(head, sharedTables, allocator);
        // The accessories' shared tables and the caller's values share the four stage places.
        if (!created || uint64_t(sharedCount) + valueCount > kTerrainShaderMaxValues) {
            shader->release();
            file->release();
            return nullptr;
        }
    } else {
        shader = new (block) AXTerrainShader();
        shader->setBlockAllocator(allocator);
        // Without accessories, surplus values are cut off at the limit; the decorated branch
        // refuses them instead.
        if (valueCount > kTerrainShaderMaxValues)
            valueCount = kTerrainShaderMaxValues;
    }
    if (!shader->setupTerrain(context, allocator, file, &kTerrainShaderExtraParameters, valueCount, values,
                              bindings, parameterSets)) {
        shader->release();
        file->release();
        return nullptr;
    }
    // Runs only for a decorated shader, as sharedCount stays 0 otherwise. The bound of 4 is the
    // size of sharedTables.
    for (uint32_t i = 0; i < sharedCount && i < 4; ++i)
        shader->attachStageTable(sharedTables[i]);
    if (flag)
        shader->createResources();
    file->release();
    return shader;
}

vxgl::CResource* createTerrainShader(vxgl::CDX11SynergisticGraphicsContext* context,
                                     vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator, bool flag,
                                     void* accessoryContext, vxgl::IMemoryAllocator* secondAllocator) {
    // A null allocator falls back to the system's. If there is no system it stays null, and the
    // creation below then refuses the file.
    if (allocator == nullptr && vxgl::getSystem() != nullptr)
        allocator = vxgl::getSystem()->getAllocator();
    // The second allocator is passed on only when flag is set; otherwise the loader gets null in
    // its place.
    vxgl::CShaderFile* file = vxgl::CShaderFile::load(
        stream, allocator, secondAllocator != nullptr && flag ? secondAllocator : nullptr);
    if (file == nullptr)
        return nullptr;
    // Only a file in the shader system's own form goes on to become a shader.
    if (!file->hasShaderMagic()) {
        // The file has not been handed on yet, so it is released here; past this check
        // createTerrainShaderFromFile takes over that duty.
        file->release();
        return nullptr;
    }
    return createTerrainShaderFromFile(context, file, nullptr, 0, allocator, flag, accessoryContext);
}

} // namespace ambrix
