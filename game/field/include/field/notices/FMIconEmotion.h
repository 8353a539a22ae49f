// An icon above a field character (talk, exclamation, question, gathering, map change) or the
// player's access icon: its panes of one icon kind, shown while the character is near enough to
// the player, visible in the last frame and no event runs, and placed above the character's
// projected point. Without a target the icon is placed and shown by its owner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "field/notices/FMAdvertise.h"
#include "field/notices/FMIconPane.h"
#include "field/notices/FMIconTarget.h"
#include "vxgl/math/Vector.h"

class FMIconEmotion : public FMAdvertise {
public:
    // How far from the player a character's icon shows, and an enemy's.
    static constexpr float kShowDistance = 2000.0f;
    static constexpr float kEnemyShowDistance = 1000.0f;

    explicit FMIconEmotion(ambrix::AXLayout* layout = nullptr) : FMAdvertise(layout) {}

    // Kind -1 releases the panes; another kind (or no panes yet) makes new panes, shown and
    // started; the kind already shown keeps its panes as they are. style is not used.
    void setIcon(int32_t kind, FMIconTarget* target, const std::string& paneName, int32_t style);
    // Decides the visibility from the target and the lead character the player moves (no
    // decision without either), then steps the panes.
    void update(float dt, const FMIconTarget* lead);
    // The projected point above the target; characters other than the player get their offsets.
    void updatePosition(const Vector3& screenPosition);
    // The point the icon takes for a projected point (screen pixels, y down).
    Vector3 placeAbove(const Vector3& screenPosition) const;
    void close(int32_t value);
    bool isClosing() const;
    void releasePane() { m_pane.reset(); }  // the pane gives its copy back as it goes
    // With panes, their visibility follows when the icon was active or force is set.
    void setActive(bool value, bool force) override;
    // Out of sight whatever its activity while an event or a talk holds the screen, where a place
    // left from before (frozen under an event, over the person talked to) would sit over their
    // windows; let go, the panes show again as they would have.
    void setOutOfSight(bool value);

    FMIconTarget* getTarget() const { return m_target; }
    void setTarget(FMIconTarget* target) { m_target = target; }
    FMIconPane* getPane() const { return m_pane.get(); }
    // The panes' kind, -1 without panes.
    int32_t getKind() const { return m_pane ? m_pane->getKind() : -1; }

    // ---- as the advertise core keeps its icons ----
    // setIcon under the pane name, remembering the character id the icon belongs to.
    void setKind(int32_t kind, const std::string& prefix, int32_t ownerCharaId);
    // Closes the icon; it has finished once its out animation has ended.
    void hideAndRemove() { close(1); }
    bool isFinished() const;
    void setActive(bool active) { setActive(active, false); }
    bool isActive() const override { return FMAdvertise::isActive(); }
    void setLayoutPosition(const Vector3& position);
    const Vector3& getLayoutPosition() const { return m_position; }
    const std::string& getPrefix() const { return m_paneName; }
    int32_t getOwnerCharaId() const { return m_owner; }
    bool isShown() const { return m_pane && m_pane->isShown(); }
    bool isInPlaying() const { return m_pane && m_pane->isInPlaying(); }
    bool isOutPlaying() const { return m_pane && m_pane->isOutPlaying(); }

private:
    FMIconTarget* m_target = nullptr;
    std::unique_ptr<FMIconPane> m_pane;
    std::string m_paneName;
    int32_t m_owner = -1;
    bool m_closed = false;
    bool m_outOfSight = false;
    bool m_shownBeforeOutOfSight = false;  // the panes' visibility to come back to
    Vector3 m_position{0.0f, 0.0f, 0.0f};
};
