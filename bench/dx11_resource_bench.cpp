// The device's resource side against its peers:
// - loading a texture file of 64 small textures into a texture set against reading the same bytes
//   through the input stream alone (what parsing, the records and the GPU textures cost on top of
//   the read);
// - looking up a shared vertex declaration by its elements against a std::unordered_map keyed by
//   the same element bytes;
// - locking a 1 MB default-usage buffer for reading and writing and unlocking it (a staging copy
//   made, filled, mapped and copied back) against a plain memcpy of 1 MB.
#include <benchmark/benchmark.h>

#include "TextureFileWriter.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include "platform/gpu/Gpu.h"
#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// C heap allocator for the device and the factory. Sizes are rounded up to the alignment and given
// one spare unit, as std::aligned_alloc needs a multiple: 40 bytes at 16 become 48 + 16 = 64.
class ResourceBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

// Builds the input that both the loader and its read-only peer use, so their byte rates refer to
// the same number of bytes.
std::vector<uint8_t> sixtyFourTextureFile() {
    texfile::File file;
    for (uint32_t i = 0; i < 64; ++i) {
        texfile::Texture texture;
        // A log2 size of 5 means 32 x 32 texels, and six mip levels are the full chain: 32, 16, 8,
        // 4, 2 and 1.
        texture.log2Width = 5;
        texture.log2Height = 5;
        texture.mipCount = 6;
        // The pattern is made from the texture description, so the sizes and the mip count have to
        // be set before this call. The index is passed along as well, one value per texture.
        texture.data = texfile::patternData(texture, i);
        file.textures.push_back(std::move(texture));
    }
    return texfile::writeTextureFile(file);
}

