// The choppy water tile's GPU programs (compiled from data/shaders/ChoppyWater*.hlsl) and what the
// tile binds to them: the constants it looks up by name with the words it writes to each, and the
// slots of its buffers.
#pragma once

#include <cstdint>

namespace vxgl {

inline constexpr uint32_t kChoppyWaterComputePasses = 6;
// The passes in the order they run: h0, its mirror, the spectrum, the transform's rows and
// columns, the vertex grid.
inline constexpr const char* kChoppyWaterComputeProgramNames[kChoppyWaterComputePasses] = {
    "choppy_water_h0",       "choppy_water_mirror",      "choppy_water_spectrum",
    "choppy_water_fft_rows", "choppy_water_fft_columns", "choppy_water_grid"};
inline constexpr const char* kChoppyWaterStreamOutVertexProgramName = "choppy_water_stream_out_vertex";
// The geometry program without and with the texture coordinates of vertex mode 1.
inline constexpr const char* kChoppyWaterStreamOutProgramName = "choppy_water_stream_out";
inline constexpr const char* kChoppyWaterStreamOutUVProgramName = "choppy_water_stream_out_uv";

struct ChoppyWaterConstant {
    const char* name;
    uint32_t words; // 32-bit words the tile writes
};
// The constants every compute pass takes, in the order the tile keeps their handles.
inline constexpr uint32_t kChoppyWaterGlobalCount = 14;
inline constexpr ChoppyWaterConstant kChoppyWaterGlobals[kChoppyWaterGlobalCount] = {
    {"nResolutionX", 1},
    {"nResolutionZ", 1},
    {"nXxZ", 1},
    {"fSizeX", 1},
    {"fSizeZ", 1},
    {"vWind", 4},
    {"fGravity", 1},
    {"fSmallWavesSupressLength", 1},
    {"fDirectionalDependence", 1},
    {"fPhillipsConst", 1},
    {"fCycleTime", 1},
    {"fTime", 1},
    {"fChoppyFactor", 1},
    {"nIsUpdateH0", 1},
};
// The geometry program's constants in vertex mode 1.
inline constexpr ChoppyWaterConstant kChoppyWaterStreamOutConstants[2] = {{"nResolutionX", 1},
                                                                          {"nResolutionZ", 1}};

// Unordered-view slots of the compute passes: h0 real and imaginary, their mirror real and
// imaginary, the vertex grid, the ten spectrum fields.
inline constexpr uint32_t kChoppyWaterComputeUavSlots[6] = {0, 1, 2, 3, 5, 4};
// Shader-view slots of the compute passes: noise real and imaginary, the twiddle factors.
inline constexpr uint32_t kChoppyWaterComputeViewSlots[4] = {32, 33, 18, 19};
// The geometry program's view of the vertex grid.
inline constexpr uint32_t kChoppyWaterStreamOutViewSlot = 0;

} // namespace vxgl
