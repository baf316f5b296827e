#pragma once

// One client connection. It lives on one lane (Lanes.h): the socket is read and written on the lane's thread
// only. A reader coroutine there cuts the byte stream into frames and hands each batch of whole frames to the
// network core's thread, where they are handled in order (the session's next read waits for them, so one
// session's requests are handled one at a time); the writer is driven by the lane, which flushes the session
// once per turn of its thread with everything queued meanwhile in one gathered send. What the core's thread
// sends is gathered into its lane's batch of the turn (Lanes.h); what another thread sends takes the
// session's own queue under a lock. Frames sent from one thread reach the peer in the order they were sent.
//
// Send, SendEncoded, SendError and Abort are safe from any thread; Disconnect, GetUser/SetUser and the rest
// belong to the network core's thread. A reader that lets more than max_outbound_bytes pile up unsent is
// dropped.
//
// The read side's limits: the reader takes only small frames until the session is signed in to an account
// (SetUser, on the core's thread, hands the new length to the lane's thread through an atomic, and the frames
// behind a login or logout in the same read are cut only once it is handled); the time since the first byte
// of an unfinished frame is kept by the lane's thread and checked by the core's sweep (FrameOverdue).
//
// Closing is graceful unless the peer misbehaves: Disconnect(reason) queues the disconnect frame, the writer
// flushes what is queued and shuts the sending side, and the socket is cut when the peer closes or the grace
// time is over. Abort() cuts at once.
//
// A session may also have no socket (SessionTransport.h): a player relayed from another node. It is handled
// the same way; its frames come in through Receive and go out to its transport, once per turn of its lane.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Ops.h"
#include "platform/gameserver/Params.h"
#include "server/net/Config.h"
#include "server/net/Entities.h"
#include "server/net/SessionTransport.h"
#include "server/net/SharedBytes.h"

namespace server::net {

class Lane;
class Server;

// Encodes a frame once into bytes that any number of sessions can send (empty when it cannot be encoded).
SharedBytes EncodeShared(uint32_t op, const gs::Params& params);

class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(asio::ip::tcp::socket socket, Server& server, uint64_t id, Lane& lane);
    // A session without a socket (SessionTransport.h); `remote` names its far end in logs. The network
    // core's thread hands it the frames it receives (Receive); what it sends goes to the transport.
    Session(std::shared_ptr<SessionTransport> transport, std::string remote, Server& server, uint64_t id, Lane& lane);
    ~Session();

    // Starts the reader on the session's lane.
    void Start();

    uint64_t Id() const { return id_; }
    const std::string& RemoteAddress() const { return remote_; }
    // The peer's address without the port: what the connection cap per address counts.
    const std::string& PeerAddress() const { return address_; }
    bool Handshaken() const { return handshaken_; }
    // False once closing or closed: nothing more is read or handled.
    bool IsOpen() const { return !closing_ && !aborted_; }
    Clock::time_point LastReceived() const { return Clock::time_point(Clock::duration(lastReceived_.load())); }
    Clock::time_point Opened() const { return opened_; }
    Clock::time_point ClosingSince() const { return closingSince_; }
    bool IsClosing() const { return closing_ && !aborted_; }

    User* GetUser() const { return user_; }
    // Also sets the largest frame the session may send: small until it is signed in to an account.
    void SetUser(User* user);
    // True when part of a frame has been waiting longer than `limit` for the rest.
    bool FrameOverdue(Clock::time_point now, Clock::duration limit) const;

    void Send(uint32_t op, const gs::Params& params);
    void Send(gs::ServerOp op, const gs::Params& params);
    // Queues the bytes (a reference, not a copy); the lane sends them within its turn.
    void SendEncoded(const SharedBytes& bytes);
    // error {"op": op, "e": text}.
    void SendError(uint32_t op, const std::string& text);
    void Disconnect(const std::string& reason);
    void Abort();
    // Closes the socket from a thread that is not the lane's, once every thread has stopped (shutdown).
    void CloseStopped();

    // ---- A session without a socket, on the network core's thread ----
    bool HasSocket() const { return transport_ == nullptr; }
    // Frames from the far end, handled in order as a socket's would be (the next batch waits for a login).
    void Receive(std::vector<gs::Frame> frames);
    // The far end is alive: the idle timeout counts from now.
    void KeepAlive();

    // ---- The lane's thread ----
    // Sends what is queued: as much as the socket takes now, the rest once it is writable again.
    void Flush();

