// The non-template halves of the record-list walk.
#include "data/records/XmlRecordList.h"

namespace xmlrecords {

// The count takes in every child node, text and comments too, so it is an upper limit for the
// child elements: two elements and a comment give 3. Without a root the answer is null and the
// count 0.
const tinyxml2::XMLElement* rootElement(const tinyxml2::XMLDocument& document, size_t* childCount) {
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    size_t count = 0;
    if (root != nullptr) {
        for (const tinyxml2::XMLNode* node = root->FirstChild(); node != nullptr; node = node->NextSibling())
            ++count;
    }
    if (childCount != nullptr)
        *childCount = count;
    return root;
}

void applyBindings(ambrix::AXXmlLoader& loader, void* record, const tinyxml2::XMLElement* element,
                   const tinyxml2::XMLDocument& document) {
    for (XmlFieldBinding& binding : loader.bindings()) {
        // One set of bindings serves all records, so each is pointed at this record before it
        // reads.
        binding.setTarget(record);
        binding.read(element, &document);
    }
}

} // namespace xmlrecords
