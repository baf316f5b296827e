/*
 * Exercises Download::Image against a local HTTP server, with a temporary folder as the
 * application's data path so that cached files can be inspected. Tests start a download in one of
 * its forms (view, shared sprite, picture callback or sprite callback) and then step the engine
 * until the outcome appears. They cover the size limit, how an address maps to a cache file,
 * reading and writing that cache, and what targets show before, after and without a result.
 * Requests can also be held on the server, which makes the state in between observable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/art/Sprites.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/web/WebRequest.h"
#include "services/Download.h"

namespace {

using Download::Cache;

// Gives each test its own data folder, engine and server. FetchPicture leaves its outcome in
// picture or failure and keeps the finished download for later questions.
class DownloadTest : public ::testing::Test {
  protected:
    DownloadTest() {
        // The data path is global to the process, so the old value is saved before it is replaced
        // and put back by the destructor. Otherwise later tests would use a folder that belongs to
        // this one.
        previousData_ = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(data.path());
    }
    ~DownloadTest() override { engine::Application::SetPersistentDataPath(previousData_); }

    // Serves an opaque picture of this size at `path`.
    void ServePicture(const std::string& path, int width, int height, unsigned rgb = 0x3366cc) {
        server.Serve(path, 200, "image/png", webtest::PngBytes(width, height, rgb));
    }
    // Downloads to a picture callback and waits for the outcome.
    void FetchPicture(const std::string& path, Cache cache) {
        // Both results are cleared first; a value left from an earlier fetch would end the wait
        // below at once.
        picture.reset();
        failure.reset();
        download = Download::Image::ToPictureCallback(
            server.Url(path),
            [this](const Download::Picture& p) {
                // The callback is also called straight away with the shared transparent picture.
                // That call is left out, so picture is set only by a real result.
                if (p != Download::Image::TransparentPicture()) picture = *p;
            },
            cache, [this](const std::string& e) { failure = e; });
        ASSERT_TRUE(webtest::StepUntil(engine, [&] { return picture || failure; }));
    }

    webtest::TempFolder data;
    engine::Engine engine;
    webtest::LocalHttpServer server;
    // Kept after the fetch so that a test can still ask whether the picture came from the cache.
    std::shared_ptr<Download::Image> download;
    std::optional<engine::PixelImage> picture;
    std::optional<std::string> failure;

  private:
    std::string previousData_;
};

TEST_F(DownloadTest, PicturesUpToNinePixelsHighAreRefused) {
    struct Case {
        int width, height;
        bool accepted;
    };
    // Only the height decides: 40x9 is refused despite its width, while 3x64 passes with a width
    // of 3. 10x10 is the lowest accepted height.
    for (const Case& c : {Case{40, 9, false}, Case{10, 10, true}, Case{1, 1, false}, Case{3, 64, true}}) {
        const std::string path = "/pic/" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        ServePicture(path, c.width, c.height);
        // Without the cache each size has to come from the server.
        FetchPicture(path, Cache::Off);
        if (c.accepted) {
            ASSERT_TRUE(picture) << path;
            EXPECT_EQ(picture->height, c.height);
            EXPECT_EQ(picture->width, c.width);
            EXPECT_FALSE(failure);
        } else {
            // The refusal arrives as this fixed text through the failure callback, and the picture
            // callback gets nothing beyond the placeholder.
            EXPECT_EQ(failure, "tooSmall") << path;
            EXPECT_FALSE(picture);
        }
    }
}

TEST_F(DownloadTest, CachePathFollowsTheAddress) {
    auto d = Download::Image::ToSpriteCallback("", nullptr, Cache::On);
    EXPECT_EQ(Download::Image::LocalPathFor("https://cdn.example.org/load/banner_lobby.png"),
              data.path() + "/load/banner_lobby.png");
    // The first "/" at or after the ninth character: a short host's path starts there too.
    EXPECT_EQ(Download::Image::LocalPathFor("http://a.b/x/y.png"), data.path() + "/x/y.png");
    // There is no slash after the host, so the address has no path and the result is an empty
    // string instead of a file name.
    EXPECT_EQ(Download::Image::LocalPathFor("https://nohost"), "");

    auto image = Download::Image::ToSpriteCallback(
        server.Url("/load/b.png"), [](const Download::Sprite&) {}, Cache::On);
    // Both paths are filled in when the download is created, before any frame has run.
    EXPECT_EQ(image->localUrl, data.path() + "/load/b.png");
    EXPECT_EQ(image->localDir, data.path() + "/load");
    // Only the paths matter here, so the request is dropped instead of awaited.
    image->Cancel();
}

TEST_F(DownloadTest, SecondDownloadReadsTheCacheAndDoesNotWriteIt) {
    ServePicture("/load/banner_lobby.png", 30, 20, 0x00ff00);
    FetchPicture("/load/banner_lobby.png", Cache::On);
    ASSERT_TRUE(picture);
    // The first download finds no file, asks the server and stores what it receives.
    EXPECT_FALSE(download->fromCache());
    const std::string cached = data.path() + "/load/banner_lobby.png";
    ASSERT_TRUE(std::filesystem::is_regular_file(cached));
    EXPECT_EQ(server.RequestCount("/load/banner_lobby.png"), 1);

    // Replace the cached file: the second download must show exactly that file, leave it as it
    // is, and not ask the server.
    const std::string replacement = webtest::PngBytes(15, 12, 0xff0000);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next download reads it.
    std::ofstream(cached, std::ios::binary | std::ios::trunc) << replacement;
    FetchPicture("/load/banner_lobby.png", Cache::On);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(download->fromCache());
    // The replacement differs from the served picture in size and colour: 15 wide instead of 30,
    // and red instead of green. That shows which of the two was read.
    EXPECT_EQ(picture->width, 15);
    EXPECT_EQ(picture->At(1, 1)[0], 0xff);
    // Compares the raw bytes, so even writing the same picture again in another encoding would be
    // noticed.
    EXPECT_EQ(webtest::ReadFile(cached), replacement);
    EXPECT_EQ(server.RequestCount("/load/banner_lobby.png"), 1);
}

TEST_F(DownloadTest, WithoutCacheNothingIsWrittenOrRead) {
    ServePicture("/load/banner_leaderboard.png", 30, 20);
    FetchPicture("/load/banner_leaderboard.png", Cache::Off);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(std::filesystem::exists(data.path() + "/load/banner_leaderboard.png"));
    FetchPicture("/load/banner_leaderboard.png", Cache::Off);
    // Both fetches reached the server, so the second did not reuse the first.
    EXPECT_EQ(server.RequestCount("/load/banner_leaderboard.png"), 2);
}

TEST_F(DownloadTest, ImageViewShowsTheFallbackThenThePicture) {
    ServePicture("/row/avatar.png", 16, 16, 0x112233);
    auto* view = engine.CreateObject("avatar")->AddComponent<engine::Image>();
    // A value unlike the fallback, so that the change made by IntoView can be seen.
    view->sprite = "old";
    auto image = Download::Image::IntoView(server.Url("/row/avatar.png"), view, Cache::On, {}, "avatar_default");
    EXPECT_TRUE(view->preserveAspect);
    // The fallback is in place as soon as the call returns, before a frame has run.
    EXPECT_EQ(view->sprite, "avatar_default");
    ASSERT_TRUE(webtest::StepUntil(engine, [&] { return view->sprite != "avatar_default"; }));
    // A loaded picture is registered under "web:" plus its address, and the view refers to it by
    // that name. The lookup below confirms that the name leads to the picture of height 16.
    EXPECT_EQ(view->sprite, "web:" + server.Url("/row/avatar.png"));
    auto shown = engine::Sprites::Instance().Get(view->sprite);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->height, 16);

    // Without a fallback the view shows the shared transparent sprite meanwhile.
    auto* other = engine.CreateObject("other")->AddComponent<engine::Image>();
    // The server keeps this request open, so the view stays in its interim state for as long as
    // the test needs.
    server.Hold("/row/held.png");
    auto held = Download::Image::IntoView(server.Url("/row/held.png"), other, Cache::Off);
    EXPECT_EQ(other->sprite, Download::Image::TransparentSprite());
    held->Cancel();
}

TEST_F(DownloadTest, FailingSpriteCallbackFormCallsOnlyTheFailureCallback) {
    server.Serve("/missing.png", 404, "text/plain", "no");
    int sprites = 0;
    auto image = Download::Image::ToSpriteCallback(
        server.Url("/missing.png"), [&](const Download::Sprite&) { ++sprites; }, Cache::On,
        [&](const std::string& e) { failure = e; }, "fallback");
    ASSERT_TRUE(webtest::StepUntil(engine, [&] { return failure.has_value(); }));
    // For an HTTP error the failure text is the status line of the answer.
    EXPECT_EQ(failure, "HTTP/1.1 404 Not Found");
    // The sprite callback is not called at all, not even with the fallback that was passed in.
    EXPECT_EQ(sprites, 0);
    // The body of a failed answer is not stored, although the cache is on.
    EXPECT_FALSE(std::filesystem::exists(data.path() + "/missing.png"));
}

TEST_F(DownloadTest, SpriteTargetAndViewThatWentAway) {
    ServePicture("/s.png", 12, 12);
    // The target is shared between the test and the download, and the sprite name is written into
    // it when the picture arrives.
    auto sprite = std::make_shared<Download::Sprite>("before");
    auto* gone = engine.CreateObject("gone")->AddComponent<engine::Image>();
    auto intoSprite = Download::Image::IntoSprite(server.Url("/s.png"), sprite, Cache::Off);
    auto intoGone = Download::Image::IntoView(server.Url("/s.png"), gone, Cache::Off);
    // The view goes away while its download is under way. The download must still come to an end,
    // which the last wait checks.
    engine.Destroy(gone->gameObject());
    ASSERT_TRUE(webtest::StepUntil(engine, [&] { return *sprite != "before"; }));
    EXPECT_EQ(*sprite, "web:" + server.Url("/s.png"));
    // The destroyed view is simply skipped.
    ASSERT_TRUE(webtest::StepUntil(engine, [&] { return !intoGone->running(); }));
}

TEST_F(DownloadTest, EmptyAddressStartsNothingAndCallsNothing) {
    int calls = 0;
    // Accepts any arguments, so the same counter can serve as picture, sprite and failure callback
    // in all four forms.
    auto count = [&](auto&&...) { ++calls; };
    auto* view = engine.CreateObject("view")->AddComponent<engine::Image>();
    view->sprite = "kept";
    auto sprite = std::make_shared<Download::Sprite>("kept");
    // One download of each form with an empty address. Callers still get an object, never null,
    // but it is not running and has no request.
    std::shared_ptr<Download::Image> forms[] = {
        Download::Image::IntoView("", view, Cache::On, count, "fallback"),
        Download::Image::IntoSprite("", sprite, Cache::On, count, "fallback"),
        Download::Image::ToPictureCallback("", count, Cache::On, count),
        Download::Image::ToSpriteCallback("", count, Cache::On, count, "fallback"),
    };
    webtest::StepFrames(engine, 5);
    for (auto& form : forms) {
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->running());
        EXPECT_EQ(form->req, nullptr);
    }
    EXPECT_EQ(calls, 0);
    // Nothing on the targets was touched: the fallback was not applied, and preserveAspect, which
    // IntoView sets for a real address, is still false.
    EXPECT_EQ(view->sprite, "kept");
    EXPECT_FALSE(view->preserveAspect);
    EXPECT_EQ(*sprite, "kept");
}

TEST_F(DownloadTest, PictureCallbackGetsTheTransparentPictureAtOnce) {
    server.Hold("/later.png");
    std::vector<Download::Picture> seen;
    auto image = Download::Image::ToPictureCallback(
        server.Url("/later.png"), [&](const Download::Picture& p) { seen.push_back(p); }, Cache::Off);
    // No frame has run yet, so the placeholder was delivered during the call itself.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Download::Image::TransparentPicture());
    EXPECT_EQ(seen[0]->width, 1);
    EXPECT_EQ(seen[0]->height, 1);
    // Channel 3 is the alpha value, and 0 makes the single pixel fully transparent.
    EXPECT_EQ(seen[0]->At(0, 0)[3], 0);
    // Cancelled before the server answers. The release and the 20 frames after it give a late
    // answer the chance to arrive, and the callback must still have been called only once.
    image->Cancel();
    server.Release("/later.png", 200, webtest::PngBytes(20, 20));
    webtest::StepFrames(engine, 20);
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
