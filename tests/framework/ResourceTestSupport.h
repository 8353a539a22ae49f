// The file system of the archive tests plus a running resource loader, a reader table that
// records what the containers hand it, and a plain resource class whose objects are counted.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "ContainerWriter.h"
#include "EffectFileFixtures.h"
#include "GzBlockWriter.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/resource/AXResourceReaders.h"
#include "ambrix/resource/ResourceLoader.h"
#include "vxgl/system/Refusal.h"
#include "vxgl/system/System.h"

namespace restest {

// Resources made by the tests: bytes and a tag; the live count shows leaks and unloads.
class BytesResource : public vxgl::CResource {
public:
    static inline std::atomic<int> live{0};
    BytesResource(std::string kind_, std::vector<uint8_t> bytes_) : kind(std::move(kind_)), bytes(std::move(bytes_)) {
        ++live;
        addRef();
    }
    ~BytesResource() override { --live; }
    void destroySelf() override { delete this; }

    std::string kind;
    std::vector<uint8_t> bytes;
};

// Everything left in the stream (byte by byte: some streams answer all of a read or nothing).
inline std::vector<uint8_t> readAll(vxgl::IInputStream* stream) {
    std::vector<uint8_t> out;
    uint8_t byte = 0;
    while (stream->readByte(&byte) != 0)
        out.push_back(byte);
    return out;
}

inline std::string text(const vxgl::CResource* resource) {
    auto* bytes = dynamic_cast<const BytesResource*>(resource);
    return bytes != nullptr ? std::string(bytes->bytes.begin(), bytes->bytes.end()) : std::string("<none>");
}

inline std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Reads every graphics kind as bytes. A payload starting with "F" is read one byte and refused
// (the refusal noted for the loader to log), so tests see that the next section still starts where
// it should.
class RecordingReaders : public ambrix::AXResourceReaders {
public:
    struct Call {
        std::string kind;
        std::string bytes;
        bool flag = false;
    };

    vxgl::CResource* readTexture(vxgl::IInputStream* s, uint8_t, uint8_t a, uint8_t b) override {
        return take("texture", s, false);
    }
    void setFieldTextureStates(vxgl::CResource* t) override { note("fieldTextureStates", t); }
    void setModelSetTextureStates(vxgl::CResource* t) override { note("modelSetTextureStates", t); }
    vxgl::CResource* readModel(vxgl::IInputStream* s, uint8_t, vxgl::IMemoryAllocator*, bool withCallback) override {
        return take("model", s, withCallback);
    }
    void markModelSetParts(vxgl::CResource* m) override { note("markParts", m); }
    vxgl::CResource* readShape(vxgl::IInputStream* s, vxgl::CResource*, uint8_t, vxgl::IMemoryAllocator*) override {
        return take("shape", s, false);
    }
    vxgl::CResource* readMotion(vxgl::IInputStream* s, vxgl::IMemoryAllocator*) override { return take("motion", s, false); }
    vxgl::CResource* readTerrain(vxgl::IInputStream* s, uint8_t, vxgl::IMemoryAllocator*, int32_t kind) override {
        return take("terrain" + std::to_string(kind), s, false);
    }
    vxgl::CResource* readTerrainShader(vxgl::IInputStream* s, vxgl::IMemoryAllocator*, bool pb) override {
        return take("terrainShader", s, pb);
    }
    // Effect files become effect data; other bytes a bytes resource.
    vxgl::CResource* readEffect(vxgl::IInputStream* s, void*, vxgl::IMemoryAllocator* allocator) override {
        vxgl::CResource* taken = take("effect", s, false);
        auto* bytes = dynamic_cast<BytesResource*>(taken);
        if (bytes == nullptr || !effectfixture::isEffectFileImage(bytes->bytes))
            return taken;
        vxgl::CEffectData* data = effectfixture::readEffectData(bytes->bytes, allocator);
        taken->release();
        return data;
    }
    vxgl::CResource* readEffectMesh(vxgl::IInputStream* s, void*, vxgl::IMemoryAllocator*) override {
        return take("effectMesh", s, false);
    }
    vxgl::CResource* readTextureOnDevice(vxgl::IInputStream* s, void*, uint8_t, uint8_t) override {
        return take("deviceTexture", s, false);
    }
    vxgl::CResource* readPostEffect(vxgl::IInputStream* s, void*) override { return take("postEffect", s, false); }
    vxgl::CResource* readCollisionData(vxgl::IInputStream* s, void*) override { return take("collisionData", s, false); }
    vxgl::CResource* readBvh(vxgl::IInputStream* s, void*) override { return take("bvh", s, false); }
    vxgl::CResource* readLight(vxgl::IInputStream* s, vxgl::IMemoryAllocator*) override { return take("light", s, false); }
    vxgl::CResource* readEnvironment(vxgl::IInputStream* s, vxgl::IMemoryAllocator*) override {
        return take("environment", s, false);
    }

    std::vector<Call> calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> kinds() {
        std::vector<std::string> out;
        for (const Call& call : calls())
            out.push_back(call.kind);
        return out;
    }

private:
    vxgl::CResource* take(const std::string& kind, vxgl::IInputStream* stream, bool flag) {
        uint8_t first[4] = {};
        const uint64_t got = stream->read(first, 0, 1);
        std::vector<uint8_t> bytes(first, first + got);
        if (got == 1 && first[0] == 'F') {
            record(kind, "FAIL", flag);
            vxgl::noteRefusal("the test reader refuses it");
            return nullptr;
        }
        const auto rest = readAll(stream);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        record(kind, std::string(bytes.begin(), bytes.end()), flag);
        return new BytesResource(kind, bytes);
    }
    void note(const std::string& kind, vxgl::CResource* resource) { record(kind, text(resource), false); }
    void record(const std::string& kind, const std::string& bytes, bool flag) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back({kind, bytes, flag});
    }

    std::mutex m_mutex;
    std::vector<Call> m_calls;
};

// A file system with RES: under the temporary folder, the loader running and the recording
// reader table installed.
class ResourceLoaderTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        ASSERT_TRUE(ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
        ambrix::setResourceReaders(&readers);
        BytesResource::live = 0;
    }
    void TearDown() override {
        ambrix::terminateResourceLoader();
        ambrix::setResourceReaders(nullptr);
        EXPECT_EQ(BytesResource::live.load(), 0) << "every resource is released by the end";
        packtest::FileSystemTest::TearDown();
    }

    // Writes a file under RES: (the Data/x64 folder).
    void writeResource(const std::string& relative, const std::vector<uint8_t>& bytes) {
        writeFile("Data/x64/" + relative, bytes);
    }
    std::vector<uint8_t> container(const std::vector<nerithcontainer::Section>& sections, uint32_t version = 1) {
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_TRUE(nerithcontainer::buildContainer(sections, version, image, &error)) << error;
        return image;
    }
    static std::vector<uint8_t> compressed(const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> out;
        EXPECT_TRUE(gzblock::writeBlockStream(out, bytes.data(), bytes.size(), gzblock::kDefaultBlockSize));
        return out;
    }
    // Waits and answers the settled state.
    static uint32_t settle(ambrix::AXResourceHandle* handle) {
        handle->waitUntilSettled();
        return handle->getState();
    }

    RecordingReaders readers;
};

} // namespace restest
