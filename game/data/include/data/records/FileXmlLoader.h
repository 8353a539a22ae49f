// The file-backed record loader: a binding list plus the text of the table's file, read plain or
// from its encoded form. Tables that parse later (on the data-load worker) keep the text here
// until then; release frees it together with the bindings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/records/AXXmlLoader.h"
#include "data/files/EncodedDataFile.h"
#include "data/files/ByteBuffer.h"

class FileXmlLoader : public ambrix::AXXmlLoader {
public:
    FileXmlLoader() = default;
    ~FileXmlLoader() override;

    // Frees the text buffer, then clears the bindings.
    void release() override;

    // Appends a binding with a null target. Nothing is checked: the typed forms below are the
    // ones to use, since they take the member itself.
    void addField(int32_t kind, uint32_t offset, const char* name);

    template <class T> void addBool(bool T::*m, const char* name) { add(XML_FIELD_BOOL, m, name); }
    template <class T> void addInt(int32_t T::*m, const char* name) { add(XML_FIELD_INT, m, name); }
    template <class T> void addId(int32_t T::*m, const char* name) { add(XML_FIELD_ID, m, name); }
    template <class T> void addFloat(float T::*m, const char* name) { add(XML_FIELD_FLOAT, m, name); }
    template <class T> void addFloatUnset(float T::*m, const char* name) { add(XML_FIELD_FLOAT_UNSET, m, name); }
    template <class T> void addVector3(Vector3 T::*m, const char* name) { add(XML_FIELD_VECTOR3, m, name); }
    template <class T> void addVector4(Vector4 T::*m, const char* name) { add(XML_FIELD_VECTOR4, m, name); }
    template <class T> void addString(std::string T::*m, const char* name) { add(XML_FIELD_STRING, m, name); }

    // Reads the plain file "ROOT:" + path (language rewrite applied) into the text buffer; true
    // when the buffer then holds at least one byte.
    bool load(const char* path);
    // The same from the encoded file "ROOT:" + path + ".e".
    bool loadEncoded(const char* path, uint32_t extraCapacity = kDefaultExtraCapacity);

    // The text of the last load; null before the first load and after release.
    ByteBuffer* textBuffer() { return m_text.get(); }
    const ByteBuffer* textBuffer() const { return m_text.get(); }

private:
    template <class T, class M>
    void add(int32_t kind, M T::*member, const char* name) {
        addField(kind, xmlFieldOffset(member), name);
    }
    ByteBuffer& text();

    std::unique_ptr<ByteBuffer> m_text;
};

// "ROOT:" + path, the form every table path is opened under.
std::string dataRootPath(const char* path);
