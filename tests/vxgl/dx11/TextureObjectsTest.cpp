// Texture objects over the GPU seam: 2D textures, render targets and cube targets with their
// records, views and surfaces; per-subresource locks by mode; free-standing and depth surfaces;
// clones; the format queries; and every failed creation leaving nothing behind.
#include "Dx11TestSupport.h"

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/dx11/TextureSet.h"

#include <cstring>
#include <functional>

namespace {

using dx11test::CountingAllocator;
using platform::gpu::Call;

// Every test gets its own device, allocator and factory. TearDown then fails the test if a
// validation message, a GPU object or an engine block is left over, so a test must release all it
// makes, even where it has no check of its own for that.
class TextureObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests compare against this count while the device and the factory are still alive, so
        // neither of them may add to it.
        m_baseline = platform::gpu::liveResourceObjects();
        ASSERT_EQ(platform::gpu::CreateDevice(&m_device), platform::gpu::kOk);
        m_test = std::make_unique<platform::gpu::GpuTest>(m_device);
        m_test->setLogging(true);
        m_factory = std::make_unique<vxgl::CDX11TextureFactory>(&m_allocator, m_device, m_viewFlags);
    }

    void TearDown() override {
        // Any message still in the list fails the test, so a test that provokes one on purpose has
        // to clear it first. The list belongs to m_test and must be read before the reset below.
        for (const std::string& message : m_test->validationErrors())
            ADD_FAILURE() << "validation: " << message;
        // The factory was given the raw device pointer and the allocator's address, so it goes
        // before the device is released. The two counts are read last, once everything that could
        // still hold an object or a block is gone.
        m_factory.reset();
        m_test.reset();
        m_device->Release();
        EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u) << "engine blocks left allocated";
    }

    // This is a running total that includes the creations of the texture under test, so callers
    // take the difference between two readings.
    int64_t textureCreations() { return m_test->countCalls(Call::CreateTexture2D); }

    // With 1 the factory makes the linear and the sRGB view together; with 0 it makes just the
    // selected one.
    uint32_t m_viewFlags = 1;
    int64_t m_baseline = 0;
    // Declared ahead of the factory that points to it, so that member destruction, which runs in
    // reverse order, ends the factory first.
    CountingAllocator m_allocator;
    platform::gpu::Device* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_test;
    std::unique_ptr<vxgl::CDX11TextureFactory> m_factory;
};

TEST_F(TextureObjectsTest, TexturesCarryTheirRecordViewsAndSamplerKey) {
    vxgl::CDX11Texture* texture = m_factory->createTexture(256, 64, 9, 0, 0);
    ASSERT_NE(texture, nullptr);
    const vxgl::S_TEXTURE_DATA& data = texture->getData();
    EXPECT_EQ(texture->getWidth(), 256);
    EXPECT_EQ(texture->getHeight(), 64);
    // Nine mips are levels 0 to 8, and 256 >> 8 = 1 is the last of them. The getter gives the
    // highest level, not the number of levels.
    EXPECT_EQ(texture->getMaxMipLevel(), 8u);
    EXPECT_EQ(texture->getKind(), vxgl::TEXTURE_KIND_2D);
    EXPECT_EQ(data.depth, 1);
    // The low 16 bits, 0x9415, are state word 0 and the next 16, 0x0030, are state word 1, as the
    // checks further down read them.
    EXPECT_EQ(data.samplerKey, 0x309415u);
    EXPECT_EQ(data.reinterpretFormat, vxgl::kNoFormatCode);
    ASSERT_NE(data.linearView, nullptr);
    ASSERT_NE(data.srgbView, nullptr) << "dual views: the sRGB view is made too";
    EXPECT_EQ(data.linearView->desc().Format, uint32_t(platform::gpu::kFormatR8G8B8A8Unorm));
    EXPECT_EQ(data.srgbView->desc().Format, uint32_t(platform::gpu::kFormatR8G8B8A8UnormSrgb));
    EXPECT_EQ(data.unorderedView, nullptr);
    EXPECT_EQ(texture->getSurfaceCount(), 0u);
    // The state words are views of the sampler key.
    texture->setFilters(1, 1, 2);
    // The three filters sit in two-bit fields at bits 10, 12 and 14: 0x400 + 0x1000 + 0x8000 =
    // 0x9400. Together with the address bits 0x15 that makes 0x9415.
    EXPECT_EQ(texture->getStateWord(0), 0x15u | 1u << 10 | 1u << 12 | 2u << 14);
    EXPECT_EQ(texture->getStateWord(1), 0x30u);
    texture->setLodBias(-1.5f);
    EXPECT_EQ(texture->getLodBias(), -1.5f);
    // The bias has to read back exactly and must not spill into state word 1, which still holds
    // its starting value.
    EXPECT_EQ(texture->getStateWord(1), 0x30u);
    texture->release();

    // The last two arguments ask for unordered-access views and for four array slices. The plain
    // createTexture above asks for neither, hence its null unordered view.
    vxgl::CDX11Texture* array = m_factory->createTextureEx(32, 32, 3, 0, 0, true, 4);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->getKind(), vxgl::TEXTURE_KIND_2D_ARRAY);
    EXPECT_EQ(array->getArraySize(), 4u);
    EXPECT_EQ(array->getData().linearView->desc().Dimension, uint32_t(platform::gpu::kViewTexture2DArray));
    ASSERT_NE(array->getData().unorderedView, nullptr);
    // Mip 0 has no view of its own: it shares the record's pointer, so the loop below starts at
    // mip 1.
    EXPECT_EQ(array->getMipUnorderedView(0), array->getData().unorderedView);
    for (uint32_t mip = 1; mip < 3; ++mip) {
        ASSERT_NE(array->getMipUnorderedView(mip), nullptr);
        EXPECT_EQ(array->getMipUnorderedView(mip)->desc().MostDetailedMip, mip);
    }
    array->release();
}

