#pragma once

#include <string>

namespace device {

// The phone's intents for handing text or a link to another app: the share sheet (ACTION_SEND with a
// chooser) and a view intent aimed at one app's package (ACTION_VIEW). A desktop has neither: each intent
// is recorded (the automation interface lists it under "links") and its text goes to the debug log.
struct Intent {
    enum class Action { Send, View };
    Action action = Action::Send;
    std::string type;     // "text/plain" for a share
    std::string subject;  // EXTRA_SUBJECT
    std::string text;     // EXTRA_TEXT
    std::string data;     // the Uri of a view intent
    std::string package;  // the app that must handle it, or empty for any
};

class Share {
  public:
    // Starts the intent, wrapped in a chooser titled `chooserTitle` when that is not empty. The record is
    // "share:<chooser>|<subject>|<text>" for a send and "view:<package>|<data>" for a view.
    static void StartActivity(const Intent& intent, const std::string& chooserTitle = "");
    // The share sheet for plain text with no subject: the record is "share:<chooser>||<text>".
    static void Text(const std::string& text, const std::string& chooserTitle = "");
};

}  // namespace device
