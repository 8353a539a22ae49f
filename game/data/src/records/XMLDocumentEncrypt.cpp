// Loading a document from an encoded data file.
#include "data/records/XMLDocumentEncrypt.h"

#include "data/files/EncodedDataFile.h"
#include "data/records/FileXmlLoader.h"
#include "data/files/ByteBuffer.h"

int XMLDocumentEncrypt::loadFile(const char* path) {
    // The name itself must exist (in an archive or on disk); what is read is its encoded file
    // beside it, the name + ".e".
    if (!dataFileExists(dataRootPath(path).c_str()))
        return kFileUnavailable;
    ByteBuffer text;
    if (!readEncodedDataFile(dataRootPath(path).c_str(), text, kDefaultExtraCapacity))
        return kFileUnavailable;
    return parseMemory(text.data(), text.size());
}
