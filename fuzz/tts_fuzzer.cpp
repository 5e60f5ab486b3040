// The dealer voice's request checks and the game's reading of its answers: the input is sent
// as a request target to TtsService::Handle (the synthesizer stands in with a fixed clip, so
// only the checks, the pacing and the cache run), and read as an answer by ReadMpegAudio.
// Every answer must be 200 audio, or an error status with a JSON body; an MPEG stream read
// must hold whole frames whose length adds up.
#include <cstdlib>
#include <span>
#include <string>

#include "common/json_record.h"
#include "common/mpeg_audio.h"
#include "server/tts/tts_service.h"

using namespace sicbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static server::tts::TtsService service([] {
        server::tts::TtsOptions options;
        options.cacheEntries = 16;
        options.perAddress = {};
        options.synthesize = [](const std::string&, const std::string& text, std::string*) {
            return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>(text.begin(), text.end()));
        };
        return options;
    }());
    const std::string input(reinterpret_cast<const char*>(data), size);
    server::HttpRequest request;
    request.method = "GET";
    request.target = input.rfind('/', 0) == 0 ? input : "/translate_tts?" + input;
    request.peer = "127.0.0.1";
    const server::HttpResponse answer = service.Handle(request);
    if (answer.status == 200) {
        if (answer.contentType != "audio/mpeg") std::abort();
    } else if (answer.status < 400 || answer.status > 599 || !json::Parse(answer.body)) {
        std::abort();
    }

    if (auto audio = ReadMpegAudio(std::span(data, size))) {
        if (audio->frames == 0 || audio->sampleRate < 8000 || audio->sampleRate > 48000 || audio->samples <= 0)
            std::abort();
    }
    return 0;
}
