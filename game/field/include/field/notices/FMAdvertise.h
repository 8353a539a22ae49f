// The base of the field icons: the element's value and active byte and the layout of the
// advertise core in which the icon's panes are made (not owned).
#pragma once

#include <cstdint>

namespace ambrix {
class AXLayout;
}

class FMAdvertise {
public:
    explicit FMAdvertise(ambrix::AXLayout* layout = nullptr) : m_layout(layout) {}
    virtual ~FMAdvertise() = default;
    FMAdvertise(const FMAdvertise&) = delete;
    FMAdvertise& operator=(const FMAdvertise&) = delete;

    virtual bool isActive() const { return m_active; }
    virtual void setActive(bool value, bool force) { m_active = value; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }

protected:
    void storeActive(bool value) { m_active = value; }

private:
    int32_t m_value = 0;
    bool m_active = true;
    ambrix::AXLayout* m_layout;
};
