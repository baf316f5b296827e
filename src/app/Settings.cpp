/*
 * Turns TOML text into a Settings value and holds the one the app runs with. LoadSettingsFile
 * reads a file and passes its text to ParseSettings, which looks up each key in the Fields table
 * and lets that entry check and store the value. What was parsed takes effect only when a caller
 * hands it to SetCurrent, which replaces the shared value and reconfigures the payment gateway. A
 * new plain setting needs a member in the struct and a row in Fields.
 */
#include "app/Settings.h"

#include <toml++/toml.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/device/PaymentGateway.h"
#include "platform/engine/Log.h"

namespace app {
namespace {

// Built on the first call, so Current() works before any SetCurrent. A reference obtained from
// Current() refers to this same object and shows the new values after a later SetCurrent.
Settings& CurrentSettings() {
    static Settings settings;
    return settings;
}

std::string Where(const std::string& sourceName, const toml::source_region& region) {
    return sourceName + ":" + std::to_string(region.begin.line) + ":" + std::to_string(region.begin.column);
}

// One known key: where it lives and how its value is taken. `apply` returns an empty string on
// success, otherwise what is wrong with the value.
struct Field {
    std::string_view table;
    std::string_view key;
    std::function<std::string(const toml::node&, Settings&)> apply;
};

// Captures the member pointer, so one function serves the string members of Settings:
// Text(&Settings::webHost) yields a check that writes s.webHost. An empty string is accepted.
std::function<std::string(const toml::node&, Settings&)> Text(std::string Settings::*member) {
    return [member](const toml::node& n, Settings& s) -> std::string {
        if (!n.is_string()) return "must be a string";
        s.*member = n.as_string()->get();
        return "";
    };
}

// Separate from Text because a member pointer of Settings cannot reach into the nested links
// struct.
std::function<std::string(const toml::node&, Settings&)> LinkText(std::string LinkSettings::*member) {
    return [member](const toml::node& n, Settings& s) -> std::string {
        if (!n.is_string()) return "must be a string";
        s.links.*member = n.as_string()->get();
        return "";
    };
}

std::string ApplyPort(const toml::node& n, Settings& s) {
    if (!n.is_integer()) return "must be an integer";
    const auto port = n.as_integer()->get();
    // Checked on the 64-bit TOML integer before the cast, so 65536 or a far larger number is
    // refused instead of being narrowed.
    if (port < 1 || port > 65535) return "must be between 1 and 65535";
    s.serverPort = static_cast<int>(port);
    return "";
}

std::string ApplyPendingAfter(const toml::node& n, Settings& s) {
    constexpr const char* kRange = "must be an integer between 10 and 86400";
    // Tests the TOML type, not the number: 60 passes, while 60.0 is a float and is refused.
    if (!n.is_integer()) return kRange;
    const auto seconds = n.as_integer()->get();
    if (seconds < 10 || seconds > 86400) return kRange;
    s.paymentPendingAfterSeconds = static_cast<int>(seconds);
    return "";
}

std::string ApplyIntegrity(const toml::node& n, Settings& s) {
    if (!n.is_string()) return "must be \"pass\" or \"fail\"";
    const std::string& v = n.as_string()->get();
    if (v != "pass" && v != "fail") return "must be \"pass\" or \"fail\"";
    // Relies on the check above; without it a misspelt "fial" would count as a pass.
    s.integrityCheckFails = v == "fail";
    return "";
}

std::string ApplyPayer(const toml::node& n, Settings& s) {
    constexpr const char* kChoices = "must be \"ask\", \"success\", \"failure\" or \"cancel\"";
    if (!n.is_string()) return kChoices;
    const std::string& v = n.as_string()->get();
    if (v != "ask" && v != "success" && v != "failure" && v != "cancel") return kChoices;
    s.paymentSandboxPayer = v;
    return "";
}

// Anything but the three names gives Ask, "ask" included. A word newly accepted by ApplyPayer
// needs a line here too, or it would act as "ask".
device::PaymentGateway::Payer PayerOf(const std::string& name) {
    using Payer = device::PaymentGateway::Payer;
    if (name == "success") return Payer::Success;
    if (name == "failure") return Payer::Failure;
    if (name == "cancel") return Payer::Cancel;
    return Payer::Ask;
}

// Built once and then left unchanged, which keeps the pointers returned by FindField valid.
const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        {"server", "host", Text(&Settings::serverHost)},
        {"server", "port", ApplyPort},
        {"web", "probe_url", Text(&Settings::probeUrl)},
        {"web", "host", Text(&Settings::webHost)},
        {"links", "terms", LinkText(&LinkSettings::terms)},
        {"links", "privacy", LinkText(&LinkSettings::privacy)},
        {"links", "about", LinkText(&LinkSettings::about)},
        {"links", "website", LinkText(&LinkSettings::website)},
        {"links", "video_channel", LinkText(&LinkSettings::videoChannel)},
        {"links", "support_whatsapp", LinkText(&LinkSettings::supportWhatsApp)},
        {"links", "support_email", LinkText(&LinkSettings::supportEmail)},
        {"links", "store_link", LinkText(&LinkSettings::storeLink)},
        {"links", "whatsapp_chat", LinkText(&LinkSettings::whatsappChat)},
        {"links", "app_package", LinkText(&LinkSettings::appPackage)},
        {"login", "marker_key", Text(&Settings::loginMarkerKey)},
        {"login", "marker_value", Text(&Settings::loginMarkerValue)},
        {"login", "test_phone", Text(&Settings::testPhoneNumber)},
        {"app", "version", Text(&Settings::version)},
        {"payment", "gateway_url", Text(&Settings::paymentGatewayUrl)},
        {"payment", "sandbox_payer", ApplyPayer},
        {"payment", "pending_after_seconds", ApplyPendingAfter},
        {"device", "integrity", ApplyIntegrity},
    };
    return fields;
}

