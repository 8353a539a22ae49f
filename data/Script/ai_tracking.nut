// AI of a field enemy that sees the player: runs at the player while the player stays inside the
// enemy's territory, and goes back to its own rounds (state 0 of its out-of-sight script) once the
// player has left it.

local chara = SQ.getActiveChara();
local player = SQ.getPlayer();
local target = player.getPosition();

if (!chara.isMaxRangeIn(target)) {
    chara.unsetEmotionIcon();
    chara.stopMovePosition();
    chara.setState(0);
} else {
    local here = chara.getPosition();
    local speed = chara.getMoveSpeed();
    chara.moveRotationY(radToDeg(SQ.getDirY(here, target)), 0.1);
    if (speed > 0.0)
        chara.movePosition(target, distanceXZ(here, target) / speed);
    chara.setMotionNo(MOTION_RUN, -1, 0.2, 1.0, true, false);
}
