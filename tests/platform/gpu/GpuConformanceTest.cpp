// One suite over the GPU seam run on every executor: clears, copies and read-back through
// staging, coverage, blending, depth and stencil, several targets, scissors, a compute pass, a
// replayed command list and timestamps. Every executor keeps the draw records and the bytes of
// what the CPU does (clears, copies, updates), so those are checked on each; the pixels that
// draws and dispatches write are checked where something rasterizes (not on the recorder, which
// leaves its targets as they were).
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"

#include "shaderprograms/TestShaderPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::gpu;

// Direct3D's comparison values the seam does not name.
constexpr uint32_t kComparisonEqual = 3;
// Direct3D's stencil operation that stores the reference value. It belongs to a different
// enumeration from the comparison above, although both have the number 3.
constexpr uint32_t kStencilOpReplace = 3;

// A power of two, so the divisions in clipX and clipY are exact in float for whole and half
// pixels. The coverage checks place edges exactly on pixel centres and depend on that.
constexpr uint32_t kSize = 32;

// Tightly packed into 28 bytes, position at 0 and colour at 12. The input layouts of the tests
// repeat these offsets as literals, so a change of the members has to be made there too.
struct Vertex {
    float x, y, z;
    float color[4];
};

// Clip-space x and y of a point in pixels on a kSize x kSize target (y down, as Direct3D's
// viewport maps it).
float clipX(float pixels) {
    // Pixel 0 maps to -1 and pixel 32 to 1; the centre of pixel 8 gives 8.5 * 2 / 32 - 1 =
    // -0.46875.
    return pixels * 2.0f / float(kSize) - 1.0f;
}
// Clip space points up while pixel rows count down, hence the reversed sign: row 0 gives 1 and row
// 32 gives -1.
float clipY(float pixels) {
    return 1.0f - pixels * 2.0f / float(kSize);
}

// Two clockwise triangles (front faces under the default rasterizer) over a rectangle in pixels.
std::vector<Vertex> quad(float left, float top, float right, float bottom, float z, const float (&color)[4]) {
    // Every corner gets the same depth and colour, so interpolation over the quad is constant and
    // the tests can compare exact texels.
    auto at = [&](float x, float y) {
        return Vertex{clipX(x), clipY(y), z, {color[0], color[1], color[2], color[3]}};
    };
    // The two triangles share the diagonal from the top right to the bottom left. The fill rule
    // gives a pixel centre on a shared edge to one triangle only, so the quad touches each of its
    // pixels once; the blending, stencil and occlusion tests would see double counts otherwise.
    return {at(left, top),  at(right, top),    at(left, bottom),
            at(right, top), at(right, bottom), at(left, bottom)};
}

// Also the suffix of the test names, where googletest accepts letters, digits and underscores and
// needs every name to be different. An executor added to the suite needs its own name here, since
// anything but Vulkan is answered as Record.
std::string executorName(Executor executor) {
    return executor == Executor::Vulkan ? "Vulkan" : "Record";
}

// Googletest builds a fresh fixture for each test and executor, so every case has its own device,
// immediate context and counters. Tests create objects through the helpers below, which hand them
// to keep; TearDown then checks the messages, the draw counters and that no object outlived the
// case.
class GpuConformanceTest : public ::testing::TestWithParam<Executor> {
protected:
    void SetUp() override {
        std::string why;
        if (!executorAvailable(GetParam(), &why))
            GTEST_SKIP() << "no " << executorName(GetParam()) << " device on this machine: " << why;
        // Read before the device exists, because TearDown compares against it after the device has
        // been released. Taken later, it would include objects of the device itself.
        m_baseline = liveResourceObjects();
        ASSERT_EQ(CreateDevice(&m_device, GetParam()), kOk);
        ASSERT_EQ(deviceExecutor(*m_device), GetParam());
        // Hands out a reference that TearDown releases, like the one CreateDevice gives.
        m_device->GetImmediateContext(&m_immediate);
        m_test = std::make_unique<GpuTest>(m_device);
    }
    // A skipped case, or one whose device could not be made, leaves m_device null and has nothing
    // to undo. Otherwise the order matters: the messages and counters are read while the device
    // lives, then everything that holds references is let go, and the device is released last,
    // just before the live objects are counted.
    void TearDown() override {
        if (m_device == nullptr)
            return;
        // Whatever the calls or the device's own validation reported fails the case.
        for (const std::string& message : m_test->validationErrors())
            ADD_FAILURE() << "validation: " << message;
        // Every conformance program carries code and every state here can be built.
        EXPECT_EQ(executorCounters(*m_device).drawsWithoutCode, 0u);
        EXPECT_EQ(executorCounters(*m_device).drawsSkipped, 0u);
        // The context holds references to what is bound. Unbinding first lets the objects in
        // m_kept go when the list is cleared, so that the count below can return to the baseline.
        m_immediate->ClearState();
        m_kept.clear();
        m_test.reset();
        m_immediate->Release();
        m_device->Release();
        EXPECT_EQ(liveResourceObjects(), m_baseline);
    }

    // Tests branch on this to choose the expected pixels: the drawn ones on a device that
    // executes, the untouched clear on the recorder.
    bool rasterizes() const { return GetParam() != Executor::Record; }

    // On a device that executes, the case's `draws` draws and dispatches ran there.
    void expectDrawsOnDevice(uint64_t draws) {
        if (!rasterizes())
            return;
        // An exact count for the device since SetUp, so a test that loops must pass the sum over
        // its cases. Clears, copies and read-backs are not part of it.
        EXPECT_EQ(executorCounters(*m_device).drawsExecuted, draws);
    }
    // On a device that executes, clears or copies ran there and the bytes read came back from it.
    void expectTransfersOnDevice() {
        if (!rasterizes())
            return;
        // Keeps a test from passing on the CPU-side bytes alone: the expected values could be
        // right even if the device had done nothing.
        EXPECT_GT(executorCounters(*m_device).transfersExecuted, 0u);
        EXPECT_GT(executorCounters(*m_device).readBacks, 0u);
    }

    // Keeps an object made for the case until the case ends; answers it.
    template <typename T> T* keep(T* object) {
        // A null object fails the case but is still returned, so the caller has to cope with it.
        EXPECT_NE(object, nullptr);
        if (object != nullptr) {
            // The list's Ref takes a reference of its own, after which the one from the creating
            // call is given up. Hence keep is for freshly created objects, once each: a second
            // call with the same pointer would release a reference nobody handed over.
            m_kept.emplace_back(object);
            object->Release();
        }
        return object;
    }

