// A library content page over the shared layout "21_database": its in animation opens it forwards
// and closes it backwards, and a page with a tab row owns the row's strip, made by initialize and
// stepped with the page's input and update. The page draws nothing itself: the background window
// updates and draws the layout.
#pragma once

#include <memory>

#include "menu/library/LibraryPageWindow.h"
#include "menu/library/LibraryTabStrip.h"

namespace ambrix {
class AXLayout;
}

class LibraryLayoutPage : public LibraryPageWindow {
public:
    static constexpr int32_t kNoTabs = -1;

    // tabPage: the layout page number of the page's tab row, kNoTabs for a page without one.
    LibraryLayoutPage(ambrix::AXLayout* layout, const char* pageIn, int32_t tabPage);
    ~LibraryLayoutPage() override;

    int32_t initialize() override;
    int32_t finalize() override;
    void updateInput(float dt) override;
    bool update(float dt) override;
    bool draw() override { return true; }
    void open() override { openWithAnimation(m_pageIn); }
    void close() override { closeWithAnimation(m_pageIn); }
    bool isAnimating() const override { return isPlaying(m_pageIn); }
    // Stores the flag and switches the tab row's L1/R1 change with it.
    void setActive(bool active) override;

    int32_t getTab() const override { return m_tabStrip != nullptr ? m_tabStrip->getTab() : 0; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    LibraryTabStrip* getTabStrip() const { return m_tabStrip.get(); }

protected:
    ambrix::AXLayout* m_layout;
    vxgl::scl::CAnimatorBase* m_pageIn = nullptr;
    std::unique_ptr<LibraryTabStrip> m_tabStrip;

private:
    int32_t m_tabPage;
};
