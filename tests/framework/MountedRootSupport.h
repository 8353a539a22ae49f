// An engine system whose file device mounts a fresh temporary folder as ROOT:, with small
// framework heaps on top, for tests of the framework's file users.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "HeapTestSupport.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

namespace testsupport {

class MountedRootTest : public ::testing::Test {
protected:
    // The framework's file device configuration: fixed disk, current drive, 12 requests, 7 mounts.
    static constexpr vxgl::S_FILE_DEVICE_CONFIG kConfig{0x20002, 12, 7, 1, 0, 0};
    static constexpr uint64_t kEngineBlockBytes = 8 << 20;

    void SetUp() override {
        std::random_device seed;
        m_folder = std::filesystem::temp_directory_path() /
                   ("framework_files_" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(m_folder);
        m_block = std::malloc(kEngineBlockBytes);
        const vxgl::S_SYSTEM_DESC desc(kConfig, nullptr);
        m_system = vxgl::createSystem(m_block, kEngineBlockBytes, &desc);
        ASSERT_NE(m_system, nullptr);
        // The heaps find the system above and take a reference of their own.
        m_heaps = std::make_unique<SmallFrameworkHeaps>();
        ASSERT_TRUE(m_heaps->ok());
        std::string root = "Z:" + m_folder.string();
        std::replace(root.begin(), root.end(), '/', '\\');
        ASSERT_EQ(m_system->getFileDevice()->registerAlias(root.c_str(), "ROOT:", 0), vxgl::kFileOk);
    }
    void TearDown() override {
        m_heaps.reset();
        if (m_system != nullptr)
            m_system->release();
        std::free(m_block);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path hostPath(const std::string& name) const { return m_folder / name; }
    void writeHostFile(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(hostPath(name).parent_path());
        std::ofstream out(hostPath(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string readHostFile(const std::string& name) const {
        std::ifstream in(hostPath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_folder;
    void* m_block = nullptr;
    vxgl::CDX11System* m_system = nullptr;
    std::unique_ptr<SmallFrameworkHeaps> m_heaps;
};

} // namespace testsupport