    Texture2D* texture(uint32_t width, uint32_t height, uint32_t format, uint32_t bind, uint32_t mips = 1,
                       const SubresourceData* initial = nullptr) {
        // Members not set here keep the defaults of the description. Multisampled, staging and
        // volume textures need other members or another type, so the tests that use them fill in a
        // description themselves.
        Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.MipLevels = mips;
        desc.Format = format;
        desc.BindFlags = bind;
        Texture2D* made = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, initial, &made), kOk) << "format " << format;
        return keep(made);
    }
    Buffer* buffer(uint32_t bytes, uint32_t bind, const void* initial = nullptr, uint32_t misc = 0,
                   uint32_t stride = 0) {
        BufferDesc desc;
        desc.ByteWidth = bytes;
        desc.BindFlags = bind;
        desc.MiscFlags = misc;
        desc.StructureByteStride = stride;
        // The pitches have no meaning for a buffer and stay 0. Without initial bytes a null
        // pointer is passed instead of this structure, not a structure with a null pointer in it.
        SubresourceData data{initial, 0, 0};
        Buffer* made = nullptr;
        EXPECT_EQ(m_device->CreateBuffer(&desc, initial ? &data : nullptr, &made), kOk);
        return keep(made);
    }
    // Without a description the view covers the resource as created, in its own format. Tests pass
    // one to reach a single mip or a range of slices.
    View* renderTarget(Resource* resource, const ViewDesc* desc = nullptr) {
        View* view = nullptr;
        EXPECT_EQ(m_device->CreateRenderTargetView(resource, desc, &view), kOk);
        return keep(view);
    }
    View* depthTarget(Resource* resource) {
        View* view = nullptr;
        EXPECT_EQ(m_device->CreateDepthStencilView(resource, nullptr, &view), kOk);
        return keep(view);
    }
    // The stage numbers used in this suite are 0 for vertex, 4 for pixel and 5 for compute
    // programs; the draw records index their constant buffers by the same numbers.
    Shader* program(int stage, const char* name) {
        const std::span<const uint8_t> bytes = shaderprograms::test::findProgram(name);
        // An unknown name gives an empty span. The message carries the name, since the creation
        // that follows would only report a failed result.
        EXPECT_FALSE(bytes.empty()) << name;
        Shader* shader = nullptr;
        EXPECT_EQ(m_device->CreateShader(stage, bytes.data(), bytes.size(), &shader), kOk) << name;
        return keep(shader);
    }

    // The bytes of one subresource, rows packed, as a staging copy maps them.
    std::vector<uint8_t> readBack(Resource* resource, uint32_t subresource = 0) {
        // Works by making a staging twin of the resource, copying everything into it and mapping
        // the one subresource asked for. It runs on the immediate context and ends with a CPU
        // read, so on a device it forces the pending work through. Tests of several draws in one
        // pass therefore call it only after the last draw.
        Resource* staging = nullptr;
        uint32_t rowBytes = 0;
        uint32_t rows = 1;
        if (resource->isBuffer()) {
            // Size is all the twin has to share with a buffer. The bind and structure settings are
            // cleared so that it is plain memory the CPU can read.
            BufferDesc desc = static_cast<Buffer*>(resource)->GetDesc();
            desc.Usage = kUsageStaging;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = kCpuAccessRead;
            desc.MiscFlags = 0;
            desc.StructureByteStride = 0;
            Buffer* made = nullptr;
            EXPECT_EQ(m_device->CreateBuffer(&desc, nullptr, &made), kOk);
            staging = keep(made);
            rowBytes = desc.ByteWidth;
        } else {
            // Everything that is not a buffer is taken for a 2D texture. A volume must not be
            // passed here; the volume test maps its own staging copy.
            const auto* source = static_cast<Texture2D*>(resource);
            // Starting from the source's description keeps size, mips and format equal, which
            // CopyResource requires. It also carries over the sample count, and a multisampled
            // staging texture is refused, so multisampled targets are read through GpuTest::texel
            // instead.
            Texture2DDesc desc = source->GetDesc();
            desc.Usage = kUsageStaging;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = kCpuAccessRead;
            Texture2D* made = nullptr;
            EXPECT_EQ(m_device->CreateTexture2D(&desc, nullptr, &made), kOk);
            staging = keep(made);
            // Subresources are numbered mip by mip within each slice, so the remainder is the mip.
            // For an 8 x 8 texture with two mips, subresource 1 is mip 1: 4 x 4 texels, 4 rows of
            // 16 bytes in a format of 4 bytes.
            const uint32_t mip = subresource % desc.MipLevels;
            rowBytes = source->mipWidth(mip) * formatBytes(desc.Format);
            rows = source->mipHeight(mip);
        }
        if (staging == nullptr)
            return {};
        m_immediate->CopyResource(staging, resource);
        MappedSubresource mapped;
        // With flags of 0 the read waits for the copy, so no flush is needed before it.
        EXPECT_EQ(m_immediate->Map(staging, subresource, kMapRead, 0, &mapped), kOk);
        std::vector<uint8_t> bytes(size_t(rowBytes) * rows);
        // Rows are copied one by one because the mapped RowPitch may be larger than the bytes of a
        // row. A map that gave no pointer leaves the zeros the vector was made with.
        for (uint32_t row = 0; row < rows && mapped.pData != nullptr; ++row)
            std::memcpy(bytes.data() + size_t(row) * rowBytes,
                        static_cast<const uint8_t*>(mapped.pData) + size_t(row) * mapped.RowPitch, rowBytes);
        m_immediate->Unmap(staging, subresource);
        return bytes;
    }

    // Binds the vertex program (the conformance one unless named), an input layout, the vertices
    // as a triangle list, the pixel program and a viewport over the whole kSize x kSize target.
    void bindTriangles(const std::vector<Vertex>& vertices, const char* pixelProgram,
                       const char* vertexProgram = "conformance_vertex") {
        // Binds the input and the vertex, pixel and viewport state only. Targets, blend,
        // depth-stencil and rasterizer state are left alone, so a test may set them before or
        // after this call. Several quads can share the one vertex buffer, each drawn by its start
        // vertex.
        Shader* vertex = program(0, vertexProgram);
        const std::span<const uint8_t> bytes = shaderprograms::test::findProgram(vertexProgram);
        // Both attributes come from slot 0, with the colour 12 bytes in, after the three position
        // floats. The layout is created against the bytes of the vertex program because Direct3D
        // matches the semantic names with the program's inputs.
        const InputElementDesc elements[] = {
            {"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0},
            {"COLOR", 0, kFormatR32G32B32A32Float, 0, 12, kInputPerVertex, 0},
        };
        InputLayout* layout = nullptr;
        EXPECT_EQ(m_device->CreateInputLayout(elements, 2, bytes.data(), bytes.size(), &layout), kOk);
        keep(layout);
        Buffer* stream =
            buffer(uint32_t(vertices.size() * sizeof(Vertex)), kBindVertexBuffer, vertices.data());
        const uint32_t stride = sizeof(Vertex);
        const uint32_t offset = 0;
        m_immediate->IASetInputLayout(layout);
        m_immediate->IASetVertexBuffers(0, 1, &stream, &stride, &offset);
        m_immediate->IASetPrimitiveTopology(kTopologyTriangleList);
        m_immediate->VSSetShader(vertex);
        m_immediate->PSSetShader(program(4, pixelProgram));
        // The full depth range 0 to 1 passes z through unchanged, which lets the depth test
        // compare the values of its vertices directly.
        const Viewport viewport{0, 0, float(kSize), float(kSize), 0, 1};
        m_immediate->RSSetViewports(1, &viewport);
    }

    // The constant buffer the flat-colour program reads, bound at pixel slot 0.
    void bindFlatColour(const float (&color)[4]) {
        // Four floats are exactly 16 bytes, the unit in which Direct3D sizes constant buffers.
        Buffer* constants = buffer(16, kBindConstantBuffer, color);
        m_immediate->PSSetConstantBuffers(0, 1, &constants);
    }

    // Waits until the query's data is there (the recorder's GPU is driven by the test aids).
    Result waitFor(Query* query, void* data, uint32_t size) {
        // A steady clock is not moved by changes of the system time. After five seconds the
        // pending result is returned as it is, so a query that never finishes fails the caller's
        // assertion instead of hanging the suite.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            // The flags are 0, which allows the call to submit pending work. With the do-not-flush
            // flag a query in unsubmitted work could stay pending until the deadline.
            const Result result = m_immediate->GetData(query, data, size, 0);
            // Any answer but pending ends the wait, errors included, so callers have to check the
            // result before they use the data.
            if (result != kFalse || std::chrono::steady_clock::now() > deadline)
                return result;
            if (!rasterizes())
                m_test->completeGpuWork();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Objects that were already alive before the case; TearDown expects exactly this number again.
    int64_t m_baseline = 0;
    Device* m_device = nullptr;
    DeviceContext* m_immediate = nullptr;
    std::unique_ptr<GpuTest> m_test;
    // Refs to the common base, so that textures, buffers, views, shaders, states and queries can
    // share one list.
    std::vector<Ref<Object>> m_kept;
};

// Texels of 4 bytes of a kSize x kSize target that hold `texel`, in a mask row by row.
std::vector<bool> texelsEqual(const std::vector<uint8_t>& bytes, const uint8_t (&texel)[4]) {
    std::vector<bool> mask(size_t(kSize) * kSize);
    // The second condition stops at the last whole texel of a short read-back. The remaining
    // entries stay false, so missing bytes count as texels that do not match.
    for (size_t i = 0; i < mask.size() && (i + 1) * 4 <= bytes.size(); ++i)
        mask[i] = std::memcmp(bytes.data() + i * 4, texel, 4) == 0;
    return mask;
}

// Compares a coverage mask with the pixels `inside` accepts; reports the first pixels that differ.
template <typename Inside>
void expectCoverage(const std::vector<bool>& mask, Inside inside, const char* what) {
    // Counts every differing pixel but prints the first eight only. The increment sits behind the
    // comparison, so it runs for mismatches alone, and a completely wrong image does not flood the
    // log with 1024 lines.
    int wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            if (mask[y * kSize + x] != inside(x, y) && ++wrong <= 8)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") "
                              << (inside(x, y) ? "not covered" : "covered");
    EXPECT_EQ(wrong, 0) << what;
}

// Builds the bytes of an evenly coloured image, to be compared with a packed read-back in one go.
std::vector<uint8_t> repeated(const std::vector<uint8_t>& texel, size_t count) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.insert(bytes.end(), texel.begin(), texel.end());
    return bytes;
}

// Copies the bits in the order of the host, matching how the mapped memory is compared.
std::vector<uint8_t> floatBytes(std::initializer_list<float> values) {
    std::vector<uint8_t> bytes;
    for (float value : values) {
        uint8_t four[4];
        std::memcpy(four, &value, 4);
        bytes.insert(bytes.end(), four, four + 4);
    }
    return bytes;
}

// Puts the low byte first and keeps size bytes of each word: 0x3400 with a size of 2 becomes 00,
// 34. Higher bytes are dropped, so the 16-bit formats need the explicit 2.
std::vector<uint8_t> wordBytes(std::initializer_list<uint32_t> words, uint32_t size = 4) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (uint32_t i = 0; i < size; ++i)
            bytes.push_back(uint8_t(word >> (8 * i)));
    return bytes;
}