// The sampler-word setters touch only their own fields and keep the low two bits of each value;
// the format code is the description's low seven bits whatever the attribute bits hold.
TEST(TextureSamplerWord, SettersWriteOnlyTheirFields) {
    struct Case {
        uint16_t word;
        bool address;
        // Address rows use a and b only, so their c is a filler; filter rows use all three.
        uint32_t a, b, c;
        uint16_t expected;
    };
    // Address modes take bits 0-1 and 2-3: 5 and 6 are cut to 1 and 2, giving 1 | 2 << 2 = 0x0009.
    // Filters 5, 2 and 7 are cut to 1, 2 and 3, giving 0x0400 + 0x2000 + 0xC000 = 0xE400. Rows
    // that start from 0xFFFF show that the other bits stay set, and that a field is cleared before
    // it is written.
    const Case cases[] = {
        {0xFFFF, true, 1, 1, 0, 0xFFF5},  {0xFFFF, true, 0, 0, 0, 0xFFF0},  {0x0000, true, 5, 6, 0, 0x0009},
        {0xFFFF, false, 1, 1, 0, 0x17FF}, {0x0000, false, 5, 2, 7, 0xE400}, {0x1415, false, 2, 2, 2, 0xA815},
    };
    for (const Case& c : cases) {
        vxgl::S_TEXTURE_DATA data{};
        // The bits above the sampler word are given a pattern, so that a setter writing past bit
        // 15 shows up in the shifted comparison below.
        data.samplerKey = 0x12345678'00300000ull | c.word;
        if (c.address)
            data.setAddressModes(c.a, c.b);
        else
            data.setFilters(c.a, c.b, c.c);
        EXPECT_EQ(data.getSamplerWord(), c.expected) << std::hex << c.word << " " << c.a << c.b << c.c;
        EXPECT_EQ(data.samplerKey >> 16, 0x12345678'0030ull) << "the rest of the sampler key stays";
    }
    vxgl::S_TEXTURE_DATA data{};
    // 0x8C6C & 0x7F = 0x6C; the bits in 0x8C00 lie above the code and must be dropped.
    data.description = 0x8C6C;
    EXPECT_EQ(data.getFormatCode(), 0x6Cu);
}

TEST_F(TextureObjectsTest, SingleViewModeMakesOnlyTheSelectedView) {
    // The fixture's factory has made nothing yet, so it can be replaced. The new one is tied to
    // the same allocator and device, and TearDown checks it in the same way.
    m_factory = std::make_unique<vxgl::CDX11TextureFactory>(&m_allocator, m_device, 0);
    vxgl::CDX11Texture* texture = m_factory->createTexture(16, 16, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getData().srgbView, nullptr);
    // Selection 1 is the sRGB view. In this mode it does not exist until it is asked for, so code
    // that reads srgbView directly must switch first or be ready for null.
    texture->switchShaderView(1);
    EXPECT_NE(texture->getData().srgbView, nullptr) << "built on the first switch";
    texture->release();

    // The last argument selects the sRGB view at creation, so here it is the linear view that
    // stays null.
    vxgl::CDX11Texture* target = m_factory->createRenderTarget(16, 16, 1, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getData().linearView, nullptr);
    ASSERT_NE(target->getData().srgbView, nullptr);
    EXPECT_EQ(target->getSurface(0)->m_shaderView, target->getData().srgbView)
        << "a single-level target's surface reads through the view of its selection";
    EXPECT_EQ(target->getSurface(0)->m_view->desc().Format, uint32_t(platform::gpu::kFormatR8G8B8A8UnormSrgb));
    target->release();
}

TEST_F(TextureObjectsTest, RefusedCreationsMakeNothing) {
    struct Case {
        const char* what;
        uint32_t width, height, mips;
        int32_t code;
    };
    // Each row breaks one rule and keeps the other values valid. 0x10000 is the smallest edge that
    // no longer fits in 16 bits.
    const Case cases[] = {
        {"unknown code", 16, 16, 1, 14},
        {"zero width", 0, 16, 1, 0},
        {"zero mips", 16, 16, 0, 0},
        {"edge past 16 bits", 0x10000, 16, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_factory->createTexture(c.width, c.height, c.mips, c.code, 0), nullptr) << c.what;
        EXPECT_EQ(m_factory->createRenderTarget(c.width, c.height, c.mips, c.code, 0, 0), nullptr) << c.what;
        // A cube has a single edge length, so the row's width is used and its height plays no
        // part.
        EXPECT_EQ(m_factory->createCubeTexture(c.width, 0, c.mips, c.code), nullptr) << c.what;
    }
    EXPECT_EQ(m_factory->createRenderTarget(16, 16, 1, 0, 3, 0), nullptr) << "multisample index 3";
    // The device refuses a multisampled texture with mips, as Direct3D does, and says why.
    EXPECT_EQ(m_factory->createRenderTarget(16, 16, 2, 0, 1, 0), nullptr) << "mip targets of a multisampled target";
    // Exactly one message means that the refusals before it never reached the device's validation:
    // the factory turned them down itself.
    ASSERT_EQ(m_test->validationErrors().size(), 1u);
    EXPECT_NE(m_test->validationErrors()[0].find("a multisampled texture has one mip"), std::string::npos);
    // Without this, TearDown would report the expected message as a failure.
    m_test->clearValidationErrors();
    // A missing sRGB format makes the creation fail; the factory does not fall back to the linear
    // one.
    EXPECT_EQ(m_factory->createRenderTarget(16, 16, 1, 2, 0, 1), nullptr) << "sRGB asked of a code without one";
    EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline);
}

