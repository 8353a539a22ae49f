// Tests of the collision data images loaded from streams (collision files also from memory):
// collision files of shape records, of one mesh and of one hull read into objects, and damaged
// images of all three kinds refused with nothing left allocated.
#include "vxgl/collision/CollisionDataFile.h"
#include "vxgl/VxglProbe.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/spatial/CollisionObjectList.h"

#include "CollisionTestSupport.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;
using nerithcollision::CollisionFileShape;

// Builds small collision files, hull images and mesh images in memory, loads them through the
// engine or the plain loaders, and checks the objects or blocks that come back. Good images come
// from the builder functions; the damage tests change a fresh one and expect null, an error text
// and no block left. One counting heap stands behind both the engine and the plain loaders, so its
// block count is the shared state that shows a leak. A list has to be released, or a block freed,
// before the tests count what is left.
template <class Record> CollisionFileShape fileShape(CollShapeKind kind, const Record& record) {
    // The table gives the number of bytes, not sizeof(Record), so the record passed must belong to
    // the kind. An entry longer than the record would make the copy read past it.
    CollisionFileShape shape{uint8_t(kind), std::vector<uint8_t>(kShapeRecordSizes[kind])};
    std::memcpy(shape.record.data(), &record, kShapeRecordSizes[kind]);
    return shape;
}

std::vector<uint8_t> primitiveFile(uint8_t extraBytes = 0) {
    S_COLL_OBB box;
    initObb(box, CollVector(1, 2, 3, 1), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0),
            CollVector(1, 1, 1, 0));
    S_COLL_CAPSULE capsule;
    initCylinder(capsule, CollVector(4, 5, 6, 1), CollVector(0, 1, 0, 0), 1.0f, 0.5f);
    const S_COLL_SPHERE sphere{CollVector(7, 8, 9, 1), 2.0f};
    // Type 7 carries no record and stands before the sphere. The sphere is therefore read from the
    // right place only if the reader drops the unknown type without stepping over any record
    // bytes.
    return nerithcollision::buildCollisionFileImage(
        0,
        {fileShape(COLL_SHAPE_OBB, box), fileShape(COLL_SHAPE_CAPSULE, capsule), CollisionFileShape{7, {}},
         fileShape(COLL_SHAPE_SPHERE, sphere)},
        {}, extraBytes);
}

std::vector<uint8_t> cubeHullImage() {
    std::vector<uint8_t> image;
    EXPECT_TRUE(nerithcollision::buildHullImage(collisiontest::cubeCorners(1), collisiontest::cubeFaces(), false, image));
    return image;
}

std::vector<uint8_t> cubeMeshImage() {
    const S_BVH_NODE root = nerithcollision::makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 12, 0);
    return nerithcollision::buildBvhImage({root}, collisiontest::cubeFaces(), collisiontest::cubeCorners(1));
}

// Overwrites four bytes in the machine's own byte order. Nothing checks the range, so offset + 4
// must not exceed the image's size.
void putWord(std::vector<uint8_t>& image, size_t offset, uint32_t value) {
    std::memcpy(image.data() + offset, &value, 4);
}

class CollisionDataFile : public ::testing::Test {
protected:
    CCollisionObjectList* read(const std::vector<uint8_t>& image, std::string* error = nullptr) {
        CByteArrayInputStream stream;
        stream.setBuffer(image.data(), 0, image.size());
        return m_context.loadCollisionFile(&stream, error);
    }
    // The image in memory; its block is gone again before the objects are looked at.
    CCollisionObjectList* parse(const std::vector<uint8_t>& image, std::string* error = nullptr) {
        std::vector<uint8_t> copy = image;
        CCollisionObjectList* list = m_context.parseCollisionFile(copy.data(), copy.size(), error);
        // Overwritten before it is freed, so that an object still pointing into the image would
        // meet garbage instead of plausible old data.
        std::fill(copy.begin(), copy.end(), uint8_t(0xCD));
        return list;
    }
    // Both ways of reading an image.
    using Reader = CCollisionObjectList* (CollisionDataFile::*)(const std::vector<uint8_t>&, std::string*);
    // Entry 0 reads from a stream, entry 1 from memory. Default arguments do not carry over to a
    // member pointer, so calls through these must pass the error string themselves.
    static constexpr Reader kReaders[] = {&CollisionDataFile::read, &CollisionDataFile::parse};

    using Loader = void* (*)(IInputStream*, IMemoryAllocator*, uint64_t, std::string*);
    void* load(Loader loader, const std::vector<uint8_t>& image, uint64_t prefix, std::string* error) {
        CByteArrayInputStream stream;
        stream.setBuffer(image.data(), 0, image.size());
        return loader(&stream, &m_heap, prefix, error);
    }

    // Declared before the engine that gets its address: members are destroyed in reverse order, so
    // the heap is still there while the engine goes away.
    CountingHeap m_heap;
    CCollisionEngine m_context{&m_heap};
};

