// The tone-map parameter block of the framework: the white value the tone-map shader accessory
// maps to full brightness, with a flag telling the accessory that it has to upload it again.
// Game thread only.
#pragma once

namespace vxgl {

class CToneMapParameter {
public:
    float getWhite() const { return m_white; }
    // Sets the changed flag only when the value differs.
    void setWhite(float white) {
        if (white != m_white) {
            m_white = white;
            m_changed = true;
        }
    }
    bool isChanged() const { return m_changed; }
    void clearChanged() { m_changed = false; }

private:
    float m_white = 1.0f;
    bool m_changed = false;
};

// The framework's one block.
CToneMapParameter& getToneMapParameter();

} // namespace vxgl