  private:
    friend class Lane;
    // ---- The lane's thread (the lane fans its batches out with these) ----
    void QueueOnLane(const SharedBytes& bytes);
    // Shuts the sending side once everything queued before is out.
    void CloseOnLane() { closeAfterSending_ = true; }
    // Drops a reader that lets too much pile up.
    void Shed();
    // The core's thread has handled the frames of the last read: the reader goes on.
    void ResumeOnLane();
    // ---- The core's thread: handles the frames of the last read, then gathers the reader's resumption ----
    void HandleReadOnCore();

    asio::awaitable<void> ReadLoop();
    // On the lane's thread: cuts the buffered bytes into `frames_` with the length the core's thread set.
    // Returns true when it stopped behind a login or logout with bytes still to cut.
    bool CutFrames(Clock::rep readAt);
    // On the network core's thread: handles the frames cut by the last read, in order.
    asio::awaitable<void> HandleFrames();
    // Handles frames from `from` on until one needs a coroutine (login, zone requests): returns its index,
    // or the number of frames when all are done.
    size_t HandleSyncFrames(size_t from);
    // After the last frame of a read: a malformed one closes the connection.
    void FinishFrames();
    void CloseSocket();
    void WaitWritable();
    // Returns false when the frame closed the connection.
    bool Admit(uint32_t op);
    bool HandleHandshake(const gs::Frame& frame);
    // A session without a socket: handles what Receive queued; hands the frames to send to the transport;
    // ends the session (`stopped`: every thread has stopped, nothing is posted).
    void HandleReceived();
    void WriteToTransport();
    void EndTransport(bool stopped);

    asio::ip::tcp::socket socket_;
    Server& server_;
    const NetConfig& config_;
    uint64_t id_;
    Lane& lane_;
    std::string remote_;
    std::string address_;
    // The lane's thread: the reader and the frames of the last read (handed to the core's thread, which
    // is done with them before the next read).
    gs::FrameReader reader_;
    std::vector<gs::Frame> frames_;
    bool malformed_ = false;
    // Where the reader waits while the core's thread handles its frames (made on the first such wait).
    struct ReadResume;
    struct ReadResumeDelete {
        void operator()(ReadResume* resume) const;
    };
    std::unique_ptr<ReadResume, ReadResumeDelete> resume_;
    // The largest frame body the reader takes: set on the core's thread when the user changes, applied by the
    // lane's thread before it cuts the next frames.
    std::atomic<uint32_t> maxFrameLength_;
    // When the first byte of the frame still unfinished arrived (0: nothing unfinished), as a count of the
    // clock: written on the lane's thread, read by the sweep on the core's thread.
    std::atomic<Clock::rep> frameStarted_ = 0;
    // Outbound: frames queued by threads other than the core's, under the mutex; the lane moves them to
    // `sending_`.
    std::mutex outMutex_;
    std::vector<SharedBytes> queue_;
    bool flushScheduled_ = false;
    bool waitingWritable_ = false;
    bool closeAfterQueue_ = false;  // under the mutex: a Disconnect from another thread
    // Bytes queued or gathered and not yet sent, whichever way they came.
    std::atomic<size_t> unsentBytes_ = 0;
    // The network core's thread: the number of the lane's batch this session was last gathered into.
    uint64_t gatheredIn_ = 0;
    // The lane's thread: the session is on the lane's list of sessions to flush.
    bool dueOnLane_ = false;
    bool closeAfterSending_ = false;
    // The lane's thread: frames taken from the queue, sent from `sendingFirst_` (its first `sentOfFirst_`
    // bytes already out).
    std::vector<SharedBytes> sending_;
    size_t sendingFirst_ = 0;
    size_t sentOfFirst_ = 0;
    bool shutdownSent_ = false;
    // State of the connection.
    std::atomic<bool> closing_ = false;
    std::atomic<bool> aborted_ = false;
    bool handshaken_ = false;
    User* user_ = nullptr;
    Clock::time_point opened_;
    std::atomic<Clock::rep> lastReceived_;
    Clock::time_point closingSince_;
    // Rate limit (the core's thread): a token bucket refilled at messagesPerSecond up to burst.
    double tokens_;
    Clock::time_point refilled_;
    int refusedThisSecond_ = 0;
    Clock::time_point refusalWindow_;
    // Without a socket: the far end, and the frames Receive queued (the core's thread).
    std::shared_ptr<SessionTransport> transport_;
    std::deque<gs::Frame> received_;
    bool handlingReceived_ = false;
};

}  // namespace server::net
