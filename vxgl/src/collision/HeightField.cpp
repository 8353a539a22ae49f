// Height-field resources: file checks, loading, lifetime and placement.
#include "vxgl/collision/HeightField.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Loads a height field into one allocated block, with the object at the start and the file's
// header and samples from kObjectSize on, and manages its placement. create and createFromImage
// check the header, fill the block and pass it to initialize, which constructs the object in place
// and takes the first reference. Placement is held in the grid as offsets added to world
// coordinates, and shape records carry copies of it. The shape functions refresh their own record
// after changing the grid; other records on the same grid need refreshHeightFieldShape.
IMemoryAllocator* defaultAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr)
        return allocator;
    CDX11System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

void* allocateBlock(IMemoryAllocator* allocator, uint64_t size) {
    S_ALLOC_TAG tag;
    tag.category = CHeightField::kAllocCategory;
    return allocator->allocateAligned(size, 16, tag);
}

// One counter per HeightFieldUse value, indexed by its number and shared by the whole process;
// static storage starts them at zero.
std::atomic<uint64_t> g_heightFieldUse[4];

CHeightField& mutableData(const S_COLL_HEIGHT_FIELD& shape) {
    // The record refers to its grid as read-only data; placement changes the grid itself.
    return const_cast<CHeightField&>(*shape.data);
}

} // namespace

bool CHeightField::isValidHeader(const S_HEIGHT_FIELD_HEADER& header) {
    if (header.magic != S_HEIGHT_FIELD_HEADER::kMagic || header.version != S_HEIGHT_FIELD_HEADER::kVersion)
        return false;
    // The loaders size their allocation and copies from fileSize, so it must agree with what the
    // header's own fields imply.
    if (uint64_t(header.fileSize) != header.expectedFileSize())
        return false;
    return header.cellsX != 0 && header.cellsZ != 0 && std::isfinite(header.cellSize) && header.cellSize > 0.0f;
}

// Leaves gap bytes free at the front for the caller's object and returns the start of the block,
// not of the file data. The header is checked before anything is allocated, and on success the
// block belongs to the caller.
void* CHeightField::readFile(IInputStream& stream, IMemoryAllocator* allocator, uint64_t gap) {
    S_HEIGHT_FIELD_HEADER header;
    if (stream.read(&header, 0, sizeof header) != sizeof header || !isValidHeader(header))
        return nullptr;
    if (allocator == nullptr)
        return nullptr;
    auto* block = static_cast<uint8_t*>(allocateBlock(allocator, gap + header.fileSize));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block + gap, &header, sizeof header);
    const uint64_t sampleBytes = header.fileSize - sizeof header;
    if (stream.read(block + gap + sizeof header, 0, sampleBytes) != sampleBytes) {
        // A short read gives the block back here, because the caller only receives null and could
        // not free it.
        allocator->free(block);
        return nullptr;
    }
    return block;
}

CHeightField* CHeightField::create(IInputStream& stream, IMemoryAllocator* allocator) {
    allocator = defaultAllocator(allocator);
    // With neither a given allocator nor a system, the allocator is still null here, and readFile
    // then returns null.
    void* block = readFile(stream, allocator, kObjectSize);
    return block == nullptr ? nullptr : initialize(block, allocator);
}

CHeightField* CHeightField::createFromImage(const void* image, uint64_t size, IMemoryAllocator* allocator) {
    if (image == nullptr || size < S_HEIGHT_FIELD_HEADER::kSize)
        return nullptr;
    S_HEIGHT_FIELD_HEADER header;
    // Copied out first because the image pointer may not be aligned for the header type.
    std::memcpy(&header, image, sizeof header);
    // The image may be longer than the file it holds: with fileSize 1000 and size 1024, only 1000
    // bytes are copied.
    if (!isValidHeader(header) || header.fileSize > size)
        return nullptr;
    allocator = defaultAllocator(allocator);
    if (allocator == nullptr)
        return nullptr;
    auto* block = static_cast<uint8_t*>(allocateBlock(allocator, kObjectSize + header.fileSize));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block + kObjectSize, image, header.fileSize);
    return initialize(block, allocator);
}

// The header must already be in the block, since updateDerived reads it. The caller ends up
// holding one reference.
CHeightField* CHeightField::initialize(void* block, IMemoryAllocator* allocator) {
    auto* field = new (block) CHeightField();
    field->updateDerived();
    field->setOffsets(0.0f, 0.0f, 0.0f);
    field->m_allocator = allocator;
    field->addRef();
    return field;
}

void CHeightField::destroySelf() {
    // Kept in a local because the member may not be read after the destructor. The object sits at
    // the start of its block, so freeing this also releases the header and samples.
    IMemoryAllocator* allocator = m_allocator;
    this->~CHeightField();
    if (allocator != nullptr)
        allocator->free(this);
}

// Offsets stay as they are, so a new cell size moves the centre in the world while the grid's
// minimum x and z edges stay put.
void CHeightField::setDimensions(float cellSize, float maxHeight, float minHeight) {
    S_HEIGHT_FIELD_HEADER& header = getHeader();
    header.cellSize = cellSize;
    header.maxHeight = maxHeight;
    header.minHeight = minHeight;
    updateDerived();
}

// Must follow every change to the header's sizes: 64 cells of 0.5 give a width of 32, and heights
// from -2 to 10 a range of 12.
void CHeightField::updateDerived() {
    const S_HEIGHT_FIELD_HEADER& header = getHeader();
    m_heightRange = header.maxHeight - header.minHeight;
    m_heightScale = m_heightRange * kHeightFieldFractionScale;
    m_width = float(header.cellsX) * header.cellSize;
    m_depth = float(header.cellsZ) * header.cellSize;
}

