// The file layer's diagnostics: wide-character messages formatted into the engine log under the
// same level filter as every other log line.
#pragma once

#include "vxgl/file/FileDeviceTypes.h"

#include <cstdarg>
#include <cstdint>

namespace vxgl {

// The tag every file-layer log line carries.
inline constexpr const char* kFileLogTag = "FileDevice";

// Formats a wide message the way the host's wide printf does: "%s" and "%ls" take wide text,
// "%hs" and "%S" narrow text, "%c" and "%lc" a wide character, "%hc" and "%C" a narrow one;
// numbers and pointers as in printf; "%n" writes nothing. The result is cut at capacity - 1 code
// units without splitting a surrogate pair and is always terminated. Answers the length.
int32_t formatWide(WChar* buffer, int32_t capacity, const WChar* format, va_list arguments);

// Writes one log line when level's flag bit is set and suppress is false: the message is
// formatted into kLogBufferSize wide characters, converted to the ANSI code page (a character
// that does not convert becomes "?") and handed to the log writer with kFileLogTag. A disabled
// level costs the bit test only.
void fileLogPrint(int32_t level, bool suppress, const char* file, uint32_t line, const WChar* format, ...);

} // namespace vxgl

// The call site's source position, for fileLogPrint.
#define VXGL_FILE_LOG(level, ...) ::vxgl::fileLogPrint((level), false, __FILE__, __LINE__, __VA_ARGS__)
