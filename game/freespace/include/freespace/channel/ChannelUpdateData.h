// How a chat channel is refreshed, by kind: read from an element's "trigger" attribute (a
// "CHANNEL_UPDATE_" name) and, for the local kind, its field map in "up0". Each kind answers
// itself to its own query (asGlobal, asLocal, ...) and null to the others. No kind has a refresh
// step yet: onUpdate does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

class ChannelUpdateData_CHANNEL_UPDATE_NONE;
class ChannelUpdateData_CHANNEL_UPDATE_GLOBAL;
class ChannelUpdateData_CHANNEL_UPDATE_PRIVATE;
class ChannelUpdateData_CHANNEL_UPDATE_SCHOOL;
class ChannelUpdateData_CHANNEL_UPDATE_TOWN;
class ChannelUpdateData_CHANNEL_UPDATE_LOCAL;

// Update kinds; their names are those of findChannelUpdateKind.
enum ChannelUpdateKind : int32_t {
    kChannelUpdateNone = -1,
    kChannelUpdateGlobal = 0,
    kChannelUpdatePrivate = 1,
    kChannelUpdateSchool = 2,
    kChannelUpdateTown = 3,
    kChannelUpdateLocal = 4,
};

class ChannelUpdateData {
public:
    virtual ~ChannelUpdateData() = default;
    ChannelUpdateData(const ChannelUpdateData&) = delete;
    ChannelUpdateData& operator=(const ChannelUpdateData&) = delete;

    // The kind the "trigger" attribute names, with its arguments read. An absent or unlisted
    // name builds the NONE kind, so this never answers null.
    static std::unique_ptr<ChannelUpdateData> create(const tinyxml2::XMLElement& element);

    // Reads the kind's arguments; answers 0.
    virtual int32_t readArguments(const tinyxml2::XMLElement& element);
    virtual ChannelUpdateData_CHANNEL_UPDATE_NONE* asNone() { return nullptr; }
    virtual ChannelUpdateData_CHANNEL_UPDATE_GLOBAL* asGlobal() { return nullptr; }
    virtual ChannelUpdateData_CHANNEL_UPDATE_PRIVATE* asPrivate() { return nullptr; }
    virtual ChannelUpdateData_CHANNEL_UPDATE_SCHOOL* asSchool() { return nullptr; }
    virtual ChannelUpdateData_CHANNEL_UPDATE_TOWN* asTown() { return nullptr; }
    virtual ChannelUpdateData_CHANNEL_UPDATE_LOCAL* asLocal() { return nullptr; }
    virtual void onUpdate() {}

    int32_t getKind() const { return m_kind; }

protected:
    explicit ChannelUpdateData(int32_t kind) : m_kind(kind) {}

private:
    int32_t m_kind;
};

class ChannelUpdateData_CHANNEL_UPDATE_NONE : public ChannelUpdateData {
public:
    ChannelUpdateData_CHANNEL_UPDATE_NONE() : ChannelUpdateData(kChannelUpdateNone) {}
    ChannelUpdateData_CHANNEL_UPDATE_NONE* asNone() override { return this; }
};

class ChannelUpdateData_CHANNEL_UPDATE_GLOBAL : public ChannelUpdateData {
public:
    ChannelUpdateData_CHANNEL_UPDATE_GLOBAL() : ChannelUpdateData(kChannelUpdateGlobal) {}
    ChannelUpdateData_CHANNEL_UPDATE_GLOBAL* asGlobal() override { return this; }
};

class ChannelUpdateData_CHANNEL_UPDATE_PRIVATE : public ChannelUpdateData {
public:
    ChannelUpdateData_CHANNEL_UPDATE_PRIVATE() : ChannelUpdateData(kChannelUpdatePrivate) {}
    ChannelUpdateData_CHANNEL_UPDATE_PRIVATE* asPrivate() override { return this; }
};

// Carries a text that nothing fills yet.
class ChannelUpdateData_CHANNEL_UPDATE_SCHOOL : public ChannelUpdateData {
public:
    ChannelUpdateData_CHANNEL_UPDATE_SCHOOL() : ChannelUpdateData(kChannelUpdateSchool) {}
    ChannelUpdateData_CHANNEL_UPDATE_SCHOOL* asSchool() override { return this; }

    const std::string& getText() const { return m_text; }

private:
    std::string m_text;
};

class ChannelUpdateData_CHANNEL_UPDATE_TOWN : public ChannelUpdateData {
public:
    ChannelUpdateData_CHANNEL_UPDATE_TOWN() : ChannelUpdateData(kChannelUpdateTown) {}
    ChannelUpdateData_CHANNEL_UPDATE_TOWN* asTown() override { return this; }
};

// Bound to one field map: the "FIELDMAP_" tag in "up0" (-1 when absent or unlisted).
class ChannelUpdateData_CHANNEL_UPDATE_LOCAL : public ChannelUpdateData {
public:
    ChannelUpdateData_CHANNEL_UPDATE_LOCAL() : ChannelUpdateData(kChannelUpdateLocal) {}
    ChannelUpdateData_CHANNEL_UPDATE_LOCAL* asLocal() override { return this; }
    int32_t readArguments(const tinyxml2::XMLElement& element) override;

    bool isFieldMap(int32_t index) const { return index == m_fieldMap; }
    int32_t getFieldMap() const { return m_fieldMap; }

private:
    int32_t m_fieldMap = -1;
};
