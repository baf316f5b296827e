/*
 * Delivers one-time codes by appending them to a local file, and masks destinations so that the
 * log shows only part of them.
 */
#include "server/zone/OtpSender.h"

#include <fcntl.h>
#include <unistd.h>

#include "server/net/Log.h"

namespace server::zone {

bool FileOtpSender::Send(const std::string& destination, const std::string& code) {
    std::lock_guard lock(mutex_);
    // O_APPEND puts each write at the current end of the file, even if another process has added
    // to it.
    int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        net::LogError("cannot open " + file_.string() + " to send an OTP");
        return false;
    }
    // One write call per line, so that a reader never sees half a line.
    std::string line = destination + " " + code + "\n";
    // A short write counts as a failure too.
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (ok) {
        net::LogInfo("sent an OTP to " + MaskDestination(destination));
    } else {
        net::LogError("cannot write the OTP file " + file_.string());
    }
    return ok;
}

std::string MaskDestination(const std::string& destination) {
    if (auto at = destination.find('@'); at != std::string::npos) {
        // "ann@x" becomes "a***@x"; with nothing before the @ only the stars are added.
        return destination.substr(0, std::min<size_t>(1, at)) + "***" + destination.substr(at);
    }
    // Showing two characters at each end would reveal all of a text this short.
    if (destination.size() <= 4) {
        return std::string(destination.size(), '*');
    }
    return destination.substr(0, 2) + std::string(destination.size() - 4, '*') +
           destination.substr(destination.size() - 2);
}

}  // namespace server::zone
