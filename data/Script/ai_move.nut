// AI of a chasing field enemy: heads for the player while the player stays within reach, gives
// up (brain state 2) once the player has left its largest range.

local chara = SQ.getActiveChara();
local player = SQ.getPlayer();
local target = player.getPosition();

if (!chara.isMaxRangeIn(target)) {
    chara.unsetEmotionIcon();
    chara.setThinkState(THINK_STATE_NORMAL);
    chara.setState(2);
} else {
    chara.setObjectivePointInPath(target);
    chara.moveRotationY(radToDeg(SQ.getDirY(chara.getPosition(), target)), 0.1);
    chara.setMotionNo(MOTION_RUN, -1, 0.2, 1.0, true, false);
}
