// Morph shapes (".g1h" shape files). A shape file holds shape parts; each part holds whole model
// files whose vertex positions are blend targets for one vertex layout of a base model. A part
// keeps the positions of every target and of the base, and writes the blended positions into a
// vertex buffer of the base model on demand. A model object that uses shapes morphs its own copies
// of the buffers the parts write (cloneShapeVertexBuffers) and draws them double-buffered
// (ModelObject.h).
//
// File: "_H1G", version "0200", the file size, two spare bytes, the part count n (u16) and n part
// offsets from the file's start. A part: a 20-byte head {"PH1G", "0100", its size, a word whose
// upper 16 bits are the vertex layout it deforms, a word whose lower 16 bits are the target
// count}, the targets' offsets (u32 each) and the target model files one after another.
//
// The shape table (CShapeTable) is the framework's: the shape count laid out for one model data,
// which the model data then holds.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
#include "vxgl/model/ModelTables.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CModelData;
class ICreateModelDataCallBack;
class IInputStream;
class IMemoryAllocator;

// The positions of one vertex layout: one float[4] per vertex (w 0) in a 128-byte aligned block.
struct ShapePositions {
    Vector4* positions = nullptr;
    uint64_t vertexCount = 0;
};

class CShapePartData : public CResource {
public:
    static constexpr uint32_t kHeadBytes = 20;
    // Weights below this are skipped; at most this many weights are looked at.
    static constexpr float kMinimumWeight = 0.05f;
    static constexpr uint32_t kMaxWeights = 1024;

    // Reads the part body that follows head (the part's 20-byte head) in the stream: the target
    // offsets and the target models. With a base model the base positions are prepared too.
    // vertexBufferCounter, when given, gains each target's vertex-buffer count. Null when the
    // offsets or a target model cannot be read or memory runs out.
    static CShapePartData* create(IInputStream& stream, const uint8_t head[kHeadBytes], CModelData* base,
                                  CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                                  ICreateModelDataCallBack* callback, uint32_t* vertexBufferCounter);

    // The base model's positions and where they live. False when the base is prepared already
    // (nothing changes then).
    bool prepareBase(CModelData* base, IMemoryAllocator* allocator, ICreateModelDataCallBack* callback);
    // Writes base + sum of weight x target (weights of at least kMinimumWeight among the first
    // kMaxWeights) into the position of every vertex of the table's buffer positionBuffer. Nothing
    // before prepareBase found a three-float position. A target with fewer vertices than the
    // base adds to its own vertices only.
    void applyWeights(S_MODEL_VERTEX_BUFFER_TABLE* buffers, const float* weights, uint32_t count) const;

    // The positions of the last three-float position element of vertex layout layoutIndex of the
    // model. True with the record left empty when the layout has none; false when the block cannot
    // be allocated.
    static bool extractPositions(ShapePositions* record, CModelData* model, IMemoryAllocator* allocator,
                                 uint32_t layoutIndex, ICreateModelDataCallBack* callback);

    void destroySelf() override;

    int32_t getTargetCount() const { return m_targetCount; }
    const ShapePositions* getTarget(int32_t i) const {
        return i >= 0 && i < m_targetCount ? &m_targets[i] : nullptr;
    }
    const ShapePositions* getBasePositions() const { return m_basePositions; }
    int32_t getPositionBuffer() const { return m_positionBuffer; }
    int32_t getPositionOffset() const { return m_positionOffset; }
    uint16_t getLayoutIndex() const { return m_layoutIndex; }

private:
    explicit CShapePartData(IMemoryAllocator* allocator, int32_t targetCount)
        : m_allocator(allocator), m_targetCount(targetCount) {}
    ~CShapePartData() override = default;

    IMemoryAllocator* m_allocator;
    ShapePositions* m_basePositions = nullptr;
    ShapePositions* m_targets = nullptr;
    int32_t m_targetCount;
    int32_t m_positionBuffer = -1;
    int32_t m_spare[2] = {-1, -1};
    int32_t m_positionOffset = -1;
    uint16_t m_layoutIndex = 0;
};

// The shapes of one shape data laid out for one model data.
class CShapeTable : public CResource {
public:
    CShapeTable(uint32_t shapeCount, const CModelData* model) : m_shapeCount(shapeCount), m_model(model) {}
    void destroySelf() override { delete this; }
    uint32_t getShapeCount() const { return m_shapeCount; }
    const CModelData* getModelData() const { return m_model; }

private:
    uint32_t m_shapeCount;
    const CModelData* m_model;
};

class CShapeData : public CResource {
public:
    static constexpr uint32_t kMagic = 0x4731485F;       // "_H1G"
    static constexpr uint32_t kVersion = 0x30303230;     // "0200"
    static constexpr uint32_t kPartMagic = 0x47314850;   // "PH1G"
    static constexpr uint32_t kPartVersion = 0x30303130; // "0100"
    static constexpr uint32_t kHeaderBytes = 16;
    // The parts' buffer slots a vertex-buffer copy gathers (the first parts' up to this many).
    static constexpr uint32_t kMaxParts = 32;

    // Reads a shape file whose parts deform the model data (null: the bases are prepared later),
    // making the target models' buffers on device through callback. A null allocator means the
    // engine's. Null, with nothing left allocated, for a bad magic or version, part offsets that
    // do not rise within the file size, a bad part head, a
    // part that runs past the next one, a short read or a failed allocation.
    static CShapeData* createShapeData(IInputStream& stream, CModelData* model, CDX11GraphicsDevice* device,
                                       IMemoryAllocator* allocator, ICreateModelDataCallBack* callback);
    // Read 16 or 20 bytes and answer whether magic and version match.
    static bool checkShapeHeader(IInputStream& stream);
    static bool checkShapePartHead(IInputStream& stream);

    void destroySelf() override;

    uint32_t getPartCount() const { return m_partCount; }
    // The framework's name for the part count (one shape weight per part).
    uint32_t getShapeCount() const { return m_partCount; }
    CShapePartData* getPart(uint32_t i) const { return i < m_partCount ? m_parts[i] : nullptr; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }

    // prepareBase on each part in order; false as soon as one answers false.
    bool prepareBases(CModelData* base, IMemoryAllocator* allocator, ICreateModelDataCallBack* callback);

    // A copy of the model data's vertex-buffer table (through this shape data's allocator) in
    // which each slot a part writes holds a new device buffer with the old one's bytes and every
    // other slot shares the model data's buffer. Null, with nothing left, when a buffer cannot be
    // made, a part names a slot the table lacks, or the model has no table.
    S_MODEL_VERTEX_BUFFER_TABLE* cloneShapeVertexBuffers(const CModelData* model) const;
    // Drops a reference on every buffer of such a table and frees it.
    void releaseShapeVertexBuffers(S_MODEL_VERTEX_BUFFER_TABLE* table) const;

    // A merged table for the model data, with one reference for the caller; null for null data.
    CShapeTable* createMergedTable(const CModelData* model) const;

private:
    CShapeData(IMemoryAllocator* allocator, CDX11GraphicsDevice* device) : m_allocator(allocator), m_device(device) {}
    ~CShapeData() override = default;

    IMemoryAllocator* m_allocator;
    CDX11GraphicsDevice* m_device;
    CShapePartData** m_parts = nullptr;
    uint32_t m_partCount = 0;
};

} // namespace vxgl
