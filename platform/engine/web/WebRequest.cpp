#include "platform/engine/web/WebRequest.h"

#include <curl/curl.h>

#include <memory>

#include "platform/engine/Time.h"
#include "platform/engine/web/Web.h"

namespace engine {
std::string PercentEncode(std::string_view text) {
    if (text.empty()) return {};
    // The handle argument of curl_easy_escape is only used for its settings; one per thread is
    // kept so that callers need none.
    thread_local std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    char* escaped = curl_easy_escape(handle.get(), text.data(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string out = escaped;
    curl_free(escaped);
    return out;
}

WebRequest::WebRequest(Token, Kind kind, std::string url) : kind_(kind), url_(std::move(url)) {}

WebRequest::~WebRequest() {
    // Running requests are owned by the web layer, so a request only dies here once it ended.
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Token{}, Kind::Text, std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, FormFields fields) {
    auto request = std::make_shared<WebRequest>(Token{}, Kind::Text, std::move(url));
    request->isPost_ = true;
    for (const auto& [key, value] : fields) {
        if (!request->postBody_.empty()) request->postBody_ += '&';
        request->postBody_ += PercentEncode(key) + "=" + PercentEncode(value);
    }
    return request;
}

std::shared_ptr<WebRequest> WebRequest::GetPicture(std::string url) {
    return std::make_shared<WebRequest>(Token{}, Kind::Picture, std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::GetPictureFile(std::string path) {
    auto request = std::make_shared<WebRequest>(Token{}, Kind::Picture, std::move(path));
    request->isFile_ = true;
    return request;
}

void WebRequest::Send() {
    if (sent_ || disposed_) return;
    sent_ = true;
    sentFrame_ = Time().frameCount;
    // Needs a shared_ptr owner, which every factory provides.
    Web::Instance().Start(shared_from_this());
}

void WebRequest::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    onCompleted = nullptr;
    Web::Instance().Abort(*this);
}

}  // namespace engine
