// The named styles of a UI scene, read from style files (root "root" holding one element per
// style). The menu widget reads menu styles ("menu" elements): the template file its rows are
// built from, the row pitch, the width and the rows shown. Image and scroll-bar styles belong to
// those widgets and are skipped here.
//
// The shared table is filled on the loading thread while the game thread may already look styles
// up: loads and lookups hold the table's lock (a style found stays where it is).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct UIStyleMenu {
    std::string name = "none";
    std::string templateXml;
    float itemHeight = 0.0f;
    float sizeW = 400.0f;
    float minSizeW = 400.0f;
    int32_t templateDispLines = 10;
    int32_t dispLines = 10;
};

class UIStyleTable {
public:
    // False when the file cannot be read or its document element is not "root". A file (known by
    // its path rewritten for the current language, a leading separator dropped) is read once
    // until the table is cleared; the first style of a name keeps it.
    bool load(const char* path);
    const UIStyleMenu* findMenu(const std::string& name) const;
    void clear();
    // Files read since the last clear.
    int32_t getLoadedFileCount() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, UIStyleMenu> m_menus;
    std::vector<std::string> m_loadedPaths;
};
