// AI of a waiting field enemy, run once per think step for the character whose script is
// active. States: 0 start, 1 idle, 2 noticed the player, 3 strolling to a spot near home; 4 (the
// tracking script's noticing, left when the player went out of sight) starts over.

local chara = SQ.getActiveChara();
local player = SQ.getPlayer();
local state = chara.getState();

if (state == 0 || state == 4) {
    chara.setMotionNo(MOTION_F_WAIT, -1, 0.3, 1.0, true, false);
    chara.setTimer(chara.getWaitTime());
    chara.setState(1);
} else if (state == 1 || state == 3) {
    if (chara.isRangeIn(player.getPosition())) {
        // Turn to the player, show the exclamation and hand over to the chase.
        local heading = SQ.getDirY(chara.getPosition(), player.getPosition());
        chara.moveRotationY(radToDeg(heading), 0.2);
        chara.setEmotionIcon(EMOTION_ICON_EXCLAMATION);
        chara.setMotionNo(MOTION_F_WAIT, -1, 0.1, 1.5, true, true);
        chara.setThinkState(THINK_STATE_JOIN);
        chara.setState(2);
    } else if (state == 1 && chara.getTimer() <= 0.0) {
        local target = chara.getRandomRangePosition();
        local heading = SQ.getDirY(chara.getPosition(), target);
        chara.moveRotationY(radToDeg(heading), 0.3);
        chara.setCustomPos(target);
        chara.movePosition(target, distanceXZ(chara.getPosition(), target) / chara.getMoveSpeed());
        chara.setMotionNo(MOTION_WALK, -1, 0.3, 1.0, true, false);
        chara.setState(3);
    } else if (state == 3 && distanceXZ(chara.getPosition(), chara.getCustomPos()) < 1.0) {
        chara.setMotionNo(MOTION_F_WAIT, -1, 0.3, 1.0, true, false);
        chara.setTimer(chara.getWaitTime());
        chara.setState(1);
    }
}
