// The pool of a layout handle's cloned panes: which copies were made from which source pane and
// whether each is lent out, so a screen can reuse a hidden copy instead of cloning again. The
// pool holds no references: the handle keeps the copies (they belong to its layout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vxgl::scl {
class CPaneBase;
}

namespace ambrix {

class AXLayout;

class AXLayoutBuffer {
public:
    explicit AXLayoutBuffer(AXLayout* owner) : m_owner(owner) {}
    virtual ~AXLayoutBuffer() = default;
    AXLayoutBuffer(const AXLayoutBuffer&) = delete;
    AXLayoutBuffer& operator=(const AXLayoutBuffer&) = delete;

    AXLayout* getOwner() const { return m_owner; }
    // Records a fresh copy of source, in use (a null copy is recorded too).
    void addClone(vxgl::scl::CPaneBase* source, vxgl::scl::CPaneBase* clone);
    // The first free copy of source, now in use; null when none is free or source has no record.
    vxgl::scl::CPaneBase* acquire(vxgl::scl::CPaneBase* source);
    // Hides the copy and marks it free; false for null or a pane the pool does not hold.
    bool release(vxgl::scl::CPaneBase* clone);
    size_t getSourceCount() const { return m_sources.size(); }

private:
    struct CloneEntry {
        vxgl::scl::CPaneBase* clone;
        bool inUse;
    };
    struct SourceRecord {
        vxgl::scl::CPaneBase* source;
        std::vector<CloneEntry> clones;
    };

    AXLayout* m_owner;
    std::vector<SourceRecord> m_sources;
};

} // namespace ambrix
