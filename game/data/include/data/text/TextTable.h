// The text services every screen shares: the text of an id (never null), STR_ names to ids,
// placeholder filling ("<STR1>", "<NUM1>" ...), comparisons by id, and the name text ids of
// characters and party members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TextTable {

// Ends of the array forms of the placeholder operations.
inline constexpr int32_t kNumberListEnd = 0x7FFFFFFF;

const char* getText(int32_t id);
void copyText(int32_t id, std::string& out);
// -1 for a null or empty name, else nameToId.
int32_t findTextId(const char* name);
// The id of a STR_ name; -1 when the name table does not hold it or for "STR_INVALID_ID".
int32_t nameToId(const char* name);
// 0 becomes -1; every other value stays.
int32_t validTextId(int32_t id);
void clearText(std::string& out);

bool textOccursIn(int32_t id, const std::string& s);
bool textEquals(int32_t id, const std::string& s);
bool sameText(int32_t a, int32_t b);

// Replace the first "<STR(index+1)>" / "<NUM(index+1)>" in text.
void replaceStrTag(std::string& text, const char* value, int index);
void replaceNumTag(std::string& text, int32_t value, int index);

void formatText(int32_t id, const char* str, int32_t num, std::string& out);
void formatText(int32_t id, const std::string& str, int32_t num, std::string& out);
void formatTextById(int32_t id, int32_t strId, int32_t num, std::string& out);
void formatTextIds(int32_t id, const std::vector<int32_t>& strIds, const std::vector<int32_t>& nums, std::string& out);
// strIds ends at the first -1, nums at the first kNumberListEnd; null arrays give none.
void formatTextIds(int32_t id, const int32_t* strIds, const int32_t* nums, std::string& out);
void formatTextStrings(int32_t id, const std::vector<std::string>& strs, const std::vector<int32_t>& nums,
                       std::string& out);
// strs ends at the first null, nums at the first kNumberListEnd; null arrays give none.
void formatTextStrings(int32_t id, const char* const* strs, const int32_t* nums, std::string& out);

// Name text ids. Their sources (the character database, the party's member records) install
// lookups here; without one, every answer is -1.
using CharaNameIdLookup = int32_t (*)(int32_t chara);
using PartyMemberCharaLookup = int32_t (*)(int32_t slot);
void setCharaNameIdLookup(CharaNameIdLookup lookup);
void setPartyMemberCharaLookup(PartyMemberCharaLookup lookup);
// -1 for -1 and for 655 (no character), else the character database's answer.
int32_t getCharaNameId(int32_t chara);
// Slots 0 to 2: getCharaNameId of the slot's member character; -1 for any other slot.
int32_t getPartyMemberNameId(int32_t slot);

} // namespace TextTable
