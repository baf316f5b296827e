/*
 * Turns an intent into a debug log line and a recorded string instead of opening another app. Text
 * fills in a plain-text send and passes it through StartActivity.
 */
#include "platform/device/Share.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace device {

void Share::StartActivity(const Intent& intent, const std::string& chooserTitle) {
    if (intent.action == Intent::Action::Send) {
        engine::Log::Debug("share sheet \"" + chooserTitle + "\": " + intent.text);
        engine::Application::RecordIntent("share:" + chooserTitle + "|" + intent.subject + "|" + intent.text);
    } else {
        // The chooser title plays no part in a view and is left out here.
        engine::Log::Debug("view intent for " + intent.package + ": " + intent.data);
        engine::Application::RecordIntent("view:" + intent.package + "|" + intent.data);
    }
}

void Share::Text(const std::string& text, const std::string& chooserTitle) {
    Intent intent;
    intent.type = "text/plain";
    intent.text = text;
    StartActivity(intent, chooserTitle);
}

}  // namespace device
