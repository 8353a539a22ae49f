// Shared helpers of the file-device tests: a fresh temporary folder removed afterwards, its
// drive-letter form for mount roots, file helpers, and a device in its own block.
#pragma once

#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

#include "files/FileFaultInjector.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace filetest {

// The framework's configuration: fixed disk, current drive mounted, 12 requests, 7 mounts.
inline const vxgl::S_FILE_DEVICE_CONFIG kGameConfig(0x20002, 12, 7, 1, 0, 0);

inline std::filesystem::path makeTempFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        auto path = std::filesystem::temp_directory_path() / ("filedevice_" + std::to_string(random()));
        if (std::filesystem::create_directory(path))
            return path;
    }
}

// The drive path of a host folder: Z: stands for the host root.
inline std::string drivePath(const std::filesystem::path& host) {
    std::string text = "Z:" + host.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

inline std::vector<uint8_t> pattern(size_t size, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return bytes;
}

inline void writeHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> readHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A temporary folder mounted as ROOT: on a device of its own. Tests that need other options
// create the device themselves with createDevice.
class FileDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder = makeTempFolder(); }
    void TearDown() override {
        platform::setFileFaultHook(nullptr);
        destroyDevice();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    int32_t createDevice(const vxgl::S_FILE_DEVICE_CONFIG& config = kGameConfig, bool startWorkers = true) {
        destroyDevice();
        m_block.assign(vxgl::CFileDevice::requiredSize(config) + vxgl::CFileDevice::kBlockSlack, 0);
        return vxgl::CFileDevice::create(&m_device, config, m_block.data(), m_block.size(), startWorkers);
    }
    // Creates the device and mounts the temporary folder as ROOT:.
    void createMounted(const vxgl::S_FILE_DEVICE_CONFIG& config = kGameConfig, bool startWorkers = true) {
        ASSERT_EQ(createDevice(config, startWorkers), vxgl::kFileOk);
        ASSERT_EQ(m_device->registerAlias(root().c_str(), "ROOT:", 0), vxgl::kFileOk);
    }
    void destroyDevice() {
        if (m_device != nullptr)
            m_device->destroy();
        m_device = nullptr;
    }

    std::string root() const { return drivePath(m_folder); }
    std::filesystem::path host(const std::string& relative) const { return m_folder / relative; }

    std::filesystem::path m_folder;
    std::vector<unsigned char> m_block;
    vxgl::CFileDevice* m_device = nullptr;
};

} // namespace filetest