const Field* FindField(std::string_view table, std::string_view key) {
    for (const auto& f : Fields())
        if (f.table == table && f.key == key) return &f;
    return nullptr;
}

// Lets ParseSettings tell a misused section name from an unknown one: a top-level "server = 5" is
// an error, "colour = 5" only a warning.
bool KnownTable(std::string_view table) {
    for (const auto& f : Fields())
        if (f.table == table) return true;
    return false;
}

}  // namespace

const Settings& Settings::Current() { return CurrentSettings(); }
void Settings::SetCurrent(const Settings& settings) {
    CurrentSettings() = settings;
    // Starts from the gateway's present configuration, so that fields other than the three set
    // below keep their values.
    device::PaymentGateway::Config payment = device::PaymentGateway::configuration();
    payment.baseUrl = settings.paymentGatewayUrl;
    payment.payer = PayerOf(settings.paymentSandboxPayer);
    payment.pendingAfterSeconds = settings.paymentPendingAfterSeconds;
    device::PaymentGateway::Configure(payment);
}

bool ParseSettings(std::string_view text, const std::string& sourceName, Settings& out, std::string* error) {
    toml::table doc;
    try {
        doc = toml::parse(text, sourceName);
    } catch (const toml::parse_error& e) {
        if (error) *error = Where(sourceName, e.source()) + ": bad TOML: " + std::string(e.description());
        return false;
    }
    // Values go into a copy, so an error halfway leaves `out` as it was. A key absent from the
    // text keeps what the caller's `out` held, which is the default only if the caller passed a
    // fresh Settings.
    Settings parsed = out;
    for (auto&& [tableKey, tableNode] : doc) {
        const std::string tableName(tableKey.str());
        if (!tableNode.is_table()) {
            if (KnownTable(tableName)) {
                if (error) *error = Where(sourceName, tableNode.source()) + ": '" + tableName + "' must be a table";
                return false;
            }
            engine::Log::Warning(Where(sourceName, tableNode.source()) + ": unknown setting '" + tableName +
                                 "' (ignored)");
            continue;
        }
        for (auto&& [key, node] : *tableNode.as_table()) {
            const std::string name = tableName + "." + std::string(key.str());
            const Field* field = FindField(tableName, key.str());
            if (!field) {
                engine::Log::Warning(Where(sourceName, node.source()) + ": unknown setting '" + name + "' (ignored)");
                continue;
            }
            const std::string why = field->apply(node, parsed);
            // The first bad value ends the parse. With "port = 0" on the second line of ludo.toml,
            // the error reads "ludo.toml:2:8: 'server.port' must be between 1 and 65535".
            if (!why.empty()) {
                if (error) *error = Where(sourceName, node.source()) + ": '" + name + "' " + why;
                return false;
            }
        }
    }
    out = std::move(parsed);
    return true;
}

bool LoadSettingsFile(const std::string& path, Settings& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the settings file " + path;
        return false;
    }
    std::stringstream buf;
    // An empty file sets the stream's fail bit here, but str() is then simply empty and parses as
    // a document without keys, so loading succeeds and changes nothing.
    buf << in.rdbuf();
    return ParseSettings(buf.str(), path, out, error);
}

}  // namespace app
