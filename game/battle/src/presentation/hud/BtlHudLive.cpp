// The commentary window.
#include "battle/presentation/hud/BtlHudLive.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "battle/presentation/hud/BtlHudLayouts.h"
#include "battle/presentation/BattleView.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "battle/presentation/live/BtlLiveData.h"
#include "data/battle/SupportMember.h"
#include "data/text/TextTable.h"
#include "data/sound/VoiceRequest.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextBoxPane.h"
#include "screenlayout/TextFormat.h"

namespace {

// Characters of a UTF-8 text (continuation bytes are not counted).
int32_t countUtf8Characters(const std::string& text) {
    int32_t n = 0;
    // UTF-8 continuation bytes start with the bits 10, so masking with 0xC0 leaves 0x80: the pair
    // C3 A9 counts once, through its first byte.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Takes the tag overhead off the character count, so that markup inside a line does not widen the
// window.
int32_t visibleCharacters(const std::string& line) {
    return countUtf8Characters(line) - ambrix::countTagOverhead(line.c_str());
}

// One separator serves the whole text: ^00 goes before a line feed, and a line feed before <CR>.
// Any other separator present stays in the line as ordinary characters. An empty text gives one
// empty line, and a separator at the end adds an empty line after it.
void splitLines(const std::string& text, std::vector<std::string>& out) {
    std::string separator = "<CR>";
    if (text.find('\n') != std::string::npos)
        separator = "\n";
    if (text.find("^00") != std::string::npos)
        separator = "^00";
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        if (at == std::string::npos) {
            out.push_back(text.substr(from));
            return;
        }
        out.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

// Clamping before the cast keeps large sizes from wrapping: 40000 becomes 32767 instead of a
// negative number.
int16_t toPaneSize(float value) { return int16_t(std::clamp(int32_t(value), -32768, 32767)); }

} // namespace

BtlHudLive::BtlHudLive(BattleView* battle) : BtlHud(0), m_battle(battle) {
    BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    m_layout = hud != nullptr ? hud->getLayout(kLayout) : nullptr;
    if (m_layout == nullptr)
        return;
    m_root = m_layout->findPane("Root_btl_live");
    m_base = m_layout->findPane("btl_live_txt_base");
    m_text = m_layout->findPane("Txt_live_com");
    m_facePane = m_layout->findPane("Tex_live_face");
    m_in = m_layout->createAnimator("Tag_battle_live_in");
    btlhud::setVisible(m_root, false);
}

BtlHudLive::~BtlHudLive() { close(nullptr); }

void BtlHudLive::close(BtlHudMgr*) {
    setRequested(false);
    hide(0.0f);
}

void BtlHudLive::show(float) { btlhud::setVisible(m_root, true); }

void BtlHudLive::hide(float) { btlhud::setVisible(m_root, false); }

// Face, text and window size are set before the window is shown, so the in-animation starts with
// the finished content. isShowing then reports true for as long as that animation plays.
void BtlHudLive::showLine(const BtlLiveLine& line) {
    setFace(line.charaId, line.face);
    setText(line.textId);
    playVoice(line.voiceNo);
    show(0.0f);
    btlhud::playOnce(m_in);
}

bool BtlHudLive::isShowing() const { return btlhud::isPlaying(m_in); }

void BtlHudLive::reset() {
    m_textId = -1;
    m_voiceNo = -1;
    m_charaId = -1;
    m_face = -1;
    btlhud::stop(m_in);
    hide(0.0f);
}

// The ids are stored before the lookup, so they change even when the character is no support
// member; the picture then stays as it was.
void BtlHudLive::setFace(int32_t charaId, int32_t face) {
    m_charaId = charaId;
    m_face = face;
    const int32_t support = SupportMember::findByChara(charaId);
    if (support < 0)
        return;
    // Four faces per support member after the list's first twelve pictures.
    btlhud::setStageTexture(m_facePane, 0,
                            btlhud::findListTexture(m_layout, "battle_live_icon", face + support * 4 + 12));
}

void BtlHudLive::setText(int32_t textId) {
    // The id has to be stored before fitWindow runs, because that reads the text again through
    // m_textId.
    m_textId = textId;
    ambrix::setPaneText(m_text, TextTable::getText(textId), true);
    fitWindow();
}

void BtlHudLive::playVoice(int32_t voiceNo) {
    m_voiceNo = voiceNo;
    // A negative number stands for a line without a voice; it is stored but nothing is played.
    if (voiceNo >= 0)
        SoundUtil::playVoiceAuto(voiceNo);
}

// Reports the longest line's length and the rows needed after wrapping. Either output may be null.
// A null text is measured like an empty one, giving 0 columns and 1 row.
void BtlHudLive::measureText(const char* text, int32_t* columns, int32_t* rows) {
    std::vector<std::string> lines;
    splitLines(text != nullptr ? text : "", lines);
    int32_t cols = 0;
    int32_t count = int32_t(lines.size());
    for (const std::string& line : lines) {
        const int32_t length = visibleCharacters(line);
        cols = std::max(cols, length);
        // A line longer than the window wraps onto further rows.
        if (length > kMaxColumns)
            count += (length - 1) / kMaxColumns;
    }
    if (columns != nullptr)
        *columns = cols;
    if (rows != nullptr)
        *rows = count;
}

// Sizes the text pane and its base to the current text, then shifts the base and root. Positions
// are set from constants rather than added to the old ones, so repeated calls do not drift.
void BtlHudLive::fitWindow() {
    std::string text;
    TextTable::copyText(m_textId, text);
    int32_t cols = 0;
    int32_t rows = 0;
    measureText(text.c_str(), &cols, &rows);
    // At least one column and one row remain for an empty text, and longer texts stop at the
    // window's limits, which keeps both shifts below from going negative.
    cols = std::clamp(cols, 1, kMaxColumns);
    rows = std::clamp(rows, 1, kMaxRows);
    if (m_text == nullptr)
        return;
    vxgl::scl::S_TEXT_ATTRIBUTES attributes;
    m_text->getTextAttributes(&attributes);
    const float sx = attributes.scaleX;
    const float sy = attributes.scaleY;
    const int32_t charW = int32_t(48.0f * sx);
    const int32_t spaceX = int32_t(float(attributes.charSpacing) * sx);
    const int32_t spaceY = int32_t(float(attributes.lineSpacing) * sy);
    // Each part is cut to whole units before adding: with scale 0.5 and spacing 5 this is 24 + 2 =
    // 26.
    const int32_t pitchX = charW + spaceX;
    // The row pitch is taken from the character width as well.
    const int32_t pitchY = charW + spaceY;
    const float g = kLayoutScale;
    m_text->setSize(toPaneSize(float(cols * pitchX) + 8.0f * g), toPaneSize(float(rows * pitchY) + 145.0f * g));
    // The text box draws into targets of its box's size: it lays its text out again at the new one.
    if (vxgl::scl::CTextBoxPane* box = vxgl::scl::CTextBoxPane::asTextBoxPane(m_text))
        box->layoutText();
    if (m_base != nullptr)
        m_base->setSize(toPaneSize(float(cols * pitchX) + 208.0f * g),
                        toPaneSize(float(rows * pitchY) + 205.0f * g));
    // A narrower or shorter window moves by the columns and rows it lacks.
    const int32_t shiftX = (kMaxColumns - cols) * pitchX;
    const int32_t shiftY = (kMaxRows - rows) * pitchY;
    if (m_base != nullptr) {
        vxgl::scl::S_FLOAT_VECTOR4 at = m_base->getPosition();
        at.x = float(int32_t(0.0f * g - float(shiftX)));
        // Vertically the base moves by only half of the missing height, while the horizontal shift
        // is applied in full, to the left here and to the right on the root.
        at.y = float(int32_t(-40.0f * g - float(shiftY / 2)));
        m_base->setPosition(at);
    }
    if (m_root != nullptr) {
        vxgl::scl::S_FLOAT_VECTOR4 at = m_root->getPosition();
        at.x = float(int32_t(0.0f * g + float(shiftX)));
        m_root->setPosition(at);
    }
}