TEST_P(GpuConformanceTest, ClearsOfEveryClearableFormatReadBackAsDirect3DPacksThem) {
    // Float formats clear to values every one of them holds exactly; unorm formats to values
    // that round to one nearest step. sRGB formats store the encoded value, one step of leeway.
    const float floats[4] = {0.25f, 0.5f, 0.75f, 0.125f};
    // Rounding to the nearest step gives 51, 102, 153 and 204 of 255. With ten bits 0.2 * 1023 =
    // 204.6 becomes 205, 0.4 gives 409 and 0.6 gives 614, and with two bits 0.8 * 3 = 2.4 becomes
    // 2; packed from the low bits up that is 0xA66664CD.
    const float unorms[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    struct Case {
        uint32_t format;
        const float* color;
        // The bytes of one texel in memory order. The BGRA formats therefore list blue first, and
        // formats with fewer channels list only what they store of the colour.
        std::vector<uint8_t> texel;
        // Marks the formats compared with one step of leeway. Their alpha is not encoded, hence
        // the plain 204 next to colours such as 124 for 0.2.
        bool srgb;
    } cases[] = {
        {kFormatR32G32B32A32Float, floats, floatBytes({0.25f, 0.5f, 0.75f, 0.125f}), false},
        {kFormatR32G32B32Float, floats, floatBytes({0.25f, 0.5f, 0.75f}), false},
        {kFormatR32G32Float, floats, floatBytes({0.25f, 0.5f}), false},
        {kFormatR32Float, floats, floatBytes({0.25f}), false},
        {kFormatR16G16B16A16Float, floats, wordBytes({0x3400, 0x3800, 0x3A00, 0x3000}, 2), false},
        {kFormatR16G16Float, floats, wordBytes({0x3400, 0x3800}, 2), false},
        {kFormatR16Float, floats, wordBytes({0x3400}, 2), false},
        // 0.25 = 13 << 6 and 0.5 = 14 << 6 as 11-bit floats, 0.75 = 14 << 5 | 16 as a 10-bit one.
        {kFormatR11G11B10Float, floats, wordBytes({0x741C0340}), false},
        {kFormatR8G8B8A8Unorm, unorms, {51, 102, 153, 204}, false},
        {kFormatB8G8R8A8Unorm, unorms, {153, 102, 51, 204}, false},
        {kFormatR8G8B8A8UnormSrgb, unorms, {124, 170, 203, 204}, true},
        {kFormatB8G8R8A8UnormSrgb, unorms, {203, 170, 124, 204}, true},
        {kFormatR8Unorm, unorms, {51}, false},
        // Blue 19 in the low five bits, green 25 in the next six, red 6 in the top five.
        {kFormatB5G6R5Unorm, unorms, wordBytes({0x3333}, 2), false},
        {kFormatR10G10B10A2Unorm, unorms, wordBytes({0xA66664CD}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        Texture2D* target = texture(8, 4, c.format, kBindRenderTarget | kBindShaderResource);
        m_immediate->ClearRenderTargetView(renderTarget(target), c.color);
        const std::vector<uint8_t> bytes = readBack(target);
        const std::vector<uint8_t> expected = repeated(c.texel, 8 * 4);
        if (!c.srgb) {
            EXPECT_EQ(bytes, expected);
            continue;
        }
        // Stops here on a size mismatch, since the loop below indexes both vectors with the same
        // position.
        ASSERT_EQ(bytes.size(), expected.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            ASSERT_LE(std::abs(int(bytes[i]) - int(expected[i])), 1) << "byte " << i;
    }
    expectTransfersOnDevice();
}

// The second clear goes through a view of mip 1 alone. Both mips are read only after it, so a
// clear that spilled into mip 0 would show in the first comparison; mip 1 is 4 x 4 and has 16
// texels.
TEST_P(GpuConformanceTest, AClearOfOneMipLeavesTheOthers) {
    Texture2D* target = texture(8, 8, kFormatR8G8B8A8Unorm, kBindRenderTarget, 2);
    const float first[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    const float second[4] = {1, 0, 1, 0};
    ViewDesc mip1;
    mip1.Format = kFormatR8G8B8A8Unorm;
    mip1.MostDetailedMip = 1;
    m_immediate->ClearRenderTargetView(renderTarget(target), first);
    m_immediate->ClearRenderTargetView(renderTarget(target, &mip1), second);
    EXPECT_EQ(readBack(target, 0), repeated({51, 102, 153, 204}, 64));
    EXPECT_EQ(readBack(target, 1), repeated({255, 0, 255, 0}, 16));
    expectTransfersOnDevice();
}

TEST_P(GpuConformanceTest, AVolumesTargetViewOfSomeSlicesClearsThoseSlicesAlone) {
    // A 4 x 4 x 4 volume cleared whole, then through a view of slices 1 and 2, then through a view
    // from slice 3 to the end: every slice keeps the colour of the last view that covered it.
    Texture3DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.Depth = 4;
    desc.Format = kFormatR8G8B8A8Unorm;
    desc.BindFlags = kBindRenderTarget | kBindShaderResource;
    Texture3D* volume = nullptr;
    ASSERT_EQ(m_device->CreateTexture3D(&desc, nullptr, &volume), kOk);
    keep(volume);
    // A volume's slices are chosen through the array members of the view description: first is the
    // starting slice and a count of 0 means all slices from there to the end.
    auto sliceView = [&](uint32_t first, uint32_t count) {
        ViewDesc view;
        view.Format = kFormatR8G8B8A8Unorm;
        view.Dimension = kViewTexture3D;
        view.FirstArraySlice = first;
        view.ArraySize = count;
        return renderTarget(volume, &view);
    };
    const float blue[4] = {0, 0, 1, 1};
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    // The whole volume is cleared first, so slice 0, which neither later view covers, shows
    // whether a partial clear reached outside its range.
    m_immediate->ClearRenderTargetView(renderTarget(volume), blue);
    m_immediate->ClearRenderTargetView(sliceView(1, 2), red);
    m_immediate->ClearRenderTargetView(sliceView(3, 0), green);

    // The same description is turned into the staging one, which keeps size and format equal for
    // CopyResource. The readBack helper handles buffers and 2D textures only.
    desc.Usage = kUsageStaging;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = kCpuAccessRead;
    Texture3D* staging = nullptr;
    ASSERT_EQ(m_device->CreateTexture3D(&desc, nullptr, &staging), kOk);
    keep(staging);
    m_immediate->CopyResource(staging, volume);
    MappedSubresource mapped;
    ASSERT_EQ(m_immediate->Map(staging, 0, kMapRead, 0, &mapped), kOk);
    const std::vector<uint8_t> expected[4] = {repeated({0, 0, 255, 255}, 4), repeated({255, 0, 0, 255}, 4),
                                              repeated({255, 0, 0, 255}, 4), repeated({0, 255, 0, 255}, 4)};
    // A volume maps as one subresource: a slice starts DepthPitch bytes after the one before and a
    // row RowPitch bytes after its predecessor. Both may hold padding, so just the 16 bytes of the
    // four texels are compared.
    for (uint32_t z = 0; z < 4; ++z)
        for (uint32_t y = 0; y < 4; ++y) {
            const auto* row = static_cast<const uint8_t*>(mapped.pData) + size_t(z) * mapped.DepthPitch +
                              size_t(y) * mapped.RowPitch;
            EXPECT_EQ(std::vector<uint8_t>(row, row + 16), expected[z]) << "slice " << z << ", row " << y;
        }
    m_immediate->Unmap(staging, 0);
    expectTransfersOnDevice();
}

TEST_P(GpuConformanceTest, AMultisampledTextureTakesNoCpuDataAsDirect3DRefusesIt) {
    // Each description is refused with invalid-argument and a validation message; the plain
    // multisampled target is made, and an update of it is refused and leaves its clear.
    const std::vector<uint8_t> bytes(8 * 8 * 4, 0x55);
    // The data itself is well formed, 8 texels of 4 bytes a row, so that the sample count is the
    // only ground for refusing it.
    const SubresourceData initial{bytes.data(), 8 * 4, 0};
    struct Case {
        const char* what;
        uint32_t mips, usage, cpu;
        bool data;
    } cases[] = {
        {"initial data", 1, kUsageDefault, 0, true},
        {"two mips", 2, kUsageDefault, 0, false},
        {"dynamic usage", 1, kUsageDynamic, kCpuAccessWrite, false},
        {"staging usage", 1, kUsageStaging, kCpuAccessRead, false},
    };
    for (const Case& c : cases) {
        Texture2DDesc desc;
        desc.Width = 8;
        desc.Height = 8;
        desc.MipLevels = c.mips;
        desc.Format = kFormatR8G8B8A8Unorm;
        desc.SampleCount = 4;
        desc.Usage = c.usage;
        desc.CPUAccessFlags = c.cpu;
        // Only default usage asks for the render target flag. Direct3D does not take that flag
        // with staging or dynamic usage, which would give those cases a second reason to be
        // refused.
        desc.BindFlags = c.usage == kUsageDefault ? uint32_t(kBindRenderTarget) : 0u;
        Texture2D* made = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, c.data ? &initial : nullptr, &made), kErrorInvalidArg) << c.what;
        EXPECT_EQ(made, nullptr) << c.what;
        // One message for each refusal. The list has to be emptied afterwards, both for the count
        // in the next case and because TearDown turns any message left over into a failure.
        EXPECT_EQ(m_test->validationErrors().size(), 1u) << c.what;
        m_test->clearValidationErrors();
    }
    Texture2DDesc desc;
    desc.Width = 8;
    desc.Height = 8;
    desc.Format = kFormatR8G8B8A8Unorm;
    desc.SampleCount = 4;
    desc.BindFlags = kBindRenderTarget;
    Texture2D* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &target), kOk);
    keep(target);
    const float grey[4] = {0.2f, 0.2f, 0.2f, 0.2f};
    m_immediate->ClearRenderTargetView(renderTarget(target), grey);
    // The bytes are all 0x55, which is 85, so an update that went through would differ from the 51
    // left by the clear.
    m_immediate->UpdateSubresource(target, 0, nullptr, bytes.data(), 8 * 4, 0);
    EXPECT_EQ(m_test->validationErrors().size(), 1u);
    m_test->clearValidationErrors();
    // Read through the test aid, because readBack would ask for a staging texture with four
    // samples, the very thing refused above.
    EXPECT_EQ(m_test->texel(target, 0, 3, 3), (std::vector<uint8_t>{51, 51, 51, 51}));
}

TEST_P(GpuConformanceTest, DepthStencilClearsWriteTheirPartsAndKeepTheOther) {
    // Depth 0.75 is 0xBFFFFF in 24 bits and 49151 in 16, 0.25 rounds to 0x400000 and 16384;
    // stencil 0x5A, kept when the depth is then cleared alone to 0.25.
    struct Case {
        // The expected texels are in memory order. The 24-bit format keeps its depth in the low
        // three bytes and the stencil in the top one: 0.75 * 16777215 rounds to 0xBFFFFF, giving
        // FF FF BF and then 5A.
        uint32_t format;
        std::vector<uint8_t> both;
        std::vector<uint8_t> depthAfter;
    } cases[] = {
        {kFormatD24UnormS8Uint, {0xFF, 0xFF, 0xBF, 0x5A}, {0x00, 0x00, 0x40, 0x5A}},
        {kFormatD32FloatS8X24Uint,
         [] {
             // A texel of this format has 8 bytes: the depth as a float, one stencil byte and
             // three unused bytes, which are expected to read as zero.
             std::vector<uint8_t> t = floatBytes({0.75f});
             t.insert(t.end(), {0x5A, 0, 0, 0});
             return t;
         }(),
         [] {
             std::vector<uint8_t> t = floatBytes({0.25f});
             t.insert(t.end(), {0x5A, 0, 0, 0});
             return t;
         }()},
        {kFormatD32Float, floatBytes({0.75f}), floatBytes({0.25f})},
        {kFormatD16Unorm, wordBytes({49151}, 2), wordBytes({16384}, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        Texture2D* target = texture(8, 4, c.format, kBindDepthStencil);
        View* view = depthTarget(target);
        // Both flags are passed for the formats without stencil too; there the depth alone is
        // expected to change.
        m_immediate->ClearDepthStencilView(view, kClearDepth | kClearStencil, 0.75f, 0x5A);
        EXPECT_EQ(readBack(target), repeated(c.both, 32));
        // The stencil value 0x33 comes without its flag and must be ignored. Finding it in place
        // of 0x5A would mean that a depth clear rewrote the whole texel.
        m_immediate->ClearDepthStencilView(view, kClearDepth, 0.25f, 0x33);
        EXPECT_EQ(readBack(target), repeated(c.depthAfter, 32));
    }
    expectTransfersOnDevice();
}

TEST_P(GpuConformanceTest, CopiesAndUpdatesReadBackByteForByte) {
    // A texture of known texels, copied whole, then a region of it into another place, then
    // replaced from memory.
    std::vector<uint8_t> pattern(16 * 16 * 4);
    // Seven is odd, so the bytes run through all 256 values before they repeat, which is after
    // four rows of 64 bytes. A copy shifted by a texel or by a row or two gives other bytes.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 7 + 3);
    const SubresourceData initial{pattern.data(), 16 * 4, 0};
    Texture2D* source = texture(16, 16, kFormatR8G8B8A8Unorm, kBindShaderResource, 1, &initial);
    Texture2D* copy = texture(16, 16, kFormatR8G8B8A8Unorm, kBindShaderResource | kBindRenderTarget);
    m_immediate->CopyResource(copy, source);
    EXPECT_EQ(readBack(copy), pattern);

    Texture2D* region = texture(16, 16, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    const float grey[4] = {0.2f, 0.2f, 0.2f, 0.2f};
    // The target gets a known colour first, so the comparison also proves that nothing outside the
    // copied region was touched.
    m_immediate->ClearRenderTargetView(renderTarget(region), grey);
    const Box box{2, 3, 0, 7, 9, 1}; // 5 x 6 texels from (2, 3) to (10, 1)
    m_immediate->CopySubresourceRegion(region, 0, 10, 1, 0, source, 0, &box);
    // The expected image is built row by row: source row 3 + y from column 2 lands in row 1 + y at
    // column 10, five texels wide. The right and bottom sides of the box are exclusive, which
    // makes 7 - 2 = 5 columns and 9 - 3 = 6 rows.
    std::vector<uint8_t> expected = repeated({51, 51, 51, 51}, 16 * 16);
    for (uint32_t y = 0; y < 6; ++y)
        std::memcpy(&expected[((1 + y) * 16 + 10) * 4], &pattern[((3 + y) * 16 + 2) * 4], 5 * 4);
    EXPECT_EQ(readBack(region), expected);

    // UpdateSubresource replaces a whole subresource (the seam takes no box).
    std::vector<uint8_t> update(16 * 16 * 4);
    for (size_t i = 0; i < update.size(); ++i)
        update[i] = uint8_t(200 + i * 13);
    m_immediate->UpdateSubresource(region, 0, nullptr, update.data(), 16 * 4, 0);
    EXPECT_EQ(readBack(region), update);

    // Buffers: a region copied at an offset, then a range updated.
    std::vector<uint8_t> words(64);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint8_t(i);
    Buffer* from = buffer(64, kBindVertexBuffer, words.data());
    Buffer* to = buffer(64, kBindVertexBuffer | kBindUnorderedAccess);
    // For buffers the box counts bytes along x: 8 to 24 selects 16 bytes, which go to offset 32.
    // The other two dimensions must still span 0 to 1, as an empty box would copy nothing.
    const Box range{8, 0, 0, 24, 1, 1};
    m_immediate->CopySubresourceRegion(to, 0, 32, 0, 0, from, 0, &range);
    // The destination was made without initial data, and the bytes around the copy are expected to
    // be zero.
    std::vector<uint8_t> bufferExpected(64, 0);
    std::memcpy(&bufferExpected[32], &words[8], 16);
    EXPECT_EQ(readBack(to), bufferExpected);
    std::vector<uint8_t> replaced(64);
    for (size_t i = 0; i < replaced.size(); ++i)
        replaced[i] = uint8_t(255 - i);
    // A null box replaces the whole buffer, and the row and depth pitches mean nothing for one.
    m_immediate->UpdateSubresource(to, 0, nullptr, replaced.data(), 0, 0);
    EXPECT_EQ(readBack(to), replaced);
    expectTransfersOnDevice();
}

TEST_P(GpuConformanceTest, TrianglesCoverThePixelsTheTopLeftRuleGives) {
    // A triangle over the top-left half: pixel centres on its long edge (x + y = 31 for the pixel)
    // lie on a right edge and are left out. A rectangle whose edges run through pixel centres
    // (8.5 and 24.5) takes the centres on its left and top edges and leaves those on its right
    // and bottom ones.
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    const uint8_t drawn[4] = {51, 102, 153, 204};
    const float black[4] = {0, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<Vertex> vertices;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        bool (*inside)(uint32_t, uint32_t);
        // The total is written out as a check on the predicate itself: the half triangle has 31 +
        // 30 + ... + 1 = 496 pixels, the rectangle 16 * 16 = 256.
        int covered;
    } cases[] = {
        {"half",
         {{clipX(0), clipY(0), 0.5f, {}}, {clipX(32), clipY(0), 0.5f, {}}, {clipX(0), clipY(32), 0.5f, {}}},
         [](uint32_t x, uint32_t y) { return x + y < 31; },
         496},
        {"centres", quad(8.5f, 8.5f, 24.5f, 24.5f, 0.5f, colour),
         [](uint32_t x, uint32_t y) { return x >= 8 && x < 24 && y >= 8 && y < 24; }, 256},
    };
    // The vertices of the half triangle carry a zero colour. What is drawn comes from the constant
    // buffer of the flat-colour program, so both cases can be compared with the same texel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D* target = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
        View* view = renderTarget(target);
        m_immediate->ClearRenderTargetView(view, black);
        m_immediate->OMSetRenderTargets(1, &view, nullptr);
        bindTriangles(c.vertices, "conformance_flat_colour");
        bindFlatColour(colour);
        // The records pile up over the calls, so they are emptied right before the draw under
        // test; draws()[0] is then that draw.
        m_test->clearDraws();
        m_immediate->Draw(uint32_t(c.vertices.size()), 0);
        ASSERT_EQ(m_test->draws().size(), 1u);
        EXPECT_EQ(m_test->draws()[0].counts[0], c.vertices.size());
        // Records name bound objects by id. This is checked on both executors, unlike the pixels.
        EXPECT_EQ(m_test->draws()[0].renderTargets[0], view->id());
        const std::vector<uint8_t> bytes = readBack(target);
        if (!rasterizes()) {
            // The recorder draws nothing: the target keeps its clear.
            EXPECT_EQ(bytes, repeated({0, 0, 0, 0}, kSize * kSize));
            continue;
        }
        // The coverage is read from the image: a pixel counts as covered if it holds exactly the
        // drawn colour.
        const std::vector<bool> mask = texelsEqual(bytes, drawn);
        expectCoverage(mask, c.inside, c.name);
        int covered = 0;
        for (bool pixel : mask)
            covered += pixel ? 1 : 0;
        EXPECT_EQ(covered, c.covered);
    }
    expectDrawsOnDevice(2);
}

TEST_P(GpuConformanceTest, AnIntegerConstantReachesThePixelsFromTheVertexProgramAsFromThePixelOne) {
    // The count 64 at byte 64 of b1 (after a matrix) and the scale 0.2 at byte 80, in the vertex
    // stage's buffer (handed on as flat interpolants) or in the pixel stage's; the other stage's
    // buffer holds zeros. Either way every pixel is (64, 51, 0, 255).
    std::vector<uint8_t> constants(96, 0);
    const int32_t count = 64;
    const float scale = 0.2f;
    // Copied as an integer bit pattern. The program must read it as an integer too, since the same
    // bits taken as a float would be a value close to zero.
    std::memcpy(&constants[64], &count, 4);
    std::memcpy(&constants[80], &scale, 4);
    const std::vector<uint8_t> zeros(96, 0);
    const float black[4] = {0, 0, 0, 0};
    for (const bool fromVertex : {true, false}) {
        SCOPED_TRACE(fromVertex ? "from the vertex program" : "from the pixel program");
        Texture2D* target = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
        View* view = renderTarget(target);
        m_immediate->ClearRenderTargetView(view, black);
        m_immediate->OMSetRenderTargets(1, &view, nullptr);
        const std::vector<Vertex> vertices = quad(0, 0, float(kSize), float(kSize), 0.5f, black);
        bindTriangles(vertices, fromVertex ? "conformance_count_from_vertex" : "conformance_count_from_pixel",
                      "conformance_count_vertex");
        // Both stages get a buffer in each run and one of them holds zeros, so a program that read
        // the other stage's slot would draw zeros and fail.
        Buffer* vertexConstants = buffer(96, kBindConstantBuffer, (fromVertex ? constants : zeros).data());
        Buffer* pixelConstants = buffer(96, kBindConstantBuffer, (fromVertex ? zeros : constants).data());
        m_immediate->VSSetConstantBuffers(1, 1, &vertexConstants);
        m_immediate->PSSetConstantBuffers(1, 1, &pixelConstants);
        m_test->clearDraws();
        m_immediate->Draw(uint32_t(vertices.size()), 0);
        ASSERT_EQ(m_test->draws().size(), 1u);
        // The first index is the stage, 0 for vertex and 4 for pixel, the second the slot. The two
        // buffers have different ids, so swapped stages would be noticed on the recorder as well.
        EXPECT_EQ(m_test->draws()[0].constantBuffers[0][1], vertexConstants->id());
        EXPECT_EQ(m_test->draws()[0].constantBuffers[4][1], pixelConstants->id());
        if (!rasterizes())
            continue; // the recorder draws nothing
        EXPECT_EQ(readBack(target), repeated({64, 51, 0, 255}, kSize * kSize));
    }
    expectDrawsOnDevice(2);
}

TEST_P(GpuConformanceTest, AnEmptyVertexBufferSlotReadsZeros) {
    // Positions from slot 0, colours from slot 1, where nothing is bound: the quad is drawn in
    // the colour zero over a cleared target, as Direct3D's input assembler reads it.
    const float cleared[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    Texture2D* target = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* view = renderTarget(target);
    m_immediate->ClearRenderTargetView(view, cleared);
    m_immediate->OMSetRenderTargets(1, &view, nullptr);
    // The vertices carry the clear colour. If the colour were still fetched from slot 0, the quad
    // could not be told from the background, and its pixels would miss the expected zero.
    bindTriangles(quad(8, 8, 24, 24, 0.5f, cleared), "conformance_vertex_colour");
    const std::span<const uint8_t> bytes = shaderprograms::test::findProgram("conformance_vertex");
    const InputElementDesc elements[] = {
        {"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0},
        {"COLOR", 0, kFormatR32G32B32A32Float, 1, 0, kInputPerVertex, 0},
    };
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(elements, 2, bytes.data(), bytes.size(), &layout), kOk);
    keep(layout);
    // Replaces the layout bindTriangles has just bound, so it must come after that call. Slot 0
    // and its stride stay in use for the positions.
    m_immediate->IASetInputLayout(layout);
    // The slot is bound to null on purpose, with a real stride beside it; the stride must not
    // matter while there is no buffer.
    Buffer* none = nullptr;
    const uint32_t stride = sizeof(Vertex);
    const uint32_t offset = 0;
    m_immediate->IASetVertexBuffers(1, 1, &none, &stride, &offset);
    m_immediate->Draw(6, 0);
    const std::vector<uint8_t> texels = readBack(target);
    const uint8_t zero[4] = {0, 0, 0, 0};
    const uint8_t clear[4] = {51, 102, 153, 204};
    // Two masks are needed because each pixel has to match one definite colour: zero inside the
    // quad and the clear outside it. A pixel with a third colour fails in either place.
    const std::vector<bool> drawn = texelsEqual(texels, zero);
    const std::vector<bool> kept = texelsEqual(texels, clear);
    int wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool inside = rasterizes() && x >= 8 && x < 24 && y >= 8 && y < 24;
            if (!(inside ? drawn : kept)[y * kSize + x] && ++wrong <= 4)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(wrong, 0);
    expectDrawsOnDevice(1);
}

TEST_P(GpuConformanceTest, AMultisampledTargetReadsBackResolved) {
    // The top-left half triangle on a 4-sample target: pixels wholly inside read the drawn colour,
    // pixels wholly outside the clear, and the pixels the long edge crosses a mix of the two.
    Texture2DDesc desc;
    desc.Width = kSize;
    desc.Height = kSize;
    desc.Format = kFormatR8G8B8A8Unorm;
    desc.BindFlags = kBindRenderTarget;
    desc.SampleCount = 4;
    Texture2D* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &target), kOk);
    keep(target);
    View* view = renderTarget(target);
    // Opaque black and white differ in three channels, so any blend of the two on an edge pixel
    // equals neither.
    const float clear[4] = {0, 0, 0, 1};
    const float colour[4] = {1, 1, 1, 1};
    m_immediate->ClearRenderTargetView(view, clear);
    m_immediate->OMSetRenderTargets(1, &view, nullptr);
    bindTriangles({{clipX(0), clipY(0), 0.5f, {}}, {clipX(32), clipY(0), 0.5f, {}}, {clipX(0), clipY(32), 0.5f, {}}},
                  "conformance_flat_colour");
    bindFlatColour(colour);
    m_immediate->Draw(3, 0);
    const std::vector<uint8_t> cleared{0, 0, 0, 255};
    const std::vector<uint8_t> drawn{255, 255, 255, 255};
    int mixed = 0;
    int wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // Goes through the test aid, which answers one resolved texel of four bytes, because a
            // multisampled texture has no staging twin for readBack.
            const std::vector<uint8_t> texel = m_test->texel(target, 0, x, y);
            ASSERT_EQ(texel.size(), 4u);
            // The long edge runs through the centres of the 32 pixels with x + y = 31, so some of
            // their samples lie inside and some outside. On the recorder these pixels are not
            // special and must hold the clear like the others.
            const bool edge = x + y == 31;
            if (rasterizes() && edge) {
                mixed += texel != cleared && texel != drawn ? 1 : 0;
                continue;
            }
            const bool inside = rasterizes() && x + y < 31;
            if (texel != (inside ? drawn : cleared) && ++wrong <= 4)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(wrong, 0);
    // The exact mix depends on where the samples lie, so more than half of the 32 edge pixels
    // being mixed is enough. An image resolved from a single sample would have none.
    if (rasterizes()) {
        EXPECT_GT(mixed, 16) << "the edge's pixels resolve from their samples";
    }
    expectDrawsOnDevice(1);
}

TEST_P(GpuConformanceTest, BlendingMixesTheSourceIntoTheClearedTarget) {
    // Halves hold every value exactly: source (1, 0, 0.5, 0.25) over (0, 0.5, 1, 1).
    static constexpr float kFactor[4] = {0.5f, 0.25f, 0.75f, 0.5f};
    // Worked through for the alpha case with a source alpha of 0.25: red is 1 * 0.25 + 0 * 0.75 =
    // 0.25, green 0 + 0.5 * 0.75 = 0.375, blue 0.5 * 0.25 + 1 * 0.75 = 0.875. Alpha uses one and
    // zero and stays 0.25.
    struct Case {
        const char* name;
        RenderTargetBlendDesc blend;
        // Half-float bits, one for each channel. With the blend factor, blue is 0.5 * 0.75 + 1 *
        // 0.25 = 0.625, which is 0x3900.
        uint16_t expected[4];
        // The factor OMSetBlendState sets (null: Direct3D's ones).
        const float* factor = nullptr;
    } cases[] = {
        {"alpha",
         {1, kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOpAdd, kBlendOne, kBlendZero, kBlendOpAdd, 0xF},
         {0x3400, 0x3600, 0x3B00, 0x3400}}, // 0.25, 0.375, 0.875, 0.25
        {"max",
         {1, kBlendOne, kBlendOne, kBlendOpMax, kBlendOne, kBlendOne, kBlendOpMax, 0xF},
         {0x3C00, 0x3800, 0x3C00, 0x3C00}}, // 1, 0.5, 1, 1
        {"write mask",
         {0, kBlendOne, kBlendZero, kBlendOpAdd, kBlendOne, kBlendZero, kBlendOpAdd, 0x5},
         {0x3C00, 0x3800, 0x3800, 0x3C00}}, // red and blue written
        {"blend factor",
         {1, kBlendBlendFactor, kBlendInvBlendFactor, kBlendOpAdd, kBlendBlendFactor, kBlendInvBlendFactor,
          kBlendOpAdd, 0xF},
         {0x3800, 0x3600, 0x3900, 0x3900}, // 0.5, 0.375, 0.625, 0.625
         kFactor},
        {"no blend factor is ones",
         {1, kBlendBlendFactor, kBlendInvBlendFactor, kBlendOpAdd, kBlendBlendFactor, kBlendInvBlendFactor,
          kBlendOpAdd, 0xF},
         {0x3C00, 0x0000, 0x3800, 0x3400}}, // the source
    };
    const float source[4] = {1.0f, 0.0f, 0.5f, 0.25f};
    const float cleared[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    // Each case sets its own state and factor, null included, because both stay bound on the
    // context and the factor of one case would otherwise carry over to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D* target = texture(kSize, kSize, kFormatR16G16B16A16Float, kBindRenderTarget);
        View* view = renderTarget(target);
        m_immediate->ClearRenderTargetView(view, cleared);
        BlendDesc desc;
        // Only target 0 is described, which is enough with the one target bound here.
        desc.RenderTarget[0] = c.blend;
        BlendState* blend = nullptr;
        ASSERT_EQ(m_device->CreateBlendState(&desc, &blend), kOk);
        keep(blend);
        m_immediate->OMSetRenderTargets(1, &view, nullptr);
        m_immediate->OMSetBlendState(blend, c.factor, 0xFFFFFFFFu);
        // The quad covers the left half only. The right half shows in the same image that the
        // blend left undrawn pixels alone.
        bindTriangles(quad(0, 0, 16, 32, 0.5f, source), "conformance_vertex_colour");
        m_test->clearDraws();
        m_immediate->Draw(6, 0);
        ASSERT_EQ(m_test->draws().size(), 1u);
        EXPECT_TRUE(m_test->draws()[0].hasBlend);
        EXPECT_EQ(m_test->draws()[0].blend.RenderTarget[0].BlendOp, c.blend.BlendOp);
        // The record must already show the ones that a null factor stands for, so the default can
        // be checked even where nothing is rasterized.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m_test->draws()[0].blendFactor[i], c.factor ? c.factor[i] : 1.0f) << "component " << i;
        const std::vector<uint8_t> bytes = readBack(target);
        // The clear colour 0, 0.5, 1, 1 as half floats, 8 bytes a texel. It is the expected value
        // right of column 16, and everywhere on the recorder.
        const std::vector<uint8_t> clearTexel = wordBytes({0, 0x3800, 0x3C00, 0x3C00}, 2);
        const std::vector<uint8_t> blended =
            wordBytes({c.expected[0], c.expected[1], c.expected[2], c.expected[3]}, 2);
        ASSERT_EQ(bytes.size(), size_t(kSize) * kSize * 8);
        int wrong = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const std::vector<uint8_t>& expected = rasterizes() && x < 16 ? blended : clearTexel;
                if (std::memcmp(&bytes[(y * kSize + x) * 8], expected.data(), 8) != 0 && ++wrong <= 4)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrong, 0);
    }
    expectDrawsOnDevice(5);
}

TEST_P(GpuConformanceTest, DepthTestsAgainstTheClearedDepthAndWritesWhatPasses) {
    // Depth cleared to 0.5: a whole-target quad at 0.75 fails the less test, a left-half one at
    // 0.25 passes and writes 0.25. Depth values go to the target as they are (range 0 to 1).
    Texture2D* colour = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    Texture2D* depth = texture(kSize, kSize, kFormatD32Float, kBindDepthStencil);
    View* colourView = renderTarget(colour);
    View* depthView = depthTarget(depth);
    const float black[4] = {0, 0, 0, 0};
    m_immediate->ClearRenderTargetView(colourView, black);
    m_immediate->ClearDepthStencilView(depthView, kClearDepth, 0.5f, 0);
    DepthStencilDesc desc; // depth on, less, writes
    DepthStencilState* state = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilState(&desc, &state), kOk);
    keep(state);
    m_immediate->OMSetRenderTargets(1, &colourView, depthView);
    m_immediate->OMSetDepthStencilState(state, 0);
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    // Both quads go into one vertex buffer: vertices 0 to 5 are the far red one and 6 to 11 the
    // near green one. The far quad is drawn first and must leave no trace, since 0.75 is not less
    // than the cleared 0.5.
    std::vector<Vertex> vertices = quad(0, 0, 32, 32, 0.75f, red);
    const std::vector<Vertex> near = quad(0, 0, 16, 32, 0.25f, green);
    vertices.insert(vertices.end(), near.begin(), near.end());
    bindTriangles(vertices, "conformance_vertex_colour");
    m_test->clearDraws();
    m_immediate->Draw(6, 0);
    m_immediate->Draw(6, 6);
    ASSERT_EQ(m_test->draws().size(), 2u);
    EXPECT_EQ(m_test->draws()[1].depthTarget, depthView->id());
    EXPECT_EQ(m_test->draws()[1].depthStencil.DepthFunc, uint32_t(kComparisonLess));

    const std::vector<uint8_t> colours = readBack(colour);
    const std::vector<uint8_t> depths = readBack(depth);
    const uint8_t greenTexel[4] = {0, 255, 0, 255};
    const uint8_t blackTexel[4] = {0, 0, 0, 0};
    const std::vector<bool> greenMask = texelsEqual(colours, greenTexel);
    const std::vector<bool> blackMask = texelsEqual(colours, blackTexel);
    ASSERT_EQ(depths.size(), size_t(kSize) * kSize * 4);
    int wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // On the recorder no pixel counts as left, so all of them must show the cleared colour
            // and the cleared depth.
            const bool left = rasterizes() && x < 16;
            float value = 0;
            std::memcpy(&value, &depths[(y * kSize + x) * 4], 4);
            // Colour and depth have to agree for each pixel. Exact comparison works because 0.25
            // and 0.5 have exact float representations and the depth target stores floats.
            const bool right =
                (left ? greenMask : blackMask)[y * kSize + x] && value == (left ? 0.25f : 0.5f);
            if (!right && ++wrong <= 4)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") depth " << value;
        }
    EXPECT_EQ(wrong, 0);
    expectDrawsOnDevice(2);
}

