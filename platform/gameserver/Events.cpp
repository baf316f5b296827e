/*
 * Turns each event into log text and clears the handlers of all events at once. Every Dump()
 * starts a temporary EventText with the event type, chains one Add per field in output order, and
 * ends with Take, which moves the finished string out. Overload resolution on the field's type
 * picks the formatting, and the overloads all end in the string_view one, which does the
 * appending. A logout from zone "lobby" gives "\nType: logout\nParams: \nzone lobby".
 */
#include "platform/gameserver/Events.h"

#include "platform/gameserver/ParamsDump.h"

namespace gs {

namespace {

class EventText {
  public:
    explicit EventText(std::string_view type) {
        text_ = "\nType: ";
        text_ += type;
        text_ += "\nParams: ";
    }

    // Copies the value into text_ before returning, so the other overloads can pass views of
    // temporary strings. Nothing is escaped: a line break inside a value stays in the output.
    EventText& Add(std::string_view name, std::string_view value) {
        text_ += '\n';
        text_ += name;
        text_ += ' ';
        text_ += value;
        return *this;
    }
    EventText& Add(std::string_view name, int32_t value) { return Add(name, std::to_string(value)); }
    EventText& Add(std::string_view name, bool value) { return Add(name, value ? "true" : "false"); }
    // Needed for string literals and for the bool overload above. A const char* converts to bool
    // by a standard conversion, which beats the user-defined one to string_view; without this
    // overload the bool version would call itself forever.
    EventText& Add(std::string_view name, const char* value) { return Add(name, std::string_view(value)); }
    // A null pointer is a normal value here, for example when the client does not know the room,
    // and is written as "null".
    EventText& Add(std::string_view name, const RoomPtr& room) { return Add(name, room ? Describe(*room) : "null"); }
    EventText& Add(std::string_view name, const UserPtr& user) { return Add(name, user ? Describe(*user) : "null"); }
    // The leading line break puts the parameter dump on the lines below its field name. The scope
    // goes to gs::Dump together with the default redaction, and stays empty unless the caller has
    // a context to give.
    EventText& Add(std::string_view name, const Params& params, std::string_view scope = {}) {
        return Add(name, "\n" + gs::Dump(params, Redaction::Default(), scope));
    }
    EventText& Add(std::string_view name, const std::vector<std::string>& names) {
        std::string list = "[";
        for (size_t i = 0; i < names.size(); ++i) {
            list += (i == 0 ? "" : ", ") + names[i];
        }
        return Add(name, list + "]");
    }
    // Entries must not be null: unlike the single-room overload, this one dereferences each
    // without a check. An empty list gives "[]".
    EventText& Add(std::string_view name, const std::vector<RoomPtr>& rooms) {
        std::string list = "[";
        for (size_t i = 0; i < rooms.size(); ++i) {
            list += (i == 0 ? "" : ", ") + Describe(*rooms[i]);
        }
        return Add(name, list + "]");
    }

    // Leaves text_ moved-from, so it has to be the last call on the object.
    std::string Take() { return std::move(text_); }

