// Helpers every field script may use. Loaded and run once at start, so these functions live in
// the root table for the whole run.

// Degrees per radian and back, as the field code converts angles.
const DEG_PER_RAD = 57.29578;

function radToDeg(radians) { return radians * DEG_PER_RAD; }
function degToRad(degrees) { return degrees / DEG_PER_RAD; }

// Distance on the ground plane between two SQ.Vector3 values.
function distanceXZ(a, b) {
    local dx = SQ.getXByVector3(b) - SQ.getXByVector3(a);
    local dz = SQ.getZByVector3(b) - SQ.getZByVector3(a);
    return sqrt(dx * dx + dz * dz);
}

// Event arguments travel in hundredths.
function toEventArg(value) { return (value * 100.0).tointeger(); }

// Writes the words of an array into the program macro buffer from index on; answers the index
// after the last word written.
function macroPut(index, words) {
    foreach (word in words) {
        SQ.copyProgramMacro(word, index);
        ++index;
    }
    return index;
}
