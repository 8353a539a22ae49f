// Effect files and the effect base: the file resource and its checks, both set readers, the effect
// factory, and the base class's messages, over files made by the effect file writer.
#include "vxgl/effect/EffectData.h"

#include "EffectFileWriter.h"
#include "ParticleWriter.h"
#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vxgl;

// Keeps the address of each block it hands out until that block is freed, so whatever is still in
// the set at the end of a test is a leak.
class DataTestHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override {
        void* p = std::malloc(size);
        blocks.insert(p);
        return p;
    }
    void free(void* p) override {
        // The erase count tells whether the pointer came from this heap and is still live;
        // std::free runs for such a pointer and others are ignored.
        if (p != nullptr && blocks.erase(p) != 0)
            std::free(p);
    }
    std::set<void*> blocks;
};

std::vector<uint8_t> particleRecord(float count = 2.0f) {
    particlefile::ParticleBlock block;
    block.nodes = {particlefile::makeNode(0, kElementFlagUpdated)};
    block.generators = {particlefile::makeSpawner(0, 0, count)};
    return particlefile::buildParticleRecord(block);
}

// Two containers: two effects, then one.
effectfile::EffectFile twoContainers() {
    effectfile::EffectFile file;
    file.containers.resize(2);
    file.containers[0].records = {particleRecord(), particleRecord(3.0f)};
    // A marker value set in the first container alone, so a test can tell from matrix[12] that it
    // got that container's head back.
    file.containers[0].matrix[12] = 5.0f;
    file.containers[1].records = {particleRecord()};
    // Five bits are set on purpose: the stream reader is expected to report 0xF, which shows that
    // bit 4 does not come through.
    file.flags = 0x1F;
    return file;
}

// The stream is local and ends with this call, while the returned object goes on being used, so it
// must not depend on the stream. A refused image gives null; otherwise the caller holds one
// reference and has to release it.
CEffectData* readData(const std::vector<uint8_t>& image, IMemoryAllocator* heap, std::string* error = nullptr) {
    CByteArrayInputStream stream;
    stream.setBuffer(image.data(), 0, image.size());
    return CEffectData::CreateEffectData(&stream, heap, error);
}

// The set readers leave the caller owning one reference per effect, also when they return false
// after a partial read. Clearing the vector afterwards lets a test pass it to the next reader.
void releaseAll(std::vector<EffectContainerRead>& containers) {
    for (EffectContainerRead& container : containers)
        for (CEffect* effect : container.effects)
            effect->release();
    containers.clear();
}

class EffectDataTest : public ::testing::Test {
protected:
    // Runs after the test body, so every effect and data object must be released by then. A failed
    // ASSERT leaves the body early and skips its releases, in which case this check may fail as a
    // consequence.
    void TearDown() override { EXPECT_TRUE(m_heap.blocks.empty()) << "memory left behind"; }
    DataTestHeap m_heap;
};

TEST_F(EffectDataTest, AFileIsReadWholeAndBuildsItsContainersBothWays) {
    const std::vector<uint8_t> image = effectfile::buildEffectFile(twoContainers());
    CEffectData* data = readData(image, &m_heap);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(data->getContainerCount(), 2u);
    EXPECT_EQ(data->getEffectCount(), 3u);
    // The image held after loading equals the file byte for byte, so the offsets in it are still
    // file offsets and have not been turned into pointers.
    EXPECT_EQ(std::memcmp(data->getImage(), image.data(), image.size()), 0);

    std::vector<EffectContainerRead> fromData;
    ASSERT_TRUE(readEffectSet(*data, &m_heap, nullptr, &fromData));
    ASSERT_EQ(fromData.size(), 2u);
    EXPECT_EQ(fromData[0].effects.size(), 2u);
    EXPECT_EQ(fromData[1].effects.size(), 1u);
    EXPECT_EQ(fromData[0].head.matrix[12], 5.0f);
    // The clock is stored as raw 32-bit words, so the float -1 is compared by its bit pattern. A
    // newly constructed CEffect holds the same word.
    EXPECT_EQ(fromData[0].head.clock[2], std::bit_cast<uint32_t>(-1.0f));

    CByteArrayInputStream stream;
    stream.setBuffer(image.data(), 0, image.size());
    std::vector<EffectContainerRead> fromStream;
    uint16_t flags = 0;
    ASSERT_TRUE(readEffectSetFromStream(&stream, &m_heap, nullptr, &fromStream, &flags));
    EXPECT_EQ(flags, 0xF);
    ASSERT_EQ(fromStream.size(), 2u);
    EXPECT_EQ(fromStream[0].effects.size(), 2u);
    EXPECT_EQ(fromStream[0].head.matrix[12], 5.0f);
    // Both ways give the same bodies.
    auto* a = static_cast<CParticleEffect*>(fromData[0].effects[1]);
    auto* b = static_cast<CParticleEffect*>(fromStream[0].effects[1]);
    EXPECT_EQ(a->getSystem()->length, b->getSystem()->length);
    releaseAll(fromData);
    releaseAll(fromStream);
    data->release();
}