TEST_P(GpuConformanceTest, StencilIncrementsWhereDrawnAndTestsTheCount) {
    // Two quads increment the stencil (depth off): 2 where they overlap (top-left), 1 where only
    // one of them lies, 0 elsewhere. A whole-target quad then passes where the count equals 1.
    Texture2D* colour = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    Texture2D* depth = texture(kSize, kSize, kFormatD24UnormS8Uint, kBindDepthStencil);
    View* colourView = renderTarget(colour);
    View* depthView = depthTarget(depth);
    const float black[4] = {0, 0, 0, 0};
    m_immediate->ClearRenderTargetView(colourView, black);
    m_immediate->ClearDepthStencilView(depthView, kClearDepth | kClearStencil, 1.0f, 0);
    // The depth test is off, so all fragments get as far as the stencil operation. Front and back
    // faces are set alike, which keeps the count independent of the winding.
    DepthStencilDesc count;
    count.DepthEnable = 0;
    count.StencilEnable = 1;
    count.FrontFace.StencilPassOp = count.BackFace.StencilPassOp = kStencilOpIncrement;
    // Only the comparison is changed here. The counts are read after this pass and must still be
    // 0, 1 and 2, so testing may not alter them.
    DepthStencilDesc test;
    test.DepthEnable = 0;
    test.StencilEnable = 1;
    test.FrontFace.StencilFunc = test.BackFace.StencilFunc = kComparisonEqual;
    DepthStencilState* counting = nullptr;
    DepthStencilState* testing = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilState(&count, &counting), kOk);
    ASSERT_EQ(m_device->CreateDepthStencilState(&test, &testing), kOk);
    keep(counting);
    keep(testing);
    BlendDesc silent; // the counting pass writes no colour
    silent.RenderTarget[0].RenderTargetWriteMask = 0;
    BlendState* noColour = nullptr;
    ASSERT_EQ(m_device->CreateBlendState(&silent, &noColour), kOk);
    keep(noColour);
    const float white[4] = {1, 1, 1, 1};
    std::vector<Vertex> vertices = quad(0, 0, 16, 32, 0.5f, white);
    // The order fixes the ranges drawn below: the left half is vertices 0 to 5, the top half 6 to
    // 11 and the whole target 12 to 17.
    for (const std::vector<Vertex>& more : {quad(0, 0, 32, 16, 0.5f, white), quad(0, 0, 32, 32, 0.5f, white)})
        vertices.insert(vertices.end(), more.begin(), more.end());
    m_immediate->OMSetRenderTargets(1, &colourView, depthView);
    bindTriangles(vertices, "conformance_vertex_colour");
    m_test->clearDraws();
    m_immediate->OMSetDepthStencilState(counting, 0);
    m_immediate->OMSetBlendState(noColour, nullptr, 0xFFFFFFFFu);
    // One draw holds both quads. Overlapping triangles of a single draw are processed in order, so
    // the top-left quarter is still incremented twice.
    m_immediate->Draw(12, 0);
    // The reference 1 is what the stored count is compared with: quarters with a count of 0 or 2
    // reject the white quad.
    m_immediate->OMSetDepthStencilState(testing, 1);
    m_immediate->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
    m_immediate->Draw(6, 12);
    ASSERT_EQ(m_test->draws().size(), 2u);
    EXPECT_EQ(m_test->draws()[1].stencilRef, 1u);
    EXPECT_EQ(m_test->draws()[0].depthStencil.FrontFace.StencilPassOp, uint32_t(kStencilOpIncrement));

    const std::vector<uint8_t> colours = readBack(colour);
    const std::vector<uint8_t> stencils = readBack(depth);
    ASSERT_EQ(stencils.size(), size_t(kSize) * kSize * 4);
    int wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // Left half plus top half: the top-left quarter gets 2, the top-right and bottom-left
            // quarters 1 and the bottom-right one 0. The recorder leaves the cleared 0 everywhere.
            const int layers = rasterizes() ? int(x < 16) + int(y < 16) : 0;
            const uint8_t* texel = &stencils[(y * kSize + x) * 4];
            const uint8_t expected = layers == 1 ? 255 : 0;
            // The stencil is the fourth byte of the texel. The first three are the depth, still at
            // the cleared 1.0, which is 0xFFFFFF, as both passes ran with depth off. One colour
            // byte is enough, since the draw is pure white on black.
            const bool right = texel[3] == layers && colours[(y * kSize + x) * 4] == expected &&
                               texel[0] == 0xFF && texel[1] == 0xFF && texel[2] == 0xFF;
            if (!right && ++wrong <= 4)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") stencil " << int(texel[3]);
        }
    EXPECT_EQ(wrong, 0);
    expectDrawsOnDevice(2);
}

