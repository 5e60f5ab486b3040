// The demo run as a player would start it (`sicbo --demo DIR`), offscreen on Mesa, and its
// screenshots read back: every stage drawn, the felt filling the betting view, the dice on
// the table showing what the log says was rolled, and the header's balance changing as the
// log says it did.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "player/csharp_extensions.h"
#include "render/batch2d.h"
#include "render/font.h"
#include "render/gpu_cache.h"
#include "render/image.h"
#include "render/render_context.h"
#include "render/renderer3d.h"
#include "render/text.h"
#include "picture_checks.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using render::Image;
using render::Rgba;

constexpr int kRounds = 3;

struct DemoRun {
    std::vector<json> shots;
    std::map<int, json> rounds;  // by round number
    json summary;
    std::string output;
    int exitCode = -1;
};

const DemoRun& Demo() {
    static const DemoRun run = [] {
        DemoRun r;
        const fs::path dir = fs::temp_directory_path() / ("sicbo-e2e-demo-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        const std::string command = std::string("LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_AUDIODRIVER=dummy \"") +
                                    SICBO_BIN + "\" --demo \"" + dir.string() + "\" --demo-rounds " +
                                    std::to_string(kRounds) + " --seed 7 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return r;
        char buffer[4096];
        std::string line;
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            r.output += buffer;
            line += buffer;
            if (line.empty() || line.back() != '\n') continue;
            if (line.front() == '{') {
                json j = json::parse(line, nullptr, false);
                if (j.contains("shot"))
                    r.shots.push_back(j);
                else if (j.contains("summary"))
                    r.summary = j["summary"];
                else if (j.contains("round"))
                    r.rounds[j["round"].get<int>()] = j;
            }
            line.clear();
        }
        const int status = ::pclose(pipe);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }();
    return run;
}

using sicbo::e2e::ReadPng;

std::vector<const json*> ShotsOf(const std::string& stage) {
    std::vector<const json*> out;
    for (const json& s : Demo().shots)
        if (s["shot"] == stage) out.push_back(&s);
    return out;
}

void EveryStageIsDrawnAndNotBlank() {
    for (const char* stage : {"splash", "home", "lobby", "betting", "dice", "payout"}) {
        const auto shots = ShotsOf(stage);
        ASSERT_FALSE(shots.empty()) << "no screenshot of " << stage;
        for (const json* shot : shots) {
            const Image img = ReadPng((*shot)["file"]);
            ASSERT_EQ(img.width(), 1280) << (*shot)["file"];
            ASSERT_EQ(img.height(), 720);
            // A frame of one colour (nothing drawn, or only the clear) has no spread.
            const sicbo::e2e::PictureSpread look = sicbo::e2e::SpreadOf(img);
            EXPECT_GE(look.colours, 8u) << stage << ": " << (*shot)["file"];
            EXPECT_GT(look.spread, 0.04) << stage << ": " << (*shot)["file"];
        }
    }
}

// The middle of the betting view is the felt: green, beside its labels and pictures.
void FeltGreenDominatesTheBettingView() {
    for (const json* shot : ShotsOf("betting")) {
        const double share = sicbo::e2e::FeltGreenShare(ReadPng((*shot)["file"]));
        EXPECT_GT(share, 0.5) << (*shot)["file"];
    }
}

// Pips on the top face of a die: the face is sampled on the 3 x 3 grid its pips sit on,
// through the corners of the face on the picture; a pip is much darker in green than the
// face between the pips (red and black pips both are).
int CountPips(const Image& img, const json& quad) {
    std::array<glm::vec2, 4> c;
    for (size_t i = 0; i < 4; ++i) c[i] = {quad[i][0].get<float>(), quad[i][1].get<float>()};
    auto at = [&](float u, float v) {
        const glm::vec2 p = glm::mix(glm::mix(c[0], c[1], u), glm::mix(c[3], c[2], u), v);
        return p;
    };
    auto darkest = [&](glm::vec2 p) {
        float best = 1.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = static_cast<int>(std::lround(p.x)) + dx, y = static_cast<int>(std::lround(p.y)) + dy;
                if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
                best = std::min(best, img.At(x, y).g);
            }
        return best;
    };
    float face = 0.0f;
    for (float u : {0.375f, 0.625f})
        for (float v : {0.375f, 0.625f})
            face += img.At(static_cast<int>(at(u, v).x), static_cast<int>(at(u, v).y)).g / 4.0f;
    int pips = 0;
    for (float u : {0.25f, 0.5f, 0.75f})
        for (float v : {0.25f, 0.5f, 0.75f})
            if (darkest(at(u, v)) < face * 0.55f) ++pips;
    return pips;
}

