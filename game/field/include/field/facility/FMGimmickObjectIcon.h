// A gimmick's icon object: an emotion icon the advertise core shows above the gimmick, visible
// while the player is within the type's icon distance (any distance when the type has none) and
// the gimmick is active; while a numbered event runs, the gimmick manager's icon flag decides.
#pragma once

#include "field/gimmick/FMIGimmickObject.h"

class FMGimmickBase;

class FMGimmickObjectIcon final : public FMIGimmickObject {
public:
    explicit FMGimmickObjectIcon(FMGimmickBase& gimmick) : m_gimmick(gimmick) {}
    ~FMGimmickObjectIcon() override;

    void create() override;
    void release() override;
    void rebuild(int) override;
    void update(float dt) override;
    void setVisible(bool visible) override;

    // Whether the icon shows: distance and range in field units (a negative range: any distance).
    static bool decideVisible(float distance, float range, bool gimmickActive, bool numberedEvent,
                              bool showInEvent);

private:
    FMGimmickBase& m_gimmick;
};
