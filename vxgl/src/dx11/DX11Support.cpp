// Shared routines of the graphics contexts and the device.
#include "vxgl/dx11/DX11Support.h"

#include "vxgl/system/Log.h"

#include "platform/gpu/Gpu.h"

#include <atomic>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vxgl {

namespace {

struct SemanticTableRow {
    const char* plain;
    const char* system;
};

constexpr SemanticTableRow kSemantics[kSemanticCount] = {
    {"POSITION", "SV_Position"}, {"BLENDWEIGHT", "BLENDWEIGHT"}, {"BLENDINDICES", "BLENDINDICES"},
    {"NORMAL", "NORMAL"},        {"PSIZE", "PSIZE"},             {"TEXCOORD", "TEXCOORD"},
    {"TANGENT", "TANGENT"},      {"BINORMAL", "BINORMAL"},       {"TESSFACTOR", "TESSFACTOR"},
    {"POSITIONT", "POSITIONT"},  {"COLOR", "COLOR"},             {"FOG", "FOG"},
    {"DEPTH", "SV_Depth"},       {"SAMPLE", "SAMPLE"},
};

struct ResultTextTableRow {
    uint32_t code;
    const char* text;
};

constexpr const char kUnsupportedText[] = "The requested functionality is not supported by the device or the driver.";

constexpr ResultTextTableRow kResultTexts[] = {
    {0x087A0001, "The target window or output has been occluded. The application should suspend rendering "
                 "operations if possible."},
    {0x087A0002, "Target window is clipped."},
    {0x087A0004, ""},
    {0x087A0005, "No access to desktop."},
    {0x087A0006, ""},
    {0x087A0007, "Display mode has changed"},
    {0x087A0008, "Display mode is changing"},
    {0x887A0001, "The application has made an erroneous API call that it had enough information to avoid. This "
                 "error is intended to denote that the application should be altered to avoid the error. Use of the "
                 "debug version of the DXGI.DLL will provide run-time debug output with further information."},
    {0x887A0002, "The item requested was not found. For GetPrivateData calls, this means that the specified GUID "
                 "had not been previously associated with the object."},
    {0x887A0003, "The specified size of the destination buffer is too small to hold the requested data."},
    {0x887A0004, "Unsupported."},
    {0x887A0005, "Hardware device removed."},
    {0x887A0006, "Device hung due to badly formed commands."},
    {0x887A0007, "Device reset due to a badly formed commant."},
    {0x887A000A, "Was still drawing."},
    {0x887A000B, kUnsupportedText},
    {0x887A000C, kUnsupportedText},
    {0x887A0022, kUnsupportedText},
    {0x887A0020, "An internal driver error occurred."},
    {0x887A0021, "The application attempted to perform an operation on an DXGI output that is only legal after the "
                 "output has been claimed for exclusive owenership."},
    {0x887A0023, "Remote desktop client disconnected."},
    {0x887A0024, "Remote desktop client is out of memory."},
    {0x887C0001, "There are too many unique state objects."},
    {0x887C0002, "File not found"},
    {0x887C0003, "Therea are too many unique view objects."},
    {0x887C0004, "Deferred context requires Map-Discard usage pattern"},
};

constexpr const char* kIgnoredInputNames[] = {
    "undefined code",        "stage out of range",          "slot out of range",
    "constant outside its shadow block", "patch draw without control points", "draw without its buffer",
    "declaration with more than 8 streams",
};
static_assert(sizeof(kIgnoredInputNames) / sizeof(kIgnoredInputNames[0]) == size_t(IgnoredInput::Count));

std::atomic<uint32_t> g_reportedKinds{0};

// One code point from UTF-8 at text[at]; advances at. Malformed input gives U+FFFD.
char32_t decodeEventUtf8(const unsigned char* text, size_t& at) {
    const unsigned char lead = text[at++];
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        if ((text[at] & 0xC0) != 0x80)
            return 0xFFFD; // the terminator or a new lead byte stays for the next call
        code = code << 6 | (text[at++] & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    return code;
}

} // namespace

const char* getSemanticName(uint32_t usage) { return usage < kNoSemantic ? kSemantics[usage].plain : ""; }

const char* getSemanticSystemName(uint32_t usage) { return usage < kNoSemantic ? kSemantics[usage].system : ""; }

uint32_t findSemantic(const char* name, bool plain) {
    if (name == nullptr)
        return kNoSemantic;
    for (uint32_t i = 0; i < kNoSemantic; ++i)
        if (std::strcmp(name, plain ? kSemantics[i].plain : kSemantics[i].system) == 0)
            return i;
    return kNoSemantic;
}

char* getResultText(uint32_t code, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0)
        return buffer;
    // This platform has no message source for device codes; the table is the text.
    const char* text = "Unknown Error";
    for (const ResultTextTableRow& row : kResultTexts)
        if (row.code == code) {
            text = row.text;
            break;
        }
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

const char* getResultTextLocal(uint32_t code) {
    thread_local char buffer[1024];
    return getResultText(code, buffer, sizeof buffer);
}

bool setDebugObjectName(platform::gpu::Object* object, const char* name) {
    if (object == nullptr || name == nullptr)
        return false;
    return platform::gpu::succeeded(object->SetPrivateData(name, uint32_t(std::strlen(name))));
}

bool setDebugObjectNamef(platform::gpu::Object* object, const char* format, ...) {
    char name[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(name, sizeof name, format, arguments);
    va_end(arguments);
    return setDebugObjectName(object, name);
}

uint32_t translateSamplerFilter(uint32_t magnification, uint32_t minification, uint32_t mip, float* maxLod,
                                bool comparison) {
    float limit = mip == 0 ? 0.0f : FLT_MAX;
    uint32_t filter;
    if (magnification == 3 || minification == 3 || mip == 3) {
        filter = platform::gpu::kFilterMinMagMipPoint;
        limit = FLT_MAX;
    } else if (magnification == 2 || minification == 2) {
        filter = platform::gpu::kFilterAnisotropic;
    } else {
        filter = (minification == 1 ? 0x10u : 0u) | (magnification == 1 ? 0x04u : 0u) | (mip == 2 ? 0x01u : 0u);
    }
    if (comparison)
        filter |= platform::gpu::kFilterComparisonFlag;
    if (maxLod != nullptr)
        *maxLod = limit;
    return filter;
}

int32_t hashVertexElements(const void* elements, uint32_t count) {
    const auto* bytes = static_cast<const int8_t*>(elements);
    const size_t total = size_t(count) * 8;
    if (bytes == nullptr || total == 0)
        return 0;
    uint32_t hash = uint32_t(int32_t(bytes[0]));
    uint32_t power = 31;
    for (size_t i = 0; i < total; ++i) {
        hash += uint32_t(int32_t(bytes[i])) * power;
        power *= 31;
    }
    return int32_t(hash);
}

std::u16string convertEventText(const char* text) {
    std::u16string out;
    if (text == nullptr)
        return out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    constexpr size_t kLimit = kEventTextUnits - 1;
    size_t at = 0;
    while (bytes[at] != 0) {
        const char32_t code = decodeEventUtf8(bytes, at);
        if (code >= 0x10000) {
            if (out.size() + 2 > kLimit)
                break;
            out.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            if (out.size() + 1 > kLimit)
                break;
            out.push_back(char16_t(code));
        }
    }
    return out;
}

void reportIgnoredOnce(IgnoredInput kind, const char* detail) {
    const uint32_t bit = 1u << int(kind);
    if ((g_reportedKinds.fetch_or(bit) & bit) != 0)
        return;
    logPrint(kLogLevelWarn1R, false, __FILE__, __LINE__, "dx11", "ignored %s: %s", kIgnoredInputNames[int(kind)],
             detail ? detail : "");
}

bool wasIgnoredInputReported(IgnoredInput kind) { return (g_reportedKinds.load() & (1u << int(kind))) != 0; }

} // namespace vxgl
