// A pane that shows a text. The text arrives as 16-bit units (the framework's text setters
// convert the game's UTF-8 texts and their inline tags); the pane keeps it, up to the first 0
// unit, until the next text. Laying it out and drawing it come with the text renderer.
#pragma once

#include "screenlayout/BasicPanes.h"

namespace vxgl::scl {

class CTextBoxPane final : public CBlendedPane {
public:
    CTextBoxPane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world, Matrix4* local,
                 bool growable, CLayout* layout)
        : CBlendedPane(owner, name, KIND_TEXT_BOX, world, local, growable, 1, layout) {}
    ~CTextBoxPane() override { m_text.release(); }

    bool supportsAnimationGroup(int32_t part, int32_t group) const override {
        return part == 0 && ((group >= 0 && group <= 2) || group == 6);
    }
    // count units, stored up to the first 0 unit; null clears the text.
    void setText(const char16_t* text, uint32_t count) override;
    const char16_t* getText() const override;
    bool prepareContainers(prvt::CMemoryAllocatorRes* resource, uint32_t childCapacity,
                           uint32_t bindingCapacity) override;

private:
    prvt::S_SCL_ARRAY_EX<uint16_t> m_text;
};

} // namespace vxgl::scl
