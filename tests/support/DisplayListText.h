// The display-list disassembler the tests read recordings with: one line per command, its name,
// then the high operand field and each further word in hex. A command whose size is unknown or runs
// past the end ends the text with its word and a note.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "vxgl/dx11/DisplayList.h"

namespace testsupport {

// The command's name without its prefix ("DRAW"); "?" past the table.
inline const char* displayListCommandName(uint32_t number) {
    // The command number is the index, so the order has to follow the DLCMD values exactly. A new
    // command needs its name at the same position: a missing entry would leave a null pointer at
    // the end of the table, and an entry too many does not compile.
    static const char* const kNames[vxgl::DLCMD_COUNT] = {
        "BEGIN_FRAME", "END_FRAME", "PUSH_RENDER_TARGETS", "POP_RENDER_TARGETS", "CLEAR", "SET_VIEWPORTS",
        "DEPTH_WRITE_ENABLE", "COLOR_WRITE_MASK", "MULTISAMPLE_ENABLE", "ANTIALIASED_LINE_ENABLE", "BLEND_MODE",
        "BLEND_ENABLE", "FILL_MODE", "VERTEX_SHADER", "PIXEL_SHADER", "GEOMETRY_SHADER", "HULL_SHADER",
        "DOMAIN_SHADER", "COMPUTE_SHADER", "SCISSOR_ENABLE", "SET_SCISSOR_RECTS", "DEPTH_TEST_ENABLE", "DEPTH_FUNC",
        "ALPHA_TEST_ENABLE", "ALPHA_TEST_FUNC", "STENCIL_ENABLE", "STENCIL_FUNC", "STENCIL_OPS", "STENCIL_WRITE_MASK",
        "CULL_MODE", "SHADER_RESOURCE", "PIXEL_UAV", "COMPUTE_UAV", "SHADER_RESOURCE_OBJECT", "DEPTH_BIAS_ENABLE",
        "DEPTH_BIAS", "CLIP_PLANE_MASK", "CLIP_PLANE", "GEOMETRY_INT", "GEOMETRY_FLOAT", "VERTEX_STREAM",
        "INDEX_STREAM", "VERTEX_DECLARATION", "STREAM_OUT_TARGET", "CONSTANT_BUFFER", "DRAW", "DRAW_INDEXED",
        "DRAW_INDEXED_ALL", "DRAW_INDEXED_INSTANCED", "DRAW_INSTANCED", "DRAW_INSTANCED_INDIRECT", "DRAW_AUTO",
        "DRAW_INLINE", "PARAM_DEFER_ON", "PARAM_DEFER_OFF", "DISPATCH", "CONSTANTS_VS", "CONSTANTS_PS",
        "CONSTANTS_GS", "CONSTANTS_HS", "CONSTANTS_DS", "CONSTANTS_CS", "CONSTANT_ARRAY_VS", "CONSTANT_ARRAY_PS",
        "CONSTANT_ARRAY_GS", "CONSTANT_ARRAY_HS", "CONSTANT_ARRAY_DS", "CONSTANT_ARRAY_CS", "PUSH_RENDER_STATE",
        "POP_RENDER_STATE", "2D_PIXEL_SHADER", "2D_VERTEX_SHADER", "2D_DRAW_STREAM", "2D_RECT", "2D_QUAD",
        "2D_QUAD_COLORS", "2D_TRIANGLE", "2D_TRIANGLE_COLORS", "2D_LINE", "COPY_RENDER_TARGET", "COPY_RESOURCE",
        "EVENT_MARKERS_ENABLE", "BEGIN_EVENT", "END_EVENT", "FENCE", "RESTORE_STATE", "CALLBACK", "SKIP",
        "ALPHA_TO_COVERAGE", "SAMPLER_EDIT_BEGIN", "SAMPLER_EDIT_END", "SAMPLER_ADDRESS", "SAMPLER_FILTER",
        "SAMPLER_LOD_BIAS", "SAMPLER_MIN_LOD", "SAMPLER_ANISOTROPY", "GPU_FENCE_END", "TIMESTAMP_END", "2D_SCALE",
    };
    return number < vxgl::DLCMD_COUNT ? kNames[number] : "?";
}

// Reads the words from start up to, but not including, end. Sizes count 32-bit words including the
// command word: a first word of 0x00030004 prints as CLEAR(0x3), followed by the remaining words
// of that command.
inline std::string disassembleDisplayList(const uint32_t* start, const uint32_t* end) {
    std::string text;
    const uint32_t* at = start;
    char buffer[32];
    while (at < end) {
        // The low 16 bits hold the command number and the high 16 bits the operand field.
        const uint32_t number = at[0] & 0xFFFF;
        const uint64_t size = vxgl::getDisplayListCommandSize(at, end);
        // A size of 0 would keep the loop on the same word for good, and a size beyond the
        // remaining words would make the operand loop read past end. Both end the text, since
        // without a size the start of the next command is unknown.
        if (size == 0 || size > uint64_t(end - at)) {
            std::snprintf(buffer, sizeof buffer, "?? 0x%08X", unsigned(at[0]));
            text += buffer;
            text += " (the rest is not commands)\n";
            break;
        }
        text += displayListCommandName(number);
        // A zero operand field is left out, so a name without parentheses means the field is 0.
        if ((at[0] >> 16) != 0) {
            std::snprintf(buffer, sizeof buffer, "(0x%X)", unsigned(at[0] >> 16));
            text += buffer;
        }
        // Starts at 1 because word 0 has already been printed as name and operand field.
        for (uint64_t i = 1; i < size; ++i) {
            std::snprintf(buffer, sizeof buffer, " 0x%X", unsigned(at[i]));
            text += buffer;
        }
        text += '\n';
        at += size;
    }
    return text;
}

} // namespace testsupport
