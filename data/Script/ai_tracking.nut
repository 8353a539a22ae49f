// AI of a field enemy that sees the player: runs at the player while the player stays inside the
// enemy's territory, and goes back to its own rounds (state 0 of its out-of-sight script) once the
// player has left it.
//
// An enemy that finds the player in its territory before it has taken a step of its rounds (state
// 0: just placed on the map, as when a saved game is loaded beside it or the map refills) first
// notices the player: it turns to the player, shows the exclamation and stands for a moment
// (state 4) before it runs, so that a player put down next to it sees it coming and can get away;
// then it runs as one on its rounds (state 1). An enemy already on its rounds (states 1 to 3) runs
// at once.

local kNoticeSeconds = 1.5;
local kNoticing = 4;

local chara = SQ.getActiveChara();
local player = SQ.getPlayer();
local target = player.getPosition();
local state = chara.getState();

if (!chara.isMaxRangeIn(target)) {
    chara.unsetEmotionIcon();
    chara.stopMovePosition();
    chara.setState(0);
} else if (state == 0) {
    local heading = SQ.getDirY(chara.getPosition(), target);
    chara.moveRotationY(radToDeg(heading), 0.2);
    chara.setEmotionIcon(EMOTION_ICON_EXCLAMATION);
    chara.setMotionNo(MOTION_F_WAIT, -1, 0.1, 1.5, true, true);
    chara.setTimer(kNoticeSeconds);
    chara.setState(kNoticing);
} else if (state == kNoticing && chara.getTimer() > 0.0) {
    chara.moveRotationY(radToDeg(SQ.getDirY(chara.getPosition(), target)), 0.1);
} else {
    if (state == kNoticing)
        chara.setState(1);
    local here = chara.getPosition();
    local speed = chara.getMoveSpeed();
    chara.moveRotationY(radToDeg(SQ.getDirY(here, target)), 0.1);
    if (speed > 0.0)
        chara.movePosition(target, distanceXZ(here, target) / speed);
    chara.setMotionNo(MOTION_RUN, -1, 0.2, 1.0, true, false);
}
