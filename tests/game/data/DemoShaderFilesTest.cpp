// The demo set's shader files: one for each file the shader table names (and the outline shader
// of its outline flag), each a newest-layout file the shader file reader accepts, with programs
// of accepted profiles.
#include "DemoDataSet.h"
#include "DemoTables.h"

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

class DemoShaderHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        return allocateAligned(size, 16, tag);
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        ++live;
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override {
        --live;
        std::free(pointer);
    }
    int live = 0;
};

TEST(DemoShaderFilesTest, EveryShaderTheTableNamesIsAReadableFile) {
    demodata::DemoDataSet set;
    demodata::writeDemoShaderFiles(set);
    std::map<std::string, std::vector<uint8_t>> files;
    for (const demodata::DemoDataSet::Entry& entry : set.entries())
        files[entry.input.name] = entry.input.data;
    DemoShaderHeap heap;
    const std::pair<const char*, const char*> expected[] = {
        {"\\data\\x64\\shader\\demo_chara_toon.g1s", "CharaToon"},
        {"\\data\\x64\\shader\\demo_layout.g1s", "Layout"},
        {"\\data\\x64\\shader\\outline.g1s", "Outline"},
    };
    for (const auto& [path, name] : expected) {
        SCOPED_TRACE(path);
        auto found = files.find(path);
        ASSERT_NE(found, files.end());
        EXPECT_TRUE(vxgl::CShaderFile::isShaderFile(found->second.data()));
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(found->second.data(), 0, found->second.size());
        vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->header().version, vxgl::CShaderFile::kVersion3000);
        EXPECT_STREQ(file->getName(), name);
        EXPECT_EQ(file->getPassCount(), 1u);
        EXPECT_TRUE(vxgl::checkShaderProfiles(file->getProfile(0), file->getProfile(1), 0, 0, 0, 0));
        ASSERT_NE(file->getTechniqueRecord(0, 0, 0, 0, 0, 0, 0), nullptr);
        EXPECT_EQ(file->getTechniqueRecord(0, 0, 0, 0, 0, 0, 0)->pixel, 0);
        file->release();
    }
    EXPECT_EQ(heap.live, 0);
}

} // namespace
