// The engine root's readers of collision files: one file image made into the list of objects it
// describes. The image is checked as it is loaded, so the walk below trusts its sizes, type bytes
// and embedded images.
#include "vxgl/spatial/CollisionObjectList.h"

#include <cstring>

#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionDataFile.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/ConvexHull.h"
#include "vxgl/collision/PolytopeResource.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace vxgl {

namespace {

// Reads the 32-bit size at byte 12, in the machine's byte order. Embedded meshes, embedded hulls
// and the collision file itself are all read this way. memcpy is used because an embedded image
// need not be aligned; at least 16 bytes must be readable.
uint32_t readEmbeddedImageSize(const uint8_t* image) {
    uint32_t v;
    std::memcpy(&v, image + 12, sizeof v);
    return v;
}

// Copies the size the file format gives for the kind, not sizeof(Record). Members beyond that size
// stay zero, and the table entry must not exceed the record. The copy also gives the shape an
// aligned record, since file records follow one another without padding.
template <class Record> Record copyFileRecord(const uint8_t* bytes, CollShapeKind kind) {
    Record record{};
    std::memcpy(static_cast<void*>(&record), bytes, kShapeRecordSizes[kind]);
    return record;
}

CCollisionObject* createMeshFromImage(CCollisionEngine& context, const uint8_t* image, bool computePlanes,
                                      std::string* error) {
    CBvhResource* resource = createBvhResourceFromImage(image, readEmbeddedImageSize(image), context.getAllocator(),
                                                        computePlanes, error);
    if (resource == nullptr)
        return nullptr;
    CCollisionObject* object = context.createMeshObject(resource);
    // On success the object has taken over the resource's only reference; on failure it is still
    // held here and has to be released.
    if (object == nullptr)
        resource->release();
    return object;
}

CCollisionObject* createHullFromImage(CCollisionEngine& context, const uint8_t* image, std::string* error) {
    CPolytopeResource* resource =
        createPolytopeFromImage(image, readEmbeddedImageSize(image), context.getAllocator(), error);
    if (resource == nullptr)
        return nullptr;
    CCollisionObject* object = context.createPolytopeObject(resource);
    if (object == nullptr)
        resource->release();
    return object;
}

// The objects of a checked image.
CCollisionObjectList* buildCollisionObjectList(CCollisionEngine& context, const uint8_t* block,
                                               const S_COLLISION_FILE_LAYOUT& layout, bool computePlanes,
                                               std::string* error) {
    // Room is reserved for every shape the layout counts, because the list cannot grow later.
    CCollisionObjectList* list = CCollisionObjectList::create(context.getAllocator(), uint64_t(layout.shapeCount));
    if (list == nullptr) {
        if (error != nullptr)
            *error = "collision file: out of memory";
        return nullptr;
    }
    const uint8_t* content = block + layout.contentOffset;
    if (layout.content == kCollisionFileMesh) {
        // A failed mesh or hull is appended as a null entry, so the caller gets a list whose entry
        // may be null, and the reason is in error if the resource maker gave one.
        list->append(createMeshFromImage(context, content, computePlanes, error));
    } else if (layout.content == kCollisionFileHull) {
        list->append(createHullFromImage(context, content, error));
    } else {
        const uint8_t* types = content;
        // The type bytes come first, one per shape, and the records follow directly. With 3 shapes
        // the types are bytes 0 to 2 and the first record starts at byte 3.
        const uint8_t* position = content + layout.shapeCount;
        for (int32_t i = 0; i < layout.shapeCount; ++i) {
            CCollisionObject* object = nullptr;
            switch (types[i]) {
            case COLL_SHAPE_OBB:
                object = context.createShape0(copyFileRecord<S_COLL_OBB>(position, COLL_SHAPE_OBB));
                break;
            case COLL_SHAPE_SPHERE:
                object = context.createShape1(copyFileRecord<S_COLL_SPHERE>(position, COLL_SHAPE_SPHERE));
                break;
            case COLL_SHAPE_CYLINDER:
                object = context.createShape2(copyFileRecord<S_COLL_CYLINDER>(position, COLL_SHAPE_CYLINDER));
                break;
            case COLL_SHAPE_CAPSULE:
                object = context.createShape3(copyFileRecord<S_COLL_CAPSULE>(position, COLL_SHAPE_CAPSULE));
                break;
            default:
                // This continues the for loop, not just the switch: nothing is appended and
                // position stays put. The list can therefore be shorter than shapeCount, and its
                // indices need not match those of the type bytes.
                continue; // no record, no object
            }
            list->append(object);
            // Steps by the size in the file, which must be the one copyFileRecord() used, or all
            // later records would be read from the wrong place.
            position += kShapeRecordSizes[types[i]];
        }
    }
    return list;
}

} // namespace

CCollisionObjectList* CCollisionEngine::loadCollisionFile(IInputStream* stream, std::string* error) {
    IMemoryAllocator* allocator = m_allocator;
    auto* block = static_cast<uint8_t*>(loadCollisionFileImage(stream, allocator, 0, error));
    if (block == nullptr)
        return nullptr;
    // The file read whole, it takes the same parse as an image in memory.
    CCollisionObjectList* list = parseCollisionFile(block, readEmbeddedImageSize(block), error);
    // The image is freed before the list is returned, so no object in the list may point into it.
    allocator->free(block);
    return list;
}

// The check must pass before anything is built, since the builder follows the layout and the type
// bytes without testing bounds. The caller keeps the image.
CCollisionObjectList* CCollisionEngine::parseCollisionFile(const void* image, uint64_t size, std::string* error) {
    S_COLLISION_FILE_LAYOUT layout;
    if (image == nullptr || !checkCollisionFileImage(image, size, &layout, error))
        return nullptr;
    return buildCollisionObjectList(*this, static_cast<const uint8_t*>(image), layout, m_computePlanes, error);
}

} // namespace vxgl
