// The player brain's movement modes: the real world's (walking and running) and the Awakened one
// of the other world (walking, running, jumping, falling and the wand action). The brain calls the
// mode's step from its control and the post-step from its update.
#pragma once

#include "field/brain/FMBrainUser.h"

class FMBrainUser::UserModeBase {
public:
    UserModeBase() = default;
    virtual ~UserModeBase() = default;
    UserModeBase(const UserModeBase&) = delete;
    UserModeBase& operator=(const UserModeBase&) = delete;

    virtual bool step(FMBrainUser& brain, float dt, float cameraYaw) {
        (void)brain;
        (void)dt;
        (void)cameraYaw;
        return false;
    }
    virtual bool postStep(FMBrainUser& brain, float dt) {
        (void)brain;
        (void)dt;
        return false;
    }
};

class FMBrainUser::UserModeRealWorld final : public UserModeBase {
public:
    // Turns the owner's ground following on, ends any wand action and the jump, lets the player
    // turn the field camera and puts the owner's body in the player's collision group.
    explicit UserModeRealWorld(FMBrainUser& brain);
    bool step(FMBrainUser& brain, float dt, float cameraYaw) override;
    // The movers and the swing blend; true.
    bool postStep(FMBrainUser& brain, float dt) override;
};

class FMBrainUser::UserModeAwakened final : public UserModeBase {
public:
    explicit UserModeAwakened(FMBrainUser& brain);
    bool step(FMBrainUser& brain, float dt, float cameraYaw) override;
    // Nothing (false) while a numbered event runs or the event state is in front.
    bool postStep(FMBrainUser& brain, float dt) override;
};
