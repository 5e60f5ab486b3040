#include <gtest/gtest.h>

#include <sstream>

#include "scenes/autoplay.h"

namespace sicbo::scenes {
namespace {

TEST(AutoplaySmoke, PlaysAFewRounds) {
    AutoplayOptions options;
    options.rounds = 3;
    options.seed = 7;
    options.quiet = false;
    std::ostringstream out;
    const int rc = RunAutoplay(options, out);
    std::cerr << out.str();
    EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace sicbo::scenes
