// Small routines the graphics contexts and the device share: the vertex-semantic table, texts
// for device result codes, debug names of GPU objects, the sampler-filter rule, the
// vertex-declaration hash, UTF-8 event texts as UTF-16, and a once-only report of ignored input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::gpu {
class Object;
}

namespace vxgl {

// Rows of the vertex-semantic table; the row index is a vertex element's usage code.
// Do-not-flush flag of a query read.
inline constexpr uint32_t kQueryDoNotFlush = 1;

inline constexpr int kSemanticCount = 14;
inline constexpr uint32_t kNoSemantic = 14;
// Plain name (input layouts) and system-value name of usage code n.
const char* getSemanticName(uint32_t usage);
const char* getSemanticSystemName(uint32_t usage);
// Row of a name in the plain (plain true) or the system-value column, exact and case-sensitive;
// kNoSemantic when none matches.
uint32_t findSemantic(const char* name, bool plain);

// The text of a device or display result code, cut to size - 1 characters and terminated.
char* getResultText(uint32_t code, char* buffer, size_t size);
// The same into a 1,024-byte buffer of the calling thread.
const char* getResultTextLocal(uint32_t code);

// Names a GPU object for debugging tools; false when the device refused the name.
bool setDebugObjectName(platform::gpu::Object* object, const char* name);
[[gnu::format(printf, 2, 3)]] bool setDebugObjectNamef(platform::gpu::Object* object, const char* format, ...);

// The device filter for (magnification, minification, mip) filter codes and the comparison flag;
// maxLod receives the LOD limit (FLT_MAX, or 0 without mips).
uint32_t translateSamplerFilter(uint32_t magnification, uint32_t minification, uint32_t mip, float* maxLod,
                                bool comparison);

// Hash of count 8-byte vertex elements: h = b0 + sum of b(i) * 31^(i+1) over the bytes as signed
// values, 32-bit wrap-around.
int32_t hashVertexElements(const void* elements, uint32_t count);
// Bytes of a declaration record with n elements.
inline constexpr uint32_t getDeclarationRecordSize(uint32_t elements) { return 68 + 8 * elements; }

// Units of the UTF-16 buffer of debug-event names, terminator included.
inline constexpr size_t kEventTextUnits = 1024;
// UTF-8 text as UTF-16 of at most kEventTextUnits - 1 units: malformed bytes become U+FFFD and a
// surrogate pair is never split by the cut.
std::u16string convertEventText(const char* text);

// Writes one warning line the first time a kind of ignored input is seen (per process).
enum class IgnoredInput : int {
    UndefinedCode,
    StageOutOfRange,
    SlotOutOfRange,
    ConstantOutsideShadow,
    PatchWithoutControlPoints,
    DrawWithoutBuffer,
    TooManyStreams,
    Count,
};
void reportIgnoredOnce(IgnoredInput kind, const char* detail);
// Whether a kind has been reported (tests).
bool wasIgnoredInputReported(IgnoredInput kind);

} // namespace vxgl
