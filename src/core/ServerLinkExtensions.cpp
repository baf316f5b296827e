// Extension commands out, extension responses in, and the dumps the link writes to its logs.

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "core/ServerLinkState.h"
#include "platform/engine/Time.h"
#include "platform/gameserver/ParamsDump.h"

namespace serverlink {

// Sends extension commands to the game server and hands its answers to subscribers, logging both
// directions. The send overloads differ only in how they pick the room, and all end in the
// five-argument CallExtension, which needs the logged-in flag and makes sure a host exists before
// it sends. Answers come back separately, through RaiseExtensionResponse, which notifies listeners
// and then does the burst accounting in the shared State. Parameters logged here go through
// DumpParams, which masks secrets.
std::string DumpParams(const gs::Params& params, std::string_view scope) {
    return gs::Dump(params, gs::Redaction::Default(), scope);
}

}  // namespace serverlink

using namespace serverlink;

namespace {

// Two digits at least, as the response log's scene clock prints minutes and seconds.
std::string TwoDigits(long value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// Responses closer together than this count as one burst.
constexpr double kBurstGapSeconds = 0.1;
// A burst longer than this raises BulkResponsesReceived.
constexpr int kBurstLength = 10;

void LogSendFailure(const std::string& fullText, const std::string& message) {
    AppLog("Exception while sending request  " + fullText + "    --  " + message);
    Debug(" --- > " + message);
}

}  // namespace

void ServerLink::SendExtensionRequest(const std::string& cmd, const gs::Params& parameters) {
    CallExtension(cmd, parameters, currentRoom(), {}, {});
}

void ServerLink::SendExtensionRequest(const std::string& cmd, const gs::Params& parameters, const gs::RoomPtr& room) {
    CallExtension(cmd, parameters, room, {}, {});
}

void ServerLink::SendExtensionRequestOnZone(const std::string& cmd, const gs::Params& parameters) {
    CallExtension(cmd, parameters, nullptr, {}, {});
}

void ServerLink::CallExtension(const std::string& cmd, const gs::Params& parameters, Action success,
                               FailureAction failure) {
    CallExtension(cmd, parameters, currentRoom(), std::move(success), std::move(failure));
}

void ServerLink::CallExtension(const std::string& cmd, const gs::Params& parameters, const gs::RoomPtr& room,
                               Action /*success*/, FailureAction failure) {
    AppLog("calling extension started");
    // Without the flag nothing is sent and `failure` runs before this call returns. This is the
    // only place that uses `failure`: a send that goes wrong further down is only logged.
    if (!GetState().userLoggedIn) {
        const std::string refused = "Aborted. No user logged in, unable to call extension.";
        Debug(refused);
        AppLog(refused);
        if (failure) failure("No user logged in");
        return;
    }
    // A live host must exist first, because its per-frame pump is what delivers the answer.
    InstanceCheck();
    if (room) AppLog("sent request" + room->Name());
    try {
        const gs::SendStatus status =
            ClientInstance().SendExtensionRequest(cmd, parameters, room ? room->Id() : gs::kZoneRoomId);
        if (status == gs::SendStatus::Sent) {
            AppLog("sent");
        } else {
            const std::string message = status == gs::SendStatus::NotConnected
                                            ? "the client is not connected"
                                            : "the request does not encode (bad key, text, type or size)";
            LogSendFailure("ExtensionRequestNotSent: " + message, message);
        }
    } catch (const std::exception& error) {
        LogSendFailure(std::string("std::exception: ") + error.what(), error.what());
    }
    Debug("Ext Request Sent: " + cmd + " [" + currentZone() + "-" + RoomName(room) + "]\nParams:\n" +
          DumpParams(parameters, cmd));
}

void ServerLink::RaiseExtensionResponse(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
    State& st = GetState();
    // Clamped so that a load time ahead of the clock prints as 00:00. For 125.7 s since the load,
    // minutes is 2 and seconds is 5, printed as 02:05.
    const double sinceLoad = std::max(0.0, engine::Time().unscaledTime - st.sceneLoadTime);
    const long minutes = static_cast<long>(std::floor(sinceLoad / 60));
    const long seconds = static_cast<long>(std::floor(sinceLoad - static_cast<double>(minutes) * 60));
    Debug("Ext Response: " + cmd + "[Room: " + RoomName(room) + "][" + TwoDigits(minutes) + ":" + TwoDigits(seconds) +
          "]\nPramas:\n" + DumpParams(params, cmd));

    ExtensionResponseReceived.Invoke(cmd, params, room);

    const double now = engine::Time().unscaledTime;
    if (now - st.lastResponseTime < kBurstGapSeconds) {
        // The first response after a pause sets the count to 0 and each close follower adds one,
        // so the event is raised at the twelfth response of a run, when the count reaches 11. The
        // count then restarts, and 11 more close responses raise it again.
        if (++st.responsesReceivedLastSec > kBurstLength) {
            BulkResponsesReceived.Invoke();
            st.responsesReceivedLastSec = 0;
        }
    } else {
        st.responsesReceivedLastSec = 0;
    }
    st.lastResponseTime = now;
}
