// UI scenes: loading the scene file, per-frame steps.
#include "ui/UIDataBase.h"

#include "ambrix/AXXMLDocument.h"

UIDataBase::UIDataBase() = default;
UIDataBase::~UIDataBase() = default;

void UIDataBase::reset() {
    m_document.reset();
    m_path.clear();
}

bool UIDataBase::load(const char* path) {
    reset();
    if (path == nullptr)
        return false;
    auto document = std::make_unique<ambrix::AXXMLDocument>();
    if (document->loadFile(path) != 0)
        return false;
    m_document = std::move(document);
    m_path = path;
    return true;
}

void UIDataBase::update(float) { ++m_updates; }

void UIDataBase::render(int32_t, int32_t) { ++m_renders; }
