#pragma once

// Delivers one-time passwords. The store's worker thread calls Send right after the code is issued, so the
// plain code never reaches the network thread or the log. A deployment plugs in an SMS or mail gateway; the
// local setup writes each code to a file that tests and developers read.

#include <filesystem>
#include <mutex>
#include <string>

namespace server::zone {

class OtpSender {
  public:
    virtual ~OtpSender() = default;
    // `destination` is a phone number or an e-mail address. Returns false when the code could not be sent.
    virtual bool Send(const std::string& destination, const std::string& code) = 0;
};

// Appends "<destination> <code>" as one line to the file (created owner-only) and logs that a code went out,
// without the code.
class FileOtpSender final : public OtpSender {
  public:
    explicit FileOtpSender(std::filesystem::path file) : file_(std::move(file)) {}
    bool Send(const std::string& destination, const std::string& code) override;

  private:
    std::filesystem::path file_;
    std::mutex mutex_;
};

// "98******10", "a***@example.com": enough to tell destinations apart in a log.
std::string MaskDestination(const std::string& destination);

}  // namespace server::zone
