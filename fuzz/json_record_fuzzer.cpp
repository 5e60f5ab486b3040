// The JSON records: sicbo::json::Parse with its depth bound, and every record of the game
// server's and the web API's protocols read from the text, written and read back.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "fuzz/records.h"
#include "webapi/text_forms.h"

using namespace sicbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::AsText(data, size);
    auto parsed = json::Parse(text);
    if (parsed && json::NestingDepth(text, json::kMaxJsonDepth) > json::kMaxJsonDepth) std::abort();
    if (parsed) {
        // What was accepted can be written out and read again (the log lines do this).
        std::string dumped = parsed->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!json::Parse(dumped)) std::abort();
    }
    fuzz::ReadEveryRequestRecord(text);
    fuzz::ReadEveryResponseRecord(text);
    fuzz::ReadEveryWebRecord(text);
    // The text forms of the web protocol read the same outside bytes.
    (void)webapi::ParseInt64(text);
    if (auto decoded = webapi::PercentDecode(text)) {
        if (webapi::PercentDecode(webapi::PercentEncode(*decoded)) != decoded) std::abort();
    }
    return 0;
}
