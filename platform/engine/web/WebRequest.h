#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/art/PixelImage.h"

namespace engine {

// One HTTP(S) request of the engine's web layer. Requests are made by the factories below,
// started with Send() and then advance without blocking while the web layer is polled once per
// frame (see Web). The outcome is available in a frame after the one in which the request was
// sent: isDone() turns true and `onCompleted` is called once, from the poll, on the main thread.
//
//     auto req = WebRequest::Get("https://example.org/lang.json");
//     req->Send();
//     ... each frame: if (req->isDone()) use(req->error().empty() ? req->text() : req->error());
//
// Network failures, HTTP statuses of 400 and above and pictures that cannot be decoded all end
// with a non-empty error() text; so does an answer larger than Web::kMaxBodyBytes (the transfer
// stops there) or slower than Web's time bounds. Dispose() aborts a request: nothing more happens to it.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
  public:
    enum class Kind : std::uint8_t { Text, Picture };
    using FormFields = std::vector<std::pair<std::string, std::string>>;

    // A GET whose body is kept as text. Only http and https addresses are accepted.
    static std::shared_ptr<WebRequest> Get(std::string url);
    // A POST of `fields` as an "application/x-www-form-urlencoded" body.
    static std::shared_ptr<WebRequest> PostForm(std::string url, FormFields fields);
    // A GET of a picture: the body is decoded (PNG, JPEG, …) into picture() when it arrives.
    static std::shared_ptr<WebRequest> GetPicture(std::string url);
    // Reads a picture from a file of this device (an absolute or relative path, not an address).
    static std::shared_ptr<WebRequest> GetPictureFile(std::string path);

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    // Starts the request; a second call, or a call after Dispose, does nothing.
    void Send();
    // Aborts a running request and drops its callback; safe to call at any time, also twice.
    void Dispose();

    const std::string& url() const { return url_; }
    Kind kind() const { return kind_; }
    bool sent() const { return sent_; }
    bool isDone() const { return done_; }
    bool disposed() const { return disposed_; }
    // Empty when the request succeeded; otherwise a short English text: the status line of an
    // HTTP error ("HTTP/1.1 404 Not Found") or libcurl's description of a failure.
    const std::string& error() const { return error_; }
    // The HTTP status (0 for files, and while running).
    long responseCode() const { return responseCode_; }
    // The body received (as text, and as bytes).
    const std::string& text() const { return body_; }
    // The decoded picture of a Picture request that succeeded; empty otherwise.
    const PixelImage& picture() const { return picture_; }

    // Called once when the request ends (not after Dispose).
    std::function<void(WebRequest&)> onCompleted;

  private:
    friend class Web;
    struct Token {};

  public:
    WebRequest(Token, Kind kind, std::string url);

  private:
    Kind kind_;
    std::string url_;
    bool isFile_ = false;
    bool isPost_ = false;
    std::string postBody_;
    bool sent_ = false;
    bool done_ = false;
    bool disposed_ = false;
    std::uint64_t sentFrame_ = 0;
    std::string error_;
    long responseCode_ = 0;
    std::string statusLine_;
    std::string body_;
    bool tooLarge_ = false;  // the body outgrew the web layer's bound and the transfer was stopped
    PixelImage picture_;
    void* easy_ = nullptr;  // the libcurl handle while running
    char errorBuffer_[256] = {};
};

}  // namespace engine
