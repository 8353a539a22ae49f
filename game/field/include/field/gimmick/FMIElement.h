// The root of everything placed on the field that can be switched on and off and that follows the
// camera's distance: gimmicks and the field's icons.
#pragma once

#include <cstdint>

// Camera-range states of a placed element.
enum FMElementViewState : int32_t {
    FM_VIEW_UNDECIDED = 0,
    FM_VIEW_IN_VIEW = 1,
    FM_VIEW_CAMERA_NEAR = 2,
    FM_VIEW_BEYOND = 3,
};

class FMIElement {
public:
    virtual ~FMIElement() = default;
    virtual bool isActive() const = 0;
    // force pushes the flag to the element's visual even when it does not change.
    virtual void setActive(bool active, bool force) = 0;

    int32_t getViewState() const { return m_viewState; }

protected:
    int32_t m_viewState = FM_VIEW_UNDECIDED;
    bool m_isActive = true;
};
