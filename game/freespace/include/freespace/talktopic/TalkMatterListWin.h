// The table chat's talk-topic list: the offered topics in a scrolling list of row layouts, five
// rows at a time. Resting the cursor on a topic marks it read; a blocked topic is drawn grey and
// cannot be decided; deciding one marks it used. The list plays its rows' out animations before
// it reports finished, after a decision or a cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/UtilMode.h"
#include "freespace/screen/FSPadConStrID.h"

struct TalkMatterRecord;

namespace ambrix {
class AXLayoutList;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace freespace {

class TalkMatterListWin {
public:
    static constexpr const char* kItemLayoutName = "17_tablechat_03_SL";
    static constexpr const char* kViewLayoutName = "17_tablechat_03_VL";
    static constexpr int32_t kVisibleRows = 5;
    // The longest name the grey form holds: its 256-byte buffer less the two colour tags and the
    // terminator.
    static constexpr size_t kGreyNameBytes = 243;
    static constexpr int32_t kTextMove = 0x40003E;
    static constexpr int32_t kTextDecide = 0x40003F;
    static constexpr int32_t kTextCancel = 0x400040;
    enum Mode : int32_t {
        kOpen = 0,
        kOpening = 1,
        kChoosing = 2,
        kClosingDecided = 3,
        kClosedDecided = 4,
        kClosingCancelled = 5,
        kClosedCancelled = 6,
    };

    TalkMatterListWin() = default;
    ~TalkMatterListWin() { destroy(); }
    TalkMatterListWin(const TalkMatterListWin&) = delete;
    TalkMatterListWin& operator=(const TalkMatterListWin&) = delete;

    void init();
    // Loads both layouts, makes the list and the pad, collects the offered topics and fills the
    // rows.
    void build();
    // Shows the two panes as the list's scroll bar when more than five topics are listed, else
    // hides them.
    void attachScrollBar(vxgl::scl::CPaneBase* base, vxgl::scl::CPaneBase* slider);
    void input(float dt);
    void animate(float dt);
    void draw();
    void destroy();

    // The topic under the cursor; null without a list or topics.
    const TalkMatterRecord* getSelectedTopic() const;
    bool isDecided() const { return m_decided; }
    bool isCancelled() const { return m_cancelled; }
    bool isFinished() const { return m_finished; }
    bool isAnimating() const;

    // The grey form of a blocked topic's name: "<CLGY>" name "<CLNR>", the name cut to at most
    // kGreyNameBytes bytes on a UTF-8 character boundary.
    static std::string greyName(const char* name);

    int32_t getMode() const { return m_modes != nullptr ? m_modes->currentMode() : -1; }
    int32_t getSelectedItem() const { return m_selected; }
    int32_t getHighlightedSlot() const { return m_highlighted; }
    const std::vector<const TalkMatterRecord*>& getTopics() const { return m_topics; }
    ambrix::AXLayoutList* getList() const { return m_list; }
    FSPadConStrID* getPad() const { return m_pad; }
    // The slot layout showing the list row (0 the topmost); null outside the rows.
    ambrix::AXLayout* getRowLayout(int32_t row) const;

private:
    void enterOpen() { playOpen(); }
    int32_t updateOpen(float);
    void enterNothing() {}
    int32_t updateOpening(float);
    int32_t updateChoosing(float) { return 0; }
    void enterClosing() { playClose(); }
    int32_t updateClosingDecided(float);
    int32_t updateClosingCancelled(float);
    int32_t updateClosed(float);

    void setupPad();
    void createAnimators();
    void buildRows();
    void setTop(int32_t top);
    void refreshRows();
    void refreshRow(int32_t row);
    void select(int32_t item);
    void decide();
    void playOpen();
    void playClose();
    void markSelectedRead();
    int32_t slotCount() const;

    UtilMode<TalkMatterListWin>* m_modes = nullptr;
    ambrix::AXLayout* m_itemLayout = nullptr;
    ambrix::AXLayout* m_viewLayout = nullptr;
    ambrix::AXLayoutList* m_list = nullptr;
    // One entry per row slot, by slot index.
    std::vector<vxgl::scl::CAnimatorBase*> m_textIn;
    std::vector<vxgl::scl::CAnimatorBase*> m_textOut;
    std::vector<vxgl::scl::CAnimatorBase*> m_hilight;
    std::vector<const TalkMatterRecord*> m_topics;
    bool m_decided = false;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_shown = false;
    int32_t m_selected = 0;
    int32_t m_highlighted = 0;
    FSPadConStrID* m_pad = nullptr;
    int32_t m_lastPadResult = -1;
};

} // namespace freespace
