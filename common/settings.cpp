/*
 * Holds settings as one JSON tree and answers lookups by dotted path. Load replaces the tree, Set
 * edits it in place, and Get walks down it one key at a time. The typed getters build on Get and
 * return the caller's fallback when the value found has another type. Global loads the shared
 * instance on first use, so SICBO_SETTINGS must be set before that.
 */
#include "common/settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace sicbo {
namespace {
// A static null lets Get return a reference even when nothing is found. Callers cannot tell an
// absent key from an explicit null.
const json::Json& NullJson() {
    static const json::Json n;
    return n;
}
}  // namespace

bool Settings::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = json::Parse(ss.str());
    if (!j || !j->is_object()) {
        std::cerr << "settings: " << path << " is not a JSON object; using defaults\n";
        return false;
    }
    // The new tree is not merged with the old one, so earlier Set overrides are lost. Every
    // failure returns before this point and leaves both members as they were.
    root_ = std::move(*j);
    loadedFrom_ = path;
    return true;
}

std::string Settings::DefaultPath() {
    // An empty variable counts as unset. A named file is not checked for existence, so a wrong
    // name makes Load fail instead of trying the other places.
    if (const char* env = std::getenv("SICBO_SETTINGS"); env && *env) return env;
    std::filesystem::path src = std::filesystem::path(SICBO_SOURCE_DIR) / "config" / "sicbo.json";
    if (std::filesystem::exists(src)) return src.string();
    return "config/sicbo.json";
}

Settings& Settings::Global() {
    static Settings s = [] {
        Settings loaded;
        // The result is ignored: after a failed load the tree stays an empty object and lookups
        // give fallbacks.
        loaded.Load(DefaultPath());
        return loaded;
    }();
    return s;
}

// The reference may point into the tree, so do not keep it across a Load or Set.
const json::Json& Settings::Get(std::string_view path) const {
    const json::Json* node = &root_;
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string key(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!node->is_object()) return NullJson();
        auto it = node->find(key);
        if (it == node->end()) return NullJson();
        node = &*it;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return *node;
}

std::string Settings::GetString(std::string_view path, std::string_view fallback) const {
    const auto& v = Get(path);
    return v.is_string() ? v.get<std::string>() : std::string(fallback);
}
int64_t Settings::GetInt(std::string_view path, int64_t fallback) const {
    const auto& v = Get(path);
    // A number written as 8080.0 is a float to the parser and gives the fallback.
    if (!v.is_number_integer()) return fallback;
    if (!json::NumberFits<int64_t>(v)) {
        // Past 2^63 - 1 the value would read as a negative number.
        std::cerr << "settings: " << path << " is out of range; using the default\n";
        return fallback;
    }
    return v.get<int64_t>();
}
double Settings::GetDouble(std::string_view path, double fallback) const {
    const auto& v = Get(path);
    // Whole numbers are accepted too, so 2 reads as 2.0.
    return v.is_number() ? v.get<double>() : fallback;
}
bool Settings::GetBool(std::string_view path, bool fallback) const {
    const auto& v = Get(path);
    return v.is_boolean() ? v.get<bool>() : fallback;
}

void Settings::Set(std::string_view path, json::Json value) {
    json::Json* node = &root_;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        std::string key(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        // A plain value in the way is discarded: setting "game.port" while "game" is 5 turns
        // "game" into an object holding only "port".
        if (!node->is_object()) *node = json::Json::object();
        if (dot == std::string_view::npos) {
            (*node)[key] = std::move(value);
            return;
        }
        // A missing key is created here as null, which the next turn makes an object.
        node = &(*node)[key];
        start = dot + 1;
    }
}

}  // namespace sicbo