void DiceDrawnOnTheTableShowTheRolledFaces() {
    const auto shots = ShotsOf("dice");
    ASSERT_EQ(shots.size(), Demo().rounds.size());
    for (const json* shot : shots) {
        const int round = (*shot)["round"];
        ASSERT_TRUE(Demo().rounds.count(round)) << "round " << round << " missing from the log";
        const json& dice = Demo().rounds.at(round)["dice"];
        const Image img = ReadPng((*shot)["file"]);
        const json& faces = (*shot)["die_top_faces"];
        ASSERT_EQ(faces.size(), 3u);
        for (size_t d = 0; d < 3; ++d)
            EXPECT_EQ(CountPips(img, faces[d]), dice[d].get<int>())
                << "round " << round << ", die " << d + 1 << " in " << (*shot)["file"];
    }
}

// The header's balance, drawn here with the game's own text pass at the same size and place,
// as a mask of its lit pixels.
class TextMask {
public:
    TextMask() {
        render::ContextOptions o;
        o.offscreen = true;
        o.width = 1280;
        o.height = 720;
        context_ = render::RenderContext::Create(o);
        if (!context_) return;
        cache_ = std::make_unique<render::GpuCache>();
        r3d_ = std::make_unique<render::Renderer3D>(*cache_);
        batch_ = std::make_unique<render::Batch2D>(*cache_);
        text_ = std::make_unique<render::TextRenderer>(*cache_, render::FontLibrary::Default());
    }
    bool ok() const { return context_ != nullptr; }

    // rect: x, y (top left on the picture), width, height.
    std::vector<uint8_t> Draw(const std::string& text, const json& rect, float px) {
        const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
        context_->BeginFrame();
        r3d_->Clear({0, 0, 0, 1});
        batch_->Begin(1280, 720);
        render::TextStyle style;
        style.size = px;
        style.halign = render::HAlign::Left;
        style.valign = render::VAlign::Middle;
        style.wrap = false;
        text_->Draw(*batch_, text, {x, 720.0f - y - h}, {w, h}, style);
        batch_->End();
        context_->EndFrame();
        const Image img = context_->ReadPixels();
        return Mask(img, rect, [](const Rgba& c) { return c.r > 0.5f; });
    }

    template <class Lit>
    static std::vector<uint8_t> Mask(const Image& img, const json& rect, Lit lit) {
        const int x0 = static_cast<int>(rect[0].get<float>()) - kPad,
                  y0 = static_cast<int>(rect[1].get<float>()) - kPad;
        const int w = static_cast<int>(rect[2].get<float>()) + 2 * kPad,
                  h = static_cast<int>(rect[3].get<float>()) + 2 * kPad;
        std::vector<uint8_t> m(static_cast<size_t>(w * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int px = x0 + x, py = y0 + y;
                if (px >= 0 && py >= 0 && px < img.width() && py < img.height() && lit(img.At(px, py)))
                    m[static_cast<size_t>(y * w + x)] = 1;
            }
        return m;
    }

    // Overlap of two masks of the same rect (intersection over union), best over small shifts
    // (the canvas may snap the text to whole pixels differently).
    static double Match(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const json& rect) {
        const int w = static_cast<int>(rect[2].get<float>()) + 2 * kPad,
                  h = static_cast<int>(rect[3].get<float>()) + 2 * kPad;
        double best = 0.0;
        for (int sy = -3; sy <= 3; ++sy)
            for (int sx = -3; sx <= 3; ++sx) {
                int both = 0, either = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int bx = x + sx, by = y + sy;
                        const bool va = a[static_cast<size_t>(y * w + x)] != 0;
                        const bool vb =
                            bx >= 0 && by >= 0 && bx < w && by < h && b[static_cast<size_t>(by * w + bx)] != 0;
                        both += va && vb;
                        either += va || vb;
                    }
                if (either > 0) best = std::max(best, static_cast<double>(both) / either);
            }
        return best;
    }

private:
    static constexpr int kPad = 6;
    std::unique_ptr<render::RenderContext> context_;
    std::unique_ptr<render::GpuCache> cache_;
    std::unique_ptr<render::Renderer3D> r3d_;
    std::unique_ptr<render::Batch2D> batch_;
    std::unique_ptr<render::TextRenderer> text_;
};