// The three results expected below differ from one another, so an output sent to the wrong target,
// or the same one sent to all, would be caught. For the complement, 1 - 0.2 = 0.8 gives 204.
TEST_P(GpuConformanceTest, APixelProgramWritesSeveralTargetsAtOnce) {
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    const float black[4] = {0, 0, 0, 0};
    View* views[3];
    Texture2D* targets[3];
    for (int i = 0; i < 3; ++i) {
        targets[i] = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
        views[i] = renderTarget(targets[i]);
        m_immediate->ClearRenderTargetView(views[i], black);
    }
    // All three are bound in one call; their place in the array is the output of the pixel program
    // they receive.
    m_immediate->OMSetRenderTargets(3, views, nullptr);
    bindTriangles(quad(0, 0, 32, 32, 0.5f, colour), "conformance_three_targets");
    m_test->clearDraws();
    m_immediate->Draw(6, 0);
    ASSERT_EQ(m_test->draws().size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_test->draws()[0].renderTargets[i], views[i]->id());
    // The colour, its complement (alpha kept) and its channels turned round.
    const std::vector<uint8_t> expected[3] = {{51, 102, 153, 204}, {204, 153, 102, 204}, {153, 102, 51, 204}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readBack(targets[i]),
                  repeated(rasterizes() ? expected[i] : std::vector<uint8_t>{0, 0, 0, 0}, kSize * kSize))
            << "target " << i;
    expectDrawsOnDevice(1);
}

