// Loading a document from an encoded data file.
#include "data/records/XMLDocumentEncrypt.h"

#include "data/files/EncodedDataFile.h"
#include "data/records/FileXmlLoader.h"
#include "data/files/ByteBuffer.h"

int XMLDocumentEncrypt::loadFile(const char* path) {
    // Only the encoded file is looked for: it is the one that is read, and tables may ship
    // without a plain copy beside it.
    ByteBuffer text;
    if (!readEncodedDataFile(dataRootPath(path).c_str(), text, kDefaultExtraCapacity))
        return kFileUnavailable;
    return parseMemory(text.data(), text.size());
}
