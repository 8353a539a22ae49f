// An XML document whose text comes from an encoded data file (name + ".e"), decoded in memory.
#pragma once

#include "ambrix/file/AXXMLDocument.h"

class XMLDocumentEncrypt : public ambrix::AXXMLDocument {
public:
    // Result of loadFile when the encoded file is absent, unreadable or does not decode; the
    // document is then left as it was.
    static constexpr int kFileUnavailable = -1;

    XMLDocumentEncrypt() = default;
    ~XMLDocumentEncrypt() override = default;

    // Reads "ROOT:" + path + ".e" (language rewrite applied), decodes it and parses it in place
    // of the previous tree: 0 on success, a parse error number, or kFileUnavailable.
    int loadFile(const char* path);
};
