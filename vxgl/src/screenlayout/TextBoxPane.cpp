// Text storage of text box panes.
#include "screenlayout/TextBoxPane.h"

#include "screenlayout/LayoutUtils.h"

namespace vxgl::scl {

bool CTextBoxPane::prepareContainers(prvt::CMemoryAllocatorRes* resource, uint32_t childCapacity,
                                     uint32_t bindingCapacity) {
    m_text.setAllocator(resource);
    return CPaneBase::prepareContainers(resource, childCapacity, bindingCapacity);
}

void CTextBoxPane::setText(const char16_t* text, uint32_t count) {
    uint32_t length = 0;
    if (text != nullptr)
        while (length < count && text[length] != 0)
            ++length;
    if (length == 0) {
        m_text.clear();
        return;
    }
    assignUnitString(&m_text, text, length);
}

const char16_t* CTextBoxPane::getText() const {
    return m_text.isEmpty() ? u"" : reinterpret_cast<const char16_t*>(m_text.data());
}

} // namespace vxgl::scl
