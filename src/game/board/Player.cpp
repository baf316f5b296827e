/*
 * Runs one seat of the board: it applies stored token states, picks what a roll may move and walks
 * the chosen token. A roll enters through setToken, which marks the tokens that may play; the
 * click on one comes back as MoveToken or, from the yard, as OnFirstOpen. MoveToken changes index,
 * place and remaining path at once and leaves the display to AnimToken, and EndWalk closes the
 * walk with the capture check. That check takes its token from playableToken, while walk_ holds
 * the walk whose end is still due.
 */
#include "game/board/Player.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "game/board/BoardSupport.h"
#include "game/board/GameController.h"
#include "game/board/PlayerProfile.h"
#include "game/board/Tokens.h"
#include "game/board/Waypoint.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/ParticleSystem.h"
#include "platform/engine/ui/Text.h"
#include "util/CommonHost.h"
#include "util/Delayed.h"
#include "util/Interpolate.h"
#include "util/Rand.h"

// The running state stays behind: playableToken, movePoints, the current walk, its routine and the
// profile listener are not copied, so a copy starts with no move under way and adds its own
// listener in OnEnable.
Player::Player(const Player& other)
    : Component(other),
      key(other.key),
      color_(other.color_),
      wayPoints(other.wayPoints),
      tokens(other.tokens),
      tokensParent(other.tokensParent),
      profile(other.profile),
      playerType(other.playerType),
      isMyturn(other.isMyturn),
      open(other.open),
      diceNum(other.diceNum),
      totalHomeCount(other.totalHomeCount),
      rank(other.rank),
      winParticle(other.winParticle),
      missObject(other.missObject),
      crossObject(other.crossObject),
      tournamentPointText(other.tournamentPointText),
      tournamentPointsObject(other.tournamentPointsObject),
      profileButton(other.profileButton),
      leaveObject(other.leaveObject),
      msgObject(other.msgObject),
      emoji(other.emoji),
      TokenPlace(other.TokenPlace),
      url(other.url),
      isPlayer(other.isPlayer),
      username_(other.username_),
      nickName_(other.nickName_),
      amount_(other.amount_),
      avatar_(other.avatar_),
      tournamentPoints_(other.tournamentPoints_),
      isWinner_(other.isWinner_),
      tokenData_(other.tokenData_) {}

void Player::VisitRefs(const engine::RefVisitor& v) {
    for (auto*& w : wayPoints) v(w);
    for (auto*& t : tokens) v(t);
    v(tokensParent);
    v(profile);
    v(playableToken);
    for (auto*& w : movePoints) v(w);
    v(playbleTokenPlace);
    v(winParticle);
    for (auto*& o : missObject) v(o);
    for (auto*& o : crossObject) v(o);
    v(tournamentPointText);
    v(tournamentPointsObject);
    v(profileButton);
    v(leaveObject);
    v(msgObject);
    v(emoji);
}

void Player::OnEnable() {
    rank = 0;
    totalHomeCount = 0;
    if (profileButton) profileListener_ = profileButton->onClick.AddListener([this] { OnProfileClick(); });
    for (engine::GameObject* o : missObject)
        if (o) o->SetActive(false);
    if (profile) profile->gameObject()->SetActive(false);
    for (Tokens* t : tokens) {
        if (!t) continue;
        // Each token gets its own copy of the path because a move erases the squares it has
        // passed; the seat's list must stay whole for PlaceToken and for taking tokens off their
        // squares.
        t->wayPoints = wayPoints;
        t->reversePoints = {t->startPoition};
    }
}

void Player::OnDisable() {
    if (profileButton && profileListener_) profileButton->onClick.RemoveListener(profileListener_);
    profileListener_ = 0;
}

bool Player::IsLocalUser() const {
    return !username_.empty() && board_support::SameNameIgnoreCase(username_, board_support::LocalUserName());
}

// ---- Display properties ----

void Player::SetUsername(std::string name) {
    username_ = std::move(name);
    if (profile) profile->gameObject()->SetActive(true);
    for (engine::GameObject* o : missObject)
        if (o) o->SetActive(true);
    for (engine::GameObject* o : crossObject)
        if (o) o->SetActive(true);
}

void Player::SetNickName(std::string name) {
    nickName_ = std::move(name);
    if (profile && profile->usernameText) profile->usernameText->text = nickName_;
}

