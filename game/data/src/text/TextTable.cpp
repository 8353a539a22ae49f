// The shared text services over the text table and the STR_ name table.
#include "data/text/TextTable.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "data/text/TextDataXml.h"
#include "data/tables/TextNameTable.h"

namespace TextTable {

namespace {

constexpr int32_t kNoCharacter = 655;
constexpr int32_t kPartySlotCount = 3;
constexpr const char* kInvalidName = "STR_INVALID_ID";

std::atomic<CharaNameIdLookup> g_charaNameLookup{nullptr};
std::atomic<PartyMemberCharaLookup> g_partyMemberLookup{nullptr};

void replaceFirst(std::string& text, const char* format, int index, const std::string& value) {
    char tag[32];
    std::snprintf(tag, sizeof tag, format, index + 1);
    const size_t at = text.find(tag);
    if (at != std::string::npos)
        text.replace(at, std::strlen(tag), value);
}

// Steps 1 and 2 of every placeholder operation: out empty, then the pattern's text; false when
// the pattern id is -1 (out stays empty).
bool startPattern(int32_t id, std::string& out) {
    out.clear();
    if (id == kTextIdNone)
        return false;
    copyText(id, out);
    return true;
}

} // namespace

const char* getText(int32_t id) {
    const TextDataXml* table = TextDataXml::findInstance();
    return table != nullptr ? table->getText(id) : "";
}

void copyText(int32_t id, std::string& out) {
    if (const TextDataXml* table = TextDataXml::findInstance())
        table->copyText(id, out);
    else if (id != kTextIdInline)
        out.clear();
}

int32_t findTextId(const char* name) {
    if (name == nullptr || name[0] == '\0')
        return -1;
    return nameToId(name);
}

int32_t nameToId(const char* name) {
    if (name == nullptr || std::strcmp(name, kInvalidName) == 0)
        return -1;
    const TextNameGroup* groups = getTextNameGroups();
    for (int g = 0; g < kTextNameGroupCount; ++g) {
        const TextNameGroup& group = groups[g];
        if (std::strstr(name, group.prefix) == nullptr)
            continue;
        // The suffix is cut at the prefix's length from the start of the name, wherever the
        // prefix was found.
        const char* suffix = name + std::strlen(group.prefix);
        for (int32_t i = 0; i < group.count; ++i) {
            if (std::strcmp(suffix, group.entries[i].suffix) == 0)
                return group.entries[i].id;  // suffixes are unique within a group
        }
    }
    return -1;
}

int32_t validTextId(int32_t id) { return id == 0 ? -1 : id; }

void clearText(std::string& out) { out.clear(); }

bool textOccursIn(int32_t id, const std::string& s) {
    if (id == kTextIdNone || s.empty())
        return false;
    return s.find(getText(id)) != std::string::npos;
}

bool textEquals(int32_t id, const std::string& s) {
    if (id == kTextIdNone || s.empty())
        return false;
    std::string text;
    copyText(id, text);
    return text == s;
}

bool sameText(int32_t a, int32_t b) {
    if (a == b)
        return true;
    if (a == kTextIdNone || b == kTextIdNone)
        return false;
    return std::strcmp(getText(a), getText(b)) == 0;
}

void replaceStrTag(std::string& text, const char* value, int index) {
    replaceFirst(text, "<STR%d>", index, value != nullptr ? value : "");
}

void replaceNumTag(std::string& text, int32_t value, int index) {
    replaceFirst(text, "<NUM%d>", index, std::to_string(value));
}

void formatText(int32_t id, const char* str, int32_t num, std::string& out) {
    if (!startPattern(id, out))
        return;
    replaceStrTag(out, str, 0);
    replaceNumTag(out, num, 0);
}

void formatText(int32_t id, const std::string& str, int32_t num, std::string& out) {
    formatText(id, str.c_str(), num, out);
}

void formatTextById(int32_t id, int32_t strId, int32_t num, std::string& out) {
    if (!startPattern(id, out))
        return;
    replaceStrTag(out, getText(strId), 0);
    replaceNumTag(out, num, 0);
}

void formatTextIds(int32_t id, const std::vector<int32_t>& strIds, const std::vector<int32_t>& nums,
                   std::string& out) {
    if (!startPattern(id, out))
        return;
    for (size_t i = 0; i < strIds.size(); ++i)
        replaceStrTag(out, getText(strIds[i]), int(i));
    for (size_t i = 0; i < nums.size(); ++i)
        replaceNumTag(out, nums[i], int(i));
}

void formatTextIds(int32_t id, const int32_t* strIds, const int32_t* nums, std::string& out) {
    if (!startPattern(id, out))
        return;
    for (int i = 0; strIds != nullptr && strIds[i] != kTextIdNone; ++i)
        replaceStrTag(out, getText(strIds[i]), i);
    for (int i = 0; nums != nullptr && nums[i] != kNumberListEnd; ++i)
        replaceNumTag(out, nums[i], i);
}

void formatTextStrings(int32_t id, const std::vector<std::string>& strs, const std::vector<int32_t>& nums,
                       std::string& out) {
    if (!startPattern(id, out))
        return;
    for (size_t i = 0; i < strs.size(); ++i)
        replaceStrTag(out, strs[i].c_str(), int(i));
    for (size_t i = 0; i < nums.size(); ++i)
        replaceNumTag(out, nums[i], int(i));
}

void formatTextStrings(int32_t id, const char* const* strs, const int32_t* nums, std::string& out) {
    if (!startPattern(id, out))
        return;
    for (int i = 0; strs != nullptr && strs[i] != nullptr; ++i)
        replaceStrTag(out, strs[i], i);
    for (int i = 0; nums != nullptr && nums[i] != kNumberListEnd; ++i)
        replaceNumTag(out, nums[i], i);
}

void setCharaNameIdLookup(CharaNameIdLookup lookup) { g_charaNameLookup.store(lookup); }
void setPartyMemberCharaLookup(PartyMemberCharaLookup lookup) { g_partyMemberLookup.store(lookup); }

int32_t getCharaNameId(int32_t chara) {
    if (chara == -1 || chara == kNoCharacter)
        return -1;
    const CharaNameIdLookup lookup = g_charaNameLookup.load();
    return lookup != nullptr ? lookup(chara) : -1;
}

int32_t getPartyMemberNameId(int32_t slot) {
    if (slot < 0 || slot >= kPartySlotCount)
        return -1;
    const PartyMemberCharaLookup lookup = g_partyMemberLookup.load();
    return lookup != nullptr ? getCharaNameId(lookup(slot)) : -1;
}

} // namespace TextTable
