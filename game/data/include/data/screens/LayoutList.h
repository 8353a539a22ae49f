// Named lists of layout files: every XML file in "Saves/Layout" (plain, found in the mounted pack
// archives and on disk) is one list, named by its file name, whose rows give file names by
// position. Screens ask for the n-th file of a list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct LayoutListEntry {
    // The file name without folder and without its first ".xml", in small letters.
    std::string name;
    std::vector<std::string> files;
};

class LayoutList {
public:
    static inline constexpr const char* kFolder = "Saves/Layout";

    static LayoutList* getInstance();
    static void releaseInstance();

    bool loadAll() { return load(); }
    // Registers the archive's lists, then the disk's; false at the first list file that cannot be
    // loaded or parsed (the lists registered before stay).
    bool load();

    // The n-th file of the first list with this name (compared without regard to the letter case
    // of A to Z); null when no list has the name or n is outside that list.
    const char* findPath(const char* name, int32_t n) const;
    size_t getListCount() const { return m_entries.size(); }

private:
    bool registerList(const std::string& documentName, const std::string& fileName);

    std::vector<std::unique_ptr<LayoutListEntry>> m_entries;
};
