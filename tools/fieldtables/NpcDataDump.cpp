// NPC table listings.
#include "NpcDataDump.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>

#include "data/tags/TagTables.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataNpcXml.h"

namespace {

// Formats one line printf-style into a fixed buffer and appends it. vsnprintf returns the length
// the full text would have had, so a 600-character result is cut to the 511 that fit beside the
// terminator; a negative length, a formatting error, appends nothing.
void appendNpcLine(std::string& out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length > 0)
        out.append(line, size_t(length) < sizeof line ? size_t(length) : sizeof line - 1);
}

} // namespace

std::string dumpNpcTables(const FMDataNpcTables& tables) {
    std::string out = "// FIELDMAP_NPC_XML_DATA\n";
    appendNpcLine(out, "// mapPeopleData size=%d\n", int(tables.mapPeopleData.size()));
    // The script is capped at 200 characters so that one long script cannot use up the 512-byte
    // line buffer.
    for (const auto& [key, p] : tables.mapPeopleData)
        appendNpcLine(out, "%s chara=%d name=%d motion=%d/%d parts=%d script=%.200s\n",
                      getNpcPeopleTagName(key), p.charaId, p.nameId, p.motIdx, p.initMotNo, p.partsConfig,
                      p.script.c_str());
    appendNpcLine(out, "// mapMessageData size=%d\n", int(tables.mapMessageData.size()));
    // Only the keys are listed; the message records themselves are not printed.
    for (const auto& entry : tables.mapMessageData)
        appendNpcLine(out, "%d\n", entry.first);
    appendNpcLine(out, "// vecNpcData size=%d\n", int(tables.vecNpcData.size()));
    for (const FMDataNpcOutput& e : tables.vecNpcData)
        appendNpcLine(out, "%s %s week=0x%x time=0x%x weather=0x%x event=%d..%d mission=%d..%d\n",
                      getNpcMarkerTagName(e.markerId), getNpcPeopleTagName(e.peopleId), unsigned(e.addWeek),
                      unsigned(e.addTimeZone), unsigned(e.addWeather), e.startEv, e.endEv, e.startMission,
                      e.endMission);
    return out;
}

std::string dumpNpcData(const FMDataNpcXml& data) {
    std::string out = "\nFMDataNpcXml::dump()\n";
    for (const auto& entry : data.getAllFieldMapTables()) {
        // The tag may be null for an id without a name, and a null must not reach %s, hence the
        // fallback text.
        const char* tag = getFieldMapTag(entry.first);
        appendNpcLine(out, "%s\n", tag != nullptr ? tag : "FIELDMAP_NONE");
    }
    return out + "\n\n";
}

bool writeNpcDataDump(const std::filesystem::path& folder, const std::string& name,
                      const FMDataNpcXml& data) {
    // "a/b" is caught by its parent path, but "." and ".." have none and need their own
    // comparisons. An empty name would leave the folder itself as the target.
    const std::filesystem::path file(name);
    if (name.empty() || file.has_parent_path() || file.is_absolute() || name == "." || name == "..") {
        std::fprintf(stderr, "npc dump: \"%s\" is not a plain file name\n", name.c_str());
        return false;
    }
    // An existing listing is replaced. Opening does not create folders, so a missing one shows up
    // as a failed stream in the check below.
    std::ofstream stream(folder / file, std::ios::binary | std::ios::trunc);
    const std::string text = dumpNpcData(data);
    // The flush belongs to the check: short text may sit in the stream's buffer after write, and
    // an error first met in the destructor would go unreported.
    if (!stream || !stream.write(text.data(), std::streamsize(text.size())) || !stream.flush()) {
        std::fprintf(stderr, "npc dump: cannot write %s\n", (folder / file).string().c_str());
        return false;
    }
    return true;
}