void BM_TextureFileLoad(benchmark::State& state) {
    ResourceBenchHeap heap;
    platform::gpu::Device* device = nullptr;
    platform::gpu::CreateDevice(&device);
    platform::gpu::GpuTest(device).setLogging(false);
    {
        // The factory lives in an inner scope so that it is destroyed before the device it was
        // given is released below.
        vxgl::CDX11TextureFactory factory(&heap, device);
        const std::vector<uint8_t> bytes = sixtyFourTextureFile();
        for (auto _ : state) {
            // A new stream per iteration starts at the first byte again. It reads from the vector,
            // which has to outlive it.
            vxgl::CByteArrayInputStream stream;
            stream.setBuffer(bytes.data(), 0, bytes.size());
            vxgl::CDX11TexContext* context = factory.createTextureFromFile(&stream);
            if (context == nullptr) {
                state.SkipWithError("texture file refused");
                // SkipWithError does not leave the loop by itself, hence the break; without it the
                // null context would be released on the next statement.
                break;
            }
            // Dropped inside the loop so that textures do not pile up from one iteration to the
            // next. The time measured is therefore that of loading and releasing together.
            context->release();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    }
    device->Release();
}
BENCHMARK(BM_TextureFileLoad);

void BM_TextureFileStreamReadPeer(benchmark::State& state) {
    const std::vector<uint8_t> bytes = sixtyFourTextureFile();
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        // The result and the target are both kept observable; otherwise the optimiser could drop a
        // read whose bytes nobody uses.
        benchmark::DoNotOptimize(stream.read(target.data(), 0, target.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_TextureFileStreamReadPeer);

// Sixteen distinct declarations of three elements each; every lookup finds one of them.
std::vector<std::vector<vxgl::S_VERTEX_ELEMENT>> benchDeclarations() {
    std::vector<std::vector<vxgl::S_VERTEX_ELEMENT>> declarations;
    // The sixteen differ only in the last value of the middle element, which runs from 0 to 15. A
    // lookup that compares the first element alone cannot tell them apart.
    for (uint16_t i = 0; i < 16; ++i)
        declarations.push_back({{0, 0, 3, 0, 0, 0}, {0, 16, 1, 0, 5, uint8_t(i)}, {0, 24, 4, 0, 10, 0}});
    return declarations;
}

void BM_DeclarationLookup(benchmark::State& state) {
    ResourceBenchHeap heap;
    // The device is only constructed; createDevice is not called, as the lookup by elements is all
    // that is exercised here.
    vxgl::CDX11GraphicsDevice device(&heap);
    const auto declarations = benchDeclarations();
    // Holding a reference to each declaration keeps all sixteen alive through the loop. Without
    // them the release in the loop could drop the last reference, and the benchmark would time
    // creation instead of lookup.
    std::vector<vxgl::CDX11VertexDeclaration*> held;
    for (const auto& elements : declarations)
        held.push_back(device.getVertexDeclaration(elements.data(), uint32_t(elements.size())));
    size_t next = 0;
    for (auto _ : state) {
        // The mask cycles through the sixteen entries, so 16 wraps to 0. It has to change together
        // with the count in benchDeclarations.
        const auto& elements = declarations[next++ & 15];
        vxgl::CDX11VertexDeclaration* found = device.getVertexDeclaration(elements.data(), uint32_t(elements.size()));
        benchmark::DoNotOptimize(found);
        // Each successful lookup hands out a reference, so it is paid back here, and the held ones
        // are paid back after the loop.
        found->release();
    }
    for (vxgl::CDX11VertexDeclaration* declaration : held)
        declaration->release();
}
BENCHMARK(BM_DeclarationLookup);

void BM_DeclarationUnorderedMapPeer(benchmark::State& state) {
    const auto declarations = benchDeclarations();
    std::unordered_map<std::string, int> table;
    for (size_t i = 0; i < declarations.size(); ++i)
        table.emplace(std::string(reinterpret_cast<const char*>(declarations[i].data()),
                                  declarations[i].size() * sizeof(vxgl::S_VERTEX_ELEMENT)),
                      int(i));
    size_t next = 0;
    for (auto _ : state) {
        const auto& elements = declarations[next++ & 15];
        // The key string is built anew for each lookup, so the peer's time covers copying the
        // element bytes as well as hashing and comparing them. The result is dereferenced without
        // a check against end() because each of these keys was inserted above.
        const auto found = table.find(std::string(reinterpret_cast<const char*>(elements.data()),
                                                  elements.size() * sizeof(vxgl::S_VERTEX_ELEMENT)));
        benchmark::DoNotOptimize(found->second);
    }
}
BENCHMARK(BM_DeclarationUnorderedMapPeer);

// 1,048,576 bytes, shared by the lock and by the memcpy peer so that their byte rates are
// comparable.
constexpr uint32_t kStagingBenchBytes = 1u << 20;

void BM_BufferStagingLock(benchmark::State& state) {
    ResourceBenchHeap heap;
    platform::gpu::displayControls().noPacing = true;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &heap);
    // The device object can exist although createDevice failed, so this path releases it when it
    // is not null.
    if (device == nullptr || !device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0))) {
        state.SkipWithError("no graphics device");
        if (device != nullptr)
            device->release();
        return;
    }
    platform::gpu::GpuTest(device->getGpuDevice()).setLogging(false);
    vxgl::CDX11Buffer* buffer =
        device->createRawBuffer(nullptr, kStagingBenchBytes, 0, platform::gpu::kBindShaderResource, false);
    if (buffer == nullptr) {
        state.SkipWithError("no buffer");
        device->release();
        return;
    }
    uint8_t value = 0;
    for (auto _ : state) {
        // Set to null before each lock so that a refused one can be told from a granted one. In
        // that case the loop ends without an unlock.
        void* memory = nullptr;
        buffer->lock(&memory, vxgl::GPU_LOCK_READ_WRITE);
        if (memory == nullptr) {
            state.SkipWithError("lock refused");
            break;
        }
        // One byte is touched, so the time is that of the lock and unlock rather than of filling
        // the buffer. The counter wraps from 255 to 0, which does no harm.
        static_cast<uint8_t*>(memory)[0] = value++;
        buffer->unlock();
    }
    // Each iteration is counted as 1 MB, although a read-write lock brings the contents out and
    // copies them back. The peer counts its single copy the same way.
    state.SetBytesProcessed(int64_t(state.iterations()) * kStagingBenchBytes);
    // The buffer was made by the device and is released before it.
    buffer->release();
    device->release();
}
BENCHMARK(BM_BufferStagingLock);

void BM_BufferStagingMemcpyPeer(benchmark::State& state) {
    std::vector<uint8_t> source(kStagingBenchBytes, 1), destination(kStagingBenchBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), kStagingBenchBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
        // Changing the source between copies keeps the compiler from treating the repeated memcpy
        // as the same work and moving it out of the loop.
        ++source[0];
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kStagingBenchBytes);
}
BENCHMARK(BM_BufferStagingMemcpyPeer);

} // namespace

BENCHMARK_MAIN();
