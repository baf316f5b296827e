#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/art/PixelImage.h"
#include "util/CommonHost.h"

namespace engine {
class Image;
class WebRequest;
}  // namespace engine

// Picture downloads with an optional cache in the persistent data folder.
namespace Download {

// A sprite is a picture name in the engine's sprite registry; empty means none.
using Sprite = std::string;
using Picture = std::shared_ptr<engine::PixelImage>;

// Whether a download reads and fills the on-device cache.
enum class Cache { Off, On };

// One picture download, started by one of the factories below and run on CommonHost. The
// handle may be dropped; the routine keeps the download alive until it ends.
//
// A picture more than 9 pixels high is accepted: it is copied into `tex`, registered as a
// sprite (named "web:" + the address) and handed to every target; with the cache on, a picture
// that came from the web is written as PNG to `localUrl`. A lower picture fails with
// "tooSmall"; network and HTTP errors reach the failure callback as their text. A target that
// fails keeps what it showed. An empty address starts nothing and calls nothing.
class Image : public std::enable_shared_from_this<Image> {
  public:
    using FailureCallback = std::function<void(const std::string&)>;
    using PictureCallback = std::function<void(const Picture&)>;
    using SpriteCallback = std::function<void(const Sprite&)>;

    // Into an image view: the view keeps its aspect ratio and shows `fallback` at once (the
    // shared transparent sprite when empty), then the picture.
    static std::shared_ptr<Image> IntoView(std::string url, engine::Image* view, Cache cache,
                                           FailureCallback failureCallback = {}, Sprite fallback = {});
    // Into a sprite held by the caller.
    static std::shared_ptr<Image> IntoSprite(std::string url, std::shared_ptr<Sprite> sprite, Cache cache,
                                             FailureCallback failureCallback = {}, Sprite fallback = {});
    // To a picture callback, which is called at once with the shared transparent picture.
    static std::shared_ptr<Image> ToPictureCallback(std::string url, PictureCallback callback, Cache cache,
                                                    FailureCallback failureCallback = {});
    // To a sprite callback (the fallback is accepted for symmetry and ignored).
    static std::shared_ptr<Image> ToSpriteCallback(std::string url, SpriteCallback callback, Cache cache,
                                                   FailureCallback failureCallback = {}, Sprite fallback = {});

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    // Drops the running request and stops the routine: no target changes and no callback runs.
    void Cancel();
    bool running() const { return CommonHost::IsRunning(cr); }
    // Whether the picture was read from the cache file (known once the download started).
    bool fromCache() const { return fromCache_; }

    // The cache file for an address: the persistent data folder followed by the address from the
    // first "/" at or after its ninth character. Empty when the address has no such "/".
    static std::string LocalPathFor(const std::string& url);
    // The shared 1 x 1 transparent picture and its sprite.
    static const Picture& TransparentPicture();
    static const Sprite& TransparentSprite();

    Picture tex;  // the picture, a 1 x 1 placeholder until a download succeeds
    std::string webUrl;
    std::string localUrl;
    std::string localDir;
    std::shared_ptr<engine::WebRequest> req;
    HostRoutine cr;
    ComponentRef<engine::Image> uiImg;
    std::shared_ptr<Sprite> sprite;
    PictureCallback callback;
    SpriteCallback callbackSprite;
    FailureCallback failureCallback;
    Cache cache = Cache::Off;

    struct Token {};
    Image(Token, std::string url, Cache cache);

  private:
    void Begin();
    void Accept(const engine::PixelImage& picture);
    void WriteCache() const;
    static engine::Routine Run(std::shared_ptr<Image> self);
    bool fromCache_ = false;
};

}  // namespace Download
