// Emitter shapes: the regions in which emitters place newborn particles and against which volume
// affectors test them. A shape is a plain record inside the particle system block: size at +0,
// kind at +4, the pointer to its kind's operation row at +8 (set by binding, meaningless in
// stored data), its local-to-emitter matrix at +16 and its parameters from +80, the derived values
// behind the user ones. Points are drawn from the effect random generator.
//
// Local frame: y is the axis of spheres, cylinders and cones and the normal of discs and
// rectangles; a point at azimuth phi and radius r lies at x = r sin phi, z = r cos phi; the polar
// angle is measured from +y.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {

class CDX11TextureBase;

enum EmitterShapeKind : int32_t {
    SHAPE_SPHERE_SECTOR, SHAPE_BOX, SHAPE_CYLINDER_SECTOR, SHAPE_SPHERE_SURFACE, SHAPE_DISC_SECTOR, SHAPE_RECTANGLE,
    SHAPE_CYLINDER_SURFACE, SHAPE_CONE_SURFACE, SHAPE_ARC, SHAPE_LINE, SHAPE_POINT, SHAPE_TEXTURE_SOURCE,
};
inline constexpr int32_t kEmitterShapeKinds = 12;

inline constexpr uint32_t kShapeKind = 4;
inline constexpr uint32_t kShapeOpsPointer = 8;
inline constexpr uint32_t kShapeMatrix = 16;
inline constexpr uint32_t kShapeParameters = 80;

// Texture source fields.
inline constexpr uint32_t kShapeTexture = 80;
inline constexpr uint32_t kShapeSecondResource = 88;
inline constexpr uint32_t kShapeSourceValue = 96;
inline constexpr uint32_t kShapeDecodeMode = 104;
inline constexpr uint32_t kShapeSourceFlags = 108;
inline constexpr uint32_t kShapeTexelRect = 112;
inline constexpr uint32_t kShapeCellGrid = 128;
inline constexpr uint32_t kShapeRangeMin = 144;
inline constexpr uint32_t kShapeRangeMax = 148;
inline constexpr uint32_t kShapeSourceWholeCell = 1;
inline constexpr uint32_t kShapeSourceSecondFlag = 2;

// Below this polar range (cos min - cos max) the polar test runs; at or above this azimuth range
// there is no azimuth test.
inline constexpr float kShapeFullPolarRange = 1.9999881f;
inline constexpr float kShapeFullAzimuthRange = 6.2831736f;

struct S_EMITTER_SHAPE_OPS {
    int32_t (*getDimension)(const uint8_t* shape);
    float (*getMeasure)(const uint8_t* shape);
    // Four floats, w = 1.
    void (*generatePoint)(const uint8_t* shape, float* out);
    void (*generatePoints)(const uint8_t* shape, uint32_t count, float* out);
    bool (*contains)(const uint8_t* shape, const float* point);
    void (*updateDerived)(uint8_t* shape);
    int32_t (*getFloatCount)();
    int32_t (*getParameterCount)();
    void (*wrapPoint)(const uint8_t* shape, float* out, const float* point);
    void (*addResourceRefs)(uint8_t* shape);
    void (*releaseResources)(uint8_t* shape);
};

// The row of a kind; kinds outside 0..11 are refused by the verifier and must not reach here.
const S_EMITTER_SHAPE_OPS& emitterShapeOps(int32_t kind);
// Stores the kind's row at +8.
void bindShapeOps(uint8_t* shape);
// The row stored at +8 (null while unbound).
const S_EMITTER_SHAPE_OPS* boundShapeOps(const uint8_t* shape);
int32_t shapeKind(const uint8_t* shape);
// The record size of a kind, 0 outside the table.
uint32_t emitterShapeBytes(int32_t kind);
// A record of the kind with its initialiser's defaults (identity matrix, derived values computed),
// unbound. shape holds emitterShapeBytes(kind) bytes.
void initEmitterShape(uint8_t* shape, int32_t kind);
// Clears the words a byte copy must not keep: the row pointer and a texture source's references.
void clearShapeRuntime(uint8_t* shape);

// A shape record at block offset `at` of a block of `length` bytes: whole inside the block,
// 4-byte aligned, a kind of the table and a size word that is the kind's size.
bool verifyEmitterShape(const uint8_t* block, uint32_t length, int64_t at, std::string* error);

// Texture source set-up (kind 11). rect: four i32 x0, y0, x1, y1 or null; grid: six 32-bit values
// (cell width, height, x and y offset, range min and max) or null.
struct S_TEXTURE_SOURCE_SETUP {
    CDX11TextureBase* texture = nullptr;
    CDX11TextureBase* second = nullptr;
    uint64_t value = 0;
    int32_t decodeMode = 0;
    const int32_t* rect = nullptr;
    const uint32_t* grid = nullptr;
    uint8_t flag0 = 0;
    uint8_t flag1 = 0;
};
void setTextureSource(uint8_t* shape, const S_TEXTURE_SOURCE_SETUP& setup);
// The UV scale and offset of the source cell, mapped into the texel rectangle (four floats).
void getTextureUvTransform(const uint8_t* shape, float* out);
// The weights that turn a sampled texel into one value (four floats).
void getChannelDecodeWeights(const uint8_t* shape, float* out);

} // namespace vxgl
