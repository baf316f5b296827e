/*
 * Holds what one token knows about itself and turns a tap into a move. After a roll, OnOpen or
 * OnPlayerble decides whether the token may play, and OnTokenClick uses up that permission and
 * hands the token to its Player, which walks or opens it. The path ahead, wayPoints, shrinks as
 * the token advances while the trail, reversePoints, grows; ResetToken starts both over. Index,
 * place and open state change through setters that also refresh the help display.
 */
#include "game/board/Tokens.h"

#include "core/ServerLink.h"
#include "game/board/Player.h"
#include "game/board/PlayerProfile.h"
#include "game/board/Waypoint.h"
#include "game/session/GameRecords.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "util/CommonHost.h"
#include "util/Delayed.h"

// The two listener ids are left out: with the same ids, disabling the copy would remove the
// original's listeners.
Tokens::Tokens(const Tokens& other)
    : Component(other),
      tokenValue(other.tokenValue),
      player(other.player),
      isSafe(other.isSafe),
      isHomePath(other.isHomePath),
      home(other.home),
      canPlay(other.canPlay),
      wayPoints(other.wayPoints),
      reversePoints(other.reversePoints),
      startPoition(other.startPoition),
      tokenParent(other.tokenParent),
      tokenButton(other.tokenButton),
      defaultTokenImage(other.defaultTokenImage),
      tokenIndicator(other.tokenIndicator),
      baseValue(other.baseValue),
      loadhelp(other.loadhelp),
      isOpen_(other.isOpen_),
      currentIndex_(other.currentIndex_),
      currentWaypointNum_(other.currentWaypointNum_) {}

void Tokens::VisitRefs(const engine::RefVisitor& v) {
    v(player);
    for (auto*& w : wayPoints) v(w);
    v(tokenParent);
    v(tokenButton);
    v(defaultTokenImage);
    v(tokenIndicator);
    v(loadhelp.obj);
    v(loadhelp.isOpenIamge);
    v(loadhelp.currentIndexText);
    v(loadhelp.currentWayPointText);
}

void Tokens::OnEnable() {
    if (loadhelp.obj) loadhelp.obj->SetActive(false);
    if (tokenButton) clickListener_ = tokenButton->onClick.AddListener([this] { OnTokenClick(); });
    variableListener_ = ServerLink::OtherUserVariableUpdate.AddListener(
        [this](const gs::UserPtr& user, const std::vector<std::string>& names) { OnUserVariableUpdated(user, names); });
    tokenParent = gameObject()->parent();
    home = false;
}

void Tokens::OnDisable() {
    if (tokenButton && clickListener_) tokenButton->onClick.RemoveListener(clickListener_);
    if (variableListener_) ServerLink::OtherUserVariableUpdate.RemoveListener(variableListener_);
    clickListener_ = variableListener_ = 0;
}

void Tokens::ShowHelp() {
    if (loadhelp.isOpenIamge)
        loadhelp.isOpenIamge->color = isOpen_ ? engine::Color(0, 1, 0, 1) : engine::Color(1, 0, 0, 1);
    if (loadhelp.currentIndexText) loadhelp.currentIndexText->text = std::to_string(currentIndex_);
    if (loadhelp.currentWayPointText) loadhelp.currentWayPointText->text = std::to_string(currentWaypointNum_);
}

void Tokens::SetIsOpen(bool open) {
    isOpen_ = open;
    ShowHelp();
}

void Tokens::SetCurrentIndex(int index) {
    currentIndex_ = index;
    ShowHelp();
}

void Tokens::SetCurrentWaypointNum(int place) {
    currentWaypointNum_ = place;
    ShowHelp();
}

void Tokens::OnUserVariableUpdated(const gs::UserPtr&, const std::vector<std::string>&) {}

// With three squares left a 3 may be played and a 4 may not. A token still in its yard is measured
// against the path in the same way.
void Tokens::OnOpen(int face) { canPlay = static_cast<int>(wayPoints.size()) >= face && !home; }

// Without a player the face counts as 0, which passes the length test, but OnTokenClick still
// refuses such a token.
void Tokens::OnPlayerble() { OnOpen(player ? player->diceNum : 0); }

void Tokens::OnTokenClick() {
    if (!canPlay || !player) return;
    // Cleared before the move starts, so a second tap on the token does nothing.
    canPlay = false;
    player->DisableToken();
    if (PlayerProfile* profile = player->profile) {
        for (engine::Image* image : profile->turnImage)
            if (image) image->gameObject()->SetActive(false);
        profile->HideMyElements();
    }
    player->isMyturn = false;
    if (isOpen_) {
        player->MoveToken(this, player->diceNum);
    } else {
        player->OnFirstOpen(this);
        SetIsOpen(true);
        player->open = true;
    }
}

void Tokens::MakeInteractable(bool on) {
    if (tokenButton) tokenButton->interactable = on;
    if (defaultTokenImage) defaultTokenImage->raycastTarget = on;
}

void Tokens::Scale() { gameObject()->SetLocalScale(baseValue); }

void Tokens::ResizeTo(engine::Vec3 v) {
    baseValue = v;
    Scale();
}

void Tokens::OnReset() {
    if (tokenIndicator) tokenIndicator->SetActive(false);
    Scale();
}

void Tokens::RemoveTokeFromWaypoints() {
    if (!player) return;
    // The player's full list is searched because the token's own path has already lost the square
    // it stands on.
    for (Waypoint* w : player->wayPoints)
        if (w) w->RemoveToken(this);
}

std::vector<engine::Vec3> Tokens::ResetPosition() {
    isHomePath = false;
    SetIsOpen(false);
    isSafe = false;
    // Returned as a copy, so the trail stays usable after ResetToken rewrites reversePoints.
    return reversePoints;
}

void Tokens::ResetToken() {
    SetCurrentWaypointNum(-1);
    SetIsOpen(false);
    const std::vector<Waypoint*> path = player ? player->wayPoints : std::vector<Waypoint*>{};
    if (LoadInfo::IsPointGame() && !path.empty()) {
        // Point games restart a captured token on its start square instead of in its yard.
        SetIsOpen(true);
        // The whole path, start square included, until the delayed call below takes that square
        // off.
        wayPoints = path;
        path.front()->AddToken(this);
        reversePoints.clear();
        // The token or the square may be gone after 0.1 seconds, so both are looked up again
        // through references.
        ComponentRef<Tokens> self(this);
        ComponentRef<Waypoint> start(path.front());
        Delayed::Function(
            [self, start] {
                Tokens* token = self.get();
                Waypoint* square = start.get();
                if (!token || !square) return;
                square->ResizeTokens(token);
                // The path may have been shortened in the meantime, for example by PlaceToken; the
                // test keeps a further square from being lost.
                if (!token->wayPoints.empty() && token->wayPoints.front() == square)
                    token->wayPoints.erase(token->wayPoints.begin());
            },
            0.1f);
    } else {
        wayPoints = path;
        reversePoints = {startPoition};
        if (player && player->tokensParent) gameObject()->SetParent(player->tokensParent, true);
    }
    isSafe = false;
    isHomePath = false;
    // Comes after the token's open flag has its final value, because the player works out its own
    // flag from its tokens.
    if (player) player->OnResetPlayerToken();
}