// Each GPU call and the block allocation fail in turn; nothing may be left behind.
TEST_F(TextureObjectsTest, AFailureAtEachStepLeavesNothingAlive) {
    using Make = std::function<vxgl::CResource*()>;
    // All makers return the common base class, so one loop can release whatever comes out. Between
    // them they cover plain textures, depth and colour targets, both cube forms and a
    // free-standing surface.
    const std::pair<const char*, Make> makers[] = {
        {"texture with views", [&] { return m_factory->createTextureEx(32, 32, 3, 0, 0, true, 2); }},
        {"depth target", [&] { return m_factory->createRenderTargetEx(32, 32, 2, 5, 0, 0, false, 2, true); }},
        {"colour target", [&] { return m_factory->createRenderTargetEx(32, 32, 3, 0, 0, 0, true, 0, false); }},
        {"cube target", [&] { return m_factory->createCubeRenderTarget(16, 2, 2, 0, 0, 0); }},
        {"cube texture", [&] { return m_factory->createCubeTexture(16, 0, 2, 0); }},
        {"depth surface", [&] { return m_factory->createDepthSurface(16, 16, 5, 0, 0); }},
    };
    for (const auto& [what, make] : makers) {
        for (Call call : {Call::CreateTexture2D, Call::CreateView}) {
            // The number of calls let through grows by one each round until creation succeeds. A
            // maker with three view creations fails at the first, second and third, then succeeds
            // with passes = 3, so each call has failed once without the test knowing how many
            // there are.
            for (int passes = 0;; ++passes) {
                m_test->failAfter(call, passes);
                vxgl::CResource* made = make();
                // Disarms the failure, because in the round that succeeds it was never used up and
                // would otherwise strike a later creation.
                m_test->failAfter(call, 0, 0);
                if (made != nullptr) {
                    made->release();
                    break;
                }
                EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline) << what << " after " << passes;
                EXPECT_EQ(m_allocator.liveBlocks(), 0u) << what;
                // The loop ends only on success, so a maker that fails for some other reason would
                // run forever without this limit.
                ASSERT_LT(passes, 200) << what << ": never succeeds";
            }
        }
        // The GPU calls all work in this round; the one refused block alone must make the maker
        // return null and give back any GPU object it had made.
        m_allocator.refuseNext(1);
        EXPECT_EQ(make(), nullptr) << what << " without its block";
        EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline) << what;
    }
}

TEST_F(TextureObjectsTest, DepthTargetsDrawIntoASecondTexture) {
    const int64_t before = textureCreations();
    vxgl::CDX11Texture* target = m_factory->createRenderTargetEx(64, 32, 2, 5, 0, 0, false, 0, false);
    ASSERT_NE(target, nullptr);
    // Counted as a difference, since only the creations of this one target matter: one texture to
    // draw into and one to read from.
    EXPECT_EQ(textureCreations() - before, 2);
    ASSERT_EQ(target->getSurfaceCount(), 2u);
    for (uint32_t mip = 0; mip < 2; ++mip) {
        vxgl::CDX11Surface* surface = target->getSurface(mip);
        EXPECT_TRUE(surface->isDepth());
        EXPECT_NE(surface->getTexture(), target->getData().resource) << "surfaces target the second texture";
        EXPECT_EQ(surface->m_secondResource, target->getData().resource) << "and carry the first for reading";
        ASSERT_NE(surface->m_stencilView, nullptr);
        EXPECT_EQ(surface->m_stencilView->desc().MostDetailedMip, mip);
        // Surfaces report the size of their own mip: 64 x 32 for mip 0 and 32 x 16 for mip 1.
        EXPECT_EQ(surface->getWidth(), int32_t(64u >> mip));
        EXPECT_EQ(surface->getHeight(), int32_t(32u >> mip));
        EXPECT_EQ(surface->m_view->desc().MostDetailedMip, mip);
    }
    // An embedded surface released to 0 stays alive with its texture.
    vxgl::CDX11Surface* first = target->getSurface(0);
    // The call returns 0 but the count reads 1 again afterwards, so the release of the target
    // below still finds a live surface.
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(first->getRefCount(), 1);
    target->release();

    vxgl::CDX11Texture* colour = m_factory->createRenderTarget(16, 16, 1, 0, 0, 0);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getSurface(0)->getTexture(), colour->getData().resource) << "colour targets have one texture";
    EXPECT_EQ(colour->getSurface(0)->m_secondResource, nullptr);
    colour->release();
}

