// Sprite-sheet files the menu tests put into the layout folder's "External" folder, where a
// layout's external pictures are read from: one solid 4 x 4 picture per name.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SpriteSheetWriter.h"

namespace menutest {

inline void writeSheetFile(const std::filesystem::path& root, const std::string& name,
                           const std::vector<std::string>& textures) {
    spritesheet::Sheet sheet;
    for (const std::string& texture : textures)
        sheet.entries.push_back(spritesheet::solidEntry(texture, 4, 4, 0xFF336699u));
    std::string error;
    const std::vector<uint8_t> bytes = spritesheet::writeSheet(sheet, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    const std::filesystem::path path = root / "layout" / "External" / (name + ".vslt");
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace menutest