void CHeightField::setOffsets(float x, float y, float z) {
    m_offsetX = x;
    m_offsetY = y;
    m_offsetZ = z;
}

// Cells are square, so s.x() sets both width and depth, while s.z() reaches only the z offset; the
// two should be equal to keep the placement in step.
void CHeightField::multiplyScale(const CollVector& s) {
    S_HEIGHT_FIELD_HEADER& header = getHeader();
    header.cellSize *= s.x();
    header.maxHeight *= s.y();
    header.minHeight *= s.y();
    updateDerived();
    m_offsetX *= s.x();
    m_offsetZ *= s.z();
}

// Local is world plus offset: with offset 10, world x = -10 is the grid's edge at 0. localToWorld
// subtracts the same values.
void CHeightField::worldToLocal(float& x, float& y, float& z) const {
    x += m_offsetX;
    y += m_offsetY;
    z += m_offsetZ;
}

void CHeightField::localToWorld(float& x, float& y, float& z) const {
    x -= m_offsetX;
    y -= m_offsetY;
    z -= m_offsetZ;
}

void CHeightField::localToWorld(CollVector& v) const {
    localToWorld(v.x(), v.y(), v.z());
}

void initHeightFieldShape(S_COLL_HEIGHT_FIELD& shape, const CHeightField* data) {
    shape = S_COLL_HEIGHT_FIELD{};
    shape.data = data;
    // Reads through data, which must therefore not be null.
    refreshHeightFieldShape(shape);
}

void refreshHeightFieldShape(S_COLL_HEIGHT_FIELD& shape) {
    const CHeightField& data = *shape.data;
    shape.offsetX = data.getOffsetX();
    shape.offsetY = data.getOffsetY();
    shape.offsetZ = data.getOffsetZ();
    shape.width = data.getWidth();
    shape.depth = data.getDepth();
    shape.maxHeight = data.getMaxHeight();
    shape.minHeight = data.getMinHeight();
}

// Places the centre of the grid at p. With width 32 and p.x = 100 the x offset is 16 - 100 = -84,
// so the grid spans 84 to 116. The offsets belong to the grid, so every shape using it moves.
void setHeightFieldPosition(S_COLL_HEIGHT_FIELD& shape, const CollVector& p) {
    CHeightField& data = mutableData(shape);
    data.setOffsets(data.getWidth() * 0.5f - p.x(), (data.getMaxHeight() + data.getMinHeight()) * 0.5f - p.y(),
                    data.getDepth() * 0.5f - p.z());
    refreshHeightFieldShape(shape);
}

// Inverts setHeightFieldPosition: 16 - (-84) gives 100 again.
void getHeightFieldCentre(CollVector& out, const S_COLL_HEIGHT_FIELD& shape) {
    const CHeightField& data = *shape.data;
    out = CollVector(data.getWidth() * 0.5f - data.getOffsetX(),
                     (data.getMinHeight() + data.getMaxHeight()) * 0.5f - data.getOffsetY(),
                     data.getDepth() * 0.5f - data.getOffsetZ(), 1.0f);
}

// Reads the grid rather than the record's copies, so the result is current even for a record not
// yet refreshed.
void getHeightFieldBounds(const S_COLL_HEIGHT_FIELD& shape, S_COLL_BOUNDS& out) {
    const CHeightField& data = *shape.data;
    out.max = CollVector(data.getWidth() - data.getOffsetX(), data.getMaxHeight() - data.getOffsetY(),
                         data.getDepth() - data.getOffsetZ(), 0.0f);
    out.min = CollVector(-data.getOffsetX(), data.getMinHeight() - data.getOffsetY(), -data.getOffsetZ(), 0.0f);
}

// Gives half the extent on each axis, not a scale factor.
void getHeightFieldScale(CollVector& out, const S_COLL_HEIGHT_FIELD& shape) {
    const CHeightField& data = *shape.data;
    out = CollVector(data.getWidth() * 0.5f, (data.getMaxHeight() - data.getMinHeight()) * 0.5f,
                     data.getDepth() * 0.5f, 0.0f);
}

void multiplyHeightFieldScale(S_COLL_HEIGHT_FIELD& shape, const CollVector& s) {
    mutableData(shape).multiplyScale(s);
    refreshHeightFieldShape(shape);
}

void noteHeightFieldUse(HeightFieldUse use) {
    // Relaxed order is enough, since the count guards no other data and only the addition must be
    // atomic.
    g_heightFieldUse[static_cast<int>(use)].fetch_add(1, std::memory_order_relaxed);
}

// The four loads are separate, so while other threads are counting, the figures can come from
// slightly different moments.
S_HEIGHT_FIELD_USE heightFieldUseInProcess() {
    S_HEIGHT_FIELD_USE use;
    use.rays = g_heightFieldUse[static_cast<int>(HeightFieldUse::Ray)].load(std::memory_order_relaxed);
    use.rayHits = g_heightFieldUse[static_cast<int>(HeightFieldUse::RayHit)].load(std::memory_order_relaxed);
    use.bodyContacts = g_heightFieldUse[static_cast<int>(HeightFieldUse::BodyContact)].load(std::memory_order_relaxed);
    use.bodySweeps = g_heightFieldUse[static_cast<int>(HeightFieldUse::BodySweep)].load(std::memory_order_relaxed);
    return use;
}

} // namespace vxgl
