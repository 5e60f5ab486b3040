// The first-run import of the balance and level an earlier edition kept in the platform's
// shared-preferences XML file.
#include <fstream>
#include <limits>
#include <string>

#include <pugixml.hpp>

#include "common/settings.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/stored_forms.h"

namespace sicbo {
namespace {

// A package or file name is one path component: never empty, no separators, no "..".
// The names come from settings, but nothing read from outside may steer the path elsewhere.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name == ".") return false;
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    return name.find("..") == std::string_view::npos;
}

std::string LegacyRoot() {
    std::string root = Settings::Global().GetString("client.legacyPrefsRoot", "/data/data/");
    if (!root.empty() && root.back() != '/') root += '/';
    return root;
}

}  // namespace

bool LocalPlayer::ReadAndroidSharedPreferences(std::string_view packageName, std::string_view xmlDataName) {
    if (!IsPlainName(packageName) || !IsPlainName(xmlDataName)) {
        GameVar::LogString("legacy preferences: refused the names \"" + std::string(packageName) + "\" / \"" +
                           std::string(xmlDataName) + "\" (not plain names)");
        return false;
    }
    const std::string path =
        LegacyRoot() + std::string(packageName) + "/shared_prefs/" + std::string(xmlDataName) + ".xml";
    std::ifstream file(path);
    if (!file) return false;  // nothing to carry over

    std::string text;
    for (std::string line; std::getline(file, line);) {
        text += line;
        text += '\n';
    }
    file.close();

    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_string(text.c_str());
    // The file may hold other keys (tokens of old sign-ins); log its size, not its content.
    GameVar::LogString("legacy preferences: " + path + ", " + std::to_string(text.size()) + " bytes");
    if (!parsed) {
        GameVar::LogString(std::string("legacy preferences: not XML (") + parsed.description() + "), nothing imported");
        return true;
    }

    for (pugi::xml_node child : doc.document_element().children()) {
        if (child.type() != pugi::node_element) continue;
        const pugi::xml_attribute nameAttr = child.attribute("name");
        const pugi::xml_attribute valueAttr = child.attribute("value");
        if (!nameAttr || !valueAttr) continue;
        const std::string key = nameAttr.value();
        const std::string value = valueAttr.value();
        if (key != "BALANCE" && key != "currentlevel") continue;

        const auto number = stored::ParseInt64(value);
        if (!number) {
            GameVar::LogString("legacy preferences: " + key + " is not a whole number, skipped");
            continue;
        }
        if (key == "BALANCE") {
            balance = *number;
        } else {
            // The earlier edition kept the level as a 32-bit <int>; a larger one is not its
            // file, and would overflow the level-progress arithmetic later.
            if (*number > std::numeric_limits<int32_t>::max() || *number < std::numeric_limits<int32_t>::min()) {
                GameVar::LogString("legacy preferences: currentlevel is out of range, skipped");
                continue;
            }
            level = *number;
        }
        GameVar::LogString(key + " is " + value);
    }
    return true;
}

}  // namespace sicbo
