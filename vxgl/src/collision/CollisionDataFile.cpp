// Loading and checking the collision data images.
#include "vxgl/collision/CollisionDataFile.h"

#include <cstring>

#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/collision/PolytopeResource.h"
#include "vxgl/file/Stream.h"
#include "vxgl/spatial/BvhResource.h"

namespace vxgl {

namespace {

// Loads three kinds of binary image from a stream, collision files, hierarchy images and hull
// images, and checks them before handing them out. The three public loaders differ only in the
// S_IMAGE_KIND they pass to loadCheckedImage, which reads the header, judges it, allocates for the
// declared size, reads the rest and runs the full check. A collision file wraps one of the other
// two images or a list of simple shape records, so its check hands an embedded image on to that
// image's own checker. Failures come back as false or null, with a reason in the caller's string
// where the refusal is made here.
constexpr uint64_t kBvhImageHeaderSize = 48;
constexpr uint64_t kHullImageHeaderSize = 80;

// Copying the bytes lets a word be read at an offset of any alignment, which matters because the
// extra block can push the content to an odd address. The word is taken in the machine's own byte
// order.
uint32_t readImageWord(const uint8_t* bytes, uint64_t offset) {
    uint32_t v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

// Returning false lets a check refuse in a single return statement. Callers that want no reason
// pass null.
bool refuseImage(std::string* error, const char* why) {
    if (error != nullptr)
        *error = why;
    return false;
}

// Reads until count bytes arrived or the stream gives no more.
uint64_t readImageFully(IInputStream* stream, void* buffer, uint64_t count) {
    uint64_t got = 0;
    while (got < count) {
        // The count already read doubles as the write offset into the buffer, so short reads join
        // up. A result of 0 or one larger than was asked for ends the loop without being counted,
        // and callers notice the failure by comparing the returned total with the one they wanted.
        const uint64_t n = stream->read(buffer, got, count - got);
        if (n == 0 || n > count - got)
            break;
        got += n;
    }
    return got;
}

// What sets one image kind apart for the shared loader. The magic does double duty: it is compared
// with the header and also selects the checker and the extra header tests.
struct S_IMAGE_KIND {
    uint64_t headerSize;
    uint32_t magic;
    uint32_t minVersion;
    uint64_t maxSize;
    const char* name;
};

constexpr S_IMAGE_KIND kCollisionFileKind{kCollisionFileHeaderSize, kCollisionFileMagic, kCollisionFileVersion,
                                          kCollisionImageMaxSize, "collision file"};
constexpr S_IMAGE_KIND kBvhKind{kBvhImageHeaderSize, S_BVH_HEADER::kMagic, S_BVH_HEADER::kVersion,
                                kCollisionImageMaxSize, "hierarchy image"};
constexpr S_IMAGE_KIND kHullKind{kHullImageHeaderSize, S_POLYTOPE_HEADER::kMagic, S_POLYTOPE_HEADER::kVersion,
                                 S_POLYTOPE_HEADER::kMaxImageSize, "hull image"};

bool checkLoadedImage(const S_IMAGE_KIND& kind, const uint8_t* image, uint64_t size, std::string* error) {
    if (kind.magic == kCollisionFileMagic)
        return checkCollisionFileImage(image, size, nullptr, error);
    if (kind.magic == S_BVH_HEADER::kMagic)
        return checkBvhImage(image, size, error);
    return checkPolytopeImage(image, size, error);
}

// Returns the start of the block, not of the image: the image begins prefix bytes in, and those
// leading bytes are left unwritten for the caller. The caller owns the block and gives it back to
// the same allocator. The 16 byte alignment holds for the block, so the image shares it only when
// prefix is a multiple of 16.
void* loadCheckedImage(const S_IMAGE_KIND& kind, IInputStream* stream, IMemoryAllocator* allocator,
                       uint64_t prefix, std::string* error) {
    if (stream == nullptr || allocator == nullptr) {
        refuseImage(error, "no stream or no allocator");
        return nullptr;
    }
    if (prefix > kCollisionImageMaxPrefix) {
        refuseImage(error, "prefix too large");
        return nullptr;
    }
    // One buffer serves all kinds, so no kind may have a header longer than the hull's 80 bytes.
    uint8_t header[kHullImageHeaderSize];
    if (readImageFully(stream, header, kind.headerSize) != kind.headerSize) {
        refuseImage(error, "short header");
        return nullptr;
    }
    const uint64_t total = readImageWord(header, 12);
    // The hull's size limit is looked at before its magic.
    if (kind.magic == S_POLYTOPE_HEADER::kMagic && total > S_POLYTOPE_HEADER::kMaxImageSize) {
        refuseImage(error, "hull image larger than 0xFFFF bytes");
        return nullptr;
    }
    if (readImageWord(header, 0) != kind.magic) {
        refuseImage(error, "wrong magic");
        return nullptr;
    }
    if (readImageWord(header, 4) < kind.minVersion) {
        refuseImage(error, "version below the limit");
        return nullptr;
    }
    // The count is a signed byte: a stored 200 reads as -56 and is refused here, before anything
    // is allocated.
    if (kind.magic == kCollisionFileMagic && int8_t(header[10]) < 1) {
        refuseImage(error, "shape count below 1");
        return nullptr;
    }
    // The lower limit keeps the subtraction for the remaining bytes from wrapping around; the
    // upper one bounds the allocation that a header can ask for.
    if (total < kind.headerSize || total > kind.maxSize) {
        refuseImage(error, "image size out of range");
        return nullptr;
    }
    S_ALLOC_TAG tag;
    tag.category = kCollisionImageAllocCategory;
    auto* block = static_cast<uint8_t*>(allocator->allocateAligned(prefix + total, 16, tag));
    if (block == nullptr) {
        refuseImage(error, "no storage");
        return nullptr;
    }
    uint8_t* image = block + prefix;
    // The stream has already moved past the header, so those bytes are copied from the buffer and
    // reading goes on behind them.
    std::memcpy(image, header, kind.headerSize);
    const uint64_t rest = total - kind.headerSize;
    if (readImageFully(stream, image + kind.headerSize, rest) != rest) {
        allocator->free(block);
        refuseImage(error, "short image");
        return nullptr;
    }
    // The checker has filled in the reason itself; all that is left here is to give the block
    // back.
    if (!checkLoadedImage(kind, image, total, error)) {
        allocator->free(block);
        return nullptr;
    }
    return block;
}

} // namespace

// Works on bytes already in memory and takes no ownership of them. The size may exceed the
// declared total, in which case the surplus is ignored. The layout is written only after every
// test has passed, so a refused image leaves it untouched.
bool checkCollisionFileImage(const void* imageBytes, uint64_t size, S_COLLISION_FILE_LAYOUT* layout,
                             std::string* error) {
    const auto* image = static_cast<const uint8_t*>(imageBytes);
    if (image == nullptr || size < kCollisionFileHeaderSize)
        return refuseImage(error, "collision file shorter than its header");
    if (readImageWord(image, 0) != kCollisionFileMagic)
        return refuseImage(error, "wrong magic");
    if (readImageWord(image, 4) < kCollisionFileVersion)
        return refuseImage(error, "version below 50");
    const int32_t count = int8_t(image[10]);
    if (count < 1)
        return refuseImage(error, "shape count not within 1 to 127");
    const int32_t extra = int8_t(image[9]);
    if (extra < 0)
        return refuseImage(error, "negative extra block length");
    // Read as signed, so a stored 0xFFFFFFFF becomes -1 and fails the lower limit. Only after that
    // test is the value widened to 64 bits.
    const int32_t declared = int32_t(readImageWord(image, 12));
    if (declared < int32_t(kCollisionFileHeaderSize) || uint64_t(declared) > size)
        return refuseImage(error, "total size outside the file");
    const uint64_t total = uint64_t(declared);
    // The extra block lies between header and content. Since its length is at most 127, the sum
    // cannot overflow, and the test that follows keeps the subtraction for the bytes left from
    // wrapping.
    const uint64_t contentOffset = kCollisionFileHeaderSize + uint64_t(extra);
    if (contentOffset > total)
        return refuseImage(error, "extra block beyond the file");
    const uint8_t content = image[11];
    const uint8_t* body = image + contentOffset;
    const uint64_t left = total - contentOffset;

    if (content == kCollisionFileMesh) {
        if (left < kBvhImageHeaderSize)
            return refuseImage(error, "hierarchy image cut short");
        // The embedded image states its own size at offset 12, which is readable because a whole
        // header is known to fit. The checker is given that size rather than all the bytes left.
        const uint64_t inner = readImageWord(body, 12);
        if (inner > left)
            return refuseImage(error, "hierarchy image beyond the file");
        if (!checkBvhImage(body, inner, error))
            return false;
    } else if (content == kCollisionFileHull) {
        if (left < kHullImageHeaderSize)
            return refuseImage(error, "hull image cut short");
        const uint64_t inner = readImageWord(body, 12);
        if (inner > S_POLYTOPE_HEADER::kMaxImageSize)
            return refuseImage(error, "hull image larger than 0xFFFF bytes");
        if (inner > left)
            return refuseImage(error, "hull image beyond the file");
        if (!checkPolytopeImage(body, inner, error))
            return false;
    } else {
        if (uint64_t(count) > left)
            return refuseImage(error, "type bytes beyond the file");
        // The content opens with one type byte per shape, followed by the records. The count was
        // compared with the bytes left first, so taking it off below cannot wrap: 3 shapes with 2
        // bytes left are already refused.
        uint64_t records = 0;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t type = body[i];
            if (type <= COLL_SHAPE_CAPSULE)
                records += kShapeRecordSizes[type];
        }
        if (records > left - uint64_t(count))
            return refuseImage(error, "shape records beyond the file");
    }
    if (layout != nullptr) {
        layout->shapeCount = count;
        layout->content = content;
        layout->contentOffset = contentOffset;
        layout->totalSize = total;
    }
    return true;
}

void* loadCollisionFileImage(IInputStream* stream, IMemoryAllocator* allocator, uint64_t prefix, std::string* error) {
    return loadCheckedImage(kCollisionFileKind, stream, allocator, prefix, error);
}

void* loadBvhImage(IInputStream* stream, IMemoryAllocator* allocator, uint64_t prefix, std::string* error) {
    return loadCheckedImage(kBvhKind, stream, allocator, prefix, error);
}

void* loadHullImage(IInputStream* stream, IMemoryAllocator* allocator, uint64_t prefix, std::string* error) {
    return loadCheckedImage(kHullKind, stream, allocator, prefix, error);
}

} // namespace vxgl