TEST_F(TextureObjectsTest, SliceSurfacesFollowTheWholeMipSurfaces) {
    vxgl::CDX11Texture* target = m_factory->createRenderTargetEx(16, 16, 2, 0, 0, 0, false, 3, true);
    ASSERT_NE(target, nullptr);
    // Two mips, each with one surface over all slices and one for each of the three slices: 2 * (1
    // + 3) = 8.
    ASSERT_EQ(target->getSurfaceCount(), 2u * 4u);
    // Surfaces 0 and 1 are the whole-mip ones, so this is mip 1 across all three slices.
    EXPECT_EQ(target->getSurface(1)->m_arraySize, 3);
    EXPECT_EQ(target->getSurface(1)->m_view->desc().ArraySize, 3u);
    for (uint32_t slice = 0; slice < 3; ++slice)
        for (uint32_t mip = 0; mip < 2; ++mip) {
            // The leading 2 skips the whole-mip surfaces; after them come the mips of slice 0,
            // then those of slice 1 and slice 2. Slice 2, mip 1 is 2 + 2 * 2 + 1 = 7, the last
            // one.
            vxgl::CDX11Surface* surface = target->getSurface(2 + slice * 2 + mip);
            EXPECT_EQ(surface->m_arraySlice, int32_t(slice));
            EXPECT_EQ(surface->m_arraySize, 1);
            // The subresource index comes from slice and mip alone, so it is not the surface's
            // position in the list.
            EXPECT_EQ(surface->m_subresource, int32_t(target->getSubresourceIndex(slice, mip)));
            EXPECT_EQ(surface->m_view->desc().FirstArraySlice, slice);
            EXPECT_EQ(surface->getWidth(), int32_t(16u >> mip));
        }
    target->release();
}

TEST_F(TextureObjectsTest, LocksByModeCopyOnlyWhatTheModeWrites) {
    struct Case {
        int32_t mode;
        bool dynamic;
        bool stagingCopy; // a staging texture is made
        bool keeps;       // the old texels are readable through the lock
        bool writesBack;
    };
    // Discard appears twice because its path depends on the texture: a dynamic one is mapped
    // directly, any other goes through a staging texture like the remaining modes. Read is the one
    // mode whose changes are thrown away at unlock.
    const Case cases[] = {
        {vxgl::GPU_LOCK_READ, false, true, true, false},
        {vxgl::GPU_LOCK_WRITE, false, true, true, true},
        {vxgl::GPU_LOCK_READ_WRITE, false, true, true, true},
        {vxgl::GPU_LOCK_DISCARD, false, true, false, true},
        {vxgl::GPU_LOCK_DISCARD, true, false, false, true},
    };
    for (const Case& c : cases) {
        vxgl::CDX11Texture* texture = m_factory->createTexture(8, 4, 2, 0, c.dynamic ? 1 : 0);
        ASSERT_NE(texture, nullptr);
        auto* resource = static_cast<platform::gpu::Texture2D*>(texture->getData().resource);
        // Mip 1 (4 x 2) starts as 0x11 everywhere.
        std::memset(resource->bytes(1).data(), 0x11, resource->bytes(1).size());
        // Read after the texture itself was created, so the difference below counts just what the
        // lock makes.
        const int64_t before = textureCreations();
        void* memory = nullptr;
        const uint32_t pitch = texture->lock(&memory, 1, c.mode);
        ASSERT_NE(memory, nullptr) << c.mode;
        // Mip 1 is 4 texels wide at 4 bytes each, so a row takes 16 bytes with no padding.
        EXPECT_EQ(pitch, 16u);
        EXPECT_EQ(textureCreations() - before, c.stagingCopy ? 1 : 0) << c.mode;
        // After a discard the old texels are not promised to the caller, so nothing is checked for
        // those rows.
        if (c.keeps) {
            EXPECT_EQ(static_cast<uint8_t*>(memory)[5], 0x11) << c.mode;
        }
        void* other = nullptr;
        EXPECT_EQ(texture->lock(&other, 1, c.mode), 0u) << "a locked subresource is not locked twice";
        // Locks are kept per subresource, so mip 0 can be taken while mip 1 is still held. The
        // staging count was checked above, so the copy made here does not disturb it.
        EXPECT_NE(texture->lock(&other, 0, vxgl::GPU_LOCK_READ), 0u) << "another subresource locks at once";
        texture->unlock(0);
        // A single memset can fill both rows because the pitch equals the row size; with a wider
        // pitch it would have to go row by row.
        std::memset(memory, 0x22, 4 * 2 * 4);
        texture->unlock(1);
        // The texture is looked at only after unlock, since that is when a staging copy is written
        // back. In read mode the 0x22 bytes went into the copy alone, and the texture keeps 0x11.
        EXPECT_EQ(m_test->subresourceBytes(resource, 1)[5], c.writesBack ? 0x22 : 0x11) << c.mode;
        texture->release();
    }
}

