// The scrolling rows the library's two lists share: a row template and a list area loaded by
// name, the list that copies the template once per slot, and per slot one animator of each of the
// list's row animations. The template's own root stays hidden; only its copies show.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
}

class LibraryRowList {
public:
    LibraryRowList() = default;
    ~LibraryRowList() { release(); }
    LibraryRowList(const LibraryRowList&) = delete;
    LibraryRowList& operator=(const LibraryRowList&) = delete;

    void load(const char* rowLayout, const char* areaLayout, std::initializer_list<const char*> animations);
    // Gives back the animators, the list and both layouts; harmless twice.
    void release();

    ambrix::AXLayoutList* getList() const { return m_list; }
    int32_t slotCount() const;
    // The row layout shown at a row; null outside the rows.
    ambrix::AXLayout* rowLayout(int32_t row) const;
    vxgl::scl::CAnimatorBase* animator(int32_t slot, int32_t animation) const;
    bool anyPlaying(int32_t slot, std::initializer_list<int32_t> animations) const;
    // The slot whose row, among the first `rows` rows, shows item; -1 when none does.
    int32_t findSlotShowing(int32_t item, int32_t rows) const;
    // Shows the root of every slot below count and hides the others.
    void showSlots(int32_t count);
    // Both layouts, then the rows.
    void update(float dt);
    void draw();

private:
    ambrix::AXLayout* m_itemLayout = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayoutList* m_list = nullptr;
    std::vector<std::vector<vxgl::scl::CAnimatorBase*>> m_animators;  // [animation][slot]
};
