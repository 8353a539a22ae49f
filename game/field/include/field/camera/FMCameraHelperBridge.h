// The running field as the conversation camera sees it: the world's events, contrast, characters,
// collision and close-up lists. The controller it drives comes through the field's camera services.
#pragma once

#include <cstdint>

#include "field/camera/FMCameraHelper.h"

// What the conversation camera asks of the field world.
class FMCameraHelperBridge final : public FMCameraHelperHost {
public:
    bool isEventPending() const override;
    void startContrast(int32_t mode, float seconds) override;
    bool isContrastBusy() override;
    int32_t getContrastMode() const override;
    Vector3 getPlayerJoint() const override;
    Vector3 getPartnerJoint(int32_t partner) const override;
    void setPlayerTalkCamera(bool on) override;
    void setPlayerVisible(bool visible) override;
    bool castRay(const Vector3& from, const Vector3& direction, float length, uint32_t mask) override;
    void setCameraReturnFlag(bool on) override;
    void setCloseUp(bool closeUp) override;
};
