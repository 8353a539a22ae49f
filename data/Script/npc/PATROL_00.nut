// A townsperson who walks back and forth between the entry and exit points of its marker: each
// time it has arrived, it sets the other point as its goal (state 0 heading out, 1 heading back).

local chara = SQ.getActiveChara();

if (chara.isArrivedDestination()) {
    local out = chara.getState() == 0;
    chara.setObjectivePointInPath(out ? chara.getOutPosition() : chara.getInPosition());
    chara.setMotionNo(MOTION_WALK, -1, 0.3, 1.0, true, false);
    chara.setState(out ? 1 : 0);
}
