/*
 * Carries web and local file requests over one libcurl multi handle. Start gives a request its
 * easy handle and lists it in running_; Poll moves the data, shifts ended transfers to ended_ and
 * passes those due to Finish, which sets the result and runs the callback. Abort takes a request
 * out of both lists at any point before that. WebPump drives Poll from the engine's frames and
 * drops what is left when it is destroyed.
 */
#include "platform/engine/web/Web.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/web/WebRequest.h"

namespace engine {
namespace {

constexpr const char* kPumpObjectName = "WebRequests";
// A connection that cannot be opened within this time fails (seconds).
constexpr long kConnectTimeoutSeconds = 15;
// A transfer slower than one byte per second for this long fails (seconds).
constexpr long kStallSeconds = 30;
// No transfer takes longer than this in all (seconds): a trickle just above the stall rate ends too.
constexpr long kWholeSeconds = 300;

// Keeps the last status line, so that after redirects the final answer's line is reported.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    // libcurl does not end header data with a zero byte, so the length must come from size *
    // count.
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        auto* status = static_cast<std::string*>(user);
        *status = std::string(line);
        // Finish may show this line as the error text, so the line ending goes: "HTTP/1.1 404 Not
        // Found\r\n" loses its last two characters.
        while (!status->empty() && (status->back() == '\r' || status->back() == '\n' || status->back() == ' '))
            status->pop_back();
    }
    return size * count;
}

std::string FileUrl(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    CURLU* u = curl_url();
    // Unescaped fallback, returned when one of the libcurl steps below fails.
    std::string url = "file://" + absolute.generic_string();
    // Let libcurl escape the characters a path may hold but an address may not (blanks, '#').
    if (curl_url_set(u, CURLUPART_SCHEME, "file", 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_PATH, absolute.generic_string().c_str(), CURLU_URLENCODE) == CURLUE_OK) {
        char* full = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full) url = full;
        curl_free(full);
    }
    curl_url_cleanup(u);
    return url;
}

}  // namespace

Web& Web::Instance() {
    // Never destroyed: requests may still be running while statics go away at exit.
    static Web* web = new Web();
    return *web;
}

Web::Web() {
    // Must come before any other libcurl call; the single instance makes it run once.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

const std::string& Web::CertificateBundle() {
    static const std::string bundle = [] {
        // The usual places of the system's bundle on Debian/Ubuntu, Fedora, openSUSE and Alpine.
        for (const char* path : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                                 "/etc/ssl/ca-bundle.pem", "/etc/ssl/cert.pem"}) {
            // With an error code, a path that cannot be examined counts as absent instead of
            // throwing.
            std::error_code ec;
            if (std::filesystem::is_regular_file(path, ec)) return std::string(path);
        }
        return std::string();
    }();
    return bundle;
}

void Web::Start(const std::shared_ptr<WebRequest>& request) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        // A failed start is queued like an ended transfer, so the caller hears of it through the
        // callback from Poll, not from inside Start.
        ended_.push_back({request, CURLE_FAILED_INIT});
        return;
    }
    request->easy_ = easy;
    // A plain pointer that owns nothing: the shared pointer in running_ keeps the request alive,
    // and Poll uses this one to find that entry.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Web::WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    if (request->isFile_) {
        // libcurl copies string options, so the temporary may go at the end of the statement.
        curl_easy_setopt(easy, CURLOPT_URL, FileUrl(request->url_).c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "file");
    } else {
        curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
        // Addresses from elsewhere (the server, settings) may name web resources only.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request->statusLine_);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "ludo-client/1.0");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, kWholeSeconds);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 demands that the certificate also names the host being contacted.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!CertificateBundle().empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, CertificateBundle().c_str());
        if (request->isPost_) curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request->postBody_.c_str());
    }
    const CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    if (added != CURLM_OK) {
        Log::Warning(std::string("web: cannot start ") + request->url_ + ": " + curl_multi_strerror(added));
        // easy_ stays set here; Finish frees the handle.
        ended_.push_back({request, CURLE_FAILED_INIT});
        return;
    }
    running_.push_back(request);
    EnsurePump();
}

void Web::Abort(WebRequest& request) {
    if (request.easy_) {
        // The handle must leave the multi handle before it is cleaned up.
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_));
        curl_easy_cleanup(static_cast<CURL*>(request.easy_));
        request.easy_ = nullptr;
    }
    // Either erasure may release the last reference to the request, so only its address is used
    // from here on.
    std::erase_if(running_, [&](const std::shared_ptr<WebRequest>& r) { return r.get() == &request; });
    std::erase_if(ended_, [&](const Ended& e) { return e.request.get() == &request; });
}

