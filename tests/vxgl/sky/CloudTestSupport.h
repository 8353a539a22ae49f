// A graphics device over the seam for the cloud tests: its buffers' bytes can be read back, its
// recorded commands disassembled, and every block and GPU object must be gone at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DisplayListText.h"
#include "../dx11/Dx11TestSupport.h"
#include "TextureFileWriter.h"
#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace cloudtest {

class CloudDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_gpu = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
    }
    void TearDown() override {
        EXPECT_EQ(m_allocator.liveBlocks(), 0u) << "cloud blocks left allocated";
        m_gpu.reset();
        m_device->release();
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        platform::gpu::resetDisplayControls();
    }

    std::vector<uint8_t> bytesOf(platform::gpu::Buffer* buffer) const { return m_gpu->subresourceBytes(buffer, 0); }

    // A one-texture file of 4 x 4 white texels.
    static std::vector<uint8_t> textureFile() {
        texfile::File file;
        file.textures.push_back(texfile::makeRgbaTexture(std::vector<uint8_t>(4 * 4 * 4, 0xFF), 4, 4, false));
        return texfile::writeTextureFile(file);
    }
    vxgl::CDX11TexContext* loadTexture() {
        const std::vector<uint8_t> bytes = textureFile();
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return m_device->createTextureFromFile(&stream);
    }

    // The commands recorded on the device since `from`, one disassembled line each.
    std::vector<std::string> recordedSince(const uint32_t* from) const {
        std::istringstream text(testsupport::disassembleDisplayList(from, m_device->getCursor()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    int64_t m_baseline = 0;
    dx11test::CountingAllocator m_deviceAllocator;
    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_gpu;
};

} // namespace cloudtest
