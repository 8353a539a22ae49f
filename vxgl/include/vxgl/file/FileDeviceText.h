// The file device's text routines: wide texts scanned by characters (a surrogate pair is one
// character of two code units and is never split), path pieces, the device's wildcard rule,
// narrow stepping in the device code page and date-time conversions.
#pragma once

#include "vxgl/file/FileDeviceTypes.h"

#include "platform/files/Files.h"

#include <cstdint>

namespace vxgl::filetext {

int32_t length(const WChar* text);
// Code units of the character at text: 2 for a surrogate pair, 1 otherwise, 0 at the end.
int32_t charLength(const WChar* text);
const WChar* findFirst(const WChar* text, WChar c);
const WChar* findLast(const WChar* text, WChar c);
void replaceAll(WChar* text, WChar from, WChar to);
// Copies count code units and a terminator; -1 (nothing usable) when one is a control character.
int32_t copyCount(WChar* destination, const WChar* source, int32_t count);
// Copies with both separators turned into separator; -15 when capacity (terminator included)
// is too small.
int32_t copyWithSeparator(WChar* destination, int32_t capacity, const WChar* source, WChar separator);
// Plain bounded copy; -15 when it does not fit.
int32_t copy(WChar* destination, int32_t capacity, const WChar* source);
int32_t append(WChar* destination, int32_t capacity, const WChar* source);
// The text after the last "/", ":" or "\"; null when the path ends with a separator.
const WChar* fileNamePart(const WChar* path);
// The last "." after the last separator, or null.
const WChar* extension(const WChar* path);
// Drive (through ":"), directory (through the last separator), base name and extension, each
// into its own buffer; a null buffer skips that piece. -15 when one does not fit.
int32_t splitPath(const WChar* path, WChar* drive, int32_t driveSize, WChar* directory, int32_t directorySize,
                  WChar* base, int32_t baseSize, WChar* ext, int32_t extSize);
// The device's wildcard rule: "*" last matches one or more remaining characters, elsewhere the
// shortest run of one or more; "?" one code unit; other characters compare upper-cased;
// control characters fail; an empty name or pattern never matches.
bool wildcardMatch(const WChar* name, const WChar* pattern);
bool equalsIgnoringCase(const WChar* a, const WChar* b);
bool equals(const WChar* a, const WChar* b);

// Narrow text in the device code page: the next character (null at the end or for a code page
// other than ANSI and UTF-8), and the last occurrence of a byte.
const char* nextChar(const char* text, uint32_t codePage);

S_FILE_DATE_TIME dateTimeFromFileTime(const platform::FILETIME& universal);
bool fileTimeFromDateTime(const S_FILE_DATE_TIME& local, platform::FILETIME* universal);
// 1 when the date-time is later than the file time (in local time), -1 when earlier, 0 when equal.
int32_t compareDateTime(const S_FILE_DATE_TIME& dateTime, const platform::FILETIME& universal);

// The device's mapping of a Windows error code to its result codes.
int32_t resultFromError(uint32_t error);

} // namespace vxgl::filetext