TEST_F(EffectDataTest, OtherVersionsAndBadSizesAreRefusedWithNothingAllocated) {
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
    };
    effectfile::EffectFile file = twoContainers();
    std::vector<Case> cases;
    for (uint32_t version : {0x30303135u, 0x30303335u}) { // "5100", "5300"
        file.version = version;
        // The version cases must stay first in the list: the stream reader loop at the end of this
        // test picks them by index 0 and 1.
        cases.push_back({version == 0x30303135u ? "version 5100" : "version 5300", effectfile::buildEffectFile(file)});
    }
    const std::vector<uint8_t> good = effectfile::buildEffectFile(twoContainers());
    // Each call starts from a new copy of the good file and overwrites one 32-bit word at a byte
    // offset, so a case differs from a valid file in that word alone.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> image = good;
        std::memcpy(image.data() + at, &value, 4);
        return image;
    };
    // Adds up to 196: the 20-byte file head, two 4-byte container offsets, the 84-byte container
    // head, the effect's 4-byte type word and 80 more bytes before the body. The first container
    // therefore starts at 28, and the body's length word is at 196.
    const size_t firstBody = 20 + 8 + 84 + 4 + 80;
    cases.push_back({"total size below the head", patched(8, 16)});
    cases.push_back({"total size past the file", patched(8, uint32_t(good.size() + 4))});
    // With 4 bytes per offset, 0x40000000 entries need 2^32 bytes, which wraps to 0 in 32-bit
    // arithmetic. A size check done in 32 bits would let this file through.
    cases.push_back({"container offsets past the file", patched(16, 0x40000000u)});
    // The offset itself is inside the file, but the 10 bytes left after it cannot hold the 84-byte
    // container head.
    cases.push_back({"container outside the file", patched(20, uint32_t(good.size() - 10))});
    cases.push_back({"container inside the head", patched(20, 4)});
    // The effect count is the last word of the container head, at 28 + 80 = 108. Nine effects are
    // claimed where two are stored.
    cases.push_back({"effect count past the file", patched(28 + 80, 9)});
    // The length alone does not exceed the file; it is the start at 196 plus the length that runs
    // past the end.
    cases.push_back({"body length past the file", patched(firstBody, uint32_t(good.size()))});
    // The body length includes its own 4-byte word, so 2 can never be valid.
    cases.push_back({"body length below its own word", patched(firstBody, 2)});
    cases.push_back({"body the verifier refuses", patched(firstBody + 16, 1000)});
    // Both cuts keep the original total size word at offset 8. Sixty bytes end inside the first
    // container's head, which spans 28 to 112; twelve bytes do not even fill the file head.
    cases.push_back({"cut file", std::vector<uint8_t>(good.begin(), good.begin() + 60)});
    cases.push_back({"head only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(readData(c.image, &m_heap, &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // Checked inside the loop so that a leak is reported with the name of its case; the check
        // in TearDown could not tell which one left it.
        EXPECT_TRUE(m_heap.blocks.empty()) << c.name;
    }
    // The stream reader refuses the other versions too.
    for (size_t i = 0; i < 2; ++i) {
        CByteArrayInputStream stream;
        stream.setBuffer(cases[i].image.data(), 0, cases[i].image.size());
        std::vector<EffectContainerRead> out;
        EXPECT_FALSE(readEffectSetFromStream(&stream, &m_heap, nullptr, &out, nullptr)) << cases[i].name;
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(EffectDataTest, AFileWithoutContainersGivesAnEmptySet) {
    const std::vector<uint8_t> image = effectfile::buildEffectFile(effectfile::EffectFile{});
    // Twenty bytes is the file head alone, with no offset table after it. Such a file counts as a
    // success with an empty result, not as a refusal.
    ASSERT_EQ(image.size(), 20u);
    CEffectData* data = readData(image, &m_heap);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getContainerCount(), 0u);
    std::vector<EffectContainerRead> out;
    EXPECT_TRUE(readEffectSet(*data, &m_heap, nullptr, &out));
    EXPECT_TRUE(out.empty());
    CByteArrayInputStream stream;
    stream.setBuffer(image.data(), 0, image.size());
    EXPECT_TRUE(readEffectSetFromStream(&stream, &m_heap, nullptr, &out, nullptr));
    EXPECT_TRUE(out.empty());
    data->release();
}

TEST_F(EffectDataTest, AnEffectOfAnotherTypeEndsTheSetAfterWhatWasMade) {
    effectfile::EffectFile file = twoContainers();
    std::vector<uint8_t> other = particleRecord();
    const int32_t type = 2;
    std::memcpy(other.data(), &type, 4);
    // The foreign record stands between two good ones. The reader keeps the first, stops at the
    // second and never reaches the third, hence one effect in this container.
    file.containers[1].records = {particleRecord(), other, particleRecord()};
    const std::vector<uint8_t> image = effectfile::buildEffectFile(file);
    CEffectData* data = readData(image, &m_heap);
    ASSERT_NE(data, nullptr); // the file is sound; only the object readers stop at the type
    std::vector<EffectContainerRead> out;
    // False does not mean an empty result here: the effects made before the stop are in the vector
    // and still have to be released.
    EXPECT_FALSE(readEffectSet(*data, &m_heap, nullptr, &out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].effects.size(), 2u);
    EXPECT_EQ(out[1].effects.size(), 1u);
    releaseAll(out);
    CByteArrayInputStream stream;
    stream.setBuffer(image.data(), 0, image.size());
    EXPECT_FALSE(readEffectSetFromStream(&stream, &m_heap, nullptr, &out, nullptr));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].effects.size(), 1u);
    releaseAll(out);
    data->release();
}

