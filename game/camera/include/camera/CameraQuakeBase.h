// The base of a camera shake: a pattern from the shake data file (CameraQuakePattern) or a
// parameter shake built channel by channel by event commands (CameraQuakeParam). Once a frame the
// camera updates its current shake and lets it fill the shake block its controller adds to the view.
#pragma once

#include <cstdint>

#include "camera/CameraShakeBlock.h"

enum CameraQuakeKind : int32_t {
    CAMERA_QUAKE_KIND_PATTERN = 0,
    CAMERA_QUAKE_KIND_PARAM = 1,
};

class CameraQuakeBase {
public:
    explicit CameraQuakeBase(int32_t kind) : m_kind(kind) {}
    virtual ~CameraQuakeBase() = default;
    CameraQuakeBase(const CameraQuakeBase&) = delete;
    CameraQuakeBase& operator=(const CameraQuakeBase&) = delete;

    virtual void update(float dt) {}
    // Sets the block to this frame's offsets.
    virtual void fillShakeBlock(CameraShakeBlock& block) {}
    virtual void stop() {}
    virtual void setActive(bool value) { m_active = value; }
    virtual bool isActive() { return m_active; }
    virtual int32_t getKind() { return m_kind; }

protected:
    bool m_active = false;
    int32_t m_kind;
};