// Returning less than was given stops the transfer: an answer may not grow past the bound.
std::size_t Web::WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<WebRequest*>(user);
    const std::size_t bytes = size * count;
    if (request->body_.size() + bytes > Web::kMaxBodyBytes) {
        // Lets Finish name the size as the cause, rather than the write error libcurl reports for
        // the short return.
        request->tooLarge_ = true;
        return 0;
    }
    request->body_.append(data, bytes);
    return bytes;
}

void Web::Poll() {
    auto* multi = static_cast<CURLM*>(multi_);
    if (!running_.empty()) {
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            WebRequest* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            // Read the result first: removing the handle invalidates msg.
            const int code = static_cast<int>(msg->data.result);
            curl_multi_remove_handle(multi, msg->easy_handle);
            auto it = std::find_if(running_.begin(), running_.end(), [&](auto& r) { return r.get() == raw; });
            if (it == running_.end()) continue;
            // Copy the shared pointer before erasing, or the request could die between the two
            // lists.
            ended_.push_back({*it, code});
            running_.erase(it);
        }
    }
    // Report only requests sent in an earlier frame, so that callers always see the outcome in a
    // later frame than the one in which they asked (a local file can be read at once).
    const std::uint64_t frame = Time().frameCount;
    // Without an engine no frames advance, so nothing is held back and ended requests are reported
    // in this same call.
    const bool framesRun = Engine::Current() != nullptr;
    // Callbacks may start or dispose requests and so change ended_; collecting the due ones first
    // keeps that loop apart from the list. A request sent and ended in frame 10 waits here until a
    // Poll in frame 11.
    std::vector<Ended> ready;
    std::erase_if(ended_, [&](Ended& e) {
        if (framesRun && e.request->sentFrame_ == frame) return false;
        ready.push_back(std::move(e));
        return true;
    });
    for (auto& e : ready) Finish(e.request, e.code);
}

void Web::Finish(const std::shared_ptr<WebRequest>& request, int curlCode) {
    WebRequest& r = *request;
    // An earlier callback of the same Poll may have disposed this request after it had left
    // ended_.
    if (r.disposed_) return;
    auto* easy = static_cast<CURL*>(r.easy_);
    // Checked before the curl code, because stopping an oversized body also makes the transfer
    // fail.
    if (r.tooLarge_) {
        r.error_ = "The answer is larger than " + std::to_string(kMaxBodyBytes >> 20) + " MiB.";
        r.body_.clear();
    } else if (curlCode != CURLE_OK) {
        r.error_ =
            r.errorBuffer_[0] ? std::string(r.errorBuffer_) : curl_easy_strerror(static_cast<CURLcode>(curlCode));
    } else if (!r.isFile_) {
        // libcurl counts a 404 as a successful transfer, so HTTP failures are found here, while
        // the handle still exists to be asked.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.responseCode_);
        if (r.responseCode_ >= 400)
            r.error_ = r.statusLine_.empty() ? "HTTP error " + std::to_string(r.responseCode_) : r.statusLine_;
    }
    if (r.error_.empty() && r.kind_ == WebRequest::Kind::Picture) {
        std::string reason;
        if (!DecodeImage(r.body_.data(), r.body_.size(), &r.picture_, &reason)) {
            r.error_ = "Cannot decode the picture: " + reason;
            r.picture_ = PixelImage();
        }
    }
    if (easy) {
        curl_easy_cleanup(easy);
        r.easy_ = nullptr;
    }
    r.done_ = true;
    // Moving the callback out frees its captures when this call returns; one that holds its own
    // request would otherwise keep it alive. done_ is already set, so the callback sees a finished
    // request.
    auto callback = std::move(r.onCompleted);
    r.onCompleted = nullptr;
    if (callback) callback(r);
}

void Web::WaitForActivity(int milliseconds) {
    // With no transfers, curl_multi_poll would sleep for the whole timeout.
    if (running_.empty()) return;
    int ready = 0;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, milliseconds, &ready);
}

void Web::EnsurePump() {
    Engine* engine = Engine::Current();
    // Without an engine no pump is made, and requests advance only when someone calls Poll.
    if (!engine || engine->FindObject(kPumpObjectName, true)) return;
    GameObject* host = engine->CreateObject(kPumpObjectName);
    host->AddComponent<WebPump>();
    // If a scene load destroyed the host, WebPump::OnDestroy would abort the requests still under
    // way.
    engine->DontDestroyOnLoad(host);
}

void Web::AbortAll() {
    // Work on a copy with its own references, so that the two lists may shrink and requests stay
    // alive while they are disposed.
    std::vector<std::shared_ptr<WebRequest>> all = running_;
    for (auto& e : ended_) all.push_back(e.request);
    for (auto& r : all) r->Dispose();
}

void WebPump::Update() { Web::Instance().Poll(); }

void WebPump::OnDestroy() { Web::Instance().AbortAll(); }

}  // namespace engine