// Three targets cleared to three colours, drawn by a program that writes only the first, then by
// one that writes all three under independent write masks (the second target red only): a target
// the program leaves out keeps its clear, and each target keeps to its own mask.
TEST_P(GpuConformanceTest, EachTargetKeepsItsOwnMaskAndOneTheProgramDoesNotWriteKeepsItsClear) {
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    // Each target starts with a colour of its own, so a kept clear is recognized as that target's
    // and not a neighbour's.
    const float clears[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const std::vector<uint8_t> cleared[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    struct Case {
        const char* name;
        const char* pixelProgram;
        // The write mask of the second target, where 1 is red, 2 green, 4 blue and 8 alpha. In the
        // first case it allows everything, so only the program's missing output can protect the
        // target.
        uint8_t secondMask;
        std::vector<uint8_t> expected[3];
    } cases[] = {
        {"one target written", "conformance_vertex_colour", 0xF,
         {{51, 102, 153, 204}, cleared[1], cleared[2]}},
        // The second target takes the complement's red and keeps its clear's green, blue and alpha.
        {"independent masks", "conformance_three_targets", 0x1,
         {{51, 102, 153, 204}, {204, 255, 0, 255}, {153, 102, 51, 204}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View* views[3];
        Texture2D* targets[3];
        for (int i = 0; i < 3; ++i) {
            targets[i] = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
            views[i] = renderTarget(targets[i]);
            m_immediate->ClearRenderTargetView(views[i], clears[i]);
        }
        BlendDesc desc;
        // Without this flag Direct3D applies the settings of target 0 to all targets, and the mask
        // set for target 1 below would have no effect.
        desc.IndependentBlendEnable = 1;
        desc.RenderTarget[1].RenderTargetWriteMask = c.secondMask;
        BlendState* blend = nullptr;
        ASSERT_EQ(m_device->CreateBlendState(&desc, &blend), kOk);
        keep(blend);
        m_immediate->OMSetRenderTargets(3, views, nullptr);
        m_immediate->OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
        bindTriangles(quad(0, 0, 32, 32, 0.5f, colour), c.pixelProgram);
        m_immediate->Draw(6, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(readBack(targets[i]), repeated(rasterizes() ? c.expected[i] : cleared[i], kSize * kSize))
                << "target " << i;
    }
    m_immediate->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
    expectDrawsOnDevice(2);
}

TEST_P(GpuConformanceTest, ScissorRectsCutDrawsOnlyWhenTheRasterizerEnablesThem) {
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    const uint8_t drawn[4] = {51, 102, 153, 204};
    const float black[4] = {0, 0, 0, 0};
    // The same rectangle is set in both runs and only the rasterizer's flag differs, so the second
    // run shows that a scissor that is set but not enabled cuts nothing.
    for (uint32_t enabled : {1u, 0u}) {
        SCOPED_TRACE(enabled ? "scissor on" : "scissor off");
        Texture2D* target = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
        View* view = renderTarget(target);
        m_immediate->ClearRenderTargetView(view, black);
        RasterizerDesc desc;
        desc.ScissorEnable = enabled;
        RasterizerState* state = nullptr;
        ASSERT_EQ(m_device->CreateRasterizerState(&desc, &state), kOk);
        keep(state);
        // Left, top, right and bottom, the last two exclusive: columns 4 to 19 and rows 6 to 13,
        // 16 * 8 = 128 pixels.
        const Rect scissor{4, 6, 20, 14};
        m_immediate->RSSetState(state);
        m_immediate->RSSetScissorRects(1, &scissor);
        m_immediate->OMSetRenderTargets(1, &view, nullptr);
        bindTriangles(quad(0, 0, 32, 32, 0.5f, colour), "conformance_vertex_colour");
        m_test->clearDraws();
        m_immediate->Draw(6, 0);
        ASSERT_EQ(m_test->draws().size(), 1u);
        EXPECT_EQ(m_test->draws()[0].rasterizer.ScissorEnable, enabled);
        const std::vector<bool> mask = texelsEqual(readBack(target), drawn);
        // No pixel may hold the drawn colour when nothing rasterizes, whatever the scissor says.
        if (!rasterizes()) {
            EXPECT_EQ(std::count(mask.begin(), mask.end(), true), 0);
            continue;
        }
        expectCoverage(
            mask,
            [enabled](uint32_t x, uint32_t y) { return !enabled || (x >= 4 && x < 20 && y >= 6 && y < 14); },
            enabled ? "scissor on" : "scissor off");
    }
    expectDrawsOnDevice(2);
}

TEST_P(GpuConformanceTest, DrawsInOnePassEachTakeTheirOwnViewportScissorAndStencilReference) {
    // Five whole-target quads into the same colour and depth-stencil targets, with nothing in
    // between that ends the pass: each takes the viewport, scissor and stencil reference set for
    // it, also where only one of them changes, and where only the pipeline (the blend) changes
    // the viewport, scissor and reference set before still hold.
    Texture2D* colour = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    Texture2D* depth = texture(kSize, kSize, kFormatD24UnormS8Uint, kBindDepthStencil);
    View* colourView = renderTarget(colour);
    View* depthView = depthTarget(depth);
    const float black[4] = {0, 0, 0, 0};
    m_immediate->ClearRenderTargetView(colourView, black);
    m_immediate->ClearDepthStencilView(depthView, kClearDepth | kClearStencil, 1.0f, 0);
    DepthStencilDesc replace;
    replace.DepthEnable = 0;
    replace.StencilEnable = 1;
    // Every pixel a step touches stores that step's reference, so the stencil image tells
    // afterwards which step wrote it and with which reference.
    replace.FrontFace.StencilPassOp = replace.BackFace.StencilPassOp = kStencilOpReplace;
    DepthStencilState* replacing = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilState(&replace, &replacing), kOk);
    keep(replacing);
    RasterizerDesc scissored;
    scissored.ScissorEnable = 1;
    RasterizerState* rasterizer = nullptr;
    ASSERT_EQ(m_device->CreateRasterizerState(&scissored, &rasterizer), kOk);
    keep(rasterizer);
    // Source and destination are both taken whole and added. Step four thus adds 0.2 of red to the
    // 0.4 of blue from step three and gives 51, 0, 102, with the alpha left at 1.
    BlendDesc add;
    add.RenderTarget[0].BlendEnable = 1;
    add.RenderTarget[0].SrcBlend = add.RenderTarget[0].DestBlend = kBlendOne;
    add.RenderTarget[0].SrcBlendAlpha = add.RenderTarget[0].DestBlendAlpha = kBlendOne;
    BlendState* adding = nullptr;
    ASSERT_EQ(m_device->CreateBlendState(&add, &adding), kOk);
    keep(adding);

    struct Step {
        Viewport viewport;
        Rect scissor;
        uint32_t stencilRef;
        bool additive;
        float colour[4];
    };
    const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
    // Squeezes the whole-target quad into the quarter that starts at row 16. The scissor is wide
    // open for these steps, so the viewport alone limits them.
    const Viewport bottomLeft{0, 16, 16, 16, 0, 1};
    const Step steps[] = {
        {whole, {0, 0, 16, 16}, 1, false, {1, 0, 0, 1}},         // top left
        {whole, {16, 0, 32, 16}, 2, false, {0, 1, 0, 1}},        // top right: only the scissor moves
        {bottomLeft, {0, 0, 32, 32}, 3, false, {0, 0, 0.4f, 1}}, // bottom left through the viewport
        {bottomLeft, {0, 0, 32, 32}, 3, true, {0.2f, 0, 0, 0}},  // the same, added: only the blend changes
        {whole, {16, 16, 32, 32}, 4, false, {1, 1, 0, 1}},       // bottom right, the first blend again
    };
    // One buffer for all steps, six vertices each, so nothing but the state under test has to be
    // bound between the draws.
    std::vector<Vertex> vertices;
    for (const Step& step : steps) {
        const std::vector<Vertex> more = quad(0, 0, 32, 32, 0.5f, step.colour);
        vertices.insert(vertices.end(), more.begin(), more.end());
    }
    m_immediate->OMSetRenderTargets(1, &colourView, depthView);
    bindTriangles(vertices, "conformance_vertex_colour");
    m_immediate->RSSetState(rasterizer);
    m_test->clearDraws();
    uint32_t first = 0;
    // All four states are set again in each step even where the value repeats. An executor that
    // skips unchanged state must still notice each real change, and must keep the dynamic values
    // when only the pipeline changes.
    for (const Step& step : steps) {
        m_immediate->RSSetViewports(1, &step.viewport);
        m_immediate->RSSetScissorRects(1, &step.scissor);
        m_immediate->OMSetDepthStencilState(replacing, step.stencilRef);
        m_immediate->OMSetBlendState(step.additive ? adding : nullptr, nullptr, 0xFFFFFFFFu);
        m_immediate->Draw(6, first);
        first += 6;
    }
    ASSERT_EQ(m_test->draws().size(), std::size(steps));
    EXPECT_EQ(m_test->draws()[3].stencilRef, 3u);

    // Read only now: a copy between the draws would end the pass and with it the situation under
    // test.
    const std::vector<uint8_t> colours = readBack(colour);
    const std::vector<uint8_t> stencils = readBack(depth);
    ASSERT_EQ(colours.size(), size_t(kSize) * kSize * 4);
    ASSERT_EQ(stencils.size(), size_t(kSize) * kSize * 4);
    // Per quarter (top left, top right, bottom left, bottom right): colour and stencil.
    const uint8_t expectedColour[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {51, 0, 102, 255}, {255, 255, 0, 255}};
    const uint8_t expectedStencil[4] = {1, 2, 3, 4};
    int wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // Numbers the quarters row by row: column 20, row 5 gives 1 and column 5, row 20 gives
            // 2, matching the order of the two tables above.
            const int quarter = int(x >= 16) + 2 * int(y >= 16);
            const uint8_t* texel = &colours[(y * kSize + x) * 4];
            const uint8_t stencil = stencils[(y * kSize + x) * 4 + 3];
            const bool right =
                rasterizes()
                    ? std::equal(texel, texel + 4, expectedColour[quarter]) &&
                          stencil == expectedStencil[quarter]
                    : std::all_of(texel, texel + 4, [](uint8_t b) { return b == 0; }) && stencil == 0;
            if (!right && ++wrong <= 4)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") colour " << int(texel[0]) << " "
                              << int(texel[1]) << " " << int(texel[2]) << " " << int(texel[3]) << " stencil "
                              << int(stencil);
        }
    EXPECT_EQ(wrong, 0);
    expectDrawsOnDevice(std::size(steps));
}

TEST_P(GpuConformanceTest, AComputePassWritesItsUnorderedAccessViews) {
    // 100 threads of 128 elements (the dispatch runs 128 threads; the program stops at the count)
    // write i * 3 + 7 and their texel coordinates into a 16 x 8 float texture; the rest keeps its
    // initial bytes.
    constexpr uint32_t kElements = 128;
    // Below the 128 elements on purpose: the last 28 must keep their initial value, which shows
    // that the program honours the count it is given.
    constexpr uint32_t kValues = 100;
    std::vector<uint32_t> initial(kElements, 0xDEADBEEFu);
    // The structured flag with a stride of 4 makes each element one 32-bit word.
    Buffer* values = buffer(kElements * 4, kBindUnorderedAccess | kBindShaderResource, initial.data(),
                            kMiscBufferStructured, 4);
    Texture2D* image = texture(16, 8, kFormatR32G32B32A32Float, kBindUnorderedAccess | kBindShaderResource);
    ViewDesc bufferView;
    // A view of a structured buffer has no format, as the element size comes from the buffer's
    // stride. The number of elements has to be given instead.
    bufferView.Format = kFormatUnknown;
    bufferView.Dimension = kViewBuffer;
    bufferView.NumElements = kElements;
    View* views[2] = {};
    ASSERT_EQ(m_device->CreateUnorderedAccessView(values, &bufferView, &views[0]), kOk);
    keep(views[0]);
    ASSERT_EQ(m_device->CreateUnorderedAccessView(image, nullptr, &views[1]), kOk);
    keep(views[1]);
    // The count, the width of the image in texels, the factor and the addend. Element 10, for
    // example, must become 10 * 3 + 7 = 37.
    const uint32_t constants[4] = {kValues, 16, 3, 7};
    Buffer* dispatch = buffer(16, kBindConstantBuffer, constants);
    m_immediate->CSSetShader(program(5, "conformance_compute"));
    m_immediate->CSSetConstantBuffers(0, 1, &dispatch);
    m_immediate->CSSetUnorderedAccessViews(0, 2, views, nullptr);
    m_test->clearDraws();
    // Two groups have to make up the 128 threads, so the program runs 64 threads in each.
    m_immediate->Dispatch(2, 1, 1);
    ASSERT_EQ(m_test->draws().size(), 1u);
    EXPECT_EQ(m_test->draws()[0].call, Call::Dispatch);
    EXPECT_EQ(m_test->draws()[0].counts[0], 2u);

    const std::vector<uint8_t> bytes = readBack(values);
    ASSERT_EQ(bytes.size(), kElements * 4);
    std::vector<uint32_t> words(kElements);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    std::vector<uint32_t> expected = initial;
    if (rasterizes())
        for (uint32_t i = 0; i < kValues; ++i)
            expected[i] = i * 3 + 7;
    EXPECT_EQ(words, expected);

    const std::vector<uint8_t> texels = readBack(image);
    ASSERT_EQ(texels.size(), 16u * 8 * 16);
    int wrong = 0;
    // Thread i writes the texel at column i % 16 and row i / 16: thread 35 goes to column 3, row
    // 2. The image was made without data, so texels from 100 on are expected to be zero.
    for (uint32_t i = 0; i < 16 * 8; ++i) {
        float texel[4];
        std::memcpy(texel, &texels[i * 16], 16);
        const bool written = rasterizes() && i < kValues;
        const float want[4] = {written ? float(i % 16) : 0.0f, written ? float(i / 16) : 0.0f,
                               written ? 0.5f : 0.0f, written ? float(i) : 0.0f};
        if (std::memcmp(texel, want, 16) != 0 && ++wrong <= 4)
            ADD_FAILURE() << "texel " << i << ": " << texel[0] << ", " << texel[1] << ", " << texel[2] << ", "
                          << texel[3];
    }
    EXPECT_EQ(wrong, 0);
    expectDrawsOnDevice(1);
}

// A geometry program streams the position and colour of each vertex out (32 bytes a vertex) into
// a buffer, rasterizing nothing: SOSetTargets with an offset starts at it, a second draw and the
// append offset go on after what the buffer holds. DrawAuto then draws as many vertices as were
// streamed, reading the buffer as vertex data; a new offset of 0 starts the buffer over.
TEST_P(GpuConformanceTest, StreamOutputCapturesVerticesAndDrawAutoDrawsWhatWasCaptured) {
    // Must match the declaration below: four floats of position, then four of colour, 32 bytes.
    // The position has a w here, which the input Vertex has not.
    struct Streamed {
        float position[4];
        float color[4];
    };
    constexpr uint32_t kCapacity = 16;
    // Sixteen vertices of room, 512 bytes, for the twelve that are written. The last 128 bytes
    // must still hold the filler, so writing too far would show.
    std::vector<uint8_t> filler(kCapacity * sizeof(Streamed), 0xEE);
    Buffer* streamed = buffer(uint32_t(filler.size()), kBindVertexBuffer | kBindStreamOutput, filler.data());
    const std::span<const uint8_t> geometryBytes = shaderprograms::test::findProgram("conformance_stream_out");
    ASSERT_FALSE(geometryBytes.empty());
    // Each entry names the stream, the semantic and its index, the first component, the number of
    // components and the output slot. The entries are packed in this order, which puts the colour
    // 16 bytes in.
    const SODeclarationEntry declaration[] = {{0, "SV_Position", 0, 0, 4, 0}, {0, "COLOR", 0, 0, 4, 0}};
    const uint32_t stride = sizeof(Streamed);
    Shader* geometry = nullptr;
    ASSERT_EQ(m_device->CreateGeometryShaderWithStreamOutput(geometryBytes.data(), geometryBytes.size(), declaration,
                                                             2, &stride, 1, kNoRasterizedStream, nullptr, &geometry),
              kOk);
    keep(geometry);
    ASSERT_NE(geometry->streamOutput(), nullptr);
    EXPECT_EQ(geometry->streamOutput()->entries[1].semanticName, "COLOR");
    EXPECT_EQ(m_test->countCalls(Call::CreateGeometryShaderWithStreamOutput), 1);

    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    const std::vector<Vertex> left = quad(0, 0, 16, 32, 0.25f, red);
    const std::vector<Vertex> right = quad(16, 0, 32, 32, 0.5f, green);
    std::vector<Vertex> both = left;
    both.insert(both.end(), right.begin(), right.end());
    bindTriangles(both, "conformance_vertex_colour");
    // No pixel program is needed, since the geometry program was created with no rasterized
    // stream. bindTriangles has bound one, so it is taken off here.
    m_immediate->PSSetShader(nullptr);
    m_immediate->GSSetShader(geometry);
    const uint32_t start = 0;
    // The append offset goes on behind what has been written so far. The second draw must
    // therefore begin at 6 * 32 = 192 bytes, and offset 0 would overwrite the first quad.
    const uint32_t append = kStreamOutAppend;
    m_test->clearDraws();
    m_immediate->SOSetTargets(1, &streamed, &start);
    m_immediate->Draw(6, 0);
    m_immediate->SOSetTargets(1, &streamed, &append);
    m_immediate->Draw(6, 6);
    ASSERT_EQ(m_test->draws().size(), 2u);
    EXPECT_EQ(m_test->draws()[0].streamOutTargets[0], streamed->id());
    EXPECT_EQ(m_test->draws()[0].streamOutOffsets[0], 0u);
    EXPECT_EQ(m_test->draws()[1].streamOutOffsets[0], kStreamOutAppend);
    EXPECT_EQ(m_test->draws()[1].streamOutTargets[1], 0u);
    // The buffer is read as vertex input next, and Direct3D does not allow a resource to be bound
    // as output and input at the same time.
    m_immediate->SOSetTargets(0, nullptr, nullptr);

    // The device wrote twelve vertices and nothing after them; the recorder wrote nothing.
    std::vector<uint8_t> expected = filler;
    if (rasterizes())
        for (size_t i = 0; i < both.size(); ++i) {
            const Vertex& v = both[i];
            // The vertex program hands the position through with a w of 1, so the captured bytes
            // can be computed exactly from the input.
            const Streamed out{{v.x, v.y, v.z, 1}, {v.color[0], v.color[1], v.color[2], v.color[3]}};
            std::memcpy(expected.data() + i * sizeof(Streamed), &out, sizeof out);
        }
    EXPECT_EQ(readBack(streamed), expected);

    // What was streamed, drawn again as vertices: position at 0, colour at 16.
    Texture2D* target = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* view = renderTarget(target);
    const std::span<const uint8_t> vertexBytes = shaderprograms::test::findProgram("conformance_vertex");
    const InputElementDesc elements[] = {
        {"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0},
        {"COLOR", 0, kFormatR32G32B32A32Float, 0, 16, kInputPerVertex, 0},
    };
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(elements, 2, vertexBytes.data(), vertexBytes.size(), &layout), kOk);
    keep(layout);
    // Draws whatever the streamed buffer holds into a freshly cleared target and returns the
    // pixels. It takes the geometry program off first, because that one rasterizes nothing, and
    // relies on the vertex program, topology and viewport that bindTriangles set. It leaves its
    // own layout and vertex buffer bound, so the next stream-out has to bind its input again.
    auto drawAuto = [&]() {
        const float clear[4] = {0, 0, 0, 0};
        m_immediate->ClearRenderTargetView(view, clear);
        m_immediate->GSSetShader(nullptr);
        m_immediate->PSSetShader(program(4, "conformance_vertex_colour"));
        m_immediate->IASetInputLayout(layout);
        const uint32_t offset = 0;
        m_immediate->IASetVertexBuffers(0, 1, &streamed, &stride, &offset);
        m_immediate->OMSetRenderTargets(1, &view, nullptr);
        // Takes no vertex count: it follows from how much was streamed into the buffer bound at
        // slot 0.
        m_immediate->DrawAuto();
        m_immediate->OMSetRenderTargets(0, nullptr, nullptr);
        return readBack(target);
    };
    m_test->clearDraws();
    std::vector<uint8_t> pixels = drawAuto();
    ASSERT_EQ(m_test->draws().size(), 1u);
    EXPECT_EQ(m_test->draws()[0].call, Call::DrawAuto);
    const uint8_t none[4] = {0, 0, 0, 0};
    const uint8_t redTexel[4] = {255, 0, 0, 255};
    const uint8_t greenTexel[4] = {0, 255, 0, 255};
    const uint8_t blueTexel[4] = {0, 0, 255, 255};
    if (rasterizes()) {
        expectCoverage(texelsEqual(pixels, redTexel), [](uint32_t x, uint32_t) { return x < 16; }, "red half");
        expectCoverage(texelsEqual(pixels, greenTexel), [](uint32_t x, uint32_t) { return x >= 16; }, "green half");
    }

    // Offset 0 again: the next stream output starts the buffer over, and DrawAuto draws only it.
    const std::vector<Vertex> corner = quad(0, 0, 8, 8, 0.75f, blue);
    Buffer* cornerStream = buffer(uint32_t(corner.size() * sizeof(Vertex)), kBindVertexBuffer, corner.data());
    const std::span<const uint8_t> conformanceBytes = shaderprograms::test::findProgram("conformance_vertex");
    // The input for the next capture is in the 28-byte Vertex form again, with the colour at 12,
    // while drawAuto left the layout with the colour at 16 bound.
    const InputElementDesc packed[] = {
        {"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0},
        {"COLOR", 0, kFormatR32G32B32A32Float, 0, 12, kInputPerVertex, 0},
    };
    InputLayout* packedLayout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(packed, 2, conformanceBytes.data(), conformanceBytes.size(), &packedLayout),
              kOk);
    keep(packedLayout);
    const uint32_t vertexStride = sizeof(Vertex);
    const uint32_t zero = 0;
    m_immediate->IASetInputLayout(packedLayout);
    m_immediate->IASetVertexBuffers(0, 1, &cornerStream, &vertexStride, &zero);
    m_immediate->PSSetShader(nullptr);
    m_immediate->GSSetShader(geometry);
    // Offset 0 also resets the filled amount. The six new vertices replace the first six, and the
    // green quad behind them is still in memory but no longer counted.
    m_immediate->SOSetTargets(1, &streamed, &start);
    m_immediate->Draw(6, 0);
    m_immediate->SOSetTargets(0, nullptr, nullptr);
    pixels = drawAuto();
    if (rasterizes()) {
        expectCoverage(texelsEqual(pixels, blueTexel), [](uint32_t x, uint32_t y) { return x < 8 && y < 8; },
                       "blue corner");
        // If DrawAuto still counted the old vertices, the right half would be green and this check
        // would fail.
        expectCoverage(texelsEqual(pixels, none), [](uint32_t x, uint32_t y) { return x >= 8 || y >= 8; },
                       "cleared rest");
    }
    expectDrawsOnDevice(5);
}

TEST_P(GpuConformanceTest, ADeferredListReplaysItsClearAndDrawOnTheImmediateContext) {
    Texture2D* target = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* view = renderTarget(target);
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    const float blue[4] = {0, 0, 1, 1};
    // A deferred context starts from the default state and inherits nothing from the immediate
    // one, so the whole setup has to be recorded on it.
    DeviceContext* deferred = nullptr;
    ASSERT_EQ(m_device->CreateDeferredContext(0, &deferred), kOk);
    keep(deferred);

    // The same setup bindTriangles makes, on the deferred context.
    const std::vector<Vertex> vertices = quad(0, 0, 16, 32, 0.5f, colour);
    Shader* vertex = program(0, "conformance_vertex");
    const std::span<const uint8_t> bytes = shaderprograms::test::findProgram("conformance_vertex");
    const InputElementDesc elements[] = {
        {"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0},
        {"COLOR", 0, kFormatR32G32B32A32Float, 0, 12, kInputPerVertex, 0},
    };
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(elements, 2, bytes.data(), bytes.size(), &layout), kOk);
    keep(layout);
    Buffer* stream = buffer(uint32_t(vertices.size() * sizeof(Vertex)), kBindVertexBuffer, vertices.data());
    const uint32_t stride = sizeof(Vertex);
    const uint32_t offset = 0;
    const Viewport viewport{0, 0, float(kSize), float(kSize), 0, 1};
    // The clear is recorded like the draw. On the recorder it still takes effect when the list
    // runs, so the target there must be entirely blue.
    deferred->ClearRenderTargetView(view, blue);
    deferred->OMSetRenderTargets(1, &view, nullptr);
    deferred->IASetInputLayout(layout);
    deferred->IASetVertexBuffers(0, 1, &stream, &stride, &offset);
    deferred->IASetPrimitiveTopology(kTopologyTriangleList);
    deferred->VSSetShader(vertex);
    deferred->PSSetShader(program(4, "conformance_vertex_colour"));
    deferred->RSSetViewports(1, &viewport);
    deferred->Draw(6, 0);
    CommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(0, &list), kOk);
    keep(list);

    // Nothing happens before the list runs.
    m_test->clearDraws();
    EXPECT_TRUE(m_test->draws().empty());
    // With 0 for the restore flag the immediate context is back at its defaults afterwards, which
    // the check of its first render target confirms. Work drawn after a list has to bind its state
    // again.
    m_immediate->ExecuteCommandList(list, 0);
    ASSERT_EQ(m_test->draws().size(), 1u);
    EXPECT_EQ(m_test->draws()[0].renderTargets[0], view->id());
    EXPECT_FALSE(m_immediate->state().renderTargets[0]) << "a list leaves the default state behind";

    const uint8_t drawn[4] = {51, 102, 153, 204};
    const uint8_t cleared[4] = {0, 0, 255, 255};
    const std::vector<uint8_t> texels = readBack(target);
    const std::vector<bool> drawnMask = texelsEqual(texels, drawn);
    const std::vector<bool> clearedMask = texelsEqual(texels, cleared);
    int wrong = 0;
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        // The left half was drawn by the list. The rest, or all of it on the recorder, shows the
        // list's clear.
        const bool left = rasterizes() && i % kSize < 16;
        if (!(left ? drawnMask : clearedMask)[i] && ++wrong <= 4)
            ADD_FAILURE() << "pixel (" << i % kSize << ", " << i / kSize << ")";
    }
    EXPECT_EQ(wrong, 0);
    expectDrawsOnDevice(1);
}

TEST_P(GpuConformanceTest, TimestampsOfADisjointQueryAdvanceAtAKnownFrequency) {
    QueryDesc disjointDesc{kQueryTimestampDisjoint, 0};
    QueryDesc stampDesc{kQueryTimestamp, 0};
    Query* disjoint = nullptr;
    Query* stamps[2] = {};
    ASSERT_EQ(m_device->CreateQuery(&disjointDesc, &disjoint), kOk);
    keep(disjoint);
    // Iterates by reference so that each created query is stored in the array itself.
    for (Query*& stamp : stamps) {
        ASSERT_EQ(m_device->CreateQuery(&stampDesc, &stamp), kOk);
        keep(stamp);
    }
    // Work between the stamps: a clear and a draw.
    Texture2D* target = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* view = renderTarget(target);
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    // The disjoint query has to enclose both stamps, because its frequency and its disjoint flag
    // are valid only for timestamps taken between its Begin and End. A timestamp has no Begin; its
    // End records the moment.
    m_immediate->Begin(disjoint);
    m_immediate->End(stamps[0]);
    m_immediate->ClearRenderTargetView(view, colour);
    m_immediate->OMSetRenderTargets(1, &view, nullptr);
    bindTriangles(quad(0, 0, 32, 32, 0.5f, colour), "conformance_vertex_colour");
    m_immediate->Draw(6, 0);
    m_immediate->End(stamps[1]);
    m_immediate->End(disjoint);
    // Submits the work, so that the waits below can finish.
    m_immediate->Flush();

    TimestampDisjointData frequency{};
    // Pending and failed answers both stop the test here, before a frequency of 0 could be used as
    // a divisor.
    ASSERT_EQ(waitFor(disjoint, &frequency, sizeof frequency), kOk);
    uint64_t ticks[2] = {};
    ASSERT_EQ(waitFor(stamps[0], &ticks[0], 8), kOk);
    ASSERT_EQ(waitFor(stamps[1], &ticks[1], 8), kOk);
    EXPECT_GT(frequency.Frequency, 0u);
    EXPECT_EQ(frequency.Disjoint, 0);
    // Equal stamps are accepted, since a coarse clock may not move during so little work.
    EXPECT_GE(ticks[1], ticks[0]);
    // Under a second of GPU time for a clear and a draw of a small target.
    EXPECT_LT(double(ticks[1] - ticks[0]) / double(frequency.Frequency), 1.0);
    expectDrawsOnDevice(1);
}

TEST_P(GpuConformanceTest, AnOcclusionQueryCountsTheSamplesDrawnBetweenItsBeginAndEnd) {
    // A 16 x 16 quad, then (after a flush that submits the work so far, in the second case) an
    // 8 x 4 one; a quad drawn after the end is not counted.
    struct Case {
        const char* name;
        bool flushBetween;
    } cases[] = {{"one submission", false}, {"across a flush", true}};
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueryDesc desc{kQueryOcclusion, 0};
        Query* query = nullptr;
        ASSERT_EQ(m_device->CreateQuery(&desc, &query), kOk);
        keep(query);
        Texture2D* target = texture(kSize, kSize, kFormatR8G8B8A8Unorm, kBindRenderTarget);
        View* view = renderTarget(target);
        m_immediate->OMSetRenderTargets(1, &view, nullptr);
        // The vertices hold three quads in a row: 0 to 5 and 6 to 11 are counted, 12 to 17 lie
        // outside the query. They do not overlap and no depth target is bound, so every sample
        // passes.
        std::vector<Vertex> vertices = quad(8, 8, 24, 24, 0.5f, colour);
        const std::vector<Vertex> second = quad(0, 0, 8, 4, 0.5f, colour);
        const std::vector<Vertex> after = quad(24, 24, 32, 32, 0.5f, colour);
        vertices.insert(vertices.end(), second.begin(), second.end());
        vertices.insert(vertices.end(), after.begin(), after.end());
        bindTriangles(vertices, "conformance_vertex_colour");
        // With the flush the query spans two submissions, and its result has to be the sum of both
        // parts.
        m_immediate->Begin(query);
        m_immediate->Draw(6, 0);
        if (c.flushBetween)
            m_immediate->Flush();
        m_immediate->Draw(6, 6);
        m_immediate->End(query);
        m_immediate->Draw(6, 12);
        uint64_t samples = 0;
        // Checked only in the case without a flush, where none of the query's work has been
        // submitted yet.
        if (rasterizes() && !c.flushBetween) {
            // Pending until the work it is in is submitted; the do-not-flush flag submits nothing.
            EXPECT_EQ(m_immediate->GetData(query, &samples, 8, 0x1), kFalse);
        }
        ASSERT_EQ(waitFor(query, &samples, 8), kOk);
        if (rasterizes()) {
            // 256 samples from the first quad and 32 from the second make 288. Counting the quad
            // drawn after the end would add another 64.
            EXPECT_EQ(samples, 16u * 16u + 8u * 4u);
        }
    }
    expectDrawsOnDevice(6);
}

// Runs each test once for each executor. Where an executor is not available, SetUp skips its cases
// with a reason, so the suite still passes on a machine without a Vulkan device.
INSTANTIATE_TEST_SUITE_P(Executors, GpuConformanceTest, ::testing::Values(Executor::Record, Executor::Vulkan),
                         [](const ::testing::TestParamInfo<Executor>& info) {
                             return executorName(info.param);
                         });

} // namespace
