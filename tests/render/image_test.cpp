// Pictures in memory: blending, resizing, PNG files and the engine's bottom-up textures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/graphics.h"
#include "render/image.h"

namespace render {
namespace {

TEST(RenderImage, BlendIsSourceOver) {
    Image img(1, 1, {0, 0, 1, 1});
    img.Blend(0, 0, {1, 0, 0, 0.25f});
    Rgba c = img.At(0, 0);
    EXPECT_NEAR(c.r, 0.25f, 0.01f);
    EXPECT_NEAR(c.b, 0.75f, 0.01f);
    EXPECT_NEAR(c.a, 1.0f, 0.01f);
    Image clear(1, 1);
    clear.Blend(0, 0, {0, 1, 0, 0.5f});
    EXPECT_NEAR(clear.At(0, 0).g, 1.0f, 0.01f);  // over nothing the colour keeps its own value
    EXPECT_NEAR(clear.At(0, 0).a, 0.5f, 0.01f);
}

TEST(RenderImage, WritesOutsideAreIgnored) {
    Image img(2, 2);
    img.Set(-1, 0, {1, 1, 1, 1});
    img.Set(2, 1, {1, 1, 1, 1});
    img.Blend(0, 5, {1, 1, 1, 1});
    for (uint8_t b : img.pixels()) EXPECT_EQ(b, 0);
    EXPECT_EQ(img.At(9, 9).a, 0.0f);
}

TEST(RenderImage, ShrinkingAveragesWithoutDarkFringes) {
    Image img(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) img.Set(x, y, {1, 1, 1, 1});  // left half opaque white
    Image half = img.Resized(2, 2);
    EXPECT_NEAR(half.At(0, 0).a, 1.0f, 0.01f);
    EXPECT_NEAR(half.At(1, 0).a, 0.0f, 0.01f);
    Image one = img.Resized(1, 1);
    EXPECT_NEAR(one.At(0, 0).a, 0.5f, 0.01f);
    EXPECT_NEAR(one.At(0, 0).r, 1.0f, 0.01f);  // transparent black does not darken the colour
}

TEST(RenderImage, TextureRowsRunBottomUp) {
    Image img(1, 2);
    img.Set(0, 0, {1, 0, 0, 1});  // top
    img.Set(0, 1, {0, 0, 1, 1});  // bottom
    auto tex = img.ToTexture("t");
    ASSERT_EQ(tex->pixels.size(), 8u);
    EXPECT_EQ(tex->pixels[2], 255);  // row 0 of the texture is the picture's bottom (blue)
    EXPECT_EQ(tex->pixels[4], 255);  // row 1 is the top (red)
    Image back = Image::FromTexture(*tex);
    EXPECT_EQ(back.pixels(), img.pixels());
}

TEST(RenderImage, PngRoundTrip) {
    Image img(3, 2, {0.2f, 0.4f, 0.6f, 1});
    img.Set(1, 1, {1, 0, 0, 0.5f});
    auto path = std::filesystem::temp_directory_path() / "render_image_test.png";
    ASSERT_TRUE(img.WritePng(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image back = Image::Decode(bytes.data(), bytes.size());
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(back.pixels(), img.pixels());
    std::filesystem::remove(path);
}

TEST(RenderImage, UndecodableBytesGiveAnEmptyPicture) {
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_TRUE(Image::Decode(junk, sizeof junk).empty());
    EXPECT_TRUE(Image::Decode(nullptr, 0).empty());
}

// A small file may claim a huge picture: with a bound, its header is read first and nothing
// is unpacked.
TEST(RenderImage, APictureLargerThanTheBoundIsRefusedBeforeItIsUnpacked) {
    Image img(3, 2, {0.2f, 0.4f, 0.6f, 1});
    auto path = std::filesystem::temp_directory_path() / "render_image_bound_test.png";
    ASSERT_TRUE(img.WritePng(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    EXPECT_EQ(Image::Decode(bytes.data(), bytes.size(), 2048).width(), 3);
    EXPECT_TRUE(Image::Decode(bytes.data(), bytes.size(), 2).empty()) << "3 pixels wide, bound 2";
    // The header's width and height (IHDR, bytes 16 to 23) made 20000 x 20000: 1.6 GB unpacked.
    for (int i : {16, 20}) {
        bytes[i] = 0, bytes[i + 1] = 0, bytes[i + 2] = 0x4E, bytes[i + 3] = 0x20;
    }
    EXPECT_TRUE(Image::Decode(bytes.data(), bytes.size(), 2048).empty());
}

TEST(RenderImage, TextureWithShortPixelsReadsSafely) {
    engine::Texture2D tex;
    tex.width = 4;
    tex.height = 4;
    tex.pixels.resize(10);  // a broken texture must not be read past its end
    Image img = Image::FromTexture(tex);
    EXPECT_EQ(img.width(), 4);
    EXPECT_EQ(img.pixels().size(), 64u);
}

TEST(ImagePainter, ShapesCoverTheirInsideWithSoftEdges) {
    Image img(40, 40);
    Painter p(img);
    p.FillCircle({20, 20}, 10, {1, 1, 1, 1});
    EXPECT_NEAR(img.At(20, 20).a, 1.0f, 0.01f);
    EXPECT_EQ(img.At(2, 2).a, 0.0f);
    float edge = img.At(29, 20).a;  // pixel centre 29.5 is 0.5 inside the edge at 30
    EXPECT_GT(edge, 0.5f);
    EXPECT_LT(img.At(30, 20).a, 0.5f);
    Image tri(20, 20);
    Painter(tri).FillTriangle({2, 2}, {18, 2}, {2, 18}, {1, 0, 0, 1});
    EXPECT_GT(tri.At(4, 4).a, 0.9f);
    EXPECT_EQ(tri.At(16, 16).a, 0.0f);
}

}  // namespace
}  // namespace render
