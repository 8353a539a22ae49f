// The file device's text routines and date-time conversions.
//
// Functions marked hot are on the path of opening, reading and closing one file (see
// FileRequest.cpp).
#include "vxgl/file/FileDeviceText.h"

#include <cwctype>

namespace vxgl::filetext {

namespace {

bool isHighSurrogate(WChar c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(WChar c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool isSeparator(WChar c) {
    return c == u'/' || c == u'\\';
}

bool isControl(WChar c) {
    return c < 0x20;
}

WChar upper(WChar c) {
    return WChar(std::towupper(wint_t(c)));
}

// Copies [begin, end) with a terminator; false when it does not fit.
bool copyRange(WChar* destination, int32_t capacity, const WChar* begin, const WChar* end) {
    if (destination == nullptr)
        return true;
    const int32_t n = int32_t(end - begin);
    if (n + 1 > capacity)
        return false;
    for (int32_t i = 0; i < n; ++i)
        destination[i] = begin[i];
    destination[n] = 0;
    return true;
}

bool matchFrom(const WChar* name, const WChar* pattern) {
    for (;;) {
        if (*pattern == 0)
            return *name == 0;
        if (*name == 0)
            return false;
        const WChar p = *pattern;
        if (isControl(p))
            return false;
        if (p == u'*') {
            if (pattern[1] == 0) {
                for (const WChar* rest = name; *rest != 0; ++rest)
                    if (isControl(*rest))
                        return false;
                return true;
            }
            for (const WChar* rest = name; *rest != 0;) {
                if (isControl(*rest))
                    return false;
                rest += charLength(rest);
                if (matchFrom(rest, pattern + 1))
                    return true;
            }
            return false;
        }
        if (p == u'?') {
            ++name;
            ++pattern;
            continue;
        }
        const int32_t patternUnits = charLength(pattern);
        const int32_t nameUnits = charLength(name);
        if (patternUnits != nameUnits)
            return false;
        if (patternUnits == 1) {
            if (upper(p) != upper(*name))
                return false;
        } else if (pattern[0] != name[0] || pattern[1] != name[1]) {
            return false;
        }
        pattern += patternUnits;
        name += nameUnits;
    }
}

} // namespace

int32_t length(const WChar* text) {
    int32_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

int32_t charLength(const WChar* text) {
    if (text[0] == 0)
        return 0;
    return isHighSurrogate(text[0]) && isLowSurrogate(text[1]) ? 2 : 1;
}

const WChar* findFirst(const WChar* text, WChar c) {
    for (; *text != 0; text += charLength(text))
        if (*text == c)
            return text;
    return nullptr;
}

const WChar* findLast(const WChar* text, WChar c) {
    const WChar* found = nullptr;
    for (; *text != 0; text += charLength(text))
        if (*text == c)
            found = text;
    return found;
}

void replaceAll(WChar* text, WChar from, WChar to) {
    for (; *text != 0; text += charLength(text))
        if (*text == from)
            *text = to;
}

int32_t copyCount(WChar* destination, const WChar* source, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (isControl(source[i])) {
            destination[0] = 0;
            return -1;
        }
        destination[i] = source[i];
    }
    destination[count] = 0;
    return count;
}

[[gnu::hot]]
int32_t copyWithSeparator(WChar* destination, int32_t capacity, const WChar* source, WChar separator) {
    const int32_t n = length(source);
    if (n + 1 > capacity)
        return kFileErrText;
    for (int32_t i = 0; i < n; ++i)
        destination[i] = isSeparator(source[i]) ? separator : source[i];
    destination[n] = 0;
    return n;
}

[[gnu::hot]]
int32_t copy(WChar* destination, int32_t capacity, const WChar* source) {
    const int32_t n = length(source);
    if (!copyRange(destination, capacity, source, source + n))
        return kFileErrText;
    return n;
}

int32_t append(WChar* destination, int32_t capacity, const WChar* source) {
    const int32_t start = length(destination);
    const int32_t n = copy(destination + start, capacity - start, source);
    return n < 0 ? n : start + n;
}

const WChar* fileNamePart(const WChar* path) {
    const WChar* start = path;
    for (const WChar* c = path; *c != 0; c += charLength(c))
        if (isSeparator(*c) || *c == u':')
            start = c + 1;
    return *start == 0 ? nullptr : start;
}

const WChar* extension(const WChar* path) {
    const WChar* name = fileNamePart(path);
    return name == nullptr ? nullptr : findLast(name, u'.');
}

int32_t splitPath(const WChar* path, WChar* drive, int32_t driveSize, WChar* directory, int32_t directorySize,
                  WChar* base, int32_t baseSize, WChar* ext, int32_t extSize) {
    const WChar* colon = findFirst(path, u':');
    const WChar* afterDrive = colon != nullptr ? colon + 1 : path;
    const WChar* lastSeparator = nullptr;
    for (const WChar* c = afterDrive; *c != 0; c += charLength(c))
        if (isSeparator(*c))
            lastSeparator = c;
    const WChar* nameStart = lastSeparator != nullptr ? lastSeparator + 1 : afterDrive;
    const WChar* end = path + length(path);
    const WChar* dot = findLast(nameStart, u'.');
    const WChar* baseEnd = dot != nullptr ? dot : end;
    if (!copyRange(drive, driveSize, path, afterDrive) || !copyRange(directory, directorySize, afterDrive, nameStart) ||
        !copyRange(base, baseSize, nameStart, baseEnd) || !copyRange(ext, extSize, baseEnd, end))
        return kFileErrText;
    return kFileOk;
}

bool wildcardMatch(const WChar* name, const WChar* pattern) {
    if (name == nullptr || pattern == nullptr || *name == 0 || *pattern == 0)
        return false;
    return matchFrom(name, pattern);
}

[[gnu::hot]]
bool equalsIgnoringCase(const WChar* a, const WChar* b) {
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (*a != *b && upper(*a) != upper(*b))
            return false;
    return *a == *b;
}

bool equals(const WChar* a, const WChar* b) {
    for (; *a != 0 && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

const char* nextChar(const char* text, uint32_t codePage) {
    if (text == nullptr || *text == 0)
        return nullptr;
    if (codePage == platform::kCodePageAnsi)
        return platform::CharNextA(text);
    if (codePage != platform::kCodePageUtf8)
        return nullptr;
    const unsigned char b = static_cast<unsigned char>(*text);
    int step = 1;
    if ((b & 0xE0) == 0xC0)
        step = 2;
    else if ((b & 0xF0) == 0xE0)
        step = 3;
    else if ((b & 0xF8) == 0xF0)
        step = 4;
    for (int k = 1; k < step; ++k)
        if (text[k] == 0)
            return text + k;
    return text + step;
}

S_FILE_DATE_TIME dateTimeFromFileTime(const platform::FILETIME& universal) {
    S_FILE_DATE_TIME result;
    platform::FILETIME local;
    platform::SYSTEMTIME parts;
    if (!platform::FileTimeToLocalFileTime(&universal, &local) || !platform::FileTimeToSystemTime(&local, &parts))
        return result;
    result.year = parts.wYear;
    result.month = uint8_t(parts.wMonth);
    result.day = uint8_t(parts.wDay);
    result.hour = uint8_t(parts.wHour);
    result.minute = uint8_t(parts.wMinute);
    result.second = uint8_t(parts.wSecond);
    return result;
}

bool fileTimeFromDateTime(const S_FILE_DATE_TIME& local, platform::FILETIME* universal) {
    platform::SYSTEMTIME parts;
    parts.wYear = local.year;
    parts.wMonth = local.month;
    parts.wDay = local.day;
    parts.wHour = local.hour;
    parts.wMinute = local.minute;
    parts.wSecond = local.second;
    parts.wMilliseconds = 0;
    platform::FILETIME localTime;
    return platform::SystemTimeToFileTime(&parts, &localTime) &&
           platform::LocalFileTimeToFileTime(&localTime, universal);
}

int32_t compareDateTime(const S_FILE_DATE_TIME& dateTime, const platform::FILETIME& universal) {
    const S_FILE_DATE_TIME other = dateTimeFromFileTime(universal);
    const int32_t mine[6] = {dateTime.year, dateTime.month, dateTime.day, dateTime.hour, dateTime.minute,
                             dateTime.second};
    const int32_t theirs[6] = {other.year, other.month, other.day, other.hour, other.minute, other.second};
    for (int i = 0; i < 6; ++i) {
        if (mine[i] != theirs[i])
            return mine[i] > theirs[i] ? 1 : -1;
    }
    return 0;
}

int32_t resultFromError(uint32_t error) {
    switch (error) {
    case platform::kErrorSuccess:
        return kFileOk;
    case platform::kErrorFileNotFound:
        return kFileErrNotFound;
    case platform::kErrorNoMoreFiles:
        return kFileErrNoMoreEntries;
    case platform::kErrorBadArguments:
        return kFileErrInvalid;
    case platform::kErrorAlreadyExists:
        return kFileErrAlreadyExists;
    default:
        return kFileErrSystem;
    }
}

} // namespace vxgl::filetext
