// The display-list executors and the size of every command.
#include "vxgl/dx11/DisplayList.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/ShaderObjects.h"

#include <atomic>
#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <cstddef>

namespace vxgl {

namespace {

// Fixed sizes in words; 0 marks a command whose size depends on its operands.
constexpr uint8_t kFixedCommandWords[DLCMD_COUNT] = {
    3, 2, 0, 2, 3, 0, 1, 1, 1, 1,  // 0-9
    2, 1, 1, 3, 3, 3, 3, 3, 3, 1,  // 10-19
    0, 1, 1, 1, 1, 1, 2, 2, 1, 1,  // 20-29
    5, 3, 3, 3, 1, 3, 2, 5, 1, 2,  // 30-39
    4, 3, 3, 4, 0, 3, 3, 2, 4, 5,  // 40-49
    4, 1, 0, 1, 1, 4, 0, 0, 0, 0,  // 50-59
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1,  // 60-69
    3, 3, 5, 11, 19, 22, 15, 17, 7, 11, // 70-79
    5, 1, 0, 1, 2, 1, 5, 0, 1, 1,  // 80-89
    1, 2, 2, 2, 2, 2, 3, 3, 3,     // 90-98
};

// Pipeline stage of each per-stage command family member (command order: vertex, pixel,
// geometry, hull, domain, compute).
constexpr int kCommandOrderStage[6] = {0, 4, 3, 1, 2, 5};

inline uint32_t listHigh16(uint32_t word) { return word >> 16; }
inline uint32_t listByte2(uint32_t word) { return word >> 16 & 0xFF; }
inline uint32_t listByte3(uint32_t word) { return word >> 24; }

// Rebuilds a 64-bit pointer from two list words, low word first: words 0x10 and 0x1 give
// 0x100000010. Two zero words give a null pointer. List words are 4-byte aligned, so a handle may
// start on an odd word; joining the halves avoids a misaligned 64-bit read. The object is not
// owned by the list and must still be alive when the command is replayed.
template <typename T>
T* listHandleAt(const uint32_t* at) {
    const uint64_t value = uint64_t(at[0]) | uint64_t(at[1]) << 32;
    return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
}

inline uint64_t listWordPair(const uint32_t* at) { return uint64_t(at[0]) | uint64_t(at[1]) << 32; }

// Copies the bits instead of casting the pointer, which would break the aliasing rules; the word
// 0x3F800000 comes out as 1.0f.
inline float listFloatAt(const uint32_t* at) {
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

// Counted on the context the list runs on, so that a run can report the faults it met; the line
// says which one it was.
void reportDisplayListFault(CDX11GraphicsContext& context, const char* detail) {
    context.countDisplayListFault();
    std::fprintf(stderr, "display list: %s\n", detail);
}

// Takes four consecutive words. The casts bring negative coordinates back, so 0xFFFFFFFF becomes
// -1.
S_SURFACE_VIEWPORT listRectAt(const uint32_t* at) {
    return {int32_t(at[0]), int32_t(at[1]), int32_t(at[2]), int32_t(at[3])};
}

// Same four-word layout as listRectAt, but for the rectangle type that copyRenderTarget takes; the
// two types are not interchangeable at the call sites.
S_SURFACE_RECT listEdgesAt(const uint32_t* at) {
    return {int32_t(at[0]), int32_t(at[1]), int32_t(at[2]), int32_t(at[3])};
}

// The size rules of the variable commands; `at` holds at least the words read here (the caller
// checks that against the segment end).
uint64_t variableCommandWords(const uint32_t* at, const uint32_t* end) {
    const uint32_t word = at[0];
    const uint32_t number = word & 0xFFFF;
    // Counted from the command's own first word, so a command that is the last word of its segment
    // has 1 available. A return of 0 below means that the size cannot be told from the words
    // present, and the walk then stops.
    const uint64_t available = uint64_t(end - at);
    switch (number) {
    case DLCMD_PUSH_RENDER_TARGETS: {
        if (available < 2)
            return 0;
        const uint64_t count = at[1] & 0xFF;
        // Six leading words, two per colour handle, and eight more for viewport and scissor when
        // the flag byte is 0. Two targets with rectangles take 6 + 4 + 8 = 18 words, without them
        // 10. The count is not clamped here: the executor refuses a push of too many targets but
        // still has to step over all its words.
        return 6 + 2 * count + ((at[1] >> 8 & 0xFF) == 0 ? 8 : 0);
    }
    case DLCMD_SET_VIEWPORTS:
        // Six words per viewport, so two viewports make 13 words.
        return 1 + 6 * uint64_t(listHigh16(word));
    case DLCMD_SET_SCISSOR_RECTS:
        return 1 + 4 * uint64_t(listHigh16(word));
    case DLCMD_CONSTANT_BUFFER: {
        // Bit 28 says that the buffer's contents follow the handle. Without it the command is just
        // the word and the handle.
        if ((word & (1u << 28)) == 0)
            return 3;
        if (available < 3)
            return 0;
        // The length of the inline data is not in the list; it comes from the buffer object. The
        // buffer must therefore be alive, and have the size it had at recording, whenever the list
        // is walked. A size of 20 bytes gives 3 + 5 = 8 words; a null handle means that no data
        // follows.
        const CDX11ConstantBuffer* buffer = listHandleAt<const CDX11ConstantBuffer>(at + 1);
        return buffer ? 3 + (buffer->getSize() + 3) / 4 : 3;
    }
    case DLCMD_DRAW_INLINE: {
        if (available < 2)
            return 0;
        // Vertex count times the stride from the command's top byte, rounded up to whole words: 3
        // vertices of 10 bytes are 30 bytes, 8 words, 10 with the header. The product is taken in
        // 64 bits so that a large count cannot wrap to a small size and pass the segment check.
        return 2 + (uint64_t(at[1]) * listByte3(word) + 3) / 4;
    }
    case DLCMD_BEGIN_EVENT:
    case DLCMD_SKIP:
        // BEGIN_EVENT has a second header word before its text, SKIP has none: with 5 in the high
        // half they take 7 and 6 words.
        return 2 - (number == DLCMD_SKIP ? 1 : 0) + uint64_t(listHigh16(word));
    default:
        if (number >= DLCMD_CONSTANTS_VS && number <= DLCMD_CONSTANTS_CS)
            return 2 + uint64_t(listHigh16(word));
        if (number >= DLCMD_CONSTANT_ARRAY_VS && number <= DLCMD_CONSTANT_ARRAY_CS) {
            if (available < 3)
                return 0;
            // The high half of the command is the element length in bytes, the high half of at[2]
            // the element count. Elements are packed without padding and only the total is rounded
            // up: 3 elements of 12 bytes are 36 bytes, so 3 + 9 = 12 words.
            return 3 + (uint64_t(at[2] >> 16) * listHigh16(word) + 3) / 4;
        }
        // Reached by a number whose table entry is 0 and that has no rule here. The walk reports
        // it like a command that overruns the segment.
        return 0;
    }
}

// What each command does; every executor runs after the walk has checked that the whole command
// lies inside the segment.
template <uint32_t N>
uint32_t* executeDisplayListCommand(CDX11GraphicsContext& context, uint32_t* at, uint32_t word, uint32_t) {
    // Each instantiation keeps just the branch for its own N. Branches of fixed-size commands fall
    // through to the last return, which steps by this value; branches of variable-size commands
    // return their own end, and that must agree with variableCommandWords.
    constexpr uint32_t fixed = kFixedCommandWords[N];
    if constexpr (N == DLCMD_BEGIN_FRAME) {
        // Direct mode has no command lists whose execution could start the frame timer.
        if (context.isDirectReplay() && context.getServices() != nullptr)
            context.getServices()->startFrameTimer();
        context.beginFrame(listByte2(word), at[1], listFloatAt(at + 2), listByte3(word));
    } else if constexpr (N == DLCMD_END_FRAME) {
        context.endFrame(at[1]);
    } else if constexpr (N == DLCMD_PUSH_RENDER_TARGETS) {
        const uint32_t count = at[1] & 0xFF;
        const bool whole = (at[1] >> 8 & 0xFF) != 0;
        // First word after the colour handles: the rectangles, if present, start here, otherwise
        // the next command does. It is worked out before the count is checked so that a refused
        // push still advances correctly.
        const uint32_t* next = at + 6 + 2 * count;
        if (count > kMaxColorTargets) {
            reportDisplayListFault(context, "push of more than 8 colour targets refused");
        } else {
            // Cleared so that the entries past count are null.
            CDX11Surface* colors[kMaxColorTargets] = {};
            for (uint32_t i = 0; i < count; ++i)
                colors[i] = listHandleAt<CDX11Surface>(at + 6 + 2 * i);
            S_SURFACE_VIEWPORT viewport{}, scissor{};
            // The viewport is in the first four words after the handles and the scissor in the
            // next four. When the flag is set neither was recorded, and null pointers are passed
            // in their place.
            if (!whole) {
                viewport = listRectAt(next);
                scissor = listRectAt(next + 4);
            }
            context.pushTargetsWithRects(colors, listHandleAt<CDX11Surface>(at + 4), count, whole ? nullptr : &viewport,
                                         whole ? nullptr : &scissor, at[1] >> 16 & 0xFF, at[2], listFloatAt(at + 3),
                                         at[1] >> 24);
        }
        return const_cast<uint32_t*>(next) + (whole ? 0 : 8);
    } else if constexpr (N == DLCMD_POP_RENDER_TARGETS) {
        context.popRenderTargets(at[1]);
    } else if constexpr (N == DLCMD_CLEAR) {
        context.clear(listByte2(word), at[1], listFloatAt(at + 2), listByte3(word));
    } else if constexpr (N == DLCMD_SET_VIEWPORTS) {
        const uint32_t count = listHigh16(word);
        S_VIEWPORT viewports[kMaxViewports];
        // The local array bounds how many records are used. With 20 recorded and a limit of 16,
        // the first 16 are set and the fault is counted once.
        const uint32_t used = count < kMaxViewports ? count : kMaxViewports;
        if (count > kMaxViewports)
            reportDisplayListFault(context, "more than 16 viewports; the rest is ignored");
        for (uint32_t i = 0; i < used; ++i) {
            const uint32_t* record = at + 1 + 6 * i;
            // The record's order differs from the structure's: words 2 and 3 fill the first two
            // members, words 0 and 1 the next two, and the last two words are floats.
            viewports[i] = {int32_t(record[2]), int32_t(record[3]), int32_t(record[0]), int32_t(record[1]),
                            listFloatAt(record + 4), listFloatAt(record + 5)};
        }
        // A command with no records leaves the current viewports alone.
        if (used != 0)
            context.setViewports(used, viewports);
        // Steps by the recorded count, not the clamped one; otherwise the ignored records would be
        // read as commands.
        return at + 1 + 6 * uint64_t(count);
    } else if constexpr (N == DLCMD_DEPTH_WRITE_ENABLE) {
        context.setDepthWriteEnable(listHigh16(word) != 0);
    } else if constexpr (N == DLCMD_COLOR_WRITE_MASK) {
        // The first three flags are bits 24 to 26, while the fourth is true if the top four bits
        // hold anything. A top byte of 0x13 gives true, true, false, true.
        context.setColorWriteMask(listByte2(word), (word >> 24 & 1) != 0, (word >> 25 & 1) != 0, (word >> 26 & 1) != 0,
                                  (word >> 28) != 0);
    } else if constexpr (N == DLCMD_MULTISAMPLE_ENABLE) {
        context.setMultisampleEnable(listHigh16(word) != 0);
    } else if constexpr (N == DLCMD_ANTIALIASED_LINE_ENABLE) {
        context.setAntialiasedLineEnable(listHigh16(word) != 0);
    } else if constexpr (N == DLCMD_BLEND_MODE) {
        // Target 255 stands for the call without a target index; other values address one target.
        if (listByte2(word) == 255)
            context.setBlendFunc(at[1]);
        else
            context.setBlendFuncAt(listByte2(word), at[1]);
    } else if constexpr (N == DLCMD_BLEND_ENABLE) {
        context.setBlendEnable(listByte2(word), listByte3(word) != 0);
    } else if constexpr (N == DLCMD_FILL_MODE) {
        context.setFillMode(listHigh16(word));
    } else if constexpr (N == DLCMD_VERTEX_SHADER) {
        context.setVertexShader(listHandleAt<CDX11HLVertexShader>(at + 1));
    } else if constexpr (N == DLCMD_PIXEL_SHADER) {
        context.setPixelShader(listHandleAt<CDX11HLPixelShader>(at + 1));
    } else if constexpr (N == DLCMD_GEOMETRY_SHADER) {
        context.setGeometryShader(listHandleAt<CDX11HLGeometryShader>(at + 1));
    } else if constexpr (N == DLCMD_HULL_SHADER) {
        context.setHullShader(listHandleAt<CDX11HLHullShader>(at + 1));
    } else if constexpr (N == DLCMD_DOMAIN_SHADER) {
        context.setDomainShader(listHandleAt<CDX11HLDomainShader>(at + 1));
    } else if constexpr (N == DLCMD_COMPUTE_SHADER) {
        context.setComputeShader(listHandleAt<CDX11HLComputeShader>(at + 1));
    } else if constexpr (N == DLCMD_SCISSOR_ENABLE) {
        context.setScissorEnable(listHigh16(word) != 0);
    } else if constexpr (N == DLCMD_SET_SCISSOR_RECTS) {
        const uint32_t count = listHigh16(word);
        S_SURFACE_VIEWPORT rects[kMaxViewports];
        const uint32_t used = count < kMaxViewports ? count : kMaxViewports;
        if (count > kMaxViewports)
            reportDisplayListFault(context, "more than 16 scissor rectangles; the rest is ignored");
        for (uint32_t i = 0; i < used; ++i)
            rects[i] = listRectAt(at + 1 + 4 * i);
        if (used != 0)
            context.setScissorRects(used, rects);
        // As with the viewports, the ignored rectangles are stepped over too.
        return at + 1 + 4 * uint64_t(count);
    } else if constexpr (N == DLCMD_DEPTH_TEST_ENABLE) {
        context.setDepthEnable(listHigh16(word) != 0);
    } else if constexpr (N == DLCMD_DEPTH_FUNC) {
        context.setDepthFunc(listHigh16(word) & 7);
    } else if constexpr (N == DLCMD_ALPHA_TEST_ENABLE) {
        context.setAlphaTestEnable(listByte2(word) != 0);
    } else if constexpr (N == DLCMD_ALPHA_TEST_FUNC) {
        context.setAlphaFunc(listByte2(word), listByte3(word));
    } else if constexpr (N == DLCMD_STENCIL_ENABLE) {
        context.setStencilEnable(listHigh16(word) != 0);
    } else if constexpr (N == DLCMD_STENCIL_FUNC) {
        context.setStencilFunc(at[1] & 0xFF, at[1] >> 8 & 0xFF, at[1] >> 16 & 0xFF);
    } else if constexpr (N == DLCMD_STENCIL_OPS) {
        context.setStencilOps(at[1] & 7, at[1] >> 8 & 7, at[1] >> 16 & 7);
    } else if constexpr (N == DLCMD_STENCIL_WRITE_MASK) {
        context.setStencilWriteMask(listHigh16(word) & 0xFF);
    } else if constexpr (N == DLCMD_CULL_MODE) {
        context.setCullMode(listHigh16(word) & 3);
    } else if constexpr (N == DLCMD_SHADER_RESOURCE) {
        // The view handle is in words 3 and 4 and the 64-bit value in words 1 and 2, the reverse
        // of the argument order.
        context.setTextureView(int(listByte2(word)), listByte3(word), listHandleAt<platform::gpu::View>(at + 3), listWordPair(at + 1));
    } else if constexpr (N == DLCMD_PIXEL_UAV) {
        // The view is handed over before the targets are applied again, so that applying them can
        // pick it up. With 4 colour targets, slots 4 and up lead to that second step; lower slots,
        // or having no current target set, do not.
        context.setOutputUAV(listHigh16(word), listHandleAt<platform::gpu::View>(at + 1));
        // Pixel UAVs above the colour targets are bound with the targets.
        if (context.getCurrentSet() != nullptr && listHigh16(word) >= context.getRenderTargetCount())
            context.applyRenderTargets();
    } else if constexpr (N == DLCMD_COMPUTE_UAV) {
        context.setComputeUAV(listHigh16(word), listHandleAt<platform::gpu::View>(at + 1));
    } else if constexpr (N == DLCMD_SHADER_RESOURCE_OBJECT) {
        context.setShaderResource(int(listByte2(word)), listByte3(word), listHandleAt<const CDX11Buffer>(at + 1));
    } else if constexpr (N == DLCMD_DEPTH_BIAS_ENABLE) {
        context.setDepthBiasEnable(listHigh16(word) != 0);
    } else if constexpr (N == DLCMD_DEPTH_BIAS) {
        context.setDepthBias(listFloatAt(at + 1), listFloatAt(at + 2));
    } else if constexpr (N == DLCMD_CLIP_PLANE_MASK) {
        context.setClipPlaneMask(at[1]);
    } else if constexpr (N == DLCMD_CLIP_PLANE) {
        float plane[4];
        std::memcpy(plane, at + 1, sizeof plane);
        context.setClipPlane(listHigh16(word), plane);
    } else if constexpr (N == DLCMD_GEOMETRY_INT) {
        context.setPointSpriteEnable(int32_t(listHigh16(word)));
    } else if constexpr (N == DLCMD_GEOMETRY_FLOAT) {
        context.setPointSize(listFloatAt(at + 1));
    } else if constexpr (N == DLCMD_VERTEX_STREAM) {
        // Byte 2 is split: bits 16 to 20 are the stream number and bit 21 is passed on inverted. A
        // byte of 0x23 means stream 3 with the last argument 0; 0x03 means the same stream with 1.
        context.setVertexBuffer(word >> 16 & 31, listHandleAt<CDX11VertexStream>(at + 2), listByte3(word), at[1],
                                (word >> 21 & 1) != 0 ? 0 : 1);
    } else if constexpr (N == DLCMD_INDEX_STREAM) {
        context.setIndexBuffer(listHandleAt<CDX11IndexStream>(at + 1));
    } else if constexpr (N == DLCMD_VERTEX_DECLARATION) {
        context.setVertexDeclaration(listHandleAt<const CDX11VertexDeclaration>(at + 1));
    } else if constexpr (N == DLCMD_STREAM_OUT_TARGET) {
        context.setStreamOutputTarget(listHigh16(word), listHandleAt<platform::gpu::Buffer>(at + 2), at[1]);
    } else if constexpr (N == DLCMD_CONSTANT_BUFFER) {
        CDX11ConstantBuffer* buffer = listHandleAt<CDX11ConstantBuffer>(at + 1);
        const bool data = (word & (1u << 28)) != 0;
        // The data pointer refers to the list's own words, with no copy made here. Bits 24 to 27
        // hold the first argument, which is why the data flag sits just above them in bit 28.
        context.setConstantBuffer(int(word >> 24 & 15), listByte2(word), buffer, data && buffer ? at + 3 : nullptr);
        // Must stay equal to the rule in variableCommandWords: the walk checked that size, but it
        // moves on by this one.
        return at + 3 + (data && buffer ? (buffer->getSize() + 3) / 4 : 0);
    } else if constexpr (N == DLCMD_DRAW) {
        context.draw(listHigh16(word), at[1], at[2]);
    } else if constexpr (N == DLCMD_DRAW_INDEXED) {
        context.drawIndexed(listHigh16(word), at[1], at[2]);
    } else if constexpr (N == DLCMD_DRAW_INDEXED_ALL) {
        context.drawIndexedInstancedAll(listHigh16(word), at[1]);
    } else if constexpr (N == DLCMD_DRAW_INDEXED_INSTANCED) {
        context.drawIndexedInstanced(listHigh16(word), at[1], at[2], at[3]);
    } else if constexpr (N == DLCMD_DRAW_INSTANCED) {
        context.drawInstanced(listHigh16(word), at[1], at[2], at[3], at[4]);
    } else if constexpr (N == DLCMD_DRAW_INSTANCED_INDIRECT) {
        context.drawInstancedIndirect(listHigh16(word), listHandleAt<const CDX11Buffer>(at + 2), at[1]);
    } else if constexpr (N == DLCMD_DRAW_AUTO) {
        context.drawAuto(listHigh16(word));
    } else if constexpr (N == DLCMD_DRAW_INLINE) {
        const uint64_t bytes = uint64_t(at[1]) * listByte3(word);
        // With a count or stride of 0 nothing is drawn and the command is just its two header
        // words.
        if (bytes != 0)
            context.drawInlineVertices(listByte2(word), at[1], at + 2, listByte3(word));
        return at + 2 + (bytes + 3) / 4;
    } else if constexpr (N == DLCMD_PARAM_DEFER_ON) {
        context.setParameterDeferFlag();
    } else if constexpr (N == DLCMD_PARAM_DEFER_OFF) {
        context.clearParameterDeferFlag();
    } else if constexpr (N == DLCMD_DISPATCH) {
        context.dispatch(at[1], at[2], at[3]);
    } else if constexpr (N >= DLCMD_CONSTANTS_VS && N <= DLCMD_CONSTANTS_CS) {
        const uint32_t count = listHigh16(word);
        // The command numbers and the context number the stages differently, so the offset in the
        // family goes through the table: the second member, pixel, becomes stage 4.
        context.writeConstantBytes(kCommandOrderStage[N - DLCMD_CONSTANTS_VS], at[1], at + 2, count * 4);
        return at + 2 + count;
    } else if constexpr (N >= DLCMD_CONSTANT_ARRAY_VS && N <= DLCMD_CONSTANT_ARRAY_CS) {
        const uint32_t length = listHigh16(word);
        const uint32_t first = at[2] & 0xFFFF;
        const uint32_t count = at[2] >> 16;
        // Source elements are packed, but at their destination they lie at least 16 bytes apart.
        // With a length of 12, elements are read at 0, 12 and 24 and written at base + 0, 16 and
        // 32; a length of 20 is used as it is.
        const uint32_t stride = length >= 16 ? length : 16;
        const int stage = kCommandOrderStage[N - DLCMD_CONSTANT_ARRAY_VS];
        const auto* data = reinterpret_cast<const uint8_t*>(at + 3);
        const uint64_t base = at[1] & 0xFFFF;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t offset = base + uint64_t(first + i) * stride;
            // The offset shares a word with the value in the high half, so one above 0xFFFF would
            // spill into that value. Base 0xFFF0 with a stride of 16 writes element 0 and stops at
            // element 1, whose offset is 0x10000. Offsets grow with i, so the later elements would
            // fail too and the loop can end.
            if (offset > 0xFFFF) {
                reportIgnoredOnce(IgnoredInput::ConstantOutsideShadow, "constant array element past the block");
                break;
            }
            context.writeConstantBytes(stage, (at[1] & 0xFFFF0000u) | uint32_t(offset), data + uint64_t(i) * length,
                                       length);
        }
        // The whole array is stepped over even if the loop stopped early.
        return at + 3 + (uint64_t(count) * length + 3) / 4;
    } else if constexpr (N == DLCMD_PUSH_RENDER_STATE) {
        context.beginPrimitive2D();
    } else if constexpr (N == DLCMD_POP_RENDER_STATE) {
        context.endPrimitive2D();
    } else if constexpr (N == DLCMD_2D_PIXEL_SHADER) {
        context.setPrimitivePixelShader(listHigh16(word), listHandleAt<CDX11HLPixelShader>(at + 1));
    } else if constexpr (N == DLCMD_2D_VERTEX_SHADER) {
        context.setPrimitiveVertexShader(listHandleAt<CDX11HLVertexShader>(at + 1));
    } else if constexpr (N == DLCMD_2D_DRAW_STREAM) {
        // Only the address of the stream description is in the list, so the structure has to
        // outlive the replay of this command.
        context.drawUserPrimitives(listHandleAt<const S_PRIMITIVE_STREAM>(at + 3), at[1], at[2]);
    } else if constexpr (N == DLCMD_2D_RECT) {
        float values[8];
        std::memcpy(values, at + 1, sizeof values);
        context.fillRect(values, values + 4, at[9], at[10]);
    } else if constexpr (N == DLCMD_2D_QUAD || N == DLCMD_2D_QUAD_COLORS) {
        // Both quad commands start with 16 floats in words 1 to 16. The plain one ends with two
        // more words, 19 in all; the other has four colour words and one last word, 22 in all, as
        // in the size table.
        float values[16];
        std::memcpy(values, at + 1, sizeof values);
        if constexpr (N == DLCMD_2D_QUAD)
            context.fillQuad(values, values + 8, at[17], at[18]);
        else
            context.drawQuad(values, values + 8, at + 17, at[21]);
    } else if constexpr (N == DLCMD_2D_TRIANGLE || N == DLCMD_2D_TRIANGLE_COLORS) {
        // Same scheme as the quads with 12 floats: two closing words make 15, three colours and
        // one closing word make 17.
        float values[12];
        std::memcpy(values, at + 1, sizeof values);
        if constexpr (N == DLCMD_2D_TRIANGLE)
            context.fillTriangle(values, values + 6, at[13], at[14]);
        else
            context.drawTriangle(values, values + 6, at + 13, at[16]);
    } else if constexpr (N == DLCMD_2D_LINE) {
        context.drawLine(listFloatAt(at + 1), listFloatAt(at + 2), listFloatAt(at + 3), listFloatAt(at + 4), at[5], at[6]);
    } else if constexpr (N == DLCMD_COPY_RENDER_TARGET) {
        const S_SURFACE_RECT source = listEdgesAt(at + 1);
        const S_SURFACE_RECT destination = listEdgesAt(at + 5);
        context.copyRenderTarget(listHigh16(word), &source, listHandleAt<CDX11Surface>(at + 9), &destination);
    } else if constexpr (N == DLCMD_COPY_RESOURCE) {
        context.copyResource(listHandleAt<platform::gpu::Resource>(at + 1), listHandleAt<platform::gpu::Resource>(at + 3));
    } else if constexpr (N == DLCMD_EVENT_MARKERS_ENABLE) {
        context.setEventsEnabled(listHigh16(word) != 0);
    } else if constexpr (N == DLCMD_BEGIN_EVENT) {
        const uint32_t words = listHigh16(word);
        if (context.areEventsEnabled()) {
            // The text is terminated inside its words whatever the writer left there.
            char text[kEventTextUnits];
            // The text is cut to leave one byte for the terminator; two recorded words supply at
            // most 8 characters.
            const size_t bytes = size_t(words) * 4 < sizeof text - 1 ? size_t(words) * 4 : sizeof text - 1;
            std::memcpy(text, at + 2, bytes);
            text[bytes] = 0;
            context.beginEvent(at[1], text);
        }
        // The text words are skipped even when events are disabled and nothing was read from them.
        return at + 2 + words;
    } else if constexpr (N == DLCMD_END_EVENT) {
        context.endEvent();
    } else if constexpr (N == DLCMD_FENCE) {
        // Published after every command before it: the recorder's fence waits read it.
        std::atomic_ref<uint32_t>(at[1]).store(kFencePassed, std::memory_order_release);
    } else if constexpr (N == DLCMD_RESTORE_STATE) {
        context.reapplyState();
    } else if constexpr (N == DLCMD_CALLBACK) {
        const auto function = reinterpret_cast<DisplayListCallback>(static_cast<uintptr_t>(listWordPair(at + 1)));
        // Lives on the stack of this executor, so the callback may use it only until it returns.
        // The second 64-bit value in the list is passed through as the callback's argument.
        const S_CALLBACK_CONTEXT contexts{context.getGpuContext(), &context};
        if (function != nullptr)
            function(&contexts, listWordPair(at + 3));
    } else if constexpr (N == DLCMD_SKIP) {
        // The high half counts the words after the command word that are jumped over unread.
        return at + 1 + listHigh16(word);
    } else if constexpr (N == DLCMD_ALPHA_TO_COVERAGE) {
        context.setAlphaToCoverageEnable(listHigh16(word) != 0);
    } else if constexpr (N == DLCMD_SAMPLER_EDIT_BEGIN) {
        context.beginSamplerUpdate(int(listHigh16(word)));
    } else if constexpr (N == DLCMD_SAMPLER_EDIT_END) {
        context.endSamplerUpdate(int(listHigh16(word)));
    } else if constexpr (N == DLCMD_SAMPLER_ADDRESS) {
        context.setSamplerAddress(int(listHigh16(word)), at[1] & 3, at[1] >> 4 & 3, at[1] >> 8 & 3);
    } else if constexpr (N == DLCMD_SAMPLER_FILTER) {
        context.setSamplerFilter(int(listHigh16(word)), at[1] & 3, at[1] >> 4 & 3, at[1] >> 8 & 3);
    } else if constexpr (N == DLCMD_SAMPLER_LOD_BIAS) {
        context.setSamplerLodBias(int(listHigh16(word)), listFloatAt(at + 1));
    } else if constexpr (N == DLCMD_SAMPLER_MIN_LOD) {
        context.setSamplerMinLod(int(listHigh16(word)), at[1] & 15);
    } else if constexpr (N == DLCMD_SAMPLER_ANISOTROPY) {
        context.setSamplerAnisotropy(int(listHigh16(word)), at[1] & 7);
    } else if constexpr (N == DLCMD_GPU_FENCE_END || N == DLCMD_TIMESTAMP_END) {
        platform::gpu::Query* query = listHandleAt<platform::gpu::Query>(at + 1);
        // Ends the query on the context that replays the list, so its place among the commands
        // around it is kept.
        if (query != nullptr)
            context.getGpuContext()->End(query);
    } else if constexpr (N == DLCMD_2D_SCALE) {
        context.setPrimitiveScale(listFloatAt(at + 1), listFloatAt(at + 2));
    }
    // Guards the fall-through return below: a command with table size 0 that reached it would
    // return its own address, and the walk would run it again for ever. A new variable-size
    // command needs a 0 in the table, a rule in variableCommandWords, a branch that returns its
    // end, and a place in this condition.
    static_assert(fixed != 0 || N == DLCMD_PUSH_RENDER_TARGETS || N == DLCMD_SET_VIEWPORTS ||
                      N == DLCMD_SET_SCISSOR_RECTS || N == DLCMD_CONSTANT_BUFFER || N == DLCMD_DRAW_INLINE ||
                      N == DLCMD_BEGIN_EVENT || N == DLCMD_SKIP ||
                      (N >= DLCMD_CONSTANTS_VS && N <= DLCMD_CONSTANT_ARRAY_CS),
                  "a command without a fixed size returns its own end");
    return at + fixed;
}


} // namespace

// Indexed by command number, so entry n has to be the executor for n. A command added at the end
// of the enumeration needs an entry here and one in kFixedCommandWords.
const DisplayListExecutor kDisplayListExecutors[DLCMD_COUNT] = {
#define VXGL_DL_ENTRY(n) &executeDisplayListCommand<n>
    VXGL_DL_ENTRY(0),  VXGL_DL_ENTRY(1),  VXGL_DL_ENTRY(2),  VXGL_DL_ENTRY(3),  VXGL_DL_ENTRY(4),
    VXGL_DL_ENTRY(5),  VXGL_DL_ENTRY(6),  VXGL_DL_ENTRY(7),  VXGL_DL_ENTRY(8),  VXGL_DL_ENTRY(9),
    VXGL_DL_ENTRY(10), VXGL_DL_ENTRY(11), VXGL_DL_ENTRY(12), VXGL_DL_ENTRY(13), VXGL_DL_ENTRY(14),
    VXGL_DL_ENTRY(15), VXGL_DL_ENTRY(16), VXGL_DL_ENTRY(17), VXGL_DL_ENTRY(18), VXGL_DL_ENTRY(19),
    VXGL_DL_ENTRY(20), VXGL_DL_ENTRY(21), VXGL_DL_ENTRY(22), VXGL_DL_ENTRY(23), VXGL_DL_ENTRY(24),
    VXGL_DL_ENTRY(25), VXGL_DL_ENTRY(26), VXGL_DL_ENTRY(27), VXGL_DL_ENTRY(28), VXGL_DL_ENTRY(29),
    VXGL_DL_ENTRY(30), VXGL_DL_ENTRY(31), VXGL_DL_ENTRY(32), VXGL_DL_ENTRY(33), VXGL_DL_ENTRY(34),
    VXGL_DL_ENTRY(35), VXGL_DL_ENTRY(36), VXGL_DL_ENTRY(37), VXGL_DL_ENTRY(38), VXGL_DL_ENTRY(39),
    VXGL_DL_ENTRY(40), VXGL_DL_ENTRY(41), VXGL_DL_ENTRY(42), VXGL_DL_ENTRY(43), VXGL_DL_ENTRY(44),
    VXGL_DL_ENTRY(45), VXGL_DL_ENTRY(46), VXGL_DL_ENTRY(47), VXGL_DL_ENTRY(48), VXGL_DL_ENTRY(49),
    VXGL_DL_ENTRY(50), VXGL_DL_ENTRY(51), VXGL_DL_ENTRY(52), VXGL_DL_ENTRY(53), VXGL_DL_ENTRY(54),
    VXGL_DL_ENTRY(55), VXGL_DL_ENTRY(56), VXGL_DL_ENTRY(57), VXGL_DL_ENTRY(58), VXGL_DL_ENTRY(59),
    VXGL_DL_ENTRY(60), VXGL_DL_ENTRY(61), VXGL_DL_ENTRY(62), VXGL_DL_ENTRY(63), VXGL_DL_ENTRY(64),
    VXGL_DL_ENTRY(65), VXGL_DL_ENTRY(66), VXGL_DL_ENTRY(67), VXGL_DL_ENTRY(68), VXGL_DL_ENTRY(69),
    VXGL_DL_ENTRY(70), VXGL_DL_ENTRY(71), VXGL_DL_ENTRY(72), VXGL_DL_ENTRY(73), VXGL_DL_ENTRY(74),
    VXGL_DL_ENTRY(75), VXGL_DL_ENTRY(76), VXGL_DL_ENTRY(77), VXGL_DL_ENTRY(78), VXGL_DL_ENTRY(79),
    VXGL_DL_ENTRY(80), VXGL_DL_ENTRY(81), VXGL_DL_ENTRY(82), VXGL_DL_ENTRY(83), VXGL_DL_ENTRY(84),
    VXGL_DL_ENTRY(85), VXGL_DL_ENTRY(86), VXGL_DL_ENTRY(87), VXGL_DL_ENTRY(88), VXGL_DL_ENTRY(89),
    VXGL_DL_ENTRY(90), VXGL_DL_ENTRY(91), VXGL_DL_ENTRY(92), VXGL_DL_ENTRY(93), VXGL_DL_ENTRY(94),
    VXGL_DL_ENTRY(95), VXGL_DL_ENTRY(96), VXGL_DL_ENTRY(97), VXGL_DL_ENTRY(98),
#undef VXGL_DL_ENTRY
};

// Size in words of the command at `at`, or 0 if the range is empty, the number is undefined, or
// too few words are left to work the size out. The result may still reach past `end`; comparing it
// with the space left is the caller's task, as executeDisplayList does.
uint64_t getDisplayListCommandSize(const uint32_t* at, const uint32_t* end) {
    if (at >= end)
        return 0;
    const uint32_t number = at[0] & 0xFFFF;
    if (number >= DLCMD_COUNT)
        return 0;
    const uint32_t fixed = kFixedCommandWords[number];
    return fixed != 0 ? fixed : variableCommandWords(at, end);
}

// Walks one segment, checking each command before running it. Returns true if the walk lands
// exactly on `end`, which includes an empty segment. On a fault it stops and returns false; the
// commands already run keep their effect, and the rest of the segment is dropped because the next
// command's position is unknown.
bool executeDisplayList(CDX11GraphicsContext& context, uint32_t* start, uint32_t* end) {
    uint32_t* at = start;
    while (at < end) {
        const uint32_t word = *at;
        const uint32_t number = word & 0xFFFF;
        char line[96];
        // Comes before the size lookup so that this case gets its own message, and before the
        // executor table is indexed with the number.
        if (number >= DLCMD_COUNT) {
            std::snprintf(line, sizeof line, "undefined command %u at word %td ends the segment", unsigned(number),
                          at - start);
            reportDisplayListFault(context, line);
            return false;
        }
        const uint64_t size = getDisplayListCommandSize(at, end);
        // The executors read their operands without looking at the segment end, so a command must
        // fit whole before it is dispatched.
        if (size == 0 || size > uint64_t(end - at)) {
            std::snprintf(line, sizeof line, "command %u at word %td runs past the segment end", unsigned(number),
                          at - start);
            reportDisplayListFault(context, line);
            assert(!"display-list walk missed its segment end");
            return false;
        }
        // The executor gives the address of the next command. It equals at + size as long as both
        // size rules agree, and that is what keeps the walk inside the segment.
        at = kDisplayListExecutors[number](context, at, word, number);
    }
    return at == end;
}

} // namespace vxgl
