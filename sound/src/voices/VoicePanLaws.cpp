// Pan laws of the voice outputs: equal-power sine/cosine pans over the front pair, the front-back
// axis between the front speakers and the surround pair, and the spread toward the centre.
#include "vxsl/voices/VoicePanLaws.h"

#include <cmath>

#include "platform/audio/AudioFormat.h"

namespace {

// Turns a pan position, a stereo-field position or a speaker mask into a row of output gains: one
// per main speaker plus a left and a right send. Positions run from -1 to 1 and are mapped to
// angles between 0 and a quarter turn, so paired sine and cosine gains have squares that add up to
// one and loudness holds while a voice moves. The positional pans set the front speakers
// themselves and share one helper for the rest of the row.
constexpr float kQuarterPi = 0.78539816f;
constexpr float kHalfPi = 1.5707963f;

// The back half of every positional pan: surround pair by φ, rear pair silent.
void fillPanBack(VoicePanRow& row, float theta, float phi, float lfeLevel) {
    row.main[kMainLowFrequency] = lfeLevel;
    row.main[kMainSurroundLeft] = std::sin(phi) * std::cos(theta);
    row.main[kMainSurroundRight] = std::sin(phi) * std::sin(theta);
    row.main[kMainRearLeft] = 0.0f;
    row.main[kMainRearRight] = 0.0f;
    // The sends follow theta alone, so moving a voice from front to back leaves them unchanged.
    row.sendLeft = std::cos(theta);
    row.sendRight = std::sin(theta);
}

} // namespace

// A pan of -1 gives theta 0, all left; 0 gives an eighth turn, about 0.707 on both sides. Nothing
// clamps pan, and beyond ±1 one gain turns negative.
VoicePanRow voicePan(float pan) {
    VoicePanRow row;
    const float theta = (pan + 1.0f) * kQuarterPi;
    row.main[kMainFrontLeft] = std::cos(theta);
    row.main[kMainFrontRight] = std::sin(theta);
    row.sendLeft = std::cos(theta);
    row.sendRight = std::sin(theta);
    return row;
}

// With y at -1 phi is 0 and the front speakers carry everything; at 1 the surround pair does.
VoicePanRow voicePositionalPan(float x, float y, bool centre, float lfeLevel) {
    VoicePanRow row;
    const float theta = (x + 1.0f) * kQuarterPi;
    const float phi = (y + 1.0f) * kQuarterPi;
    if (centre) {
        if (x > 0.0f) {
            row.main[kMainFrontRight] = std::sin(x * kHalfPi) * std::cos(phi);
            row.main[kMainFrontCentre] = std::cos(x * kHalfPi) * std::cos(phi);
        } else {
            // Left of the middle the pan runs between left and centre: x = -1 gives psi 0, all
            // left, and x = 0 gives a quarter turn, all centre.
            const float psi = (x + 1.0f) * kHalfPi;
            row.main[kMainFrontLeft] = std::cos(psi) * std::cos(phi);
            row.main[kMainFrontCentre] = std::sin(psi) * std::cos(phi);
        }
    } else {
        row.main[kMainFrontLeft] = std::cos(theta) * std::cos(phi);
        row.main[kMainFrontRight] = std::sin(theta) * std::cos(phi);
    }
    fillPanBack(row, theta, phi, lfeLevel);
    return row;
}

// Crossfades by power between the plain left-right pan, weighted by cos² of sigma, and the pan
// through the centre, weighted by sin². A spread of 1 or more equals voicePositionalPan with
// centre set.
VoicePanRow voicePositionalPanSpread(float x, float y, float spread, float lfeLevel) {
    if (spread <= 0.0f)
        return voicePositionalPan(x, y, false, lfeLevel);
    VoicePanRow row;
    const float theta = (x + 1.0f) * kQuarterPi;
    const float phi = (y + 1.0f) * kQuarterPi;
    const float sigma = spread * kHalfPi;
    const float cosPhi = std::cos(phi);
    if (x > 0.0f) {
        const float e = std::cos(x * kHalfPi) * cosPhi;
        const float f = std::sin(x * kHalfPi);
        if (spread >= 1.0f) {
            row.main[kMainFrontRight] = f * cosPhi;
            row.main[kMainFrontCentre] = e;
        } else {
            row.main[kMainFrontLeft] = cosPhi * std::cos(theta) * std::cos(sigma);
            row.main[kMainFrontRight] = cosPhi * std::sqrt(std::pow(std::sin(sigma) * f, 2.0f) +
                                                           std::pow(std::cos(sigma) * std::sin(theta), 2.0f));
            row.main[kMainFrontCentre] = e * std::sin(sigma);
        }
    } else {
        const float psi = (x + 1.0f) * kHalfPi;
        if (spread >= 1.0f) {
            row.main[kMainFrontLeft] = std::cos(psi) * cosPhi;
            row.main[kMainFrontCentre] = std::sin(psi) * cosPhi;
        } else {
            row.main[kMainFrontRight] = cosPhi * std::sin(theta) * std::cos(sigma);
            row.main[kMainFrontCentre] = std::sin(psi) * cosPhi * std::sin(sigma);
            // Both pans feed this speaker, so their powers are summed under the root. For x = 0, y
            // = -1, spread 0.5: left and right 0.5, centre 0.707, squares adding up to 1.
            row.main[kMainFrontLeft] = cosPhi * std::sqrt(std::pow(std::sin(sigma) * std::cos(psi), 2.0f) +
                                                          std::pow(std::cos(sigma) * std::cos(theta), 2.0f));
        }
    }
    fillPanBack(row, theta, phi, lfeLevel);
    return row;
}

// Accepts zero or exactly one speaker flag; for other masks it returns false and leaves *row
// untouched.
bool voiceMonoPlacement(uint32_t mask, float lfeLevel, VoicePanRow* row) {
    using namespace platform;
    VoicePanRow r;
    switch (mask) {
    case 0:
        r = voicePan(0.0f);
        break;
    case SPEAKER_FRONT_LEFT:
        r.main[kMainFrontLeft] = 1.0f, r.sendLeft = 1.0f;
        break;
    case SPEAKER_FRONT_RIGHT:
        r.main[kMainFrontRight] = 1.0f, r.sendRight = 1.0f;
        break;
    case SPEAKER_FRONT_CENTER:
        r.main[kMainFrontCentre] = 1.0f;
        r.sendLeft = r.sendRight = kVoiceHalfPower;
        break;
    case SPEAKER_LOW_FREQUENCY:
        r.main[kMainLowFrequency] = lfeLevel;
        break;
    case SPEAKER_BACK_LEFT:
        r.main[kMainRearLeft] = 1.0f, r.sendLeft = 1.0f;
        break;
    case SPEAKER_BACK_RIGHT:
        r.main[kMainRearRight] = 1.0f, r.sendRight = 1.0f;
        break;
    case SPEAKER_SIDE_LEFT:
        r.main[kMainSurroundLeft] = 1.0f, r.sendLeft = 1.0f;
        break;
    case SPEAKER_SIDE_RIGHT:
        r.main[kMainSurroundRight] = 1.0f, r.sendRight = 1.0f;
        break;
    default:
        return false;
    }
    *row = r;
    return true;
}
