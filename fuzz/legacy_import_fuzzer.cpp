// The first-run import of an earlier edition's shared-preferences XML file.
#include <cstdlib>

#include "common/settings.h"
#include "fuzz/fuzz_support.h"
#include "player/game_var.h"
#include "player/local_player.h"

using namespace sicbo;

// Each input is stored as prefs.xml under a scratch root that the settings name as
// client.legacyPrefsRoot, then imported into LocalPlayer; the import must succeed and leave sane
// values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz::QuietLog();
        auto root = fuzz::ScratchDir() / "legacy";
        std::filesystem::create_directories(root / "game" / "shared_prefs");
        Settings::Global().Set("client.legacyPrefsRoot", root.string());
        return true;
    }();
    (void)ready;
    fuzz::WriteFile(fuzz::ScratchDir() / "legacy" / "game" / "shared_prefs" / "prefs.xml", fuzz::AsText(data, size));
    // These are static and outlive a run, so they are reset before each import; a value from an
    // earlier input cannot then decide the check.
    LocalPlayer::balance = 10000;
    LocalPlayer::level = 1;
    if (!LocalPlayer::ReadAndroidSharedPreferences("game", "prefs")) std::abort();
    if (LocalPlayer::balance < 0 || LocalPlayer::level < 1) std::abort();
    return 0;
}
