// The table layout files: the hit-testing loader (parse and the table's rules) and the felt
// painter's reader of the same file.
#include "fuzz/fuzz_support.h"
#include "render/felt_layout_file.h"
#include "tablegui/layout_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        sicbo::fuzz::QuietLog();
        return true;
    }();
    (void)ready;
    std::string text(sicbo::fuzz::AsText(data, size));
    Zarnix::Scripts::FeltPose pose;
    auto load = Zarnix::Scripts::LoadLayoutText(text, pose, "fuzz");
    if (!load.ok() && load.error.empty()) std::abort();  // a refusal always says why
    (void)render::ParseFeltLayout(text, "fuzz");
    return 0;
}
