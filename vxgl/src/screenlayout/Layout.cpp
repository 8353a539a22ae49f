// The layout object: panes, animation tags and animators.
#include "screenlayout/Layout.h"

#include <cstring>

#include "screenlayout/TextBoxPane.h"

namespace vxgl::scl {

CLayout::CLayout(const char* name, const S_SCL_LAYOUT_DEFINITION& definition)
    : m_name(name != nullptr ? name : ""), m_tags(definition.animationTags) {
    m_panes.reserve(definition.panes.size());
    for (const S_SCL_PANE_DEFINITION& pane : definition.panes) {
        std::unique_ptr<CPaneBase> made;
        if (pane.kind == CPaneBase::KIND_TEXT_BOX)
            made = std::make_unique<CTextBoxPane>(pane.name.c_str());
        else
            made = std::make_unique<CPaneBase>(pane.name.c_str(), pane.kind);
        made->setVisible(!pane.hidden);
        m_panes.push_back(std::move(made));
    }
}

CLayout::~CLayout() = default;

CPaneBase* CLayout::getPane(int32_t index) const {
    return index >= 0 && index < getPaneCount() ? m_panes[size_t(index)].get() : nullptr;
}

CPaneBase* CLayout::findPaneByName(const char* name) const {
    if (name == nullptr)
        return nullptr;
    for (const std::unique_ptr<CPaneBase>& pane : m_panes)
        if (std::strcmp(pane->getName(), name) == 0)
            return pane.get();
    return nullptr;
}

const char* CLayout::getAnimationTagName(int32_t index) const {
    return index >= 0 && index < getAnimationTagCount() ? m_tags[size_t(index)].name.c_str() : nullptr;
}

CAnimatorBase* CLayout::createAnimator(const char* tagName) {
    if (tagName == nullptr)
        return nullptr;
    for (const S_SCL_ANIMATION_TAG_DEFINITION& tag : m_tags) {
        if (tag.name != tagName)
            continue;
        std::vector<CPaneBase*> targets;
        for (const std::string& paneName : tag.panes)
            if (CPaneBase* pane = findPaneByName(paneName.c_str()))
                targets.push_back(pane);
        m_animators.push_back(
            std::make_unique<CAnimatorBase>(float(tag.startFrame), float(tag.endFrame), std::move(targets)));
        return m_animators.back().get();
    }
    return nullptr;
}

void CLayout::update(float dt) {
    for (const std::unique_ptr<CAnimatorBase>& animator : m_animators) {
        if (animator->testFlag(CAnimatorBase::kFlagFrameChanged))
            animator->apply();
        animator->step(dt);
    }
}

} // namespace vxgl::scl
