// One-block shader creation: measure, allocate, construct (plain or decorated), build the
// accessory chain, set up and optionally create the GPU resources.
#include "vxgl/shader/ShaderCreation.h"

#include "vxgl/file/Stream.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Turns a shader file into a running shader whose object, accessories, parameter table, program
// bindings and parameter-set images share one zeroed allocation. loadShadowMapShaderOfClass adds
// the mapper's table and calls loadShaderOfClass, which reads the file and passes it to
// createShaderOfClass. There the sizes are measured first, because the block must be allocated
// before anything is constructed in it. Regions are rounded up to 16 bytes so that the next one
// starts aligned: 100 becomes 112, while 96 stays 96.
uint64_t roundCreationSize(uint64_t size) {
    return (size + 15) & ~uint64_t(15);
}

} // namespace

// Takes over the caller's reference to file: every path past the null check releases it, success
// included, so the caller must not release it again. A null result means that no shader is left
// behind.
CShader* createShaderOfClass(const S_SHADER_CLASS& type, CDX11SynergisticGraphicsContext* context,
                             CShaderFile* file, uint32_t count, CShaderParamBlock* const* tables,
                             IMemoryAllocator* allocator, bool createResources, CShaderStateManager* manager) {
    if (file == nullptr)
        return nullptr;
    uint64_t accessoryBytes = 0;
    uint32_t accessoryRows = 0;
    if (allocator == nullptr || !file->measureResources(&accessoryBytes, &accessoryRows)) {
        file->release();
        return nullptr;
    }
    const S_PARAM_SET_DESC* description = type.description();
    // Rows wanted by the accessories and rows of the class's own description go into one table, so
    // the limit applies to their sum.
    const uint32_t rows = accessoryRows + CShaderParamBlock::getDescriptionRowCount(description);
    // A table above 64 rows would alias its dirty and used bits.
    if (rows > CShaderParamBlock::kMaxRows) {
        file->release();
        return nullptr;
    }
    const bool decorated = accessoryBytes != 0;
    const uint64_t objectBytes = roundCreationSize(decorated ? type.decoratedSize : type.plainSize);
    // With no rows there is no table at all: the region is empty and setup receives a null table
    // pointer.
    const uint64_t tableBytes =
        rows != 0 ? roundCreationSize(sizeof(CShaderParamBlock) + uint64_t(rows) * sizeof(S_PARAM_ROW)) : 0;
    uint64_t programs = 0;
    for (int stage = 0; stage < kShaderFileStageCount; ++stage)
        programs += file->getProgramCount(stage);
    // Space for one pointer per program, summed over all six stages; it is divided among the
    // stages further down.
    const uint64_t bindingBytes = roundCreationSize(programs * sizeof(CStageProgramBinding*));
    // The last region holds the two parameter-set images (requested and committed). Counted as
    // 16-bit values it is the file's parameter-set size of them, which is how the per-type creation
    // sizes its "16-bit table": one region, present when the file has parameter sets of a size.
    const uint64_t setBytes = file->getParameterSetCount() != 0 && file->getParameterSetSize() != 0
                                  ? roundCreationSize(2 * uint64_t(file->getParameterSetSize()))
                                  : 0;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    // The regions follow each other as object, accessories, table, bindings, sets. The pointers
    // computed below repeat this order, so a region added here must also be added to their sums.
    auto* block = static_cast<uint8_t*>(
        allocator->allocateAlignedZero(objectBytes + accessoryBytes + tableBytes + bindingBytes + setBytes, 16, tag));
    if (block == nullptr) {
        file->release();
        return nullptr;
    }
    uint8_t* accessoryArea = block + objectBytes;
    void* tableMemory = rows != 0 ? accessoryArea + accessoryBytes : nullptr;
    auto* bindingStorage = reinterpret_cast<CStageProgramBinding**>(accessoryArea + accessoryBytes + tableBytes);
    void* setMemory = setBytes != 0 ? accessoryArea + accessoryBytes + tableBytes + bindingBytes : nullptr;

    CShader* shader = nullptr;
    CShaderParamBlock* list[4] = {};
    uint32_t listCount = 0;
    if (!decorated) {
        shader = type.constructPlain(block);
        // The allocator is handed over before the first path that can release the shader. From
        // here on a failure releases the shader instead of freeing the block directly.
        shader->setBlockAllocator(allocator);
        if (count > 4) {
            shader->release();
            file->release();
            return nullptr;
        }
    } else {
        shader = type.constructDecorated(block);
        shader->setBlockAllocator(allocator);
        uint32_t made = 0;
        const bool created = accessoryChainCreate(accessoryArea, file, 0, nullptr, &made);
        // The head depends on how many accessories were made, not on whether the chain succeeded.
        // After a failure part-way, those already built are still attached to the shader before it
        // is released.
        auto* head = made != 0 ? reinterpret_cast<CShaderAccessory*>(accessoryArea) : nullptr;
        type.attachAccessories(shader, head);
        uint32_t shared = 0;
        if (created) {
            // Reserving may replace the description, and setup must get the replacement.
            // Collecting then fills the first entries of list with the accessories' tables.
            description = accessoryChainReserve(head, description);
            shared = accessoryChainCollect(head, list, allocator);
        }
        // The list has four places for shared and caller tables together: 1 shared and 3 passed
        // fit, 2 and 3 are refused. The sum is made in 64 bits so that a huge count cannot wrap.
        if (!created || uint64_t(shared) + count > 4) {
            shader->release();
            file->release();
            return nullptr;
        }
        listCount = shared;
    }
    for (uint32_t i = 0; i < count && listCount < 4; ++i)
        list[listCount++] = tables[i];

    CStageProgramBinding** bindings[kShaderFileStageCount] = {};
    for (int stage = 0, at = 0; stage < kShaderFileStageCount; ++stage) {
        // Each stage gets its own slice of the pointer area. Program counts of 2, 3, 0, 0, 0, 1
        // give starts 0, 2, 5, 5, 5, 5, so a stage without programs has a non-null pointer that
        // must not be written through.
        bindings[stage] = bindingStorage + at;
        at += int(file->getProgramCount(stage));
    }
    if (!shader->setup(context, allocator, file, tableMemory, description, listCount, list, bindings, setMemory,
                       manager)) {
        shader->release();
        file->release();
        return nullptr;
    }
    if (createResources && !shader->createResources()) {
        shader->release();
        file->release();
        return nullptr;
    }
    file->release();
    return shader;
}

