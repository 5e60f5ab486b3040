// The profile store's file: read on first use, then written and read back; what was read must
// survive the round trip unchanged.
#include <cmath>
#include <cstdlib>

#include "engine/prefs.h"
#include "fuzz/fuzz_support.h"

using engine::PlayerPrefs;

// Each input becomes the store's file, and a few keys are read through each getter, whatever type
// the file gave them. Three values are then kept, the store is saved and reloaded, and the same
// values must come back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        sicbo::fuzz::QuietLog();
        return (sicbo::fuzz::ScratchDir() / "prefs.json").string();
    }();
    sicbo::fuzz::WriteFile(path, sicbo::fuzz::AsText(data, size));
    PlayerPrefs::SetStoragePath(path);
    static const char* const kKeys[] = {"balance", "level", "name", "", "sound"};
    for (const char* k : kKeys) {
        (void)PlayerPrefs::HasKey(k);
        (void)PlayerPrefs::GetString(k);
        (void)PlayerPrefs::GetInt(k);
        (void)PlayerPrefs::GetFloat(k);
    }
    // The same fallbacks are used before and after the reload, so a missing key compares equal.
    std::string name = PlayerPrefs::GetString("name", "none");
    int level = PlayerPrefs::GetInt("level", -7);
    float sound = PlayerPrefs::GetFloat("sound", -7.0f);
    if (!PlayerPrefs::Save()) std::abort();
    PlayerPrefs::Reload();
    if (PlayerPrefs::GetString("name", "none") != name || PlayerPrefs::GetInt("level", -7) != level) std::abort();
    float again = PlayerPrefs::GetFloat("sound", -7.0f);
    // NaN never equals itself, so two NaN readings are accepted as unchanged.
    if (!(again == sound || (std::isnan(again) && std::isnan(sound)))) std::abort();
    return 0;
}
