#pragma once
// The one settings file of the game and its services (config/sicbo.json by default).
// Values are looked up by dotted path ("game.port"); a missing or mistyped value yields
// the caller's default, so a partial file works. Environment SICBO_SETTINGS names another file.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_record.h"

namespace sicbo {

class Settings {
public:
    // Loads a file; on a missing or malformed file keeps built-in defaults and returns false.
    bool Load(const std::string& path);
    // Loads SICBO_SETTINGS, else <source>/config/sicbo.json, else ./config/sicbo.json.
    static Settings& Global();
    static std::string DefaultPath();

    std::string GetString(std::string_view path, std::string_view fallback) const;
    // A whole number beyond the 64-bit range gives the fallback (with a log line).
    int64_t GetInt(std::string_view path, int64_t fallback) const;
    double GetDouble(std::string_view path, double fallback) const;
    bool GetBool(std::string_view path, bool fallback) const;
    // The raw value at a path (null when absent), for lists and sections.
    const json::Json& Get(std::string_view path) const;

    // Tests and command lines override single values.
    void Set(std::string_view path, json::Json value);
    const std::string& loadedFrom() const { return loadedFrom_; }

private:
    json::Json root_ = json::Json::object();
    std::string loadedFrom_;
};

}  // namespace sicbo
