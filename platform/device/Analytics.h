#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace device {

// The analytics client of this platform: every design event is appended as one JSON line
// {"name": …, "value": …, "fields": {…}} to "analytics.jsonl" in the persistent data folder,
// where the automation interface's `events` request (and any outside tool) reads them back.
class Analytics {
  public:
    // A custom field's value: text or a number.
    class Field {
      public:
        Field(std::string text) : value_(std::move(text)) {}
        Field(const char* text) : value_(std::string(text)) {}
        Field(int number) : value_(static_cast<double>(number)) {}
        Field(long long number) : value_(static_cast<double>(number)) {}
        Field(double number) : value_(number) {}
        bool isText() const { return std::holds_alternative<std::string>(value_); }
        const std::string& text() const { return std::get<std::string>(value_); }
        double number() const { return std::get<double>(value_); }
        bool operator==(const Field&) const = default;

      private:
        std::variant<std::string, double> value_;
    };
    using Fields = std::map<std::string, Field>;

    struct Event {
        std::string name;
        double value = 0;
        Fields fields;
    };

    static constexpr const char* kFileName = "analytics.jsonl";

    // Starts a period of use (the SDK's start); events may be sent before, they are kept all the same.
    static void Initialize();
    // Ends the period of use.
    static void OnQuit();
    static bool initialized();

    // Appends one design event to the file. Write failures are logged and otherwise ignored.
    static void NewDesignEvent(const std::string& name, double value, const Fields& fields = {});

    // Every event in the file of the current data folder, in order; malformed lines are skipped.
    static std::vector<Event> ReadEvents();
    // The file's path in the current data folder.
    static std::string FilePath();
};

}  // namespace device