TEST_F(CollisionDataFile, PrimitiveListSkipsUnknownTypesAndTheExtraBlock) {
    for (const auto& [extra, reader] : {std::pair{uint8_t(0), kReaders[0]}, std::pair{uint8_t(8), kReaders[0]},
                                        std::pair{uint8_t(8), kReaders[1]}}) {
        std::string error;
        CCollisionObjectList* list = (this->*reader)(primitiveFile(extra), &error);
        ASSERT_NE(list, nullptr) << error;
        ASSERT_EQ(list->getCount(), 3u);
        // The capacity counts all four types in the file, the unknown one included.
        EXPECT_EQ(list->getCapacity(), 4u);
        const CollShapeKind kinds[] = {COLL_SHAPE_OBB, COLL_SHAPE_CAPSULE, COLL_SHAPE_SPHERE};
        const CollVector centres[] = {CollVector(1, 2, 3, 1), CollVector(4, 5, 6, 1), CollVector(7, 8, 9, 1)};
        for (uint64_t i = 0; i < 3; ++i) {
            ASSERT_NE(list->getItem(i), nullptr);
            EXPECT_EQ(list->getItem(i)->getKind(), kinds[i]);
            CollVector p;
            list->getItem(i)->getPosition(p);
            expectNear(p, centres[i]);
        }
        list->release();
        // Asks for the pool's blocks in use rather than the heap's count, because the pool keeps
        // its chunk after the objects are gone.
        EXPECT_EQ(VxglProbe::blocksInUse(m_context.getObjectPool()), 0u);
    }
}

TEST_F(CollisionDataFile, MeshAndHullFilesMakeOneObject) {
    struct Case {
        uint8_t content;
        std::vector<uint8_t> embedded;
        CollShapeKind kind;
    };
    const Case cases[] = {{1, cubeMeshImage(), COLL_SHAPE_MESH}, {2, cubeHullImage(), COLL_SHAPE_CONVEX_HULL}};
    for (const Case& c : cases) {
        for (const Reader reader : kReaders) {
            std::string error;
            CCollisionObjectList* list =
                (this->*reader)(nerithcollision::buildCollisionFileImage(c.content, {}, c.embedded, 4), &error);
            ASSERT_NE(list, nullptr) << error;
            ASSERT_EQ(list->getCount(), 1u);
            ASSERT_NE(list->getItem(0), nullptr);
            EXPECT_EQ(list->getItem(0)->getKind(), c.kind);
            // In a cube from -1 to 1 the first point is inside on every axis, and the second
            // leaves it along x alone. The mesh has to answer like the hull.
            EXPECT_TRUE(list->getItem(0)->containsPoint(CollVector(0.5f, 0.5f, 0.5f, 1)));
            EXPECT_FALSE(list->getItem(0)->containsPoint(CollVector(1.5f, 0.5f, 0.5f, 1)));
            // Besides the pool's chunk and the object's resource, the list and its item array are
            // blocks of the engine's allocator.
            EXPECT_EQ(m_heap.blocks, 4);
            list->release();
        }
    }
    EXPECT_EQ(m_heap.blocks, 1); // the pool's chunk: images and resources are gone

    // A list that cannot be had refuses the file and leaves nothing behind.
    const std::vector<uint8_t> file = primitiveFile();
    // The pool's chunk is already there from the runs above, so the one block counted after the
    // refusal is that chunk and not a leftover of this file.
    m_heap.refuse = true;
    EXPECT_EQ(parse(file), nullptr);
    m_heap.refuse = false;
    EXPECT_EQ(m_heap.blocks, 1);
}

