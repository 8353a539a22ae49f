// The UI scene's node tree.
#include "ui/UINode.h"

#include <cstdio>
#include <cstring>

#include <tinyxml2.h>

std::unique_ptr<UINode> UINode::fromElement(const tinyxml2::XMLElement& element) {
    const char* named = element.Attribute("name");
    std::string name = named != nullptr ? named : element.Name();
    std::unique_ptr<UINode> node;
    if (std::strcmp(element.Name(), "image") == 0)
        node = std::make_unique<UIImage>(std::move(name));
    else if (std::strcmp(element.Name(), "text") == 0)
        node = std::make_unique<UIText>(std::move(name));
    else
        node = std::make_unique<UINode>(std::move(name));
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
        node->addChild(fromElement(*child));
    return node;
}

UINode* UINode::addChild(std::unique_ptr<UINode> child) {
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

UINode* UINode::findDescendant(const std::string& name) {
    for (const std::unique_ptr<UINode>& child : m_children) {
        if (child->m_name == name)
            return child.get();
        if (UINode* found = child->findDescendant(name))
            return found;
    }
    return nullptr;
}

UINode* UINode::find(const std::string& path) {
    UINode* node = this;
    size_t start = 0;
    while (node != nullptr && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        node = part.empty() ? nullptr : node->findDescendant(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return node;
}

void UIText::setNumber(int32_t value, bool isSigned) {
    char text[16];
    std::snprintf(text, sizeof(text), isSigned ? "%+d" : "%d", value);
    setText(text);
}
