// INI settings files: parsed into lines (kept while the file is unchanged), changed line by line,
// replaced whole. Files over the size cap and anything that is not a regular file are not read.
#include "platform/files/Profile.h"

#include "platform/files/Folders.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>


namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t\v\f\r";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

enum class LineKind { Other, Blank, Comment, Section, Key };

struct Line {
    std::string text;      // without its line end
    std::string end;       // "\n", "\r\n" or "" for a last line without one
    LineKind kind = LineKind::Other;
    std::string name;      // section name, or key
    std::string value;     // value of a key line
};

std::string_view trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

void classify(Line& line, bool first) {
    std::string_view text = line.text;
    if (first && text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        text.remove_prefix(kUtf8Bom.size());
    text = trim(text);
    if (text.empty()) {
        line.kind = LineKind::Blank;
    } else if (text.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (text.front() == '[') {
        const size_t close = text.find(']');
        line.kind = LineKind::Section;
        line.name = trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                         : close - 1));
    } else if (const size_t equals = text.find('='); equals != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = trim(text.substr(0, equals));
        line.value = trim(text.substr(equals + 1));
    } else {
        line.kind = LineKind::Other;
        line.name = text;
    }
}

void splitLines(const std::string& content, std::vector<Line>& lines) {
    size_t position = 0;
    while (position < content.size()) {
        const size_t newline = content.find('\n', position);
        Line line;
        if (newline == std::string::npos) {
            line.text = content.substr(position);
            position = content.size();
        } else {
            line.text = content.substr(position, newline - position);
            line.end = "\n";
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.end = "\r\n";
            }
            position = newline + 1;
        }
        classify(line, lines.empty());
        lines.push_back(std::move(line));
    }
}

// The last file read, parsed: loading a profile asks for every section in turn, and parsing the
// whole file each time made a large file slow to start with. A file whose identity, size or times
// changed is read again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

struct ParsedFileCache {
    std::mutex mutex;
    std::string path;
    FileStamp stamp;
    std::shared_ptr<const std::vector<Line>> lines;
};

ParsedFileCache& parsedFileCache() {
    static ParsedFileCache cache;
    return cache;
}

bool stampOf(const std::string& path, FileStamp& stamp) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return true;
}

// The file's lines, shared with the cache; null with a problem text when the file exists but is
// not read (a folder, over the size cap, unreadable). A missing file has no lines.
std::shared_ptr<const std::vector<Line>> sharedLines(const std::string& path, std::string* problem) {
    ParsedFileCache& cache = parsedFileCache();
    FileStamp stamp;
    const bool stamped = stampOf(path, stamp);
    {
        std::lock_guard lock(cache.mutex);
        if (stamped && cache.lines && cache.path == path && cache.stamp == stamp)
            return cache.lines;
    }
    std::string content;
    if (readWholeFile(path, kMaxProfileFileBytes, content, problem) == WholeFileRead::Refused)
        return nullptr;
    auto lines = std::make_shared<std::vector<Line>>();
    splitLines(content, *lines);
    std::lock_guard lock(cache.mutex);
    cache.path = stamped ? path : std::string();
    cache.stamp = stamp;
    cache.lines = lines;
    return lines;
}

// Forgets the kept parse (its memory is given back now).
void dropParsedFile() {
    ParsedFileCache& cache = parsedFileCache();
    std::shared_ptr<const std::vector<Line>> dropped;
    std::lock_guard lock(cache.mutex);
    dropped.swap(cache.lines);
    cache.path.clear();
    cache.path.shrink_to_fit();
}

const std::vector<Line>& noLines() {
    static const std::vector<Line> empty;
    return empty;
}

// A line made by a write: only its text is used afterwards.
Line newLine(std::string text, const std::string& end) {
    Line line;
    line.text = std::move(text);
    line.end = end;
    return line;
}

// Index of the header of the first section of that name, or lines.size().
size_t findSection(const std::vector<Line>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::Section && equalsNoCase(lines[i].name, section))
            return i;
    return lines.size();
}

// Appends one zero-terminated entry when it fits together with the final terminator.
bool appendEntry(char* buffer, uint32_t size, uint32_t& written, std::string_view entry) {
    if (static_cast<uint64_t>(written) + entry.size() + 2 > size)
        return false;
    std::memcpy(buffer + written, entry.data(), entry.size());
    written += static_cast<uint32_t>(entry.size());
    buffer[written++] = '\0';
    return true;
}

uint32_t finishList(char* buffer, uint32_t written) {
    buffer[written] = '\0';
    return written;
}

} // namespace

bool checkProfileFile(const char* fileName, std::string* problem) {
    return fileName != nullptr && sharedLines(toHostPath(fileName), problem) != nullptr;
}

uint32_t GetPrivateProfileSectionNamesA(char* buffer, uint32_t size, const char* fileName) {
    if (!buffer || size < 2 || !fileName) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    uint32_t written = 0;
    const auto shared = sharedLines(toHostPath(fileName), nullptr);
    for (const Line& line : shared ? *shared : noLines()) {
        if (line.kind != LineKind::Section || line.name.empty())
            continue;
        if (!appendEntry(buffer, size, written, line.name))
            break;
    }
    return finishList(buffer, written);
}

