#pragma once

// Settlement of deposit orders by the server itself, whatever the client does. Three paths lead to the
// same settlement (the store's, once per order in one transaction, whichever comes first):
//
//   - the client's report ("Deposit"), for the player's own order;
//   - the gateway's notification, a POST to the web side's /pg/notify whose X-Signature header is the
//     hex HMAC-SHA256 of the body under the shared secret; a bad or missing signature, or a notification
//     stamped too far from now, is refused (401) and logged;
//   - reconciliation: at every sign-in and "ud" for the player's open orders, and on a timer for every
//     open order, the gateway is asked for its verdict. An order still pending after the expiry time is
//     closed at the gateway and settled as failed.
//
// Whatever the path, the gateway's own verdict decides; a notification only says when to ask. A credit
// that the player did not report leaves a personal notice. Runs on the network thread.

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "server/http/HttpServer.h"
#include "server/store/Deposits.h"
#include "server/store/StoreWorker.h"
#include "server/zone/LudoZone.h"
#include "server/zone/PaymentGateway.h"

namespace server::zone {

class DepositSettlement {
  public:
    struct Config {
        int64_t expirySeconds = 1800;  // an order still pending this long after it was opened fails
        int reconcileSeconds = 60;     // the timer's period; 0: no timer
        std::string secret;            // the notifications' HMAC key
        int64_t notificationWindowSeconds = 600;  // how far a notification's "ts" may be from now
    };
    // Who asks for the settlement: the player's own report, or the gateway's side (notice on a credit).
    enum class By { Player, Gateway };
    struct Result {
        bool failed = false;  // the store failed; nothing changed
        store::SettleOutcome outcome = store::SettleOutcome::NotFound;
        store::DepositStatus status = store::DepositStatus::Created;  // the order's status afterwards
    };

    DepositSettlement(asio::io_context& io, store::StoreWorker& store, PaymentGateway& gateway, UnixClock clock,
                      Config config);

    // Settles one order from the gateway's verdict. `account` 0: whoever's order it is.
    asio::awaitable<Result> Settle(std::string orderId, int64_t account, By by);
    // Asks the gateway about the open orders of one account (0: of everyone) and settles what it decided;
    // returns how many orders were settled.
    asio::awaitable<int> Reconcile(int64_t account);

    // Serves /pg/notify on the web side.
    void Mount(http::HttpServer& http);
    // Starts the reconciliation timer; Stop() ends it.
    void Start();
    void Stop();

  private:
    asio::awaitable<http::Reply> OnNotification(http::Request request);
    asio::awaitable<void> TimerLoop();

    asio::io_context& io_;
    store::StoreWorker& store_;
    PaymentGateway& gateway_;
    UnixClock clock_;
    Config config_;
    std::unique_ptr<asio::steady_timer> timer_;
    bool stopped_ = false;
};

// The notice a player finds when a deposit of `paise` is credited without the player's report.
std::string DepositNoticeText(int64_t paise);

}  // namespace server::zone