TEST_F(TextureObjectsTest, LocksOutsideTheTextureFail) {
    vxgl::CDX11Texture* texture = m_factory->createTextureEx(256, 64, 9, 0, 0, false, 2);
    ASSERT_NE(texture, nullptr);
    // Drops the record of the texture's own creation, so that the single CreateTexture2D counted
    // below is the staging copy.
    m_test->clearCalls();
    void* memory = nullptr;
    // 256 >> 8 = 1, 64 >> 8 = 0 -> 1: a 1 x 1 staging copy.
    EXPECT_EQ(texture->lockSubresource(&memory, 1, 8, vxgl::GPU_LOCK_READ), 4u);
    ASSERT_EQ(m_test->countCalls(Call::CreateTexture2D), 1);
    for (const platform::gpu::CallRecord& record : m_test->calls())
        if (record.call == Call::CreateTexture2D) {
            EXPECT_EQ(record.a, 1);
            EXPECT_EQ(record.b, 1);
        }
    texture->unlockSubresource(1, 8);
    struct Case {
        uint32_t slice, mip;
        int32_t mode;
    };
    // Each row goes just past one limit: mip 9 of nine, slice 2 of two, and the modes 4 and -1 on
    // either side of the valid ones.
    for (const Case& c : {Case{0, 9, 0}, Case{2, 0, 0}, Case{0, 0, 4}, Case{0, 0, -1}}) {
        // The pointer starts out as non-null, so the null check shows that a refused lock clears
        // it and does not leave the caller with an old address.
        memory = reinterpret_cast<void*>(1);
        EXPECT_EQ(texture->lockSubresource(&memory, c.slice, c.mip, c.mode), 0u) << c.slice << " " << c.mip;
        EXPECT_EQ(memory, nullptr);
    }
    // The same mip is locked again right after the failed map, because a leftover record would get
    // that second lock refused as already held.
    m_test->failNext(Call::Map);
    EXPECT_EQ(texture->lock(&memory, 0, vxgl::GPU_LOCK_READ), 0u);
    EXPECT_NE(texture->lock(&memory, 0, vxgl::GPU_LOCK_READ), 0u) << "a failed map leaves no lock record behind";
    texture->unlock(0);
    texture->release();
}

TEST_F(TextureObjectsTest, CubeTargetsHaveSevenSurfacesPerCubeAndLevel) {
    vxgl::CDX11CubeTexture* cube = m_factory->createCubeRenderTarget(32, 2, 3, 0, 0, 0);
    ASSERT_NE(cube, nullptr);
    // Two cubes make this a cube array; a cube count of 0, used for the plain texture at the end,
    // gives a single cube with kind TEXTURE_KIND_CUBE.
    EXPECT_EQ(cube->getKind(), vxgl::TEXTURE_KIND_CUBE_ARRAY);
    EXPECT_EQ(cube->getCubeCount(), 2u);
    EXPECT_EQ(cube->getData().linearView->desc().Dimension, uint32_t(platform::gpu::kViewTextureCubeArray));
    // Surface indices 0 to 5 are the faces and 6 is the whole cube, so there are 2 cubes * 3
    // levels * 7 = 42.
    ASSERT_EQ(cube->getSurfaceCount(), 2u * 3u * 7u);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t mip = 0; mip < 3; ++mip) {
            for (uint32_t face = 0; face < 6; ++face) {
                const vxgl::CDX11Surface* surface = cube->getSurface(c, mip, face);
                // Faces are array slices, six to a cube: face 4 of cube 1 is slice 1 * 6 + 4 = 10.
                EXPECT_EQ(surface->m_view->desc().FirstArraySlice, c * 6 + face);
                EXPECT_EQ(surface->m_view->desc().ArraySize, 1u);
                EXPECT_EQ(surface->m_subresource, int32_t(cube->getSubresourceIndex(c, mip, face)));
                EXPECT_EQ(surface->getWidth(), int32_t(32u >> mip));
            }
            const vxgl::CDX11Surface* whole = cube->getSurface(c, mip, 6);
            EXPECT_EQ(whole->m_view->desc().FirstArraySlice, c * 6);
            EXPECT_EQ(whole->m_view->desc().ArraySize, 6u);
        }
    // Index 7 is one past the whole-cube surface, and the lookup answers with null.
    EXPECT_EQ(cube->getSurface(0, 0, 7), nullptr);

    // A face written in discard mode reaches the texture (the write is not lost).
    void* memory = nullptr;
    // Mip 2 of a 32-texel edge is 8 texels wide, so the pitch is 8 * 4 = 32 bytes and the face
    // holds 8 * 8 * 4 = 256.
    ASSERT_EQ(cube->lockSubresource(&memory, 1, 2, 4, vxgl::GPU_LOCK_DISCARD), 32u);
    std::memset(memory, 0x5A, 8 * 8 * 4);
    cube->unlockSubresource(1, 2, 4);
    auto* resource = static_cast<platform::gpu::Texture2D*>(cube->getData().resource);
    EXPECT_EQ(m_test->subresourceBytes(resource, cube->getSubresourceIndex(1, 2, 4))[0], 0x5A);
    // Index 6 is valid for getSurface but not for a lock, since a lock covers one subresource and
    // the whole cube is six.
    EXPECT_EQ(cube->lock(&memory, 0, 6, vxgl::GPU_LOCK_READ), 0u) << "face 6 is no face";
    cube->release();

    vxgl::CDX11CubeTexture* plain = m_factory->createCubeTexture(8, 0, 1, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getKind(), vxgl::TEXTURE_KIND_CUBE);
    // A cube count of 0 still gives a texture with the six slices of one cube.
    EXPECT_EQ(static_cast<platform::gpu::Texture2D*>(plain->getData().resource)->GetDesc().ArraySize, 6u);
    EXPECT_EQ(plain->getSurfaceCount(), 0u);
    plain->release();
}

