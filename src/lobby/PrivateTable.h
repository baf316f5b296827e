#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine
namespace gs {
class Params;
}
class Panel;

// Opens a two-player private table at a chosen entry fee ("JoinTable") or joins a friend's table by
// its code ("JoinPrivateTable"). The server answers both with the room to join ("n") and the table's
// code; an opened table shows its code with copy and share buttons before its creator enters it, a
// table joined by code is entered at once. A refusal shows the server's text.
class PrivateTable : public engine::Component {
    LUDO_COMPONENT(PrivateTable)
  public:
    engine::Button* createPrivateTableButton = nullptr;
    engine::Button* joinPrivateTableButton = nullptr;
    engine::Button* plusButton = nullptr;
    engine::Button* minusButton = nullptr;
    engine::InputField* joinField = nullptr;
    engine::Text* currentEntryFreeText = nullptr;
    // Rupees; 500 on every enable.
    int currentEntryAmount = kStartFee;

    // The opened table's code: the panel, its code, and its copy, share and enter buttons.
    Panel* privateCodePanel = nullptr;
    engine::Text* privateCodeText = nullptr;
    engine::Button* copyCodeButton = nullptr;
    engine::Button* shareCodeButton = nullptr;
    engine::Button* enterTableButton = nullptr;
    // The code and room of the table opened last ("" before).
    std::string openedCode;
    std::string openedRoom;
    // True while a request is outstanding: further presses are ignored.
    bool isRequesting = false;

    static constexpr int kStartFee = 500;
    static constexpr int kFeeStep = 500;
    static constexpr int kMaxFee = 10000;
    static constexpr const char* kCreateCommand = "JoinTable";
    static constexpr const char* kJoinCommand = "JoinPrivateTable";
    static constexpr const char* kGameScene = "Ludo";
    static constexpr const char* kProcess = "p";

    void OnPlusClick();
    void OnMinusClick();
    // Sends "JoinTable" with the current fee.
    void create();
    // Sends "JoinPrivateTable" with the code as typed; nothing when the field is empty.
    void join();
    void HandleCreateTable(const gs::Params& params);
    void HandleJoinPrivateTable(const gs::Params& params);
    // The opened table's code: to the clipboard (with a toast), to the share sheet, into the table.
    void CopyCode();
    void ShareCode();
    void EnterTable();

    // The text handed to the share sheet for a code.
    static std::string ShareText(const std::string& code);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Send(const std::string& cmd, const gs::Params& params);
    void ShowFee();

    int createListener_ = 0;
    int plusListener_ = 0;
    int minusListener_ = 0;
    int responseListener_ = 0;
};