TEST_F(EffectDataTest, TheStreamReaderSkipsToTheFirstContainer) {
    effectfile::EffectFile file = twoContainers();
    // The offset table ends at 20 + 8 = 28, so a gap of 12 moves the first container to 40.
    file.gap = 12;
    std::vector<uint8_t> image = effectfile::buildEffectFile(file);
    // The skipped bytes are noise the reader never looks at.
    std::memset(image.data() + 28, 0xEE, 12);
    CByteArrayInputStream stream;
    stream.setBuffer(image.data(), 0, image.size());
    std::vector<EffectContainerRead> out;
    ASSERT_TRUE(readEffectSetFromStream(&stream, &m_heap, nullptr, &out, nullptr));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].head.matrix[12], 5.0f);
    releaseAll(out);
    // A first offset that points back into the offset table cannot be reached.
    const uint32_t back = 16;
    std::memcpy(image.data() + 20, &back, 4);
    // Setting the buffer again puts the stream back at the start. After both offsets are read it
    // stands at 28, already beyond the target of 16.
    stream.setBuffer(image.data(), 0, image.size());
    EXPECT_FALSE(readEffectSetFromStream(&stream, &m_heap, nullptr, &out, nullptr));
    EXPECT_TRUE(out.empty());
}

TEST_F(EffectDataTest, TheFactoryReadsTheTypeWordAndMovesPastIt) {
    const std::vector<uint8_t> record = particleRecord();
    for (int32_t type : {0, 2}) {
        std::vector<uint8_t> other = record;
        std::memcpy(other.data(), &type, 4);
        const uint8_t* cursor = other.data();
        EXPECT_EQ(createEffectFromMemory(cursor, other.size(), &m_heap, nullptr, nullptr), nullptr) << type;
        // The cursor is passed by reference and moves past the 4-byte type word even when the type
        // is refused and nothing is created.
        EXPECT_EQ(cursor, other.data() + 4) << type;
        CByteArrayInputStream stream;
        stream.setBuffer(other.data(), 0, other.size());
        EXPECT_EQ(createEffectFromStream(&stream, &m_heap, nullptr, nullptr), nullptr) << type;
    }
    const uint8_t* cursor = record.data();
    CEffect* effect = createEffectFromMemory(cursor, record.size(), &m_heap, nullptr, nullptr);
    ASSERT_NE(effect, nullptr);
    // On success the cursor stops right behind the record, which is where the next effect of a
    // container would begin.
    EXPECT_EQ(cursor, record.data() + record.size());
    effect->release();
}

