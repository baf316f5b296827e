// Our wire codec beside msgpack and JSON on three messages of the game: encode and decode time, and the
// encoded size (counter "bytes"). Each library works on its own generic document type, the equivalent of
// our parameter object: msgpack::object (decoded into its zone) and nlohmann::json.
//
// Run: ./build/bench_codec --benchmark_counters_tabular=true

#include "platform/gameserver/Codec.h"

#include <benchmark/benchmark.h>

#include <msgpack.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using gs::Params;

// The full table state sent on "Info": four players with their tokens and money.
Params InfoMessage() {
    static const char* kNames[] = {"Rahul_Sharma", "Priya.K", "GuestPlayer9921", "Vikram S"};
    static const char* kColours[] = {"red", "green", "yellow", "blue"};
    std::vector<Params> players;
    for (int seat = 0; seat < 4; ++seat) {
        Params p;
        // For seat 2 this gives "u1003", tokens {6, 15, 0, 55}, an amount of 146.0 and missed 1:
        // the players differ in their values but share the same keys.
        p.SetUtfString("un", "u" + std::to_string(1001 + seat))
            .SetUtfString("name", kNames[seat])
            .SetInt("seat", seat)
            .SetUtfString("colour", kColours[seat])
            .SetIntArray("tokens", {seat * 3, seat * 7 + 1, 0, 57 - seat})
            .SetDouble("amount", 125.5 + seat * 10.25)
            .SetDouble("bonus", 12.0)
            .SetDouble("winAmount", 0.0)
            .SetInt("score", 40 + seat)
            .SetInt("missed", seat == 2 ? 1 : 0)
            .SetInt("avatar", 3 + seat)
            .SetBool("bot", seat == 3)
            .SetBool("active", true);
        players.push_back(std::move(p));
    }
    Params info;
    info.SetUtfString("tableId", "T-20261222-000417")
        .SetUtfString("status", "playing")
        .SetDouble("ef", 10.0)
        .SetDouble("prize", 36.0)
        .SetInt("totalPlayer", 4)
        .SetInt("turn", 2)
        .SetInt("turnId", 37)
        .SetInt("tm", 15)
        .SetBool("it", false)
        .SetParamsArray("players", std::move(players));
    return info;
}

// A turn tick.
Params TurnStatusMessage() {
    Params p;
    // The same player, seat and turnId as in the Info message, but only four flat entries, so the
    // fixed cost per message shows more clearly here.
    p.SetUtfString("u", "u1003").SetInt("seat", 2).SetInt("turnId", 37).SetInt("t", 12);
    return p;
}

// A dice result with the playable tokens.
Params DnuMessage() {
    Params p;
    p.SetUtfString("u", "u1001").SetInt("dn", 6).SetIntArray("pt", {0, 2}).SetBool("cp", true);
    return p;
}

// ---- The same document in msgpack and JSON ----

template <class Stream>
void PackValue(msgpack::packer<Stream>& pk, const gs::Value& value);

// The map header with the entry count goes out first, so exactly that many key and value pairs
// must follow; skipping an entry in the loop would corrupt the output. The turn tick becomes a
// header of 4 and four pairs. Nested objects come back here through PackValue.
template <class Stream>
void PackParams(msgpack::packer<Stream>& pk, const Params& params) {
    pk.pack_map(static_cast<uint32_t>(params.Size()));
    for (const gs::Entry& e : params) {
        pk.pack(e.key);
        PackValue(pk, e.value);
    }
}

template <class Stream>
void PackValue(msgpack::packer<Stream>& pk, const gs::Value& value) {
    // The visitor is compiled once per alternative and `if constexpr` keeps just the matching
    // branch. The gs types need branches of their own because msgpack does not know them; the
    // remaining alternatives go to its own pack().
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, gs::Null>) {
                pk.pack_nil();
            } else if constexpr (std::is_same_v<T, Params>) {
                PackParams(pk, v);
            } else if constexpr (std::is_same_v<T, std::vector<Params>>) {
                pk.pack_array(static_cast<uint32_t>(v.size()));
                for (const Params& p : v) {
                    PackParams(pk, p);
                }
            } else {
                pk.pack(v);
            }
        },
        value);
}

// Declared ahead because the two overloads call each other to walk nested objects.
nlohmann::json ToJson(const gs::Value& value);

nlohmann::json ToJson(const Params& params) {
    // Made an object explicitly: a default json is null, so an empty Params would otherwise come
    // out as null instead of {}.
    nlohmann::json j = nlohmann::json::object();
    for (const gs::Entry& e : params) {
        // nlohmann::json sorts its keys, so the text can list them in another order than Params
        // does. The size is not affected.
        j[e.key] = ToJson(e.value);
    }
    return j;
}