uint32_t GetPrivateProfileSectionA(const char* section, char* buffer, uint32_t size,
                                   const char* fileName) {
    if (!buffer || size < 2 || !section || !fileName) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    const auto shared = sharedLines(toHostPath(fileName), nullptr);
    const std::vector<Line>& lines = shared ? *shared : noLines();
    uint32_t written = 0;
    for (size_t i = findSection(lines, section) + 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == LineKind::Section)
            break;
        std::string entry;
        if (line.kind == LineKind::Key)
            entry = line.name + "=" + line.value;
        else if (line.kind == LineKind::Other)
            entry = line.name;
        else
            continue;
        if (!appendEntry(buffer, size, written, entry))
            break;
    }
    return finishList(buffer, written);
}

namespace {

// Names that could not be read back as written are refused; a value ends at a line break.
bool validNames(std::string_view sectionName, std::string_view keyName) {
    return !sectionName.empty() && sectionName.find_first_of("]\r\n") == std::string_view::npos &&
           !keyName.empty() && keyName.find_first_of("=\r\n") == std::string_view::npos &&
           keyName.front() != '[' && keyName.front() != ';';
}

std::string_view valueLine(const char* value) {
    std::string_view valueText = value;
    return trim(valueText.substr(0, valueText.find_first_of("\r\n")));
}

// Sets one key in the lines: an existing line in place, a new key after its section's last
// non-blank line, a new section at the end.
void applyKey(std::vector<Line>& lines, std::string_view sectionName, std::string_view keyName,
              std::string_view valueText) {
    const std::string newline = (!lines.empty() && lines.front().end == "\r\n") ? "\r\n" : "\n";
    const size_t header = findSection(lines, sectionName);
    if (header == lines.size()) {
        if (!lines.empty() && lines.back().end.empty())
            lines.back().end = newline;
        Line section = newLine("[" + std::string(sectionName) + "]", newline);
        section.kind = LineKind::Section;
        section.name = sectionName;
        lines.push_back(std::move(section));
        Line key = newLine(std::string(keyName) + "=" + std::string(valueText), newline);
        key.kind = LineKind::Key;
        key.name = keyName;
        lines.push_back(std::move(key));
        return;
    }
    size_t lastContent = header;
    size_t match = lines.size();
    for (size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
        if (lines[i].kind != LineKind::Blank)
            lastContent = i;
        if (lines[i].kind == LineKind::Key && equalsNoCase(lines[i].name, keyName)) {
            match = i;
            break;
        }
    }
    if (match != lines.size()) {
        Line& line = lines[match];
        const size_t indent = line.text.find_first_not_of(kBlanks);
        line.text = line.text.substr(0, indent) + line.name + "=" + std::string(valueText);
        return;
    }
    if (lines[lastContent].end.empty())
        lines[lastContent].end = newline;
    Line key = newLine(std::string(keyName) + "=" + std::string(valueText), newline);
    key.kind = LineKind::Key;
    key.name = keyName;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1), std::move(key));
}

std::string joinLines(const std::vector<Line>& lines) {
    std::string content;
    for (const Line& line : lines)
        content += line.text + line.end;
    return content;
}

} // namespace

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    if (!section || !key || !value || !fileName || !validNames(trim(section), trim(key)))
        return false;
    const ProfileKeyValue entry{section, key, value};
    return WritePrivateProfileKeys(&entry, 1, fileName, nullptr);
}

bool WritePrivateProfileKeys(const ProfileKeyValue* entries, size_t count, const char* fileName,
                             std::string* problem) {
    if (!fileName || (count != 0 && !entries)) {
        if (problem)
            *problem = "no file or no keys were given";
        return false;
    }
    const std::string path = toHostPath(fileName);
    // Read afresh, and the kept parse dropped: nothing this call allocates stays behind (the
    // settings are written at shut-down, by memory that is gone soon after).
    dropParsedFile();
    std::string content;
    if (readWholeFile(path, kMaxProfileFileBytes, content, problem) == WholeFileRead::Refused)
        return false; // a file that cannot be read is not replaced: its lines would be lost
    std::vector<Line> lines;
    splitLines(content, lines);
    for (size_t i = 0; i < count; ++i) {
        const ProfileKeyValue& entry = entries[i];
        if (entry.section && entry.key && entry.value && validNames(trim(entry.section), trim(entry.key)))
            applyKey(lines, trim(entry.section), trim(entry.key), valueLine(entry.value));
    }
    // A file the next start would refuse to read is not written either.
    content = joinLines(lines);
    if (content.size() > kMaxProfileFileBytes) {
        if (problem)
            *problem = "the file would hold " + std::to_string(content.size()) + " bytes, more than the " +
                       std::to_string(kMaxProfileFileBytes) + " allowed";
        return false;
    }
    return ReplaceFileContents(path, content, problem);
}

} // namespace platform
