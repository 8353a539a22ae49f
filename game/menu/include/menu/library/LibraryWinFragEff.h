// The library's content window of the fragment effects category, over the shared layout "21_database".
// PENDING: the page itself is filled in with the library pages; until then it only keeps the
// entry it was asked to show and opens and closes at once.
#pragma once

#include "menu/library/LibraryPageWindow.h"

namespace ambrix {
class AXLayout;
}

class LibraryWinFragEff final : public LibraryPageWindow {
public:
    explicit LibraryWinFragEff(ambrix::AXLayout* layout) : m_layout(layout) {}

    int32_t initialize() override { return 0; }
    int32_t finalize() override { return 0; }
    bool update(float) override { return true; }
    bool draw() override { return true; }
    void open() override { openWithAnimation(nullptr); }
    void close() override { closeWithAnimation(nullptr); }

    void showEntry(int32_t entry) override { m_entry = entry; }
    int32_t getShownEntry() const { return m_entry; }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    ambrix::AXLayout* m_layout;
    int32_t m_entry = -1;
};
