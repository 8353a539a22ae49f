// Interface of a settings profile: typed reads and writes of section/key values, loaded from and
// saved to a settings file.
#pragma once

#include <cstdint>

namespace ambrix {

class IAppProfile {
public:
    virtual ~IAppProfile() = default;
    // Replaces the contents by the file's; answers 0 when the file has no sections.
    virtual int load() = 0;
    // Writes every key back to the file; failures are ignored.
    virtual void save() = 0;
    // Forgets every section and key.
    virtual void clear() = 0;
    // Reads a key as a decimal integer; a missing key is inserted with the default first.
    virtual int32_t getInt(const char* section, const char* key, int32_t defaultValue) = 0;
    // Reads a key; a missing key is inserted with the default, and the default itself answered.
    virtual const char* getString(const char* section, const char* key,
                                  const char* defaultValue) = 0;
    virtual void setInt(const char* section, const char* key, int32_t value) = 0;
    // Does nothing when any argument is null.
    virtual void setString(const char* section, const char* key, const char* value) = 0;
};

} // namespace ambrix
