// The settings file: loaded from disk, then read at the paths the game and services use.
#include "common/settings.h"
#include "fuzz/fuzz_support.h"

using namespace sicbo;

// Writes the input to a scratch file and loads it into a fresh Settings, so nothing carries over
// between runs. A refused file ends the run; an accepted one is read through each getter at every
// listed path and then written to.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzz::ScratchDir() / "sicbo.json").string();
    fuzz::WriteFile(path, fuzz::AsText(data, size));
    Settings settings;
    if (!settings.Load(path)) return 0;
    // Besides real paths, the list has an empty one, ones with empty parts, and "server", a parent
    // of others.
    static const char* const kPaths[] = {"gameserver.port",
                                         "gameserver.host",
                                         "client.dataDir",
                                         "client.logActive",
                                         "server.api.port",
                                         "server.game.round.bettingSeconds",
                                         "",
                                         ".",
                                         "a..b",
                                         "server"};
    for (const char* p : kPaths) {
        (void)settings.GetString(p, "x");
        (void)settings.GetInt(p, 1);
        (void)settings.GetDouble(p, 1.0);
        (void)settings.GetBool(p, false);
        (void)settings.Get(p).dump();
    }
    settings.Set("server.api.port", 1);
    return 0;
}
