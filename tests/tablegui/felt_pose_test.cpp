// Where the felt lies and how a ray finds a point on it.
#include <gtest/gtest.h>

#include "engine/transform.h"
#include "tablegui/felt_pose.h"
#include "tablegui/table_views.h"

namespace Zarnix::Scripts {
namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(FeltPose, DefaultFeltCornersAsThePlayerSeesThem) {
    const FeltPose felt = DefaultFeltPose();
    const glm::vec2 size{1600, 900};
    // Far-left corner of the file is away from the player (-z) and to the left (-x).
    ExpectNear(felt.LocalToWorld(FileToLocal({0, 0}, size)), {-0.8f, kFeltHeight, -0.45f});
    // The near-right corner (1600, 900) is local (800, -450). Local y points away from the player,
    // so -450 becomes world z +0.45.
    ExpectNear(felt.LocalToWorld(FileToLocal({1600, 900}, size)), {0.8f, kFeltHeight, 0.45f});
    ExpectNear(felt.LocalToWorld(FileToLocal({800, 450}, size)), {0.0f, kFeltHeight, 0.0f});
    ExpectNear(felt.normal(), {0, 1, 0});
}

TEST(FeltPose, FileAndLocalSpacesRoundTrip) {
    const glm::vec2 size{1600, 900};
    // The third point is off-centre and has a fraction, so swapped axes or rounding to whole units
    // would show.
    for (glm::vec2 p : {glm::vec2{0, 0}, glm::vec2{1600, 900}, glm::vec2{123.5f, 801}}) {
        const glm::vec2 back = LocalToFile(FileToLocal(p, size), size);
        EXPECT_FLOAT_EQ(back.x, p.x);
        EXPECT_FLOAT_EQ(back.y, p.y);
    }
    // The round trip would also pass if both conversions shared a wrong sign, so one direction is
    // pinned: x - 800, 450 - y.
    EXPECT_EQ(FileToLocal({0, 0}, size), glm::vec2(-800, 450));
}

// Rays against felts placed differently: flat, turned about the table, tilted and moved.
TEST(FeltPose, RayMeetsTheFeltWhereTheWorldPointIs) {
    std::vector<FeltPose> felts = {DefaultFeltPose()};
    FeltPose turned = DefaultFeltPose();
    // Multiplying on the left turns the felt about the world's vertical axis, after the rotation
    // that lays it flat.
    turned.rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)) * turned.rotation;
    turned.centre = {0.4f, 1.0f, -2.0f};
    felts.push_back(turned);
    FeltPose tilted = turned;
    tilted.rotation = glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)) * tilted.rotation;
    tilted.worldPerUnit = 0.0025f;
    felts.push_back(tilted);

    for (const FeltPose& felt : felts) {
        for (glm::vec2 local : {glm::vec2{0, 0}, glm::vec2{-700, 400}, glm::vec2{333, -120}}) {
            const glm::vec3 target = felt.LocalToWorld(local);
            // The eye is placed relative to the target, so the hit is known in advance. The offset
            // stays on the upper side of all three felts, including the tilted one.
            const glm::vec3 eye = target + glm::vec3(0.3f, 1.2f, 0.9f);
            engine::Ray ray{eye, glm::normalize(target - eye)};
            auto hit = felt.RayToLocal(ray);
            ASSERT_TRUE(hit.has_value());
            EXPECT_NEAR(hit->x, local.x, 0.05f);
            EXPECT_NEAR(hit->y, local.y, 0.05f);
            const glm::vec2 projected = felt.WorldToLocal(target);
            EXPECT_NEAR(projected.x, local.x, 0.05f);
            EXPECT_NEAR(projected.y, local.y, 0.05f);
        }
    }
}

TEST(FeltPose, RaysThatNeverReachTheFeltMissIt) {
    const FeltPose felt = DefaultFeltPose();
    const glm::vec3 eye{0, kFeltHeight + 1.0f, 0.5f};
    EXPECT_FALSE(felt.RayToLocal({eye, glm::vec3(0, 0, -1)}).has_value());  // parallel
    EXPECT_FALSE(felt.RayToLocal({eye, glm::vec3(0, 1, 0)}).has_value());   // away from it
    // At z 0.5 the eye is past the felt's near edge at 0.45, yet looking straight down still gives
    // a hit. RayToLocal answers for the whole plane and does not clip to the felt's rectangle.
    EXPECT_TRUE(felt.RayToLocal({eye, glm::vec3(0, -1, 0)}).has_value());
}

TEST(TableViews, EachViewLooksAtTheFelt) {
    const FeltPose felt = DefaultFeltPose();
    for (const TableView& view : {BettingView(), DiceView(), AnimationView()}) {
        SCOPED_TRACE(view.name);
        const glm::vec3 forward = view.rotation() * glm::vec3(0, 0, -1);
        auto hit = felt.RayToLocal({view.position, forward});
        ASSERT_TRUE(hit.has_value());
        const glm::vec2 expected = felt.WorldToLocal(view.lookAt);
        EXPECT_NEAR(hit->x, expected.x, 0.5f);
        EXPECT_NEAR(hit->y, expected.y, 0.5f);
        const glm::quat fromEuler = engine::EulerToQuat(view.eulerAngles());
        // A quaternion and its negative are the same rotation, hence the absolute value. The
        // tolerance allows about 1.6 degrees between the two.
        EXPECT_NEAR(std::abs(glm::dot(fromEuler, view.rotation())), 1.0f, 1e-4f);
        // Upright: the camera's up has a positive world y.
        EXPECT_GT((view.rotation() * glm::vec3(0, 1, 0)).y, 0.0f);
    }
}

}  // namespace
}  // namespace Zarnix::Scripts