TEST_F(CollisionDataFile, DamagedCollisionFilesAreRefused) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    // Byte 9 is the signed size of the extra block: 0xF0 means -16, and 0x7F means 127, which runs
    // past the end. The total size at offset 12 is tried just outside both limits: 15 is one less
    // than the 16-byte header, and f.size() + 1 is one more than the stream holds.
    const Case cases[] = {
        {"version 49", [](std::vector<uint8_t>& f) { putWord(f, 4, 49); }},
        {"wrong magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
        {"shape count 0", [](std::vector<uint8_t>& f) { f[10] = 0; }},
        {"shape count 128", [](std::vector<uint8_t>& f) { f[10] = 128; }},
        {"negative extra block", [](std::vector<uint8_t>& f) { f[9] = 0xF0; }},
        {"extra block beyond the file", [](std::vector<uint8_t>& f) { f[9] = 0x7F; }},
        {"negative total size", [](std::vector<uint8_t>& f) { putWord(f, 12, 0x80000000u); }},
        {"total size below the header", [](std::vector<uint8_t>& f) { putWord(f, 12, 15); }},
        {"total size beyond the stream", [](std::vector<uint8_t>& f) { putWord(f, 12, uint32_t(f.size() + 1)); }},
        {"records beyond the file",
         [](std::vector<uint8_t>& f) {
             // The total size is corrected after the cut, so it agrees with the bytes present and
             // only the records turn out to need one byte more.
             f.resize(f.size() - 1);
             putWord(f, 12, uint32_t(f.size()));
         }},
        {"more type bytes than the file holds", [](std::vector<uint8_t>& f) { f[10] = 127; }},
        {"short header", [](std::vector<uint8_t>& f) { f.resize(15); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = primitiveFile();
        c.damage(file);
        for (const Reader reader : kReaders) {
            std::string error;
            EXPECT_EQ((this->*reader)(file, &error), nullptr) << c.what;
            EXPECT_FALSE(error.empty()) << c.what;
            // None here, not one as after a successful load: heap and engine are new in each test,
            // and a refused file leaves not even a pool chunk.
            EXPECT_EQ(m_heap.blocks, 0) << c.what;
        }
    }
    // Version 50 is the first one read.
    std::vector<uint8_t> file = primitiveFile();
    putWord(file, 4, 50);
    CCollisionObjectList* list = read(file);
    ASSERT_NE(list, nullptr);
    list->release();
}

TEST_F(CollisionDataFile, DamagedEmbeddedImagesAreRefused) {
    std::vector<uint8_t> hull = cubeHullImage();
    hull[80] = 0xFF; // a face's first vertex index far past the vertex count
    hull[81] = 0x7F;
    std::vector<uint8_t> mesh = cubeMeshImage();
    putWord(mesh, 12, uint32_t(mesh.size() + 64)); // image size beyond the file
    // The damage goes in before the wrapping, so the outer file is built around the damaged bytes
    // and the refusal has to come from checking the embedded image.
    for (const auto& file : {nerithcollision::buildCollisionFileImage(2, {}, hull),
                             nerithcollision::buildCollisionFileImage(1, {}, mesh)}) {
        for (const Reader reader : kReaders) {
            std::string error;
            EXPECT_EQ((this->*reader)(file, &error), nullptr);
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(m_heap.blocks, 0);
        }
    }
}

TEST_F(CollisionDataFile, HullAndHierarchyImagesLoadBehindThePrefix) {
    std::string error;
    const std::vector<uint8_t> hull = cubeHullImage();
    // The prefix asks for 32 bytes of room in front of the image in the same block, so the
    // comparison starts at block + 32. The second load has prefix 0 and compares from the block
    // itself.
    void* block = load(&loadHullImage, hull, 32, &error);
    ASSERT_NE(block, nullptr) << error;
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(block) + 32, hull.data(), hull.size()), 0);
    EXPECT_EQ(m_heap.lastCategory, kCollisionImageAllocCategory);
    m_heap.free(block);
    const std::vector<uint8_t> mesh = cubeMeshImage();
    block = load(&loadBvhImage, mesh, 0, &error);
    ASSERT_NE(block, nullptr) << error;
    EXPECT_EQ(std::memcmp(block, mesh.data(), mesh.size()), 0);
    m_heap.free(block);

    m_heap.refuse = true;
    EXPECT_EQ(load(&loadHullImage, hull, 32, &error), nullptr);
    m_heap.refuse = false;
    EXPECT_EQ(m_heap.blocks, 0);
}

TEST_F(CollisionDataFile, DamagedHullAndHierarchyImagesAreRefused) {
    struct Case {
        const char* what;
        bool hull;
        void (*damage)(std::vector<uint8_t>&);
        const char* expectedError;
    };
    const Case cases[] = {
        {"hull version 50", true, [](std::vector<uint8_t>& f) { putWord(f, 4, 50); }, nullptr},
        // The size is looked at before the magic.
        {"hull size 0x10000", true,
         [](std::vector<uint8_t>& f) {
             // Size and magic are both wrong, so the error text tells which check came first.
             // 0x10000 is one more than the largest size allowed.
             putWord(f, 12, 0x10000);
             f[0] = 'X';
         },
         "hull image larger than 0xFFFF bytes"},
        {"hull cut short", true, [](std::vector<uint8_t>& f) { f.resize(f.size() - 2); }, nullptr},
        {"hull header short", true, [](std::vector<uint8_t>& f) { f.resize(79); }, nullptr},
        {"hierarchy version 49", false, [](std::vector<uint8_t>& f) { putWord(f, 4, 49); }, nullptr},
        {"hierarchy size below header", false, [](std::vector<uint8_t>& f) { putWord(f, 12, 47); }, nullptr},
        {"hierarchy size beyond the cap", false, [](std::vector<uint8_t>& f) { putWord(f, 12, 0xFFFFFFF0u); },
         nullptr},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = c.hull ? cubeHullImage() : cubeMeshImage();
        c.damage(image);
        std::string error;
        // With the prefix of 32 added, the size 0xFFFFFFF0 would wrap to 16 in 32 bits, and a tiny
        // block would seem large enough for the image.
        EXPECT_EQ(load(c.hull ? &loadHullImage : &loadBvhImage, image, 32, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        if (c.expectedError != nullptr) {
            EXPECT_EQ(error, c.expectedError);
        }
        EXPECT_EQ(m_heap.blocks, 0) << c.what;
    }
}

} // namespace