void Player::SetAmount(double value) {
    amount_ = value;
    if (profile && profile->amountText) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", value);
        profile->amountText->text = text;
    }
}

void Player::SetAvatar(int value) {
    avatar_ = value;
    if (profile && profile->playerImage) profile->playerImage->sprite = board_support::AvatarSprite(value);
}

void Player::SetTournamentPoints(int points) {
    tournamentPoints_ = points;
    if (tournamentPointText) tournamentPointText->text = std::to_string(points);
    if (tournamentPointsObject) tournamentPointsObject->SetActive(LoadInfo::IsPointGame());
}

void Player::SetIsWinner(bool winner) {
    isWinner_ = winner;
    if (!winner || !winParticle) return;
    winParticle->gameObject()->SetActive(true);
    winParticle->Play();
}

void Player::HandleMissCount(int miss) {
    for (engine::GameObject* o : missObject)
        if (o) o->SetActive(false);
    // Counted in 64 bits: the server's count is outside input, and 5 - INT_MIN does not fit an int.
    const std::int64_t left = std::clamp<std::int64_t>(5 - std::int64_t{miss}, 0, std::int64_t(missObject.size()));
    // The clamp keeps the index inside the list: with five marks, 2 misses show three, 7 give -2
    // and show none, and -1 gives 6 and shows five.
    const int show = static_cast<int>(left);
    for (int i = 0; i < show; ++i)
        if (missObject[i]) missObject[i]->SetActive(true);
}

void Player::OnProfileClick() { showProfile.Invoke(username_); }

// ---- Tokens ----

void Player::EnableToken() {
    for (Tokens* t : tokens)
        if (t) t->gameObject()->SetActive(true);
    if (profile && profile->dice) profile->dice->SetActive(true);
}

void Player::OnDisableToken() {
    for (Tokens* t : tokens) {
        if (!t) continue;
        t->RemoveTokeFromWaypoints();
        t->gameObject()->SetActive(false);
    }
}

void Player::OnResetOnTurn() {
    for (Tokens* t : tokens) {
        if (!t) continue;
        t->OnReset();
        t->canPlay = false;
    }
}

void Player::DisableToken() {
    for (Tokens* t : tokens) {
        if (!t) continue;
        t->MakeInteractable(false);
        t->Scale();
        if (t->tokenIndicator) t->tokenIndicator->SetActive(false);
    }
}

void Player::DisableTokenIndicator() {
    for (Tokens* t : tokens)
        if (t && t->tokenIndicator) t->tokenIndicator->SetActive(false);
}

void Player::OnResetPlayerToken() {
    open = false;
    for (Tokens* t : tokens)
        if (t && t->isOpen()) open = true;
}

void Player::StopRoutines() {
    // With the walk dropped its end does not run, so the capture check is skipped, where
    // FinishRunningWalk would still make it.
    walk_.reset();
    animToken_.Stop(*this);
    StopAllCoroutines();
}

void Player::SetTokenData(const Data& data) {
    isNewData = true;
    tokenData_ = data;
    for (Tokens* t : tokens) {
        if (!t) continue;
        // Records are matched by id, not by position. A token with no record keeps its state, and
        // two records for one id are both applied, in order.
        for (const LoadTokenData& record : data.Items)
            if (record.tokenId == t->tokenValue) PlaceToken(t, record);
    }
    isNewData = false;
}

void Player::PlaceToken(Tokens* token, const LoadTokenData& record) {
    // A place counts squares walked: 0 is the yard and n stands on wayPoints[n - 1], so the path's
    // size itself is still valid and means the last square. Anything else would index outside the
    // path.
    if (record.tokenPlace < 0 || record.tokenPlace > static_cast<int>(wayPoints.size())) {
        engine::Log::Warning("token state out of the path: token " + std::to_string(record.tokenId) + " place " +
                             std::to_string(record.tokenPlace));
        return;
    }
    token->SetIsOpen(record.isOpen);
    if (record.boardIndex == token->currentWaypointNum()) return;
    token->SetCurrentIndex(record.tokenPlace);
    token->wayPoints = wayPoints;
    token->RemoveTokeFromWaypoints();
    if (record.tokenPlace > 0) {
        // Place 3 gives a trail of the yard and three squares, puts the token on wayPoints[2] and
        // takes the first three squares off the path still ahead.
        const auto walked = static_cast<std::ptrdiff_t>(record.tokenPlace);
        token->reversePoints = {token->startPoition};
        for (std::ptrdiff_t i = 0; i < walked; ++i)
            token->reversePoints.push_back(wayPoints[i]->gameObject()->position());
        Waypoint* square = wayPoints[walked - 1];
        token->SetCurrentWaypointNum(square->place);
        token->isSafe = square->isSafe;
        token->isHomePath = square->homePath;
        token->SetIsOpen(record.isOpen);
        token->wayPoints.erase(token->wayPoints.begin(), token->wayPoints.begin() + walked);
        square->AddToken(token);
        square->ResizeTokens(token);
    } else {
        token->SetIsOpen(record.isOpen);
        token->ResetToken();
        token->gameObject()->SetPosition(token->startPoition);
    }
}

