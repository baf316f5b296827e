#pragma once

#include <string>
#include <string_view>

namespace app {

// Outbound links and support addresses of the lobby (deployment settings, never literals).
struct LinkSettings {
    std::string terms = "http://127.0.0.1:9980/terms";
    std::string privacy = "http://127.0.0.1:9980/privacy";
    std::string about = "http://127.0.0.1:9980/about";
    std::string website = "http://127.0.0.1:9980/";
    std::string videoChannel = "http://127.0.0.1:9980/videos";
    std::string supportWhatsApp = "910000000000";  // international number without "+"
    std::string supportEmail = "support@localhost";
    // Referral sharing: the app's page in the store (in the invitation text), WhatsApp's click-to-chat
    // address (its "/send" path) and the app's package identifier (the store's rating page).
    std::string storeLink = "http://127.0.0.1:9980/download";
    std::string whatsappChat = "https://api.whatsapp.com/send";
    std::string appPackage = "com.ludo.local";
};

// The deployment settings of the client, read from a TOML file (config/ludo.toml). The defaults
// point at the local reference server, so that a missing file still gives a working local setup.
struct Settings {
    // [server]
    std::string serverHost = "127.0.0.1";
    int serverPort = 9933;
    // [web]
    std::string probeUrl = "http://127.0.0.1:9980/health";  // reachability probe
    std::string webHost = "http://127.0.0.1:9980";          // the maker's web host (banners, pages)
    // [links]
    LinkSettings links;
    // [login]: the marker parameter every login-kind request carries, and the test phone number.
    std::string loginMarkerKey = "mk";
    std::string loginMarkerValue = "ludo-local";
    std::string testPhoneNumber;
    // [app]
    std::string version = "1.0.0";
    // [payment]: the payment gateway's pages (the local server's sandbox) and who pays there: "ask"
    // opens the checkout page in the browser; "success", "failure" and "cancel" answer at once.
    std::string paymentGatewayUrl = "http://127.0.0.1:9980/pg";
    std::string paymentSandboxPayer = "ask";
    // How long (seconds) a payment left open at the gateway is watched before the player is told it is
    // pending; the server settles it later by itself.
    int paymentPendingAfterSeconds = 300;
    // [device]: "fail" makes the device-integrity check fail (to test the quit path).
    bool integrityCheckFails = false;

    // The settings of the running app (the defaults until SetCurrent is called); SetCurrent also
    // hands the payment settings to the payment layer.
    static const Settings& Current();
    static void SetCurrent(const Settings& settings);
};

// Reads settings from TOML text; keys that are missing keep their defaults. `sourceName` names
// the text in errors ("config/ludo.toml:12:3: ..."). False with a reason on a syntax error or a
// value of the wrong type or range. Unknown keys are logged as warnings and ignored.
bool ParseSettings(std::string_view text, const std::string& sourceName, Settings& out, std::string* error);

// Reads the settings file at `path`. False with a reason when it cannot be read or is invalid.
bool LoadSettingsFile(const std::string& path, Settings& out, std::string* error);

}  // namespace app
