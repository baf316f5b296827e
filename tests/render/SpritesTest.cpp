/*
 * Tests the sprite registry, the image operations behind it and the built-in set of pictures. The
 * registry tests each use a registry of their own and count generator calls or compare pointers to
 * see when a picture is made, kept or replaced. The tests of the built-in pictures read the shared
 * instance instead, and look them up by name. They check size, visible content and difference
 * between variants, not exact pixels, so artwork can be redrawn without touching them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/engine/art/Sprites.h"

namespace {

using engine::PixelImage;
using engine::Sprites;

// Pixels are four bytes each with alpha last, so starting at 3 and stepping by 4 sets the alpha
// and leaves the colour bytes as the constructor made them.
PixelImage Filled(int w, int h, std::uint8_t alpha) {
    PixelImage image(w, h);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = alpha;
    return image;
}

TEST(SpritesTest, MakesAPictureOnFirstUseAndKeepsIt) {
    Sprites sprites;
    int made = 0;
    sprites.Register("dot", [&made] {
        ++made;
        return Filled(4, 2, 255);
    });
    // Registering must not run the generator; the first Get does.
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(sprites.Has("dot"));
    const auto first = sprites.Get("dot");
    const auto second = sprites.Get("dot");
    ASSERT_NE(first, nullptr);
    // Equal pointers show that the second Get returned the stored picture and not an equal copy.
    EXPECT_EQ(first, second);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first->width, 4);
    EXPECT_EQ(first->height, 2);
}

TEST(SpritesTest, RegisteringAgainReplacesThePicture) {
    Sprites sprites;
    sprites.RegisterImage("x", Filled(2, 2, 255));
    // This pointer is held across the replacement below to show that a new registration leaves the
    // old picture alive.
    const auto old = sprites.Get("x");
    sprites.Register("x", [] { return Filled(8, 8, 255); }, {1, 2, 3, 4});
    const auto now = sprites.Get("x");
    ASSERT_NE(now, nullptr);
    EXPECT_NE(old, now);
    EXPECT_EQ(now->width, 8);
    EXPECT_EQ(old->width, 2);  // still valid for whoever holds it
    EXPECT_EQ(sprites.Border("x"), (engine::SpriteBorder{1, 2, 3, 4}));
    sprites.Unregister("x");
    EXPECT_FALSE(sprites.Has("x"));
    EXPECT_EQ(sprites.Get("x"), nullptr);
}

TEST(SpritesTest, UnknownNamesAndFailedGeneratorsGiveNothing) {
    Sprites sprites;
    int calls = 0;
    sprites.Register("broken", [&calls] {
        ++calls;
        // An empty image is how a generator reports failure; Get then returns null.
        return PixelImage{};
    });
    EXPECT_EQ(sprites.Get("nothing"), nullptr);
    EXPECT_EQ(sprites.Get("broken"), nullptr);
    EXPECT_EQ(sprites.Get("broken"), nullptr);
    EXPECT_EQ(calls, 1);  // a failure is remembered, not retried every frame
    // Registering a path that does not exist is accepted, and the failure shows up as a null from
    // Get.
    sprites.RegisterFile("missing", "/no/such/file.png");
    EXPECT_EQ(sprites.Get("missing"), nullptr);
}

TEST(SpritesTest, LoadsPicturesFromPngFiles) {
    const auto path = std::filesystem::temp_directory_path() / "ludo_sprites_test_tile.png";
    PixelImage tile = Filled(6, 3, 200);
    // One pixel gets a different red value, away from the corner, so that swapped rows or wrong
    // offsets after loading would be noticed.
    tile.At(1, 1)[0] = 250;
    std::string error;
    ASSERT_TRUE(engine::SavePng(tile, path.string(), &error)) << error;
    Sprites sprites;
    sprites.RegisterFile("tile", path.string());
    const auto loaded = sprites.Get("tile");
    // The file goes after Get, which may still need to read it, and before the ASSERT, which would
    // otherwise leave it behind on failure.
    std::filesystem::remove(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width, 6);
    EXPECT_EQ(loaded->height, 3);
    EXPECT_EQ(loaded->At(1, 1)[0], 250);
    EXPECT_EQ(loaded->At(1, 1)[3], 200);
}

TEST(PixelImageTest, DownsamplingWeighsColourByAlpha) {
    PixelImage image(2, 2);
    // One opaque red pixel among transparent black ones.
    image.At(0, 0)[0] = 255;
    image.At(0, 0)[3] = 255;
    // Four pixels become one. The alpha is the plain mean, 255 / 4 = 63.75, rounded to 64. The red
    // is weighted by alpha, 255 * 255 / 255 = 255, where a plain mean would give a dark 64.
    const PixelImage half = engine::Downsample(image);
    ASSERT_EQ(half.width, 1);
    EXPECT_EQ(half.At(0, 0)[0], 255);  // still fully red, not darkened
    EXPECT_EQ(half.At(0, 0)[3], 64);
    // This changes the image in place, so it has to come after the downsampling above. Alpha stays
    // 0: the colour is there for filters that blend across the edge.
    engine::BleedEdges(image, 1);
    EXPECT_EQ(image.At(1, 1)[0], 255);  // transparent neighbours take the visible colour
    EXPECT_EQ(image.At(1, 1)[3], 0);
}

struct KitEntry {
    std::string name;
    int width, height;
};

// Lists each expected picture with its size. The names double as test names, so they must be
// unique and consist of letters, digits and underscores. Dice faces count from 1 to 6, while the
// rolling frames, avatars and signals count from 0.
std::vector<KitEntry> KitEntries() {
    std::vector<KitEntry> out = {{"board", 1024, 1024}, {"coin", 128, 128},      {"star", 128, 128},
                                 {"crown", 128, 128},   {"trophy", 128, 128},    {"ring", 256, 256},
                                 {"panel", 512, 384},   {"bg_lobby", 720, 1280}, {"bg_game", 720, 1280},
                                 {"logo", 832, 320}};
    for (const char* c : {"red", "green", "yellow", "blue"}) out.push_back({std::string("token_") + c, 128, 128});
    for (int i = 1; i <= 6; ++i) out.push_back({"dice_" + std::to_string(i), 128, 128});
    for (int i = 0; i < 6; ++i) out.push_back({"dice_roll_" + std::to_string(i), 128, 128});
    for (int i = 0; i < 12; ++i) out.push_back({"avatar_" + std::to_string(i), 128, 128});
    for (const char* c : {"green", "orange", "blue", "red"}) out.push_back({std::string("button_") + c, 384, 128});
    for (const char* i : {"back", "settings", "sound", "music", "wallet", "home", "chat", "info", "close", "check"})
        out.push_back({std::string("icon_") + i, 96, 96});
    for (int i = 0; i <= 4; ++i) out.push_back({"signal_" + std::to_string(i), 64, 64});
    return out;
}

class ArtKitSprites : public ::testing::TestWithParam<KitEntry> {};

TEST_P(ArtKitSprites, ExistWithTheirSizeAndRealContent) {
    const KitEntry& e = GetParam();
    const auto image = Sprites::Instance().Get(e.name);
    ASSERT_NE(image, nullptr) << e.name;
    EXPECT_EQ(image->width, e.width);
    EXPECT_EQ(image->height, e.height);
    // Not blank: visible pixels in several colours.
    std::set<std::uint32_t> colours;
    int visible = 0;
    for (int y = 0; y < image->height; y += 2) {
        for (int x = 0; x < image->width; x += 2) {
            const std::uint8_t* p = image->At(x, y);
            // Nearly transparent pixels are left out, so a faint haze or shadow does not count as
            // content.
            if (p[3] < 48) continue;
            ++visible;
            // Keeps the top four bits of each channel, so small shading differences fall into one
            // colour. For example (250, 16, 32) becomes 0xF12, the same as (245, 20, 40).
            colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    }
    // The loops visit every second pixel both ways. A 128 x 128 picture has 64 * 64 = 4096 samples
    // and needs more than 204 visible ones.
    const int samples = (image->width / 2) * (image->height / 2);
    EXPECT_GT(visible, samples / 20) << e.name;
    EXPECT_GE(colours.size(), 3u) << e.name;
}

INSTANTIATE_TEST_SUITE_P(Kit, ArtKitSprites, ::testing::ValuesIn(KitEntries()),
                         [](const auto& info) { return info.param.name; });

TEST(ArtKitTest, AvatarsAndTokensDifferFromEachOther) {
    // Packs the pixel at the given position into one number, without its alpha. The image is used
    // without a null check, so the name must be a registered one.
    auto centreColour = [](const std::string& name, int x, int y) {
        const auto image = Sprites::Instance().Get(name);
        const std::uint8_t* p = image->At(x, y);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    std::set<int> backgrounds;
    for (int i = 0; i < 12; ++i) backgrounds.insert(centreColour("avatar_" + std::to_string(i), 64, 12));
    // A set drops duplicates, so twelve entries mean that no two avatars have the same colour at
    // that point.
    EXPECT_EQ(backgrounds.size(), 12u);
    std::set<int> tokens;
    for (const char* c : {"red", "green", "yellow", "blue"})
        tokens.insert(centreColour(std::string("token_") + c, 64, 80));
    EXPECT_EQ(tokens.size(), 4u);
    // Panels and buttons stretch nine-sliced.
    EXPECT_FALSE(Sprites::Instance().Border("panel").empty());
    EXPECT_FALSE(Sprites::Instance().Border("button_green").empty());
    EXPECT_TRUE(Sprites::Instance().Border("board").empty());
}

}  // namespace