void Player::MoveToken(Tokens* token, int moveCount) {
    // Must come before any token state changes: the old walk's capture check reads the place
    // number of its token, which may be the very token moved now.
    FinishRunningWalk();
    playableToken = token;
    // A move needs at least 1 and at most as many squares as are left, so the last square is
    // reached only by the exact count. A refused move starts no walk and no check, though
    // playableToken already names the token.
    if (!token || moveCount <= 0 || static_cast<int>(token->wayPoints.size()) < moveCount) return;
    token->RemoveTokeFromWaypoints();
    const auto n = static_cast<std::ptrdiff_t>(moveCount);
    movePoints.assign(token->wayPoints.begin(), token->wayPoints.begin() + n);
    // From here the move is settled before anything is shown. At index 5 with a count of 4 the
    // index becomes 9, four points join the trail and four squares leave the path ahead.
    token->SetCurrentIndex(token->currentIndex() + moveCount);
    for (Waypoint* w : movePoints) token->reversePoints.push_back(w->gameObject()->position());
    token->wayPoints.erase(token->wayPoints.begin(), token->wayPoints.begin() + n);
    Waypoint* last = movePoints.back();
    token->isSafe = last->isSafe;
    token->isHomePath = last->homePath;
    token->home = last->isHome;
    token->SetCurrentWaypointNum(last->place);
    playbleTokenPlace = last;
    if (last->isHome) ++totalHomeCount;
    UpdateTokenValue(token->tokenValue, token->currentIndex(), username_);
    // While paused the move stands but is not shown; the state after the pause places the token.
    if (!GameRoomState::isPause) {
        // Set before the routine starts, because EndWalk does nothing without it.
        walk_ = Walk{token, last, false};
        animToken_.Start(*this, AnimToken(token, movePoints));
    }
}

void Player::FinishRunningWalk() {
    if (!walk_) return;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine || !engine->scheduler().IsRunning(animToken_.handle())) {
        walk_.reset();  // stopped with the seat (deactivated or its routines stopped): nothing to finish
        return;
    }
    animToken_.Stop(*this);  // its tweens stop with it
    if (walk_->token && walk_->last) {
        engine::GameObject* object = walk_->token->gameObject();
        // A stopped tween can leave the token between two squares and enlarged, so position and
        // scale are set to where the walk would have ended.
        object->SetPosition(walk_->last->gameObject()->position());
        object->SetLocalScale({1, 1, 1});
    }
    EndWalk();
}

void Player::EndWalk() {
    if (!walk_) return;
    // Copied and cleared before anything is called, so a move started from within the check finds
    // no walk to finish and this end runs once.
    const Walk walk = *walk_;
    walk_.reset();
    if (!walk.token || !walk.last) return;
    // The flag is false when the walk was cut before AnimToken put the token on the square; a cut
    // during its closing pause must not add the token twice.
    if (!walk.added) walk.last->AddToken(walk.token);
    walk.last->ResizeTokens(walk.token);
    // The check reads the moving token from playableToken, which a later move may have changed.
    Tokens* const current = playableToken;
    playableToken = walk.token;
    CheckPlayerPoint(walk.token->home);
    playableToken = current;
    if (walk.token->home) {
        board_support::PlaySfx("home");
        if (winParticle) {
            if (winParticle->gameObject()->activeSelf()) winParticle->gameObject()->SetActive(false);
            winParticle->gameObject()->SetActive(true);
            winParticle->Play();
        }
    }
}