nlohmann::json ToJson(const gs::Value& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, gs::Null>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, Params>) {
                return ToJson(v);
            } else if constexpr (std::is_same_v<T, std::vector<Params>>) {
                // An explicit array for the same reason: an empty vector must give [] and not
                // null.
                nlohmann::json a = nlohmann::json::array();
                for (const Params& p : v) {
                    a.push_back(ToJson(p));
                }
                return a;
            } else {
                // Parentheses on purpose: with braces the value could be taken as the one element
                // of an array.
                return nlohmann::json(v);
            }
        },
        value);
}

struct Message {
    const char* name;
    Params params;
};

const std::vector<Message>& Messages() {
    // Built on the first call and not changed afterwards, so the element addresses that the
    // registered benchmarks keep stay valid until the program ends.
    static const std::vector<Message> messages{
        {"Info", InfoMessage()}, {"TurnStatus", TurnStatusMessage()}, {"dnu", DnuMessage()}};
    return messages;
}

void EncodeOurs(benchmark::State& state, const Params& message) {
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        // clear() keeps the capacity, so later passes reuse the memory, and the size read after
        // the loop is that of a single message.
        buffer.clear();
        auto status = gs::EncodeObject(message, buffer);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = static_cast<double>(buffer.size());
}

void DecodeOurs(benchmark::State& state, const Params& message) {
    // Encoded once outside the timed loop. Value() is taken without a check, so the message has to
    // be one that the codec can encode.
    const std::vector<uint8_t> bytes = gs::EncodeObject(message).Value();
    for (auto _ : state) {
        auto decoded = gs::DecodeObject(bytes);
        // SkipWithError does not leave the loop by itself, hence the break.
        if (!decoded) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// Gives both msgpack benchmarks their input, so they work on the same bytes.
msgpack::sbuffer MsgpackBytes(const Params& message) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> pk(buffer);
    PackParams(pk, message);
    return buffer;
}

void EncodeMsgpack(benchmark::State& state, const Params& message) {
    const msgpack::sbuffer source = MsgpackBytes(message);
    // Turns the Params into msgpack's own document before timing starts, so the loop measures
    // packing alone. The handle owns the zone that the objects live in and must outlive the loop.
    const msgpack::object_handle document = msgpack::unpack(source.data(), source.size());
    msgpack::sbuffer buffer;
    for (auto _ : state) {
        buffer.clear();
        msgpack::pack(buffer, document.get());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = static_cast<double>(buffer.size());
}

void DecodeMsgpack(benchmark::State& state, const Params& message) {
    const msgpack::sbuffer bytes = MsgpackBytes(message);
    for (auto _ : state) {
        // The handle is created and destroyed in each pass, so allocating and freeing the zone is
        // part of the measured time.
        msgpack::object_handle document = msgpack::unpack(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(document.get());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void EncodeJson(benchmark::State& state, const Params& message) {
    const nlohmann::json document = ToJson(message);
    std::string text;
    for (auto _ : state) {
        // dump() returns a new string each time, so its allocation is timed too, unlike in the two
        // encoders above that reuse a buffer.
        text = document.dump();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void DecodeJson(benchmark::State& state, const Params& message) {
    const std::string text = ToJson(message).dump();
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(document);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Registered in the order encode, decode; per message ours, msgpack, json, so the table reads side by side.
const bool kRegistered = [] {
    using Fn = void (*)(benchmark::State&, const Params&);
    const std::pair<const char*, Fn> kinds[] = {
        {"encode/gs", EncodeOurs}, {"encode/msgpack", EncodeMsgpack}, {"encode/json", EncodeJson},
        {"decode/gs", DecodeOurs}, {"decode/msgpack", DecodeMsgpack}, {"decode/json", DecodeJson},
    };
    // Runs during static initialisation, before main, so the benchmarks are known when the library
    // starts. Three messages times six kinds give 18 benchmarks, with names such as
    // "Info/encode/gs".
    for (const Message& m : Messages()) {
        for (const auto& kind : kinds) {
            // The lambda runs long after this loop has ended, so it captures a copied function
            // pointer and a pointer into Messages(), not a reference to the local `kind`.
            const Params* params = &m.params;
            const Fn run = kind.second;
            benchmark::RegisterBenchmark((std::string(m.name) + "/" + kind.first).c_str(),
                                         [run, params](benchmark::State& state) { run(state, *params); });
        }
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
