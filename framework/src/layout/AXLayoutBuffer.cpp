// The cloned-pane pool of a layout handle.
#include "ambrix/layout/AXLayoutBuffer.h"

#include "screenlayout/PaneBase.h"

namespace ambrix {

void AXLayoutBuffer::addClone(vxgl::scl::CPaneBase* source, vxgl::scl::CPaneBase* clone) {
    for (SourceRecord& record : m_sources)
        if (record.source == source) {
            record.clones.push_back(CloneEntry{clone, true});
            return;
        }
    m_sources.push_back(SourceRecord{source, {CloneEntry{clone, true}}});
}

vxgl::scl::CPaneBase* AXLayoutBuffer::acquire(vxgl::scl::CPaneBase* source) {
    for (SourceRecord& record : m_sources) {
        if (record.source != source)
            continue;
        // Only the first record of a source is looked at.
        for (CloneEntry& entry : record.clones)
            if (!entry.inUse) {
                entry.inUse = true;
                return entry.clone;
            }
        return nullptr;
    }
    return nullptr;
}

bool AXLayoutBuffer::release(vxgl::scl::CPaneBase* clone) {
    if (clone == nullptr)
        return false;
    for (SourceRecord& record : m_sources)
        for (CloneEntry& entry : record.clones)
            if (entry.clone == clone) {
                clone->setVisible(false);
                entry.inUse = false;
                return true;
            }
    return false;
}

} // namespace ambrix
