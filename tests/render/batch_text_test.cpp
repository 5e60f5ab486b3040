// The 2D pass (fills, corners, clipping), text layout and the GPU upload cache.
#include "engine/graphics.h"
#include "gl_fixture.h"

namespace render::testing {
namespace {

class Batch2DTest : public GlTest {
protected:
    // A white 100 × 100 quad at (110, 70) with a fill, on black.
    Image Filled(Fill fill) {
        return Frame([&] {
            w().batch->Begin(320, 240);
            Quad2D q = Quad2D::FromRect(engine::Rect(110, 70, 100, 100));
            q.fill = fill;
            w().batch->Draw(q, w().cache->White());
            w().batch->End();
        });
    }
    // Whether the quad shows at a point given relative to its centre (-0.5..0.5).
    static bool Lit(const Image& img, float dx, float dy) {
        return AtScreen(img, static_cast<int>(160 + dx * 100), static_cast<int>(120 + dy * 100)).r > 0.5f;
    }
};

TEST_F(Batch2DTest, HorizontalAndVerticalFillsRunFromTheirOrigin) {
    Image left = Filled({FillMethod::Horizontal, 0.3f, 0, true});
    EXPECT_TRUE(Lit(left, -0.4f, 0));
    EXPECT_FALSE(Lit(left, 0.0f, 0));
    Image right = Filled({FillMethod::Horizontal, 0.3f, 1, true});
    EXPECT_TRUE(Lit(right, 0.4f, 0));
    EXPECT_FALSE(Lit(right, -0.4f, 0));
    Image up = Filled({FillMethod::Vertical, 0.5f, 0, true});
    EXPECT_TRUE(Lit(up, 0, -0.3f));
    EXPECT_FALSE(Lit(up, 0, 0.3f));
}

TEST_F(Batch2DTest, Radial360FillSweepsFromItsOrigin) {
    struct Case {
        int origin;
        bool clockwise;
        glm::vec2 lit, dark;
    };
    // A quarter fill: from the bottom clockwise covers the lower left, counter-clockwise the
    // lower right; from the top clockwise the upper right.
    const Case cases[] = {
        {0, true, {-0.3f, -0.3f}, {0.3f, -0.3f}}, {0, false, {0.3f, -0.3f}, {-0.3f, -0.3f}},
        {2, true, {0.3f, 0.3f}, {-0.3f, 0.3f}},   {1, true, {0.3f, -0.3f}, {0.3f, 0.3f}},
        {3, true, {-0.3f, 0.3f}, {-0.3f, -0.3f}},
    };
    for (const Case& c : cases) {
        Image img = Filled({FillMethod::Radial360, 0.25f, c.origin, c.clockwise});
        EXPECT_TRUE(Lit(img, c.lit.x, c.lit.y)) << c.origin << (c.clockwise ? " cw" : " ccw");
        EXPECT_FALSE(Lit(img, c.dark.x, c.dark.y)) << c.origin << (c.clockwise ? " cw" : " ccw");
    }
    Image none = Filled({FillMethod::Radial360, 0.0f, 0, true});
    EXPECT_FALSE(Lit(none, 0.2f, 0.2f));
    Image full = Filled({FillMethod::Radial360, 1.0f, 0, true});
    for (float dx : {-0.4f, 0.4f})
        for (float dy : {-0.4f, 0.4f}) EXPECT_TRUE(Lit(full, dx, dy));
}

TEST_F(Batch2DTest, Radial90And180FillsTurnAboutTheirCorner) {
    // Half of a 90° fill from the lower left, clockwise: from the left edge up to the diagonal.
    Image q = Filled({FillMethod::Radial90, 0.5f, 0, true});
    EXPECT_TRUE(Lit(q, -0.4f, 0.3f));
    EXPECT_FALSE(Lit(q, 0.3f, -0.4f));
    // Half of a 180° fill from the bottom, clockwise: the left half.
    Image h = Filled({FillMethod::Radial180, 0.5f, 0, true});
    EXPECT_TRUE(Lit(h, -0.3f, 0.2f));
    EXPECT_FALSE(Lit(h, 0.3f, 0.2f));
}

TEST_F(Batch2DTest, RoundedCornersAndClipping) {
    Image img = Frame([&] {
        w().batch->Begin(320, 240);
        w().batch->DrawRect(engine::Rect(10, 10, 100, 60), {1, 1, 1, 1}, 20.0f);
        ClipRect clip;
        clip.min = {200, 0};
        clip.max = {250, 240};
        w().batch->DrawRect(engine::Rect(150, 100, 150, 50), {0, 1, 0, 1}, 0.0f, clip);
        w().batch->End();
    });
    EXPECT_LT(AtScreen(img, 11, 11).r, 0.2f);  // the corner is cut round
    EXPECT_GT(AtScreen(img, 60, 40).r, 0.9f);
    EXPECT_GT(AtScreen(img, 30, 11).r, 0.9f);    // the straight edge is full
    EXPECT_LT(AtScreen(img, 170, 120).g, 0.1f);  // left of the clip
    EXPECT_GT(AtScreen(img, 220, 120).g, 0.9f);
    EXPECT_LT(AtScreen(img, 280, 120).g, 0.1f);  // right of the clip
}

TEST_F(Batch2DTest, TexturesAreBlendedWithPremultipliedEdges) {
    // Half-transparent red over blue: an even mix, with no dark fringe from the texture.
    auto tex = std::make_shared<engine::Texture2D>(2, 2);
    tex->Fill(engine::Color(1, 0, 0, 0.5f));
    Image img = Frame(
        [&] {
            w().batch->Begin(320, 240);
            w().batch->DrawImage(engine::Rect(0, 0, 320, 240), w().cache->Texture(tex));
            w().batch->End();
        },
        {0, 0, 1, 1});
    Rgba c = AtScreen(img, 160, 120);
    EXPECT_NEAR(c.r, 0.5f, 0.03f);
    EXPECT_NEAR(c.b, 0.5f, 0.03f);
}

TEST_F(Batch2DTest, CheaperProgramsDrawWhatTheFullProgramDraws) {
    // Quads of every kind overlapping in painter's order: big and small plain panels, a
    // picture, text, rounded corners, fills, clips; the batch splits them over programs with
    // fewer features and must still draw every pixel as the one full program does.
    auto tex = std::make_shared<engine::Texture2D>(2, 2);
    tex->SetPixel(0, 0, engine::Color(1, 0, 0, 1));
    tex->SetPixel(1, 0, engine::Color(0, 1, 0, 0.5f));
    tex->SetPixel(0, 1, engine::Color(0, 0, 1, 1));
    tex->SetPixel(1, 1, engine::Color(1, 1, 1, 0.25f));
    tex->Apply();
    int drawn = 0, calls = 0;
    auto scene = [&](bool oneProgram) {
        Batch2D& b = *w().batch;
        b.SetOneProgramForAll(oneProgram);
        const GpuTexture picture = w().cache->Texture(tex);
        Image img = Frame([&] {
            b.Begin(320, 240);
            b.DrawRect(engine::Rect(0, 0, 320, 240), {0.1f, 0.2f, 0.3f, 0.75f});
            b.DrawImage(engine::Rect(20, 20, 120, 90), picture, {1, 1, 1, 0.9f});
            b.DrawRect(engine::Rect(60, 40, 30, 30), {1, 1, 0, 0.6f});  // small, over the picture
            b.DrawImage(engine::Rect(100, 30, 60, 60), picture, {1, 0.5f, 1, 1}, {0.2f, 0.1f, 0.9f, 0.8f});
            TextStyle style;
            style.size = 22;
            style.colour = {1, 0.9f, 0.6f, 1};
            w().text->Draw(b, "Sic Bo 4 5 6", {30, 60}, {250, 40}, style);
            b.DrawRect(engine::Rect(70, 55, 90, 40), {0.8f, 0.1f, 0.5f, 0.7f}, 14.0f);  // over the text
            w().text->Draw(b, "<b>BET</b> 1,250", {150, 80}, {160, 40}, style);
            Quad2D radial = Quad2D::FromRect(engine::Rect(170, 120, 80, 80));
            radial.colour = {0.2f, 1, 0.4f, 0.8f};
            radial.fill = {FillMethod::Radial360, 0.6f, 2, false};
            radial.cornerRadius = 10;
            b.Draw(radial, picture);
            Quad2D bar = Quad2D::FromRect(engine::Rect(10, 150, 200, 30));
            bar.colour = {1, 0.5f, 0, 1};
            bar.fill = {FillMethod::Horizontal, 0.4f, 0, true};
            bar.clip = {{30, 0}, {300, 170}};
            b.Draw(bar, {});
            b.DrawRect(engine::Rect(200, 10, 100, 60), {0, 1, 1, 0.5f}, 0.0f, {{220.5f, 25.5f}, {290.5f, 240}});
            b.DrawRect(engine::Rect(5, 200, 20, 20), {1, 1, 1, 0.8f});  // small, then a big rounded one
            b.DrawRect(engine::Rect(30, 190, 200, 45), {0.3f, 0.3f, 1, 0.9f}, 20.0f);
            b.DrawImage(engine::Rect(240, 180, 70, 50), picture);
            // Nothing of these shows: clipped away, off the screen, clear, an empty fill.
            b.DrawRect(engine::Rect(0, 0, 50, 50), {1, 0, 0, 1}, 0.0f, {{100, 100}, {200, 200}});
            b.DrawRect(engine::Rect(-80, 20, 60, 60), {1, 0, 0, 1});
            b.DrawRect(engine::Rect(0, 0, 320, 240), {1, 0, 0, 0.001f});
            Quad2D none = Quad2D::FromRect(engine::Rect(0, 0, 320, 240));
            none.fill = {FillMethod::Vertical, 0.0f, 0, true};
            b.Draw(none, {});
            b.End();
            drawn = b.quads();
            calls = b.drawCalls();
        });
        b.SetOneProgramForAll(false);
        return img;
    };
    Image reference = scene(true);
    const int referenceCalls = calls;
    Image split = scene(false);
    EXPECT_GT(calls, referenceCalls);  // the split did use more than the one program
    EXPECT_GT(drawn, 20);              // the glyphs are there
    ASSERT_EQ(split.width(), reference.width());
    ASSERT_EQ(split.height(), reference.height());
    int differ = 0;
    for (int y = 0; y < split.height(); ++y)
        for (int x = 0; x < split.width(); ++x) {
            Rgba a = split.At(x, y), r = reference.At(x, y);
            if (a.r != r.r || a.g != r.g || a.b != r.b || a.a != r.a) {
                if (differ == 0) ADD_FAILURE() << "first difference at (" << x << ", " << y << ") from the top";
                ++differ;
            }
        }
    EXPECT_EQ(differ, 0);
    // What cannot show is not drawn: the red of the hidden quads is nowhere.
    EXPECT_LT(AtScreen(split, 10, 10).r, 0.2f);
    EXPECT_LT(AtScreen(split, 150, 150).r, 0.2f);
}

TEST_F(Batch2DTest, CacheUploadsOncePerVersionAndFreesWhatIsGone) {
    w().cache->Collect();  // what earlier tests left behind
    auto tex = std::make_shared<engine::Texture2D>(4, 4);
    uint64_t before = w().cache->uploads();
    GpuTexture a = w().cache->Texture(tex);
    GpuTexture b = w().cache->Texture(tex);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(w().cache->uploads(), before + 1);
    tex->Apply();
    w().cache->Texture(tex);
    EXPECT_EQ(w().cache->uploads(), before + 2);
    size_t held = w().cache->textureCount();
    tex.reset();
    w().cache->Collect();
    EXPECT_EQ(w().cache->textureCount(), held - 1);
    // A texture without pixels (or a broken size) draws as white instead of reading garbage.
    EXPECT_EQ(w().cache->Texture(std::make_shared<engine::Texture2D>()).id, w().cache->White().id);
}

class TextLayoutTest : public GlTest {
protected:
    // Horizontal centre of the lit pixels in a row band (screen coordinates).
    static float InkCentreX(const Image& img, int y0, int y1) {
        double sum = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (AtScreen(img, x, y).r > 0.5f) {
                    sum += x;
                    ++n;
                }
        return n ? static_cast<float>(sum / n) : -1.0f;
    }
};

TEST_F(TextLayoutTest, AlignmentPlacesTheLine) {
    auto draw = [&](HAlign h) {
        TextStyle style;
        style.size = 24;
        style.halign = h;
        return Frame([&] {
            w().batch->Begin(320, 240);
            w().text->Draw(*w().batch, "WIN", {0, 100}, {320, 40}, style);
            w().batch->End();
        });
    };
    float left = InkCentreX(draw(HAlign::Left), 100, 140);
    float centre = InkCentreX(draw(HAlign::Centre), 100, 140);
    float right = InkCentreX(draw(HAlign::Right), 100, 140);
    ASSERT_GT(left, 0) << "no text drawn";
    EXPECT_LT(left, 60);
    EXPECT_NEAR(centre, 160, 6);
    EXPECT_GT(right, 260);
}

TEST_F(TextLayoutTest, LongTextWrapsInsideItsBox) {
    TextStyle style;
    style.size = 16;
    const TextLayout& l =
        w().text->Layout("Your balance is low, you can collect more chips from the daily spin", {120, 200}, style);
    ASSERT_GT(l.lineWidths.size(), 2u);
    for (float width : l.lineWidths) EXPECT_LE(width, 120.5f);
    TextStyle noWrap = style;
    noWrap.wrap = false;
    EXPECT_EQ(w().text->Layout("Your balance is low, you can", {120, 200}, noWrap).lineWidths.size(), 1u);
    const TextLayout& breaks = w().text->Layout("Congratulations!\nNew Level unlocked.", {400, 200}, style);
    EXPECT_EQ(breaks.lineWidths.size(), 2u);
}

TEST_F(TextLayoutTest, BestFitShrinksToTheBox) {
    TextStyle style;
    style.bestFit = true;
    style.minSize = 8;
    style.maxSize = 60;
    style.wrap = false;
    const TextLayout& shortText = w().text->Layout("7", {200, 80}, style);
    const TextLayout& longText = w().text->Layout("Net Gain : -$1,250,000", {200, 80}, style);
    EXPECT_GT(shortText.fontSize, longText.fontSize);
    EXPECT_LE(longText.size.x, 200.5f);
    EXPECT_EQ(shortText.fontSize, 60);
}

TEST_F(TextLayoutTest, RichTextColoursAndStrips) {
    EXPECT_EQ(StripRichText("<b>Hi</b> <color=#ff0000>there</color>"), "Hi there");
    EXPECT_EQ(StripRichText("a < b and <unknown>"), "a < b and <unknown>");
    TextStyle style;
    style.colour = {1, 1, 1, 1};
    const TextLayout& l = w().text->Layout("A<color=#00ff00>B</color>C", {300, 50}, style);
    ASSERT_EQ(l.glyphs.size(), 3u);
    EXPECT_EQ(l.glyphs[0].colour, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(l.glyphs[1].colour, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(l.glyphs[2].colour, glm::vec4(1, 1, 1, 1));
    style.richText = false;
    EXPECT_GT(w().text->Layout("A<b>B</b>", {300, 50}, style).glyphs.size(), 3u);
}

TEST_F(TextLayoutTest, GlyphsAreRenderedOncePerSize) {
    TextStyle style;
    style.size = 19;
    w().text->Layout("Round 12 :", {300, 50}, style);
    size_t glyphs = w().text->glyphCount();
    style.colour = {1, 0, 0, 1};
    w().text->Layout("Round 21 :", {250, 50}, style);  // same characters, another layout
    EXPECT_EQ(w().text->glyphCount(), glyphs);
    style.size = 20;
    w().text->Layout("Round", {250, 50}, style);
    EXPECT_GT(w().text->glyphCount(), glyphs);
}

TEST_F(TextLayoutTest, CaretFollowsTheText) {
    TextStyle style;
    style.size = 20;
    const TextLayout& a = w().text->Layout("ab", {300, 50}, style);
    const TextLayout& b = w().text->Layout("abcd", {300, 50}, style);
    EXPECT_GT(b.caret.x, a.caret.x);
    EXPECT_GT(a.caretHeight, 10);
    EXPECT_NEAR(w().text->Layout("", {300, 50}, style).caret.x, 0.0f, 0.5f);
}

}  // namespace
}  // namespace render::testing