engine::Routine Player::AnimToken(Tokens* token, std::vector<Waypoint*> squares) {
    SetMoveParent(token);
    Interpolate::StopGuard move;
    Interpolate::StopGuard grow;
    engine::GameObject* object = token->gameObject();
    // The steps keep to a schedule from the start of the walk, so that frame boundaries do not add
    // up over a long walk: each square takes 0.2 seconds.
    double at = engine::Time().time;
    for (Waypoint* square : squares) {
        move.running = Interpolate::Position(object, object->position(), square->gameObject()->position(), 0.2f);
        const engine::Vec3 scale = object->localScale();
        grow.running = Interpolate::Scale(object, scale, scale + engine::Vec3{0.4f, 0.4f, 0.4f}, 0.07f);
        board_support::PlaySfx("move");
        at += 0.07;
        co_await engine::WaitForSeconds(at - engine::Time().time);
        grow.running = Interpolate::Scale(object, object->localScale(), {1, 1, 1}, 0.07f);
        at += 0.13;
        // If the first wait ended late, at 0.09 instead of 0.07, this one lasts 0.11 instead of
        // 0.13 and the square still takes 0.2 seconds.
        co_await engine::WaitForSeconds(at - engine::Time().time);
        square->ShowAnim(color_);
    }
    if (squares.empty()) {
        walk_.reset();
        co_return;
    }
    if (token->isSafe && !token->isHomePath) board_support::PlaySfx("safe");
    squares.back()->AddToken(token);
    // Tells EndWalk not to add the token again, also when the next move cuts the pause below.
    if (walk_) walk_->added = true;
    co_await engine::WaitForSeconds(0.05);
    EndWalk();
}

void Player::UpdateTokenValue(int, int, const std::string&) {}

void Player::CheckPlayerPoint(bool reachedHome) {
    const int place = playableToken ? playableToken->currentWaypointNum() : -1;
    GameController::CheckPlayerOnSamePoint(this, place, reachedHome);
}

// ---- The local game's choices ----

void Player::setToken(int face) {
    // Faces 6 and 1 let a token leave the yard, so they are offered to every token, other faces
    // only to open ones. OnPlayerble reads diceNum, which must already equal the face. A closed
    // token keeps its old canPlay on other faces, so that has to be cleared before the roll, as
    // OnResetOnTurn does.
    for (Tokens* t : tokens) {
        if (!t) continue;
        if (face == 6 || face == 1)
            t->OnOpen(face);
        else if (t->isOpen())
            t->OnPlayerble();
    }
    std::vector<Tokens*> candidates;
    for (Tokens* t : tokens)
        if (t && t->canPlay && !t->home && static_cast<int>(t->wayPoints.size()) >= face) candidates.push_back(t);
    if (candidates.empty()) {
        if (profile) profile->OnShiftTurn();
        return;
    }
    if (playerType == PlayerType::COM) {
        Rand::GetFromArray(candidates)->OnTokenClick();
        return;
    }
    // A single choice is played at once, with its button switched off first; with two or more the
    // seat waits for a tap.
    if (candidates.size() == 1) {
        if (candidates.front()->tokenButton) candidates.front()->tokenButton->interactable = false;
        candidates.front()->OnTokenClick();
    }
}

void Player::OnFirstOpen(Tokens* token) {
    if (!token || wayPoints.empty()) return;
    playableToken = token;
    Waypoint* first = wayPoints.front();
    token->SetCurrentWaypointNum(first->place);
    token->isHomePath = first->homePath;
    token->isSafe = first->isSafe;
    token->reversePoints.push_back(first->gameObject()->position());
    // The start square counts as walked and must not be stepped on again; the test spares a path
    // that has already lost it.
    if (!token->wayPoints.empty() && token->wayPoints.front() == first)
        token->wayPoints.erase(token->wayPoints.begin());
    token->RemoveTokeFromWaypoints();
    Interpolate::Position(token->gameObject(), token->gameObject()->position(), first->gameObject()->position(), 0.4f);
    // The slide takes 0.4 seconds and either component may be gone by then, so the delayed call
    // holds references that can turn out null instead of plain pointers.
    ComponentRef<Tokens> tokenRef(token);
    ComponentRef<Waypoint> squareRef(first);
    Delayed::Function(
        [tokenRef, squareRef] {
            if (Tokens* t = tokenRef.get())
                if (Waypoint* w = squareRef.get()) w->AddToken(t);
        },
        0.4f);
    token->SetCurrentIndex(1);
    UpdateTokenValue(token->tokenValue, 1, username_);
    // Runs at once, while the token is still sliding; the place number it reads was set above.
    CheckPlayerPoint(false);
}
