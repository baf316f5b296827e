// The profile commands of the Ludo zone: "uud" (nickname, e-mail address or avatar) and "av" (avatar).

// GCC 12 takes the sized delete of an asio coroutine frame for a mismatch once it inlines the frame's
// destruction; the allocation and the deallocation are both asio's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <algorithm>
#include <cctype>

#include "server/net/Log.h"
#include "server/store/ProfileStore.h"
#include "server/zone/LudoZone.h"
#include "server/zone/ProfileChecks.h"
#include "server/zone/Texts.h"

namespace server::zone {

namespace {

using store::ProfileSave;

// Which one of the three profile fields a "uud" request changes.
enum class Field { Nickname, Email, Avatar };

// One checked change on its way to the store: `text` carries a nickname or address, `avatar` the
// number, and `field` tells which of them counts.
struct Change {
    Field field = Field::Nickname;
    std::string text;
    int avatar = 0;
};

// Gives a taken address its own text; a missing account gets the general "try again" one.
const char* SaveText(ProfileSave saved) {
    switch (saved) {
        case ProfileSave::Saved:
            return text::kProfileSaved;
        case ProfileSave::EmailTaken:
            return text::kEmailTaken;
        case ProfileSave::NoAccount:
            break;
    }
    return text::kTryAgain;
}

}  // namespace

// Checks everything on the network thread, then saves in a single store job, so a refused value
// never reaches the store. The nickname, address and avatar branches each fill `change`, and the
// steps after them are shared.
asio::awaitable<void> LudoZone::UpdateUserDetails(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "uud";
    // Exactly one key is accepted: a request with both "n" and "av" counts 2 and is refused whole,
    // so no request can be half saved.
    const int keys = (params.Contains("n") ? 1 : 0) + (params.Contains("e") ? 1 : 0) + (params.Contains("av") ? 1 : 0);
    if (keys != 1) co_return Refuse(*user, cmd, text::kBadRequest);
    Change change;
    if (params.Contains("n")) {
        auto name = params.GetUtfString("n");
        // The key is there, but its value cannot be read as text.
        if (!name) co_return Refuse(*user, cmd, text::kBadRequest);
        std::string refusal;
        // Returns the trimmed name, or nothing with the reason written to `refusal`, which is
        // passed on to the player as it is.
        auto clean = CleanNickname(*name, reservedNicknames_, &refusal);
        if (!clean) co_return Refuse(*user, cmd, refusal);
        change = {Field::Nickname, *clean, 0};
    } else if (params.Contains("e")) {
        auto email = params.GetUtfString("e");
        if (!email) co_return Refuse(*user, cmd, text::kBadRequest);
        std::string address = *email;
        std::erase_if(address, [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        std::transform(address.begin(), address.end(), address.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!ValidEmail(address)) co_return Refuse(*user, cmd, text::kBadEmail);
        change = {Field::Email, address, 0};
    } else {
        auto avatar = params.GetInt("av");
        if (!avatar) co_return Refuse(*user, cmd, text::kBadRequest);
        if (!ValidAvatar(*avatar)) co_return Refuse(*user, cmd, text::kBadAvatar);
        change = {Field::Avatar, "", *avatar};
    }
    // Takes the account id and the change by value, so the worker's thread never reads the user
    // object.
    auto job = [id = user->AccountId(), change](store::Store& s) {
        switch (change.field) {
            case Field::Nickname:
                return store::SaveNickname(s, id, change.text);
            case Field::Email:
                return store::SaveEmail(s, id, change.text);
            case Field::Avatar:
                // Leaves the switch for the return below it, which gives the lambda a result on
                // every path.
                break;
        }
        return store::SaveAvatar(s, id, change.avatar);
    };
    auto saved = co_await store_.Run(std::move(job));
    // The job itself failed, which is logged; a job that ran but did not save is told apart by its
    // ProfileSave value below.
    if (!saved) {
        net::LogError("profile of " + user->Name() + " not saved: " + saved.Error().message);
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    if (*saved != ProfileSave::Saved) co_return Refuse(*user, cmd, SaveText(*saved));
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("m", text::kProfileSaved);
    Answer(*user, cmd, answer);
}

// Does the same as "uud" with an avatar, with the same check and store call, but reads the number
// from "id" instead of "av".
asio::awaitable<void> LudoZone::SetAvatar(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "av";
    auto avatar = params.GetInt("id");
    if (!avatar) co_return Refuse(*user, cmd, text::kBadRequest);
    if (!ValidAvatar(*avatar)) co_return Refuse(*user, cmd, text::kBadAvatar);
    auto job = [id = user->AccountId(), avatar = *avatar](store::Store& s) { return store::SaveAvatar(s, id, avatar); };
    auto saved = co_await store_.Run(std::move(job));
    // A failed job and an unsaved avatar get the same answer. The first test must stay first,
    // since the value may be read only when there is one.
    if (!saved || *saved != ProfileSave::Saved) co_return Refuse(*user, cmd, text::kTryAgain);
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("m", text::kProfileSaved);
    Answer(*user, cmd, answer);
}

}  // namespace server::zone
