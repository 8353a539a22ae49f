// A file system for the path, archive and file-stream tests: an engine system whose file device
// has the game's configuration, small framework heaps, the alias table with ROOT: and RES: on a
// fresh temporary folder, and the six empty archive slots. Archive fixtures come from the pack
// writer of tools/pack.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "HeapTestSupport.h"
#include "PackWriter.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "vxgl/system/System.h"

namespace packtest {

// Fixed disk, current drive mounted, 12 requests, 7 further mounts.
inline const vxgl::S_FILE_DEVICE_CONFIG kGameFileDevice(0x20002, 12, 7, 1, 0, 0);

inline constexpr ambrix::FrameworkHeapSizes kHeapSizes = {
    16 << 20, // VXGL-System: whole-file buffers and a render manager's frame stacks
    1 << 20, 1 << 20, 1 << 19, 1 << 19, 1 << 19,
};

inline std::filesystem::path makeTempFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        auto path = std::filesystem::temp_directory_path() / ("packtest_" + std::to_string(random()));
        if (std::filesystem::create_directory(path))
            return path;
    }
}

// The device's drive form of a host folder (Z: is the host root).
inline std::string drivePath(const std::filesystem::path& host) {
    std::string text = "Z:" + host.string();
    for (char& c : text) {
        if (c == '/')
            c = '\\';
    }
    return text;
}

inline std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

inline nerithpack::PackInput input(const std::string& name, const std::string& data, uint32_t seed = 7) {
    return {name, bytesOf(data), nerithpack::makeEntryKey(name, seed)};
}

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = makeTempFolder();
        m_block = std::malloc(kEngineBlockBytes);
        const vxgl::S_SYSTEM_DESC desc(kGameFileDevice, nullptr);
        m_system = vxgl::createSystem(m_block, kEngineBlockBytes, &desc);
        ASSERT_NE(m_system, nullptr);
        ASSERT_TRUE(ambrix::createFrameworkHeaps());
        m_heaps = true;
        ambrix::allocateHeapMemory(kHeapSizes);
        setDefaultHeap(nullptr, nullptr, 0);
        ASSERT_TRUE(ambrix::createPathAliasTable());
        ambrix::registerPathAlias(drivePath(m_folder).c_str(), ambrix::kAliasRoot);
        ambrix::registerPathAlias((drivePath(m_folder) + ambrix::kResourceSubfolder).c_str(), ambrix::kAliasRes);
        ambrix::setupArchiveSlots();
    }
    void TearDown() override {
        ambrix::destroyArchiveSlots();
        ambrix::destroyPathAliasTable();
        if (m_heaps) {
            // Singletons a test made in these heaps go with them, as with the small heaps.
            for (testsupport::HeapTeardownFunction function : testsupport::heapTeardownFunctions())
                function();
            ambrix::freeHeapMemory();
            setDefaultHeap(nullptr, nullptr, 0);
            ambrix::destroyFrameworkHeaps();
        }
        if (m_system != nullptr)
            m_system->release();
        std::free(m_block);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Writes a host file below the temporary folder (the ROOT: folder).
    void writeFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        const auto path = m_folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Writes an archive below the temporary folder; answers its "ROOT:/..." name.
    std::string writeArchive(const std::string& relative, const std::vector<nerithpack::PackInput>& inputs,
                             bool scrambleData) {
        std::string error;
        const std::vector<uint8_t> image = nerithpack::buildPackArchive(inputs, scrambleData, &error);
        EXPECT_FALSE(image.empty()) << error;
        writeFile(relative, image);
        return "ROOT:/" + relative;
    }
    // The data of the first archive holding a name, freed again; empty when none holds it.
    static std::string loadFromArchives(const char* name) {
        uint64_t size = 0;
        uint8_t* data = ambrix::findInArchives(name, &size, nullptr);
        if (data == nullptr)
            return {};
        std::string text(reinterpret_cast<char*>(data), size);
        freeMemory(data, getHeapByKind(ambrix::HEAP_KIND_VXGL_SYSTEM));
        return text;
    }

    // Room for the effect service (its 8 MiB work pool and about 14 MiB of display lists) beside
    // the loaders.
    static constexpr size_t kEngineBlockBytes = 48 << 20;
    std::filesystem::path m_folder;
    void* m_block = nullptr;
    vxgl::CDX11System* m_system = nullptr;
    bool m_heaps = false;
};

} // namespace packtest