CShader* loadShaderOfClass(const S_SHADER_CLASS& type, CDX11SynergisticGraphicsContext* context,
                           IInputStream* stream, uint32_t count, CShaderParamBlock* const* tables,
                           IMemoryAllocator* allocator, bool createResources, CShaderStateManager* manager,
                           IMemoryAllocator* imageAllocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr || stream == nullptr)
        return nullptr;
    // The separate allocator for the program bytes is used just when GPU resources are created
    // right away. Otherwise null is passed, and the load falls back to the allocator that holds
    // the image.
    CShaderFile* file = CShaderFile::load(stream, allocator,
                                          createResources && imageAllocator != nullptr ? imageAllocator : nullptr);
    if (file == nullptr)
        return nullptr;
    if (!file->hasShaderMagic()) {
        file->release();
        return nullptr;
    }
    return createShaderOfClass(type, context, file, count, tables, allocator, createResources, manager);
}

CShader* loadShadowMapShaderOfClass(const S_SHADER_CLASS& type, CDX11SynergisticGraphicsContext* context,
                                    IInputStream* stream, CShadowMapper* mapper, uint32_t count,
                                    CShaderParamBlock* const* tables, IMemoryAllocator* allocator,
                                    bool createResources, CShaderStateManager* manager,
                                    IMemoryAllocator* imageAllocator) {
    // One of the four table places is kept for the mapper, hence at most three from the caller.
    if (mapper == nullptr || count > 3)
        return nullptr;
    CShaderParamBlock* list[4] = {};
    for (uint32_t i = 0; i < count; ++i)
        list[i] = tables[i];
    // The mapper's table goes last: with two caller tables it sits at index 2 and three are passed
    // on.
    list[count] = mapper->getParameterTable();
    CShader* shader = loadShaderOfClass(type, context, stream, count + 1, list, allocator, createResources, manager,
                                        imageAllocator);
    // A failed load gives null, which the cast passes through. A shader of another class is
    // returned without a mapper attached.
    if (auto* shadow = dynamic_cast<CShadowMapShader*>(shader))
        shadow->attachMapper(mapper);
    return shader;
}

} // namespace vxgl