TEST_F(EffectDataTest, TheBaseClockAndItsMessages) {
    // This effect lives on the stack and ends with its scope, so it is not released like the ones
    // from the factory.
    CEffect effect;
    EXPECT_EQ(effect.getFlags(), 1u);
    EXPECT_EQ(effect.getClock()[2], std::bit_cast<uint32_t>(-1.0f));
    EXPECT_EQ(effect.getTime(), 0.0f);
    EXPECT_EQ(effect.getType(), 1);
    struct Case {
        uint32_t before;
        uint32_t code;
        uint64_t value;
        uint32_t after;
    };
    // Only codes with bit 15 reach the base; operation 0 reads the value as an int32.
    for (const Case& c : {Case{1, 0x8000, 0, 0}, Case{0, 0x8000, 5, 1}, Case{1, 0x0000, 0, 1}, Case{0, 0x0000, 5, 0},
                          Case{1, 0x8000, 1ull << 32, 0}}) {
        effect.setFlags(c.before);
        // A value of 5 sets the flag to 1, not 5, so it acts as a yes or no. The value 1ull << 32
        // has a zero low half and therefore clears the flag like 0 does.
        effect.sendMessage(c.code, c.value);
        EXPECT_EQ(effect.getFlags(), c.after) << std::hex << c.code << " " << c.value;
    }
    // Operation 1 to the effect resets the clock: started bit and time cleared.
    uint8_t record[kEffectRecordBytes] = {};
    // Starts from time 2.5 and flags 3, so the reset has something to clear: afterwards the time
    // is 0 and the flags are 1, meaning bit 1 goes and bit 0 stays.
    const uint32_t clock[4] = {std::bit_cast<uint32_t>(2.5f), 0, 0, 3};
    std::memcpy(record + kEffectParameterBytes, clock, sizeof clock);
    effect.loadFromMemory(record, &m_heap);
    effect.sendMessage(0x8001, 0);
    EXPECT_EQ(effect.getTime(), 0.0f);
    EXPECT_EQ(effect.getFlags(), 1u);
}

TEST_F(EffectDataTest, AnEffectWhoseElementCannotMakeItsPoolIsNotCreated) {
    // A pool of 65535 records of 256 bytes fits the verifier's limits but not this heap.
    class SmallHeap final : public IMemoryAllocator {
    public:
        explicit SmallHeap(DataTestHeap& heap) : m_heap(heap) {}
        void* allocate(uint64_t size, const S_ALLOC_TAG& tag) override {
            // Small blocks still succeed and are counted in the fixture's heap. Creation thus
            // fails part way, and TearDown sees whether the blocks made before the refusal were
            // given back.
            return size > (1u << 20) ? nullptr : m_heap.allocate(size, tag);
        }
        void free(void* p) override { m_heap.free(p); }

    private:
        DataTestHeap& m_heap;
    } small(m_heap);
    particlefile::ParticleBlock block;
    particlefile::ParticleElement node = particlefile::makeNode(0, 0);
    // The pool needs 65535 * 256 = 16,776,960 bytes, far above the 1,048,576 this heap grants in
    // one piece.
    const int32_t perBlock = 65535, recordSize = 256;
    // The offsets are lowered by 8 because the payload array begins 8 bytes into the element.
    std::memcpy(node.payload.data() + kElementPerBlock - 8, &perBlock, 4);
    std::memcpy(node.payload.data() + kindHeaderBytes(0) - 8, &recordSize, 4);
    block.nodes = {node};
    const std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
    const uint8_t* cursor = record.data();
    EXPECT_EQ(createEffectFromMemory(cursor, record.size(), &small, nullptr, nullptr), nullptr);
}

} // namespace
