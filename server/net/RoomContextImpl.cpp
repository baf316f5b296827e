/*
 * Carries out an extension's actions on its room by passing them to the Zone, so that membership,
 * variables and broadcasts are changed in one place. Messages are wrapped with the command and the
 * room's id before they go out. Member lookups read the room directly, and coroutines are started
 * on the server's io_context.
 */
#include "server/net/RoomContextImpl.h"

#include <asio/co_spawn.hpp>
#include <exception>

#include "server/net/Log.h"
#include "server/net/Server.h"
#include "server/net/Zone.h"

namespace server::net {

asio::any_io_executor RoomContextImpl::Executor() { return zone_.GetServer().Io().get_executor(); }

void RoomContextImpl::Spawn(asio::awaitable<void> routine) {
    // The name is copied into the completion handler because the routine may finish after the room
    // is gone, when room_ would dangle.
    std::string name = room_.Name();
    asio::co_spawn(Executor(), std::move(routine), [name](std::exception_ptr error) {
        if (!error) {
            // A null exception_ptr means that the routine ended normally.
            return;
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            LogError("room " + name + " routine failed: " + e.what());
        }
    });
}

User* RoomContextImpl::FindMember(int32_t userId) {
    const Member* member = room_.FindMember(userId);
    return member != nullptr ? member->user : nullptr;
}

User* RoomContextImpl::FindMemberByName(const std::string& name) {
    for (const Member& m : room_.Members()) {
        if (m.user->Name() == name) {
            return m.user;
        }
    }
    return nullptr;
}

void RoomContextImpl::Send(const User& to, const std::string& cmd, const gs::Params& params) {
    zone_.SendExtensionResponse(to, cmd, params, room_.Id());
}

void RoomContextImpl::SendToRoom(const std::string& cmd, const gs::Params& params) {
    // The room's frame is encoded once and the zone gets that one shared buffer for all
    // recipients, instead of encoding it again for each member.
    gs::Params frame;
    frame.SetUtfString("c", cmd).SetInt("r", room_.Id()).SetParams("p", params);
    zone_.SendToRoom(room_, EncodeShared(gs::ToWire(gs::ServerOp::ExtensionResponse), frame));
}

void RoomContextImpl::SendToRoomExcept(const User& except, const std::string& cmd, const gs::Params& params) {
    gs::Params frame;
    frame.SetUtfString("c", cmd).SetInt("r", room_.Id()).SetParams("p", params);
    zone_.SendToRoom(room_, EncodeShared(gs::ToWire(gs::ServerOp::ExtensionResponse), frame), &except);
}

void RoomContextImpl::SetUserVariables(User& user, const gs::Params& vars) {
    // Filtered into a new object, so one unsupported value costs only its own key and the rest
    // still apply. Null passes the filter because it is the request to delete a variable.
    gs::Params allowed;
    for (const gs::Entry& e : vars) {
        const gs::Value& v = e.value;
        if (std::holds_alternative<gs::Null>(v) || std::holds_alternative<bool>(v) ||
            std::holds_alternative<int32_t>(v) || std::holds_alternative<double>(v) ||
            std::holds_alternative<std::string>(v)) {
            allowed.Set(e.key, v);
        } else {
            LogWarn("room " + room_.Name() + ": user variable " + e.key + " of an unsupported type dropped");
        }
    }
    zone_.SetUserVariables(user, allowed, false);
}

void RoomContextImpl::SetRoomVariables(const gs::Params& vars) { zone_.SetRoomVariables(room_, vars); }

void RoomContextImpl::SetOpen(bool open) { zone_.SetRoomOpen(room_, open); }

void RoomContextImpl::ReleaseSeat(const std::string& userName) { zone_.ReleaseSeat(room_, userName); }

void RoomContextImpl::RemoveUser(User& user) { zone_.RemoveFromRoom(user, room_); }

// Removal goes by id and is deferred, since the caller is usually the room's own extension, which
// would otherwise be destroyed while its method is still running.
void RoomContextImpl::Remove() { zone_.RemoveRoomLater(room_.Id()); }

}  // namespace server::net
