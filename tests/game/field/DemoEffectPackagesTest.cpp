// The demo set's effect packages as the field plays them: each package's texture set (the section
// before the mesh set) reads into a texture context whose records the effect objects' draw packets
// index, and those textures are the package's own pictures, not the renderer's white texel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "TestTextures.h"
#include "ambrix/resource/ContainerFiles.h"
#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/effect/EffectTextureList.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace {

bool demoPackageNameEndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(DemoEffectPackagesTest, EachPackagesTextureSetResolvesToItsOwnNonWhiteTextures) {
    platform::gpu::resetDisplayControls();
    platform::gpu::displayControls().noPacing = true;
    testsupport::TestTextureHeap heap;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &heap);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    platform::gpu::GpuTest gpu(device->getGpuDevice());

    demodata::DemoDataSet set;
    demodata::writeEffectPackages(set);
    int packages = 0;
    for (const demodata::DemoDataSet::Entry& entry : set.entries()) {
        if (!demoPackageNameEndsWith(entry.input.name, ".ambrix"))
            continue;
        SCOPED_TRACE(entry.input.name);
        ++packages;
        std::vector<ambrix::UnpackedSection> sections;
        uint32_t tableCount = 0;
        ASSERT_TRUE(ambrix::unpackContainer(entry.input.data.data(), entry.input.data.size(), false, sections, {},
                                            &tableCount));
        ASSERT_GE(tableCount, 3u);
        // The effect-set container reads its second-to-last section as the texture set.
        const auto textures = std::find_if(sections.begin(), sections.end(), [&](const ambrix::UnpackedSection& s) {
            return s.index + 2 == tableCount;
        });
        ASSERT_NE(textures, sections.end());
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(textures->data.data(), 0, textures->data.size());
        vxgl::CDX11TexContext* context = device->createTextureFromFile(&stream);
        ASSERT_NE(context, nullptr) << "the texture set is no texture file";

        const vxgl::S_EFFECT_TEXTURE_LIST list = vxgl::effectTextureListOf(context);
        ASSERT_EQ(list.count, 2u) << "a soft spot and a ring";
        for (uint32_t i = 0; i < list.count; ++i) {
            const vxgl::S_TEXTURE_DATA* record = list.textures[i];
            ASSERT_NE(record, nullptr) << i;
            ASSERT_NE(record->resource, nullptr) << i;
            EXPECT_EQ(record->width, 32) << i;
            EXPECT_EQ(record->height, 32) << i;
            const std::vector<uint8_t> texels = gpu.subresourceBytes(record->resource, 0);
            ASSERT_EQ(texels.size(), 32u * 32u * 4u) << i;
            EXPECT_TRUE(std::any_of(texels.begin(), texels.end(), [](uint8_t b) { return b != 0xFF; }))
                << "texture " << i << " is all white";
            // The pictures fade: some texels are see-through, some are not.
            uint8_t lowest = 255, highest = 0;
            for (size_t t = 3; t < texels.size(); t += 4) {
                lowest = std::min(lowest, texels[t]);
                highest = std::max(highest, texels[t]);
            }
            EXPECT_EQ(lowest, 0) << i;
            EXPECT_GT(highest, 128) << i;
        }
        EXPECT_NE(list.textures[0], list.textures[1]);
        context->release();
    }
    EXPECT_EQ(packages, 4);
    device->processReleaseQueue();
    device->release();
    vxgl::setGraphicsDevice(nullptr);
    platform::gpu::resetDisplayControls();
}

} // namespace
