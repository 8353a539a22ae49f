// The list window of the free-time movie app on the layout "23_moviechannel": the movie titles
// three to a page with a highlighted row, a page indicator of dots, and a strip of page pictures
// that scrolls up or down when the cursor changes page (wrapping between the first and last
// entries). The app feeds it its cursor moves, starts the movie of the current entry on decide and
// closes it on cancel; getResult answers the closing result once the closing animation is over.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class MovieChannelList {
public:
    static constexpr int32_t kRowsPerPage = 3;
    static constexpr int32_t kPageDotCount = 8;
    static constexpr int32_t kFirstTitleText = 0x1D0001;

    struct Entry {
        int32_t titleText;
        int32_t movie;
        int32_t flag;
    };
    // The animation isAnimating watches.
    enum AnimKind : int32_t {
        kAnimNone = 0,
        kAnimOpen = 1,
        kAnimClose = 2,
        kAnimScrollUp = 3,
        kAnimScrollDown = 4
    };

    MovieChannelList() = default;
    ~MovieChannelList();
    MovieChannelList(const MovieChannelList&) = delete;
    MovieChannelList& operator=(const MovieChannelList&) = delete;

    void load();
    void update(float dt);
    void draw();
    void open();
    void close(uint8_t result);
    // Jumps a running page scroll to its end.
    void finishScroll();
    bool isAnimating() const;
    // 0 while the watched animation plays, else the result close stored.
    uint8_t getResult() const;
    int32_t currentMovie() const;
    // Moves to entry index (outside the list: nothing changes); with animate, a change of page
    // scrolls the page pictures.
    void moveCursor(int32_t index, bool animate);

    // The pages whose pictures the three picture panes show after a scroll from oldPage to
    // newPage: [0] the old page, the new page in [2] (forward) or [1] (backward), and in the
    // remaining pane the page beyond the old one, wrapping at the ends of the list.
    static std::array<int32_t, 3> scrollPages(int32_t oldPage, int32_t newPage, bool forward,
                                              int32_t pageCount);

    const std::vector<Entry>& getEntries() const { return m_entries; }
    int32_t getCursor() const { return m_cursor; }
    int32_t getRow() const { return m_row; }
    int32_t getPage() const { return m_page; }
    int32_t getPageCount() const { return m_pageCount; }
    int32_t getAnimKind() const { return m_animKind; }
    bool isOpen() const { return m_isOpen != 0; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    // The pages the three picture panes show (-1 before any was set).
    const std::array<int32_t, 3>& getShownPages() const { return m_shownPages; }

private:
    enum Anim : int32_t {
        kBgIn,
        kBgOut,
        kListBgIn,
        kListArrow,
        kScrollUp,
        kScrollDown,
        kListBgOut,
        kAnimCount,
    };

    void setPageImages(int32_t newPage, bool forward);
    void showPagePicture(int32_t pane, int32_t page);

    ambrix::AXLayout* m_layout = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, kAnimCount> m_anims{};
    vxgl::scl::CPaneBase* m_pageNumberPane = nullptr;
    vxgl::scl::CPaneBase* m_pageCountPane = nullptr;
    std::array<vxgl::scl::CPaneBase*, kPageDotCount> m_dotsOn{};
    std::array<vxgl::scl::CPaneBase*, kPageDotCount> m_dotsOff{};
    std::array<vxgl::scl::CPaneBase*, kRowsPerPage> m_highlights{};
    std::array<vxgl::scl::CPaneBase*, kRowsPerPage> m_titlePanes{};
    std::array<vxgl::scl::CPaneBase*, kRowsPerPage> m_imagePanes{};
    std::array<int32_t, 3> m_shownPages{-1, -1, -1};
    uint8_t m_result = 0;
    uint8_t m_isOpen = 0;
    uint8_t m_arrowStarted = 0;
    std::vector<Entry> m_entries;
    int32_t m_cursor = 0;
    int32_t m_row = 0;
    int32_t m_page = 0;
    int32_t m_pageCount = 0;
    int32_t m_animKind = kAnimNone;
};
