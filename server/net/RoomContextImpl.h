/*
 * Binds the RoomContext interface to one zone and one room, so that an extension can act on its
 * room without handling sessions or frames itself. It keeps no state of its own beyond the two
 * references; the simple getters are answered here and the other calls are forwarded in the source
 * file.
 */
#pragma once

// The RoomContext a zone hands to the extension of one of its rooms.

#include "server/net/RoomExtension.h"

namespace server::net {

class RoomContextImpl final : public RoomContext {
  public:
    RoomContextImpl(Zone& zone, Room& room) : zone_(zone), room_(room) {}

    Room& GetRoom() override { return room_; }
    Zone& GetZone() override { return zone_; }
    Clock::time_point Now() const override { return Clock::now(); }
    asio::any_io_executor Executor() override;
    void Spawn(asio::awaitable<void> routine) override;
    User* FindMember(int32_t userId) override;
    User* FindMemberByName(const std::string& name) override;
    void Send(const User& to, const std::string& cmd, const gs::Params& params) override;
    void SendToRoom(const std::string& cmd, const gs::Params& params) override;
    void SendToRoomExcept(const User& except, const std::string& cmd, const gs::Params& params) override;
    void SetUserVariables(User& user, const gs::Params& vars) override;
    void SetRoomVariables(const gs::Params& vars) override;
    void SetOpen(bool open) override;
    void ReleaseSeat(const std::string& userName) override;
    void RemoveUser(User& user) override;
    void Remove() override;

  private:
    // Plain references that own nothing: the zone and the room must outlive this object. The room
    // does, because it holds the context as a member.
    Zone& zone_;
    Room& room_;
};

}  // namespace server::net
