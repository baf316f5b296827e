/*
 * Fetches a picture from the cache file or the web and hands it to the targets a factory has
 * filled in. Each factory builds an Image, stores its targets and calls Begin, which starts Run on
 * CommonHost. Run waits for the request frame by frame, then passes an acceptable picture to
 * Accept or a message to the failure callback. Accept registers the picture as a sprite before it
 * updates any target, so the name can be looked up as soon as a target has it. Writing the cache
 * file comes last.
 */
#include "services/Download.h"

#include <filesystem>
#include <system_error>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/art/Sprites.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/web/WebRequest.h"

namespace Download {
namespace {

// Pictures of this height or less are refused (pixels).
constexpr int kMinRefusedHeight = 9;
constexpr const char* kTransparentSprite = "web:transparent";

}  // namespace

std::string Image::LocalPathFor(const std::string& url) {
    // Index 8 lies just past an https scheme prefix, so the scheme's own slashes are not taken for
    // the start of the path. With the path /a/b.png the result is the data folder plus /a/b.png;
    // the host is not part of it.
    const auto slash = url.find('/', 8);
    if (slash == std::string::npos) return {};
    return engine::Application::persistentDataPath() + url.substr(slash);
}

const Picture& Image::TransparentPicture() {
    static const Picture picture = std::make_shared<engine::PixelImage>(1, 1);
    return picture;
}

const Sprite& Image::TransparentSprite() {
    static const Sprite name = [] {
        // Runs once, on the first call, so the name is registered before a caller can receive it.
        engine::Sprites::Instance().RegisterImage(kTransparentSprite, *TransparentPicture());
        return Sprite(kTransparentSprite);
    }();
    return name;
}

Image::Image(Token, std::string url, Cache cache_)
    : tex(std::make_shared<engine::PixelImage>(1, 1)), webUrl(std::move(url)), cache(cache_) {
    localUrl = LocalPathFor(webUrl);
    // A localUrl of /data/a/b.png gives the folder /data/a; an empty localUrl gives an empty
    // folder.
    const auto slash = localUrl.rfind('/');
    localDir = slash == std::string::npos ? std::string() : localUrl.substr(0, slash);
}

Image::~Image() {
    if (req) req->Dispose();
}

std::shared_ptr<Image> Image::IntoView(std::string url, engine::Image* view, Cache cache,
                                       FailureCallback failureCallback, Sprite fallback) {
    auto image = std::make_shared<Image>(Token{}, std::move(url), cache);
    // The caller still gets an object, not null, but its routine handle stays empty.
    if (image->webUrl.empty()) return image;
    image->uiImg = ComponentRef<engine::Image>(view);
    image->failureCallback = std::move(failureCallback);
    if (view) {
        view->preserveAspect = true;
        // Set before Begin, because the routine already starts running inside Start: a request
        // that is done at once would show its picture there, and a placeholder written afterwards
        // would cover it.
        view->sprite = fallback.empty() ? TransparentSprite() : fallback;
    }
    image->Begin();
    return image;
}

std::shared_ptr<Image> Image::IntoSprite(std::string url, std::shared_ptr<Sprite> sprite, Cache cache,
                                         FailureCallback failureCallback, Sprite /*fallback*/) {
    auto image = std::make_shared<Image>(Token{}, std::move(url), cache);
    if (image->webUrl.empty()) return image;
    image->sprite = std::move(sprite);
    image->failureCallback = std::move(failureCallback);
    image->Begin();
    return image;
}

std::shared_ptr<Image> Image::ToPictureCallback(std::string url, PictureCallback callback, Cache cache,
                                                FailureCallback failureCallback) {
    auto image = std::make_shared<Image>(Token{}, std::move(url), cache);
    if (image->webUrl.empty()) return image;
    image->callback = std::move(callback);
    image->failureCallback = std::move(failureCallback);
    if (image->callback) image->callback(TransparentPicture());
    image->Begin();
    return image;
}

std::shared_ptr<Image> Image::ToSpriteCallback(std::string url, SpriteCallback callback, Cache cache,
                                               FailureCallback failureCallback, Sprite /*fallback*/) {
    auto image = std::make_shared<Image>(Token{}, std::move(url), cache);
    if (image->webUrl.empty()) return image;
    image->callbackSprite = std::move(callback);
    image->failureCallback = std::move(failureCallback);
    image->Begin();
    return image;
}

// shared_from_this needs the shared_ptr made by the factories, so this cannot move into the
// constructor. The pointer passed to Run is what keeps the download alive once the caller drops
// the handle.
void Image::Begin() { cr = CommonHost::Start(Run(shared_from_this())); }

void Image::Cancel() {
    // A stopped routine never reaches the Dispose at its own end, so the request is disposed here.
    if (req) req->Dispose();
    CommonHost::Stop(cr);
    cr = {};
}

engine::Routine Image::Run(std::shared_ptr<Image> self) {
    std::error_code ec;
    // The error_code overload makes a failed file check count as "not cached" instead of throwing.
    self->fromCache_ =
        self->cache == Cache::On && !self->localUrl.empty() && std::filesystem::is_regular_file(self->localUrl, ec);
    self->req = self->fromCache_ ? engine::WebRequest::GetPictureFile(self->localUrl)
                                 : engine::WebRequest::GetPicture(self->webUrl);
    self->req->Send();
    // This local reference keeps the request alive across the waits, whatever happens to the
    // member.
    const auto request = self->req;
    // A plain loop rather than WaitUntil with a capturing predicate: GCC 12 may destroy the
    // temporaries of a co_await expression twice, which would release `request` once too often.
    while (!request->isDone()) co_await engine::NextFrame();

    if (!request->error().empty()) {
        // The callback is copied first, so it may replace or clear the member while it runs.
        if (auto failure = self->failureCallback) failure(request->error());
    } else if (request->picture().height > kMinRefusedHeight) {
        self->Accept(request->picture());
    } else if (auto failure = self->failureCallback) {
        failure("tooSmall");
    }
    request->Dispose();
    self->cr = {};
}

void Image::Accept(const engine::PixelImage& picture) {
    // The engine samples sprites with clamped edges and bilinear filtering, so a copy is all the
    // picture needs; every target shares one sprite per address.
    *tex = picture;
    const Sprite name = "web:" + webUrl;
    engine::Sprites::Instance().RegisterImage(name, *tex);
    if (engine::Image* view = uiImg.get()) view->sprite = name;
    if (sprite) *sprite = name;
    // Receivers share `tex` itself with this object; they do not get a copy of the pixels.
    if (auto cb = callback) cb(tex);
    engine::Log::Debug(" ------- >  completed");
    if (auto cb = callbackSprite) cb(name);
    // A picture read from the cache file is not written back to it.
    if (cache == Cache::On && !fromCache_ && !localUrl.empty()) WriteCache();
}

void Image::WriteCache() const {
    std::error_code ec;
    // The result is not checked here: without the folder SavePng fails, and that is logged below.
    if (!localDir.empty()) std::filesystem::create_directories(localDir, ec);
    // Written beside the cache file and then renamed, so that a half-written file is never read.
    const std::string partial = localUrl + ".part";
    std::string error;
    if (!engine::SavePng(*tex, partial, &error)) {
        engine::Log::Warning("cannot cache picture " + localUrl + ": " + error);
        // Clears away what a failed save may have left; there may be no such file, so the error is
        // ignored.
        std::filesystem::remove(partial, ec);
        return;
    }
    std::filesystem::rename(partial, localUrl, ec);
    // A failed rename is only logged, since the targets already have their picture.
    if (ec) engine::Log::Warning("cannot cache picture " + localUrl + ": " + ec.message());
}

}  // namespace Download