TEST_F(TextureObjectsTest, SurfacesSwitchTheirViewAndKeepItOnFailure) {
    vxgl::CDX11Surface* depth = m_factory->createDepthSurface(64, 32, 5, 0, 0);
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->isDepth());
    // The flags must be exactly this one: a free-standing depth surface is for drawing and cannot
    // be bound for shader reads.
    EXPECT_EQ(depth->getTexture()->GetDesc().BindFlags, uint32_t(platform::gpu::kBindDepthStencil));
    depth->release();

    vxgl::CDX11Texture* target = m_factory->createRenderTarget(16, 16, 1, 1, 0, 0);
    ASSERT_NE(target, nullptr);
    auto* resource = static_cast<platform::gpu::Texture2D*>(target->getData().resource);
    // The surface is built over the target's existing texture and gets a view of its own, so
    // switching it does not touch the target's surface.
    vxgl::CDX11Surface* surface = m_factory->createSurface(16, 16, 1, 0, 0, resource);
    ASSERT_NE(surface, nullptr);
    platform::gpu::View* linear = surface->m_view;
    EXPECT_TRUE(m_factory->recreateSurfaceView(surface, 0));
    EXPECT_EQ(surface->m_view, linear) << "same selection: nothing is made";
    // Armed only now, because the same-selection call above makes no view and would have left the
    // failure waiting.
    m_test->failNext(Call::CreateView);
    EXPECT_FALSE(m_factory->recreateSurfaceView(surface, 1));
    EXPECT_EQ(surface->m_view, linear);
    // View and variant have to stay in step. If the variant had already moved to 1, the retry
    // below would look like the same selection and the linear view would stay in place.
    EXPECT_EQ(surface->m_viewVariant, 0);
    ASSERT_TRUE(m_factory->recreateSurfaceView(surface, 1));
    EXPECT_EQ(surface->m_view->desc().Format, uint32_t(platform::gpu::kFormatB8G8R8A8UnormSrgb));
    EXPECT_EQ(surface->m_viewVariant, 1);
    // The rectangles it keeps as a reference target start at the whole surface.
    EXPECT_EQ(surface->getViewportRects(), surface->m_viewports);
    EXPECT_EQ(surface->getScissorRects(), surface->m_scissors);
    EXPECT_EQ(surface->getScissorRects()[0].width, 16);
    EXPECT_EQ(surface->getViewportRects()[0].height, 16);
    // The target goes first, so the surface is released after the texture that lent it its
    // resource.
    target->release();
    surface->release();
}

// Records handed between holders: assigning takes or drops references as asked (the teardown
// finds any left over), a copy takes none, and a record of the factory's own is zero-filled.
TEST_F(TextureObjectsTest, RecordsAreAssignedCopiedAndMadeByTheFactory) {
    vxgl::CDX11Texture* texture = m_factory->createTexture(8, 8, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    const vxgl::S_TEXTURE_DATA& source = texture->getData();
    // This record comes from the factory's allocator and holds no references yet; whoever holds it
    // must both drop its references and free it.
    vxgl::S_TEXTURE_DATA* held = m_factory->createTextureData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->resource, nullptr);
    EXPECT_EQ(held->samplerKey, 0u);
    // The third argument takes references on the new objects and the fourth drops those already
    // held. The record is still empty, so there is nothing to drop.
    EXPECT_TRUE(vxgl::assignTextureData(*held, source, true, false));
    EXPECT_EQ(held->resource, source.resource);
    EXPECT_EQ(held->srgbView, source.srgbView);
    EXPECT_EQ(held->samplerKey, 0u) << "only the five GPU objects are assigned";
    // Assigning the same objects again, releasing the held ones: the count stays one above.
    EXPECT_TRUE(vxgl::assignTextureData(*held, source, true, true));
    // The copy is a plain duplicate, sampler key included, and owns nothing, so it must not be
    // passed to releaseTextureData.
    vxgl::S_TEXTURE_DATA copy{};
    vxgl::copyTextureData(copy, source);
    EXPECT_EQ(copy.samplerKey, source.samplerKey);
    EXPECT_EQ(copy.linearView, source.linearView);
    const vxgl::S_TEXTURE_DATA empty{};
    vxgl::S_TEXTURE_DATA other{};
    // Assigning from a record without any GPU objects is allowed and reports false.
    EXPECT_FALSE(vxgl::assignTextureData(other, empty, true, true));
    // Two separate steps, in this order: the first drops the GPU references, which it reads from
    // the record, and the second gives back the record's own block. Leaving out either one shows
    // up in TearDown's counts.
    vxgl::releaseTextureData(*held);
    m_factory->freeTextureData(held);
    m_factory->freeTextureData(nullptr);
    texture->release();
}

