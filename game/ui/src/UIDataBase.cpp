// UI scenes: loading the scene file, per-frame steps.
#include "ui/UIDataBase.h"

#include <tinyxml2.h>

#include "ambrix/AXXMLDocument.h"

namespace {

constexpr const char* kRootName = "root";

} // namespace

UIDataBase::UIDataBase() : m_root(std::make_unique<UINode>(kRootName)) {}
UIDataBase::~UIDataBase() = default;

void UIDataBase::reset() {
    m_document.reset();
    m_path.clear();
    m_root = std::make_unique<UINode>(kRootName);
}

bool UIDataBase::load(const char* path) {
    reset();
    if (path == nullptr)
        return false;
    auto document = std::make_unique<ambrix::AXXMLDocument>();
    if (document->loadFile(path) != 0)
        return false;
    if (const tinyxml2::XMLElement* top = document->RootElement())
        for (const tinyxml2::XMLElement* child = top->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement())
            m_root->addChild(UINode::fromElement(*child));
    m_document = std::move(document);
    m_path = path;
    return true;
}

UIImage* UIDataBase::findImage(const std::string& path) {
    UINode* node = m_root->find(path);
    return node != nullptr && node->getKind() == UINode::KIND_IMAGE ? static_cast<UIImage*>(node) : nullptr;
}

UIText* UIDataBase::findText(const std::string& path) {
    UINode* node = m_root->find(path);
    return node != nullptr && node->getKind() == UINode::KIND_TEXT ? static_cast<UIText*>(node) : nullptr;
}

void UIDataBase::update(float) { ++m_updates; }

void UIDataBase::render(int32_t, int32_t) {
    if (m_root->isVisible())
        ++m_renders;
}
