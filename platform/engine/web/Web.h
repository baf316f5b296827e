#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class WebRequest;

// Percent-encoding through libcurl: every byte but the RFC 3986 unreserved characters (letters,
// digits, "-", ".", "_", "~") becomes %XX, for form values and parts of a URL.
std::string PercentEncode(std::string_view text);

// The engine's web layer over libcurl: one multi handle that carries every running request and
// is advanced without blocking by Poll(), once per frame, on the main thread. HTTPS checks the
// server's certificate against the system's certificate store.
//
// The first request sent while an engine runs adds a hidden object "WebRequests" (surviving
// scene loads) whose WebPump component polls every frame, so nobody else has to; an app loop may
// call Poll() itself as well (a second poll in one frame only moves data along).
class Web {
  public:
    static Web& Instance();

    // Moves data of the running requests and finishes the requests that ended in an earlier frame
    // than the current one (their callbacks run here). Never blocks.
    void Poll();
    // Waits up to `milliseconds` until a running request has something to do (data arrived, a
    // connection opened). Returns at once when nothing runs. For loops without a display (tests,
    // headless runs) that would otherwise spin; the frame loop itself never calls it.
    void WaitForActivity(int milliseconds);
    // Requests that were sent and have not yet ended or been disposed.
    std::size_t runningCount() const { return running_.size(); }
    // Disposes every request that has not been reported yet.
    void AbortAll();

    // The certificate bundle of the system that HTTPS requests trust (empty: libcurl's default).
    static const std::string& CertificateBundle();

    // The largest body a request keeps (as received, after any content encoding is undone); a larger
    // answer stops at this bound and ends with an error.
    static constexpr std::size_t kMaxBodyBytes = std::size_t{16} << 20;

    Web(const Web&) = delete;
    Web& operator=(const Web&) = delete;

  private:
    friend class WebRequest;
    Web();
    ~Web() = default;
    void Start(const std::shared_ptr<WebRequest>& request);
    void Abort(WebRequest& request);
    void Finish(const std::shared_ptr<WebRequest>& request, int curlCode);
    void EnsurePump();
    // libcurl's write callback: appends to the request's body up to kMaxBodyBytes.
    static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* request);

    void* multi_ = nullptr;
    // Running requests (kept alive here until they end or are disposed).
    std::vector<std::shared_ptr<WebRequest>> running_;
    // Requests that ended, waiting for a later frame to be reported.
    struct Ended {
        std::shared_ptr<WebRequest> request;
        int code;
    };
    std::vector<Ended> ended_;
};

// Polls the web layer every frame; sits on the hidden "WebRequests" object. It goes only with
// its engine, and then takes the running requests with it: their callbacks belong to that run.
class WebPump : public Component {
    LUDO_COMPONENT(WebPump)
  protected:
    void Update() override;
    void OnDestroy() override;
};

}  // namespace engine
