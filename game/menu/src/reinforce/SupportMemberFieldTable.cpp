// Reading the support members' fragment fields.
#include "menu/reinforce/SupportMemberFieldTable.h"

#include "../MenuObjectHolder.h"
#include "ambrix/file/AXXMLDocument.h"
#include "data/files/DataFileProblem.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "ambrix/file/XmlElementUtil.h"

namespace {

MenuObjectHolder<SupportMemberFieldTable> g_fields;

using FieldLoader = bool (*)(SupportMemberFieldTable&);
// Wraps the member function so that it fits the plain function pointers of kFieldLoaders.
bool loadFieldFile(SupportMemberFieldTable& table) { return table.loadFields(); }
constexpr FieldLoader kFieldLoaders[] = {&loadFieldFile};

// Every child element is read as a slot, whatever its name. A position outside the grid is
// dropped, and of two slots for one cell the later one stands.
SupportMemberField readSupportMemberField(const tinyxml2::XMLElement* element) {
    SupportMemberField field;
    field.supportMember = findSupportTag(XmlElementUtil::getString(element, "SupportTag", ""));
    for (const tinyxml2::XMLElement* slot = element->FirstChildElement(); slot != nullptr;
         slot = slot->NextSiblingElement()) {
        const int32_t x = XmlElementUtil::getInt(slot, "IndexX", 0);
        const int32_t y = XmlElementUtil::getInt(slot, "IndexY", 0);
        const int32_t fragment = findFragmentTag(XmlElementUtil::getString(slot, "FragmentBaseTag", ""));
        if (SupportMemberField::isCell(x, y))
            field.cell(x, y).fragment = fragment;
    }
    return field;
}

} // namespace

SupportMemberFieldTable* SupportMemberFieldTable::getInstance() { return g_fields.get(); }
SupportMemberFieldTable* SupportMemberFieldTable::findInstance() { return g_fields.peek(); }
void SupportMemberFieldTable::release() { g_fields.release(); }

bool SupportMemberFieldTable::load() {
    for (FieldLoader loader : kFieldLoaders)
        if (!loader(*this))
            return false;
    return true;
}

bool SupportMemberFieldTable::loadFields() {
    FileXmlLoader loader;
    loader.loadEncoded(kFile);
    // The old fields go before the text is checked, so a failed load leaves the table empty, and a
    // second load does not add to the first.
    m_fields.clear();
    const ByteBuffer* text = loader.textBuffer();
    ambrix::AXXMLDocument document;
    // The null test has to come first, since the parse reads through text. The buffer comes from
    // loader, which stays in scope until parsing is done.
    if (text == nullptr || document.parseMemory(text->data(), text->size()) != ambrix::AX_XML_SUCCESS) {
        noteDataFileProblem(kFile, text == nullptr ? "the file could not be read" : document.describeError());
        return false;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    // A document without a root element counts as loaded, with no fields.
    if (root == nullptr)
        return true;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement())
        m_fields.push_back(readSupportMemberField(element));
    return true;
}

// If the file lists a member twice, the first field wins. The range test comes first, so a field
// whose supportMember lies outside the range is never returned. The pointer is good only until the
// next loadFields, which clears m_fields.
const SupportMemberField* SupportMemberFieldTable::findField(int32_t supportMember) const {
    if (supportMember < 0 || supportMember >= kSupportMemberCount)
        return nullptr;
    for (const SupportMemberField& field : m_fields)
        if (field.supportMember == supportMember)
            return &field;
    return nullptr;
}