  private:
    std::string text_;
};

const char* ToText(RoleRequest request) {
    switch (request) {
        case RoleRequest::SpectatorToPlayer:
            return "spectatorToPlayer";
        case RoleRequest::PlayerToSpectator:
            return "playerToSpectator";
        case RoleRequest::Unknown:
            break;
    }
    // Reached for Unknown and for a value outside the enumerators, so there is text for any input.
    return "unknown";
}

}  // namespace

std::string ConnectionEvent::Dump() const {
    return EventText("connection").Add("success", success).Add("errorMessage", errorMessage).Take();
}

std::string ConnectionLostEvent::Dump() const {
    return EventText("connectionLost").Add("reason", reason).Add("detail", detail).Take();
}

std::string LoginEvent::Dump() const {
    return EventText("login").Add("zone", zone).Add("user", user).Add("data", data).Take();
}

std::string LoginErrorEvent::Dump() const {
    return EventText("loginError").Add("errorMessage", errorMessage).Add("errorCode", errorCode).Take();
}

std::string LogoutEvent::Dump() const { return EventText("logout").Add("zone", zone).Take(); }

std::string RoomJoinEvent::Dump() const { return EventText("roomJoin").Add("room", room).Take(); }

std::string RoomJoinErrorEvent::Dump() const {
    EventText text("roomJoinError");
    text.Add("errorMessage", errorMessage).Add("errorCode", errorCode);
    // The server does not always name a user, so the line is left out rather than written with an
    // empty value. The optional field is why the builder is a named variable here and not one
    // chain.
    if (!userName.empty()) {
        text.Add("user", userName);
    }
    return text.Take();
}

std::string UserEnterRoomEvent::Dump() const {
    return EventText("userEnterRoom").Add("user", user).Add("room", room).Take();
}

std::string UserExitRoomEvent::Dump() const {
    return EventText("userExitRoom").Add("user", user).Add("room", room).Take();
}

std::string UserVariablesUpdateEvent::Dump() const {
    return EventText("userVariablesUpdate").Add("user", user).Add("changedVars", changedVars).Take();
}

std::string RoomVariablesUpdateEvent::Dump() const {
    return EventText("roomVariablesUpdate").Add("room", room).Add("changedVars", changedVars).Take();
}

std::string RoomAddEvent::Dump() const { return EventText("roomAdd").Add("room", room).Take(); }

std::string RoomRemoveEvent::Dump() const { return EventText("roomRemove").Add("room", room).Take(); }

std::string UserCountChangeEvent::Dump() const {
    return EventText("userCountChange").Add("room", room).Add("uCount", userCount).Add("sCount", spectatorCount).Take();
}

std::string PublicMessageEvent::Dump() const {
    return EventText("publicMessage")
        .Add("sender", sender)
        .Add("room", room)
        .Add("message", message)
        .Add("data", data)
        .Take();
}

std::string ExtensionResponseEvent::Dump() const {
    // The command is passed as the scope of the parameter dump. A null room prints "null" both for
    // a zone extension (roomId -1) and for a room the client does not know, as roomId itself is
    // not written.
    return EventText("extensionResponse").Add("cmd", cmd).Add("params", params, cmd).Add("room", room).Take();
}

std::string RoomGroupSubscribeEvent::Dump() const {
    return EventText("roomGroupSubscribe").Add("groupId", groupId).Add("newRooms", newRooms).Take();
}

std::string RoomGroupUnsubscribeEvent::Dump() const {
    return EventText("roomGroupUnsubscribe").Add("groupId", groupId).Take();
}

std::string RoomGroupErrorEvent::Dump() const {
    return EventText("roomGroupError").Add("groupId", groupId).Add("errorMessage", errorMessage).Take();
}

std::string PingPongEvent::Dump() const {
    return EventText("pingPong").Add("lagValue", lagValue).Add("roundTrip", roundTrip).Take();
}

std::string RoleChangeEvent::Dump() const {
    // One struct serves both directions of a role switch, so the type text comes from the flag:
    // isPlayer true gives "spectatorToPlayer".
    return EventText(isPlayer ? "spectatorToPlayer" : "playerToSpectator")
        .Add("room", room)
        .Add("user", user)
        .Add("isPlayer", isPlayer)
        .Take();
}

std::string RoleChangeErrorEvent::Dump() const {
    return EventText("roleChangeError")
        .Add("roomId", roomId)
        .Add("room", room)
        .Add("errorMessage", errorMessage)
        .Add("request", ToText(request))
        .Take();
}

std::string ServerErrorEvent::Dump() const {
    return EventText("error").Add("op", op).Add("errorMessage", errorMessage).Take();
}

// The signals are listed by hand, so a signal added to ClientEvents needs its own line here or its
// handlers survive this call.
void ClientEvents::RemoveAll() {
    connection.Clear();
    connectionLost.Clear();
    login.Clear();
    loginError.Clear();
    logout.Clear();
    roomJoin.Clear();
    roomJoinError.Clear();
    userEnterRoom.Clear();
    userExitRoom.Clear();
    userVariablesUpdate.Clear();
    roomVariablesUpdate.Clear();
    roomAdd.Clear();
    roomRemove.Clear();
    userCountChange.Clear();
    publicMessage.Clear();
    extensionResponse.Clear();
    roomGroupSubscribe.Clear();
    roomGroupUnsubscribe.Clear();
    roomGroupError.Clear();
    pingPong.Clear();
    roleChange.Clear();
    roleChangeError.Clear();
    serverError.Clear();
}

}  // namespace gs
