/*
 * Appends each design event as one line of JSON to a file in the persistent data folder, and
 * parses that file back into events on request. The two sides share nothing but the file, which is
 * opened anew on each call, so events of earlier runs are read back too. The session flag only
 * decides whether a start or an end is logged; events are written and read whatever its state.
 */
#include "platform/device/Analytics.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace device {
namespace {

bool g_initialized = false;

// Numbers are held as double, so a field made from the int 3 is written as 3.0 and read back
// equal.
nlohmann::json ToJson(const Analytics::Field& f) {
    if (f.isText()) return f.text();
    return f.number();
}

}  // namespace

std::string Analytics::FilePath() { return engine::Application::persistentDataPath() + "/" + kFileName; }

void Analytics::Initialize() {
    if (g_initialized) return;
    g_initialized = true;
    engine::Log::Debug("analytics: session started");
}

void Analytics::OnQuit() {
    if (!g_initialized) return;
    g_initialized = false;
    engine::Log::Debug("analytics: session ended");
}

bool Analytics::initialized() { return g_initialized; }

void Analytics::NewDesignEvent(const std::string& name, double value, const Fields& fields) {
    nlohmann::json line = {{"name", name}, {"value", value}, {"fields", nlohmann::json::object()}};
    for (const auto& [key, field] : fields) line["fields"][key] = ToJson(field);
    std::ofstream out(FilePath(), std::ios::app);
    // Invalid UTF-8 in a field (a user name from elsewhere) is replaced rather than dropping the line.
    if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // A file that could not be opened ends up here too, since the write above is passed over for
    // it.
    if (!out) engine::Log::Warning("analytics: cannot write " + FilePath());
}

std::vector<Analytics::Event> Analytics::ReadEvents() {
    std::vector<Event> events;
    std::ifstream in(FilePath());
    std::string text;
    while (std::getline(in, text)) {
        // With exceptions off, a malformed line parses to a discarded value, which is not an
        // object and so is skipped below.
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) continue;
        Event e;
        e.name = j["name"].get<std::string>();
        if (j.contains("value") && j["value"].is_number()) e.value = j["value"].get<double>();
        if (j.contains("fields") && j["fields"].is_object()) {
            for (const auto& [key, v] : j["fields"].items()) {
                if (v.is_string())
                    e.fields.emplace(key, Field(v.get<std::string>()));
                else if (v.is_number())
                    e.fields.emplace(key, Field(v.get<double>()));
            }
        }
        events.push_back(std::move(e));
    }
    return events;
}

}  // namespace device
