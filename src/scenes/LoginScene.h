#pragma once

namespace scenes {

// The sign-in scene "Login": the LoginManager with its phone panel, OTP panel, e-mail panel,
// sign-up form (with the state drop-down), the first-run referral panel, signal bars and the
// scene's dialogs. Objects are named after the LoginManager fields that hold them.
void BuildLoginScene();

}  // namespace scenes
