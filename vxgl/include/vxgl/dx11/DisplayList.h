// The display-list command stream: 32-bit command words whose low 16 bits name one of 99
// commands and whose high 16 bits hold small operands, followed by the command's further words
// (64-bit values low half first, floats as their bits, byte payloads padded to whole words). A
// segment [start, end) executes on a graphics context through the executor table, one command
// after the other.
//
// Display lists live only in memory: command 86 carries function pointers and every handle is an
// object's address, so a display list is never saved or loaded.
//
// The walk checks what a writer could get wrong: an undefined command number, a command that runs
// past the segment end, or counts too large for their tables stop the walk or are cut, with one
// warning line, instead of reading beyond the words given.
#pragma once

#include <cstdint>

namespace platform::gpu {
class DeviceContext;
}

namespace vxgl {

class CDX11GraphicsContext;

enum DisplayListCommand : uint32_t {
    DLCMD_BEGIN_FRAME = 0,
    DLCMD_END_FRAME = 1,
    DLCMD_PUSH_RENDER_TARGETS = 2,
    DLCMD_POP_RENDER_TARGETS = 3,
    DLCMD_CLEAR = 4,
    DLCMD_SET_VIEWPORTS = 5,
    DLCMD_DEPTH_WRITE_ENABLE = 6,
    DLCMD_COLOR_WRITE_MASK = 7,
    DLCMD_MULTISAMPLE_ENABLE = 8,
    DLCMD_ANTIALIASED_LINE_ENABLE = 9,
    DLCMD_BLEND_MODE = 10,
    DLCMD_BLEND_ENABLE = 11,
    DLCMD_FILL_MODE = 12,
    DLCMD_VERTEX_SHADER = 13,
    DLCMD_PIXEL_SHADER = 14,
    DLCMD_GEOMETRY_SHADER = 15,
    DLCMD_HULL_SHADER = 16,
    DLCMD_DOMAIN_SHADER = 17,
    DLCMD_COMPUTE_SHADER = 18,
    DLCMD_SCISSOR_ENABLE = 19,
    DLCMD_SET_SCISSOR_RECTS = 20,
    DLCMD_DEPTH_TEST_ENABLE = 21,
    DLCMD_DEPTH_FUNC = 22,
    DLCMD_ALPHA_TEST_ENABLE = 23,
    DLCMD_ALPHA_TEST_FUNC = 24,
    DLCMD_STENCIL_ENABLE = 25,
    DLCMD_STENCIL_FUNC = 26,
    DLCMD_STENCIL_OPS = 27,
    DLCMD_STENCIL_WRITE_MASK = 28,
    DLCMD_CULL_MODE = 29,
    DLCMD_SHADER_RESOURCE = 30,
    DLCMD_PIXEL_UAV = 31,
    DLCMD_COMPUTE_UAV = 32,
    DLCMD_SHADER_RESOURCE_OBJECT = 33,
    DLCMD_DEPTH_BIAS_ENABLE = 34,
    DLCMD_DEPTH_BIAS = 35,
    DLCMD_CLIP_PLANE_MASK = 36,
    DLCMD_CLIP_PLANE = 37,
    DLCMD_GEOMETRY_INT = 38,
    DLCMD_GEOMETRY_FLOAT = 39,
    DLCMD_VERTEX_STREAM = 40,
    DLCMD_INDEX_STREAM = 41,
    DLCMD_VERTEX_DECLARATION = 42,
    DLCMD_STREAM_OUT_TARGET = 43,
    DLCMD_CONSTANT_BUFFER = 44,
    DLCMD_DRAW = 45,
    DLCMD_DRAW_INDEXED = 46,
    DLCMD_DRAW_INDEXED_ALL = 47,
    DLCMD_DRAW_INDEXED_INSTANCED = 48,
    DLCMD_DRAW_INSTANCED = 49,
    DLCMD_DRAW_INSTANCED_INDIRECT = 50,
    DLCMD_DRAW_AUTO = 51,
    DLCMD_DRAW_INLINE = 52,
    DLCMD_PARAM_DEFER_ON = 53,
    DLCMD_PARAM_DEFER_OFF = 54,
    DLCMD_DISPATCH = 55,
    DLCMD_CONSTANTS_VS = 56,
    DLCMD_CONSTANTS_PS = 57,
    DLCMD_CONSTANTS_GS = 58,
    DLCMD_CONSTANTS_HS = 59,
    DLCMD_CONSTANTS_DS = 60,
    DLCMD_CONSTANTS_CS = 61,
    DLCMD_CONSTANT_ARRAY_VS = 62,
    DLCMD_CONSTANT_ARRAY_PS = 63,
    DLCMD_CONSTANT_ARRAY_GS = 64,
    DLCMD_CONSTANT_ARRAY_HS = 65,
    DLCMD_CONSTANT_ARRAY_DS = 66,
    DLCMD_CONSTANT_ARRAY_CS = 67,
    DLCMD_PUSH_RENDER_STATE = 68,
    DLCMD_POP_RENDER_STATE = 69,
    DLCMD_2D_PIXEL_SHADER = 70,
    DLCMD_2D_VERTEX_SHADER = 71,
    DLCMD_2D_DRAW_STREAM = 72,
    DLCMD_2D_RECT = 73,
    DLCMD_2D_QUAD = 74,
    DLCMD_2D_QUAD_COLORS = 75,
    DLCMD_2D_TRIANGLE = 76,
    DLCMD_2D_TRIANGLE_COLORS = 77,
    DLCMD_2D_LINE = 78,
    DLCMD_COPY_RENDER_TARGET = 79,
    DLCMD_COPY_RESOURCE = 80,
    DLCMD_EVENT_MARKERS_ENABLE = 81,
    DLCMD_BEGIN_EVENT = 82,
    DLCMD_END_EVENT = 83,
    DLCMD_FENCE = 84,
    DLCMD_RESTORE_STATE = 85,
    DLCMD_CALLBACK = 86,
    DLCMD_SKIP = 87,
    DLCMD_ALPHA_TO_COVERAGE = 88,
    DLCMD_SAMPLER_EDIT_BEGIN = 89,
    DLCMD_SAMPLER_EDIT_END = 90,
    DLCMD_SAMPLER_ADDRESS = 91,
    DLCMD_SAMPLER_FILTER = 92,
    DLCMD_SAMPLER_LOD_BIAS = 93,
    DLCMD_SAMPLER_MIN_LOD = 94,
    DLCMD_SAMPLER_ANISOTROPY = 95,
    DLCMD_GPU_FENCE_END = 96,
    DLCMD_TIMESTAMP_END = 97,
    DLCMD_2D_SCALE = 98,
    DLCMD_COUNT = 99,
};

// Fence words: written before the dispatcher passes command 84, and after.
inline constexpr uint32_t kFencePending = 0xAAAAAAAAu;
inline constexpr uint32_t kFencePassed = 0xBBBBBBBBu;

// What command 86's function receives: the GPU context and the executing context.
struct S_CALLBACK_CONTEXT {
    platform::gpu::DeviceContext* gpuContext;
    CDX11GraphicsContext* context;
};
using DisplayListCallback = void (*)(const S_CALLBACK_CONTEXT* contexts, uint64_t argument);

// An executor: decodes the command at `at` and runs it; answers the position of the next command.
using DisplayListExecutor = uint32_t* (*)(CDX11GraphicsContext& context, uint32_t* at, uint32_t word,
                                           uint32_t number);

// The executor of each command number (DLCMD_COUNT entries).
extern const DisplayListExecutor kDisplayListExecutors[DLCMD_COUNT];

// Words of the command at `at`, read only from [at, end): 0 for an undefined command number or a
// command whose size words lie past end. Command 44 with data asks its constant-buffer object.
uint64_t getDisplayListCommandSize(const uint32_t* at, const uint32_t* end);

// Executes [start, end) on the context. Answers true when the walk ended exactly at end. An
// undefined command number stops it with a warning line; a command running past end does too,
// and asserts in debug builds.
bool executeDisplayList(CDX11GraphicsContext& context, uint32_t* start, uint32_t* end);

} // namespace vxgl
