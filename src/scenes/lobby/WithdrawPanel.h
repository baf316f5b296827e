#pragma once

namespace engine {
class GameObject;
}

namespace scenes {

// Adds the withdrawal screens to the lobby: the "Withdraw" entry on the wallet page, the withdrawal
// form with its UPI, bank and tax-summary dialogs, and the identity-verification screen with its
// Aadhaar and PAN dialogs, all under one root that is moved over the lobby's other screens. Call after
// the lobby's own screens and the LobbyManager's fields are set, before the dialogs.
void BuildWithdrawScreens(engine::GameObject* canvas, engine::GameObject* walletPage);

}  // namespace scenes