// Contexts over one set: a clone points at the set's records, a duplicate at the entries of the
// context it copies; an entry's view switch changes that record only.
TEST_F(TextureObjectsTest, ContextsAreClonedDuplicatedAndSwitchTheirEntries) {
    vxgl::CDX11Texture* texture = m_factory->createTexture(8, 8, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    vxgl::CDX11TexContextMaster* master = m_factory->createTexContextMaster(2, 0);
    ASSERT_NE(master, nullptr);
    vxgl::assignTextureData(master->getRecord(0), texture->getData(), true, false);
    // Assigning carries over only the GPU objects, so the description, whose low bits are the
    // format code, has to be copied separately.
    master->getRecord(0).description = texture->getData().description;
    vxgl::CDX11TexContext* context = m_factory->createBoundTexContext(master, 2);
    // The context keeps its master alive, so the raw master pointer stays usable below until the
    // last context over it is released.
    master->release();
    ASSERT_NE(context, nullptr);
    vxgl::S_TEXTURE_DATA elsewhere{};
    // Entry 1 now points away from the master's record. That is what tells the two calls apart:
    // the clone goes back to the master's record, while the duplicate keeps this pointer.
    context->getEntries()[1] = &elsewhere;
    vxgl::CDX11TexContext* clone = m_factory->cloneTexContext(context);
    vxgl::CDX11TexContext* duplicate = m_factory->duplicateTexContext(context);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(clone->getMaster(), master);
    EXPECT_EQ(clone->getEntry(1), &master->getRecord(1));
    EXPECT_EQ(duplicate->getMaster(), master);
    EXPECT_EQ(duplicate->getEntry(0), &master->getRecord(0));
    EXPECT_EQ(duplicate->getEntry(1), &elsewhere);
    EXPECT_EQ(m_factory->duplicateTexContext(nullptr), nullptr);

    const vxgl::S_TEXTURE_DATA& record = master->getRecord(0);
    EXPECT_EQ(record.getSelectedView(), record.linearView);
    // The switch goes through the entry to the record it points at. Entry 0 of the clone and of
    // the duplicate lead to the same record, so they see the new selection too.
    context->switchEntryShaderView(0, 1);
    EXPECT_EQ(record.getSelectedView(), record.srgbView);
    // The context has entries 0 and 1, so 2 and -1 lie just outside on either side. Both calls ask
    // for the linear view, so a stray hit on record 0 would undo the switch made above.
    context->switchEntryShaderView(2, 0);
    context->switchEntryShaderView(-1, 0);
    EXPECT_EQ(record.getSelectedView(), record.srgbView) << "entries outside the context change nothing";
    duplicate->release();
    clone->release();
    context->release();
    texture->release();
}

TEST_F(TextureObjectsTest, ClonesShareTheTexelsButNotTheObject) {
    vxgl::CDX11Texture* source = m_factory->createRenderTargetEx(8, 8, 2, 0, 0, 0, true, 0, false);
    ASSERT_NE(source, nullptr);
    // Set before cloning, so that the clone is made from a source whose sampler state is no longer
    // the starting one.
    source->setLodBias(2.0f);
    vxgl::CDX11Texture* clone = m_factory->cloneTexture(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getData().resource, source->getData().resource);
    EXPECT_EQ(clone->getData().samplerKey, source->getData().samplerKey);
    ASSERT_EQ(clone->getSurfaceCount(), 2u);
    // Each texture has its own surface objects, but the views inside them are shared, so the GPU
    // holds no second set.
    EXPECT_NE(clone->getSurface(1), source->getSurface(1));
    EXPECT_EQ(clone->getSurface(1)->m_view, source->getSurface(1)->m_view);
    EXPECT_EQ(clone->getMipUnorderedView(1), source->getMipUnorderedView(1));
    source->release();
    // The clone alone keeps the GPU objects: a write through it is read back from its texture.
    void* memory = nullptr;
    ASSERT_NE(clone->lock(&memory, 0, vxgl::GPU_LOCK_WRITE), 0u);
    // Four bytes are the first texel; write mode copies the old contents in, so the rest of the
    // mip goes back unchanged.
    std::memset(memory, 0x33, 4);
    clone->unlock(0);
    EXPECT_EQ(m_test->subresourceBytes(clone->getData().resource, 0)[0], 0x33);
    clone->release();

    vxgl::CDX11CubeTexture* cube = m_factory->createCubeRenderTarget(8, 0, 1, 0, 0, 0);
    ASSERT_NE(cube, nullptr);
    vxgl::CDX11CubeTexture* cubeClone = m_factory->cloneCubeTexture(cube);
    ASSERT_NE(cubeClone, nullptr);
    // One cube with one level has 7 surfaces, and index 6 is again the one over all six faces.
    EXPECT_EQ(cubeClone->getSurfaceCount(), 7u);
    EXPECT_EQ(cubeClone->getSurface(0, 0, 6)->m_view, cube->getSurface(0, 0, 6)->m_view);
    cube->release();
    cubeClone->release();
}

TEST_F(TextureObjectsTest, VolumesLockOneMipFromAnOrigin) {
    // 8 x 4 x 4 texels of four bytes, three mips, each with its unordered-access view.
    vxgl::CDX11VolumeTexture* volume = m_factory->createVolumeTexture(8, 4, 4, 3, 0, true);
    ASSERT_NE(volume, nullptr);
    const vxgl::S_TEXTURE_DATA& record = volume->getData();
    ASSERT_EQ(record.resource->kind(), platform::gpu::Kind::Texture3D);
    EXPECT_EQ(volume->getKind(), uint32_t(vxgl::TEXTURE_KIND_VOLUME));
    EXPECT_EQ(volume->getDepth(), 4u);
    EXPECT_EQ(record.linearView->desc().Dimension, uint32_t(platform::gpu::kViewTexture3D));
    EXPECT_EQ(record.linearView->desc().MipLevels, 3u);
    ASSERT_NE(record.srgbView, nullptr);
    EXPECT_EQ(record.unorderedView, volume->getMipUnorderedView(0));
    for (uint32_t mip = 0; mip < 3; ++mip) {
        ASSERT_NE(volume->getMipUnorderedView(mip), nullptr);
        // For a volume, the view's ArraySize carries the depth of the mip: 4, 2 and 1 for the
        // three levels.
        EXPECT_EQ(volume->getMipUnorderedView(mip)->desc().ArraySize, std::max(1u, 4u >> mip)) << mip;
    }

    struct Case {
        int32_t mode;
        bool writesBack;
    };
    // All four modes share one path here, and only the read row keeps the texture unchanged.
    const Case cases[] = {{vxgl::GPU_LOCK_READ, false},
                          {vxgl::GPU_LOCK_WRITE, true},
                          {vxgl::GPU_LOCK_READ_WRITE, true},
                          {vxgl::GPU_LOCK_DISCARD, true}};
    auto* resource = record.resource;
    for (const Case& c : cases) {
        // Mip 1 is 4 x 2 x 2: rows of 16 bytes, slices of 32.
        std::memset(resource->bytes(1).data(), 0x11, resource->bytes(1).size());
        vxgl::S_VOLUME_PITCHES pitches{};
        void* memory = nullptr;
        // The returned pointer already includes the origin: one slice of 32, one row of 16 and
        // three texels of 4 come to byte 60 of the mip.
        volume->lock(pitches, &memory, 1, vxgl::S_VOLUME_ORIGIN{3, 1, 1}, c.mode);
        ASSERT_NE(memory, nullptr) << c.mode;
        EXPECT_EQ(pitches.rowPitch, 16u);
        EXPECT_EQ(pitches.depthPitch, 32u);
        // The mip is always copied in, and the pointer is texel (3, 1, 1).
        EXPECT_EQ(static_cast<uint8_t*>(memory)[0], 0x11) << c.mode;
        vxgl::S_VOLUME_PITCHES again{};
        void* twice = nullptr;
        // The second lock uses another origin and is still refused, because the lock covers the
        // whole mip and not a region of it.
        volume->lock(again, &twice, 1, vxgl::S_VOLUME_ORIGIN{0, 0, 0}, c.mode);
        EXPECT_EQ(twice, nullptr) << "a locked mip is not locked twice";
        std::memset(memory, 0x22, 4);
        volume->unlock(1);
        const std::vector<uint8_t> texels = m_test->subresourceBytes(resource, 1);
        // 32 + 16 + 12 = 60 is the first byte of texel (3, 1, 1); byte 59 below is the last byte
        // of the texel before it.
        EXPECT_EQ(texels[32 + 16 + 12], c.writesBack ? 0x22 : 0x11) << c.mode;
        EXPECT_EQ(texels[32 + 16 + 11], 0x11) << "only the written texel changes";
    }

    struct Refusal {
        uint32_t mip;
        vxgl::S_VOLUME_ORIGIN origin;
        int32_t mode;
    };
    // Each row breaks one limit: mip 3 of three, x = 4 in a mip 4 wide, y = 2 in a mip 2 high, z =
    // 1 in mip 2, whose depth is 4 >> 2 = 1, and a mode that does not exist.
    for (const Refusal& r : {Refusal{3, {0, 0, 0}, 0}, Refusal{1, {4, 0, 0}, 0}, Refusal{1, {0, 2, 0}, 0},
                             Refusal{2, {0, 0, 1}, 0}, Refusal{0, {0, 0, 0}, 4}}) {
        // Pitches and pointer start out nonzero, so the zeros below show that a refusal clears
        // every output.
        vxgl::S_VOLUME_PITCHES pitches{1, 1};
        void* memory = reinterpret_cast<void*>(1);
        volume->lock(pitches, &memory, r.mip, r.origin, r.mode);
        EXPECT_EQ(memory, nullptr) << r.mip;
        EXPECT_EQ(pitches.rowPitch, 0u);
        EXPECT_EQ(pitches.depthPitch, 0u);
    }
    volume->release();

    // Refused sizes and formats make nothing; a failure at each GPU step leaves nothing alive.
    EXPECT_EQ(m_factory->createVolumeTexture(8, 8, 0, 1, 0, false), nullptr);
    EXPECT_EQ(m_factory->createVolumeTexture(8, 8, 8, 0, 0, false), nullptr);
    EXPECT_EQ(m_factory->createVolumeTexture(8, 8, 8, 1, 14, false), nullptr);
    // Both outcomes are valid here: once more calls are let through than the creation makes, the
    // volume is built. It is then released first, so the same count applies either way.
    for (Call call : {Call::CreateTexture3D, Call::CreateView})
        for (int passes = 0; passes < 4; ++passes) {
            m_test->failAfter(call, passes);
            vxgl::CDX11VolumeTexture* made = m_factory->createVolumeTexture(4, 4, 4, 3, 0, true);
            if (made != nullptr)
                made->release();
            // Clears a failure that was not used up, so it cannot strike the next round.
            m_test->failNext(call, 0);
            EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline) << passes;
        }
}

TEST_F(TextureObjectsTest, FormatQueries) {
    struct Case {
        int32_t kind, code, msaa;
        bool format, multisample;
    };
    // In these rows a nonzero multisample index passes for kinds 0 and 3 and is refused for 1, 2
    // and 4, even though their format is supported. Kind 2 does not take the depth code 5, code 14
    // has no format at all, and index 3 is refused even for kind 0.
    const Case cases[] = {
        {0, 0, 0, true, true},   {0, 0, 2, true, true},   {3, 1, 1, true, true},
        {1, 0, 0, true, true},   {1, 0, 1, true, false},  {4, 0, 2, true, false},
        {2, 0, 0, true, true},   {2, 0, 1, true, false},  {2, 5, 0, false, false},
        {0, 14, 0, false, false}, {0, 0, 3, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_factory->isFormatSupported(c.kind, c.code), c.format) << c.kind << " " << c.code;
        // An unsupported format is refused here as well, even with multisample index 0, so a
        // caller who needs both answers can rely on this one.
        EXPECT_EQ(m_factory->isMultisampleSupported(c.kind, c.code, c.msaa, 0), c.multisample)
            << c.kind << " " << c.code << " " << c.msaa;
    }
}

} // namespace
