// Opening a UI file (scene, style or animation file): an XML document under "ROOT:" whose
// document element is "root".
#pragma once

#include <tinyxml2.h>

#include <cstring>

#include "ambrix/file/AXXMLDocument.h"

// The "root" element of the file read into document; null when the file cannot be read, is not
// well-formed or its document element has another name.
inline const tinyxml2::XMLElement* openUiFile(ambrix::AXXMLDocument& document, const char* path) {
    if (path == nullptr || document.loadFile(path) != 0)
        return nullptr;
    const tinyxml2::XMLElement* root = document.RootElement();
    return root != nullptr && std::strcmp(root->Name(), "root") == 0 ? root : nullptr;
}
