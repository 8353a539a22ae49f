// UI style files: menu styles.
#include "ui/UIStyleTable.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>

#include "ambrix/language/LanguageSetting.h"
#include "ui/UIFile.h"

bool UIStyleTable::load(const char* path) {
    if (path == nullptr)
        return false;
    while (*path == '/' || *path == '\\')
        ++path;
    // The document rewrites the path it opens for the language itself; the rewritten form only
    // names the file. Archive entries come rewritten, in lower case and with back slashes, so
    // the name is compared in that one form: a file in an archive and on disk is read once.
    std::string localized = ambrix::localizePath(path);
    if (localized.empty())
        return false;
    for (char& c : localized)
        c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::find(m_loadedPaths.begin(), m_loadedPaths.end(), localized) != m_loadedPaths.end())
        return true;
    ambrix::AXXMLDocument document;
    const tinyxml2::XMLElement* root = openUiFile(document, path);
    if (root == nullptr)
        return false;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("menu"); element != nullptr;
         element = element->NextSiblingElement("menu")) {
        UIStyleMenu style;
        if (const char* name = element->Attribute("name"))
            style.name = name;
        if (const char* file = element->Attribute("template_xml"))
            style.templateXml = file;
        style.itemHeight = element->FloatAttribute("item_height", style.itemHeight);
        style.sizeW = element->FloatAttribute("size_w", style.sizeW);
        style.minSizeW = element->FloatAttribute("min_size_w", style.minSizeW);
        style.templateDispLines = element->IntAttribute("template_disp_lines", style.templateDispLines);
        style.dispLines = element->IntAttribute("disp_lines", style.templateDispLines);
        m_menus.emplace(style.name, style);
    }
    m_loadedPaths.push_back(localized);
    return true;
}

const UIStyleMenu* UIStyleTable::findMenu(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_menus.find(name);
    return found != m_menus.end() ? &found->second : nullptr;
}

void UIStyleTable::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_menus.clear();
    m_loadedPaths.clear();
}

int32_t UIStyleTable::getLoadedFileCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return int32_t(m_loadedPaths.size());
}
