// The style table every UI scene shares: styles a scene does not define itself are looked up
// here. The application fills it on the loading thread from "Saves/ui/uis_common.xml" and the
// "uis_" files of the shared style folders, before any screen uses it.
#pragma once

#include <cstdint>

#include "ambrix/core/AXSingleton.h"
#include "ui/scene/UIStyleTable.h"

class UICommonStyleMgr final : public ambrix::AXSingleton<UICommonStyleMgr> {
public:
    static constexpr const char* kCommonStylePath = "Saves/ui/uis_common.xml";
    static constexpr const char* kStyleFolders[] = {"/Saves/ui/gen_styles", "/Saves/ui/etc"};

    UICommonStyleMgr() = default;
    ~UICommonStyleMgr() override = default;

    UIStyleTable& getStyleTable() { return m_table; }
    // The common file, then every folder: the files read (a file read before counts once).
    int32_t loadAll();
    // Every file of one folder (in the mounted archives, then on disk, for the current language)
    // whose name contains ".xml" and "uis_"; answers the files newly read.
    int32_t loadFolder(const char* folder);
    // Files read into the table since it was made.
    int32_t getLoadedFileCount() const { return m_table.getLoadedFileCount(); }

private:
    UIStyleTable m_table;
};
