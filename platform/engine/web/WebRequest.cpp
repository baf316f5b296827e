/*
 * Prepares HTTP requests and hands them to the web layer, which does the transfer. A factory fixes
 * the kind, the address and, for a form, the encoded body; Send() then shares the object with Web,
 * and Dispose() withdraws it. The flags that guard both are not cleared again here, so one object
 * serves one transfer.
 */
#include "platform/engine/web/WebRequest.h"

#include <curl/curl.h>

#include "platform/engine/Time.h"
#include "platform/engine/web/Web.h"

namespace engine {
namespace {

// Percent-encoding of one form value (RFC 3986 unreserved characters stay as they are).
std::string FormEscape(const std::string& value) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // The unsigned type matters: a byte above 127 as a negative char would index before the start
    // of kHex. The two UTF-8 bytes C3 A9 become "%C3%A9", a space "%20".
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace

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
        // Each pair adds at least "=", so an empty body means the first pair, even after an empty
        // key.
        if (!request->postBody_.empty()) request->postBody_ += '&';
        request->postBody_ += FormEscape(key) + "=" + FormEscape(value);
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
