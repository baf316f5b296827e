#pragma once

// The lobby's wallet screens: the deposit panel and the transaction history, each a closed overlay of
// the lobby's canvas.

namespace engine {
class GameObject;
}
class LobbyManager;
class Panel;

namespace scenes::lobby {

// The deposit panel "depositPanel": amount field, limits, preset amounts, keypad and the two pay buttons.
Panel* BuildDepositPanel(engine::GameObject* canvas);

// The history panel "transactionPanel" with its filter and pages, the "historyButton" that opens it on
// `walletPage`, and the always-active "TransactionHistory" object that keeps the lists. The lobby's
// transaction template and parent become the panel's.
Panel* BuildTransactionPanel(engine::GameObject* canvas, engine::GameObject* walletPage, LobbyManager* lobby);

// The "Play responsibly" panel "responsiblePanel" (deposit limits, taking a break, the reality check, the
// 18+ confirmation) and the "playResponsiblyButton" that opens it on `walletPage`.
Panel* BuildResponsiblePanel(engine::GameObject* canvas, engine::GameObject* walletPage);
// The yearly tax statement "taxPanel" and the "taxStatementButton" that opens it on `walletPage`.
Panel* BuildTaxPanel(engine::GameObject* canvas, engine::GameObject* walletPage);

}  // namespace scenes::lobby
