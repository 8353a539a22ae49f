// Loading a document from an encoded data file.
#include "data/XMLDocumentEncrypt.h"

#include "data/EncodedDataFile.h"
#include "data/FileXmlLoader.h"
#include "data/ByteBuffer.h"

int XMLDocumentEncrypt::loadFile(const char* path) {
    // Only the encoded file is looked for: it is the one that is read, and tables may ship
    // without a plain copy beside it.
    ByteBuffer text;
    if (!readEncodedDataFile(dataRootPath(path).c_str(), text, kDefaultExtraCapacity))
        return kFileUnavailable;
    return parseMemory(text.data(), text.size());
}
