// Fuzzes the shader file reader: the bytes are loaded as a shader file (all four layouts and their
// conversion); an accepted file has every table, technique record, texture-slot block, name,
// accessory record and parameter default it names walked, as the shader base and the texture
// binding read them, and its embedded BRDF atlas block read as the multi-BRDF material reads it
// (over a seam GPU device). The allocator must get every block back, and refuses sizes no test
// file has.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/MultiBRDFData.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderFile.h"

#include "platform/gpu/Gpu.h"

namespace {

class ShaderFuzzHeap final : public vxgl::IMemoryAllocator {
public:
    static constexpr uint64_t kLargest = 64u << 20;
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        return allocateAligned(size, 16, tag);
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        if (size > kLargest)
            return nullptr;
        void* block =
            std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        if (block != nullptr)
            m_live.insert(block);
        return block;
    }
    void free(void* pointer) override {
        if (m_live.erase(pointer) == 0)
            std::abort();
        std::free(pointer);
    }
    // The atlas texture's factory asks for an allocator any thread may use; the fuzzer has one.
    bool isThreadSafe() override { return true; }
    size_t live() const { return m_live.size(); }

private:
    std::set<void*> m_live;
};

// Reads every byte a reader of the file would: a sanitizer reports any that lies outside.
volatile uint32_t g_shaderFuzzSink = 0;
void touchShaderBytes(const void* at, size_t length) {
    const auto* p = static_cast<const uint8_t*>(at);
    for (size_t i = 0; i < length; ++i)
        g_shaderFuzzSink = g_shaderFuzzSink + p[i];
}

// The atlas block lies inside the file; an accepted atlas has a texture and names that end inside
// its memory.
void readBrdfAtlas(const vxgl::CShaderFile& file, vxgl::IMemoryAllocator* heap) {
    uint64_t size = 0;
    const uint8_t* block = file.getBrdfAtlasBlock(&size);
    if (block == nullptr)
        return;
    touchShaderBytes(block, size_t(size));
    static platform::gpu::Device* device = [] {
        platform::gpu::Device* made = nullptr;
        platform::gpu::CreateDevice(&made);
        return made;
    }();
    vxgl::CDX11TextureFactory factory(heap, device, 0);
    if (vxgl::CMultiBRDFData* atlas = vxgl::CMultiBRDFData::parse(block, size, &factory, heap, true)) {
        for (uint32_t i = 0; i < atlas->recordCount(); ++i)
            if (atlas->hasNames() && std::strlen(atlas->nameAt(i)) != atlas->nameLength(i))
                std::abort();
        if (atlas->getTexture() == nullptr)
            std::abort();
        atlas->release();
    }
}

void walkShaderFile(const vxgl::CShaderFile& file) {
    touchShaderBytes(file.getName(), std::strlen(file.getName()));
    for (int t = 0; t < 6; ++t) {
        for (uint32_t n = 0; n < file.getStateCount(t); ++n)
            touchShaderBytes(file.getStateRecord(t, n), vxgl::kShaderStateRecordSizes[t]);
    }
    // Sets of no bytes have nothing to touch, however many the header counts.
    for (uint32_t n = 0; file.getParameterSetSize() != 0 && n < file.getParameterSetCount(); ++n)
        touchShaderBytes(file.getParameterSet(n), file.getParameterSetSize());
    for (int s = 0; s < vxgl::kShaderFileStageCount; ++s) {
        for (uint32_t n = 0; n < file.getProgramCount(s); ++n)
            touchShaderBytes(file.getProgramEntry(s, n), 8);
    }
    const uint64_t records = vxgl::CShaderFile::getTechniqueRecordCount(file.header());
    const auto* passes =
        reinterpret_cast<const vxgl::S_SHADER_PASS_RECORD*>(file.image() + file.header().techniqueOffset);
    for (uint64_t i = 0; i < records; ++i) {
        touchShaderBytes(&passes[i], sizeof passes[i]);
        if (const vxgl::S_TEXTURE_SLOT_BLOCK* block = file.getTextureBlock(passes[i].textureBlockOffset)) {
            for (uint32_t e = 0; e < block->entryCount; ++e) {
                if (const char* name = file.getString(block->entries()[e].nameOffset))
                    touchShaderBytes(name, std::strlen(name));
            }
        }
    }
    for (uint32_t n = 0; n < file.getAccessoryCount(); ++n) {
        const vxgl::S_SHADER_ACCESSORY_RECORD* record = file.getAccessory(n);
        touchShaderBytes(record->options(), 8 * uint64_t(record->optionCount));
        touchShaderBytes(record->name(), std::strlen(record->name()));
        vxgl::findShaderParameter(record, "option");
    }
    if (const vxgl::S_SHADER_DEFAULTS_BLOCK* defaults = file.getDefaults()) {
        for (uint32_t n = 0; n < defaults->entryCount; ++n) {
            const vxgl::S_SHADER_DEFAULT_ENTRY* entry = file.getDefaultEntry(n);
            const char* name = reinterpret_cast<const char*>(entry) + entry->nameOffset;
            touchShaderBytes(name, std::strlen(name));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ShaderFuzzHeap heap;
    {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data, 0, size);
        if (vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr)) {
            walkShaderFile(*file);
            readBrdfAtlas(*file, &heap);
            file->release();
        }
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
