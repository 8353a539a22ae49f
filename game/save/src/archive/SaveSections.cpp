// The creators of the save sections, one slot per entry of the section tables.
#include "save/archive/SaveSections.h"

#include <cstring>

#include "save/archive/UserDataBase.h"

namespace {

// Keeps one creator slot per section name for the game list and the system list, and builds a
// list's sections from them. Registration and lookup find a slot by name through creatorSlot,
// while buildSaveSections walks the table by index, so sections come out in the order of the name
// table, whatever the order of registration. Creators have to be registered before the build,
// because an empty slot is skipped.
SaveSectionCreator g_gameCreators[kGameSectionCount] = {};
SaveSectionCreator g_systemCreators[kSystemSectionCount] = {};

struct SectionTable {
    const char* const* names = nullptr;
    SaveSectionCreator* creators = nullptr;
    size_t count = 0;
};

SectionTable tableOf(int list) {
    if (list == kSaveListGame)
        return {kGameSectionNames, g_gameCreators, kGameSectionCount};
    if (list == kSaveListSystem)
        return {kSystemSectionNames, g_systemCreators, kSystemSectionCount};
    // The empty table has a count of 0, so loops over an unknown list simply don't run.
    return {};
}

// The creator slot of a record name; null for an unknown list or name.
SaveSectionCreator* creatorSlot(int list, const char* recordName) {
    const SectionTable table = tableOf(list);
    for (size_t i = 0; recordName != nullptr && i < table.count; ++i)
        if (std::strcmp(table.names[i], recordName) == 0)
            return &table.creators[i];
    return nullptr;
}

} // namespace

// A second registration under the same name replaces the first, and a null creator empties the
// slot again.
bool registerSaveSection(int list, const char* recordName, SaveSectionCreator creator) {
    SaveSectionCreator* slot = creatorSlot(list, recordName);
    if (slot == nullptr)
        return false;
    *slot = creator;
    return true;
}

// Null means either an unknown list or name, or a known section that has no creator yet.
SaveSectionCreator getSaveSectionCreator(int list, const char* recordName) {
    SaveSectionCreator* slot = creatorSlot(list, recordName);
    return slot != nullptr ? *slot : nullptr;
}

std::vector<std::unique_ptr<UserDataBase>> buildSaveSections(int list) {
    std::vector<std::unique_ptr<UserDataBase>> sections;
    const SectionTable table = tableOf(list);
    for (size_t i = 0; i < table.count; ++i) {
        if (table.creators[i] == nullptr)
            continue;
        if (std::unique_ptr<UserDataBase> section = table.creators[i]())
            sections.push_back(std::move(section));
    }
    return sections;
}
