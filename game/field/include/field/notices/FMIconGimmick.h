// An icon above a field gimmick: its panes of one icon kind, a pulsing value for the gimmick's
// look, and the visibility its owner asked for with the last position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "camera/UtilBlink.h"
#include "field/notices/FMAdvertise.h"
#include "field/notices/FMIconPane.h"
#include "vxgl/math/Vector.h"

class FMIconGimmick : public FMAdvertise {
public:
    explicit FMIconGimmick(ambrix::AXLayout* layout = nullptr) : FMAdvertise(layout) {}

    // Kind -1 releases the panes; another kind makes new panes, shown and started.
    void setIcon(int32_t kind, const std::string& paneName);
    // Steps the pulse; with panes, steps them and shows them as the last position asked.
    void update(float dt);
    void setPosition(const Vector3& screenPosition, bool visible);
    Vector3 getPanePosition() const;
    void close(int32_t value);
    bool isClosing() const;
    void releasePane() { m_pane.reset(); }  // the pane gives its copy back as it goes
    void setActive(bool value, bool force) override;

    // Closed by its owner; finished once the out animation has ended.
    bool isFinished() const { return m_closed && (!m_pane || m_pane->isOutDone() != 0); }
    UtilBlink<float>& getBlink() { return m_blink; }
    // Pulses 0 to 1 and back over the period, unless already pulsing.
    void startBlink(float period);
    // A steady 1.
    void stopBlink();
    bool isBlinking() const { return m_blinking; }
    FMIconPane* getPane() const { return m_pane.get(); }
    bool getWantVisible() const { return m_wantVisible; }

private:
    UtilBlink<float> m_blink;
    bool m_wantVisible = true;
    bool m_closed = false;
    bool m_blinking = false;
    std::unique_ptr<FMIconPane> m_pane;
};