void HeaderBalanceFollowsTheLog() {
    TextMask renderer;
    ASSERT_TRUE(renderer.ok());
    // The header's gold digits over its dark bar.
    auto gold = [](const Rgba& c) { return c.r > 0.45f && c.r > c.b + 0.2f; };
    int changed = 0;
    for (const auto& [round, line] : Demo().rounds) {
        const json* betting = nullptr;
        const json* payout = nullptr;
        for (const json& s : Demo().shots) {
            if (s["round"] != round) continue;
            if (s["shot"] == "betting") betting = &s;
            if (s["shot"] == "payout") payout = &s;
        }
        ASSERT_TRUE(betting && payout) << "round " << round;
        int64_t staked = 0;
        for (const auto& [key, value] : line["stakes"].items()) staked += value.get<int64_t>();
        // On the felt the stakes are already off the balance; after the payout the credits are on.
        const std::string before = sicbo::CSharpExtensions::ToKMBT(line["balance_before"].get<int64_t>() - staked);
        const std::string after = sicbo::CSharpExtensions::ToKMBT(line["balance_after"].get<int64_t>());
        const json& rect = (*payout)["header"]["rect"];
        ASSERT_EQ(rect, (*betting)["header"]["rect"]);
        const float px = (*payout)["header"]["font_px"];
        const auto shownBefore = TextMask::Mask(ReadPng((*betting)["file"]), rect, gold);
        const auto shownAfter = TextMask::Mask(ReadPng((*payout)["file"]), rect, gold);
        const auto drawnBefore = renderer.Draw("$" + before, rect, px);
        const auto drawnAfter = renderer.Draw("$" + after, rect, px);
        const double afterAsAfter = TextMask::Match(shownAfter, drawnAfter, rect);
        const double beforeAsBefore = TextMask::Match(shownBefore, drawnBefore, rect);
        EXPECT_GT(afterAsAfter, 0.7) << "round " << round << ": header after the payout is not \"$" << after << "\"";
        EXPECT_GT(beforeAsBefore, 0.7) << "round " << round << ": header on the felt is not \"$" << before << "\"";
        if (before != after) {
            ++changed;
            EXPECT_GT(afterAsAfter, TextMask::Match(shownAfter, drawnBefore, rect) + 0.05)
                << "round " << round << ": after the payout the header still reads like \"$" << before << "\"";
            EXPECT_NE(shownBefore, shownAfter) << "round " << round;
        } else {
            EXPECT_GT(TextMask::Match(shownBefore, shownAfter, rect), 0.9) << "round " << round;
        }
    }
    // The seed is chosen so that the balance moves in at least one round.
    EXPECT_GE(changed, 1);
}

// One demo run serves every check (it is the slow part).
TEST(DemoEndToEnd, ScreenshotsShowWhatTheLogSays) {
    const DemoRun& run = Demo();
    if (run.output.find("no offscreen OpenGL context") != std::string::npos)
        GTEST_SKIP() << "no OpenGL context here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.summary.is_null()) << run.output;
    ASSERT_EQ(run.summary["rounds"], kRounds) << run.output;
    ASSERT_EQ(run.rounds.size(), static_cast<size_t>(kRounds)) << run.output;
    {
        SCOPED_TRACE("every stage drawn");
        EveryStageIsDrawnAndNotBlank();
    }
    {
        SCOPED_TRACE("felt in the betting view");
        FeltGreenDominatesTheBettingView();
    }
    {
        SCOPED_TRACE("dice on the table");
        DiceDrawnOnTheTableShowTheRolledFaces();
    }
    {
        SCOPED_TRACE("balance in the header");
        HeaderBalanceFollowsTheLog();
    }
}

}  // namespace
