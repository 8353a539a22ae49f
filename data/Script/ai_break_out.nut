// AI of a field enemy breaking away from the field: it turns from the player, runs to an escape
// point behind it and fades out on the way (state 10 once under way).

local chara = SQ.getActiveChara();

if (chara.getState() != 10) {
    local here = chara.getPosition();
    local target = chara.getPositionToPlayerEscape(90.0);
    local speed = chara.getMoveSpeed();
    chara.moveRotationY(radToDeg(SQ.getDirY(here, target)), 0.2);
    if (speed > 0.0)
        chara.movePosition(target, distanceXZ(here, target) / speed);
    chara.setMotionNo(MOTION_RUN, -1, 0.2, 1.0, true, false);
    chara.setAlpha(0.0, 1.0, 0);
    chara.setState(10);
}
