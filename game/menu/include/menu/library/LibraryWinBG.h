// The library's background window: it owns the one screen layout "21_database" that every other
// library window finds its panes and animations in, steps it every frame and draws it. Its own in
// and out animations bring the whole screen in and take it away.
#pragma once

#include "menu/library/LibraryWinBase.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CPaneBase;
}

class LibraryWinBG final : public LibraryWinBase {
public:
    static constexpr const char* kLayoutName = "21_database";

    LibraryWinBG();
    ~LibraryWinBG() override;

    int32_t initialize() override;
    int32_t finalize() override { return 0; }
    bool update(float dt) override;
    bool draw() override;
    void open() override;
    void close() override;
    bool isAnimating() const override;
    // Shows or hides the pane "base"; the visible byte is not kept.
    void setVisible(bool visible) override;

    // The shared layout; null when none could be made.
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CPaneBase* m_base = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
};
