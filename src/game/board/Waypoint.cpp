/*
 * Keeps the list of tokens on a square and arranges them side by side. Adding, removing and
 * resizing all end in Layout, which counts the shown tokens, derives one scale for all of them and
 * places each by its rank in the list. Hidden tokens stay listed but take up no room. The passing
 * flash is separate and does not touch the list.
 */
#include "game/board/Waypoint.h"

#include <algorithm>

#include "game/board/BoardSupport.h"
#include "game/board/Player.h"
#include "game/board/Tokens.h"
#include "game/board/UIManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "ui/tween/ColorTween.h"

namespace {

// Two different objects count as the same token when number and owner name agree, so a square
// cannot list one seat's token twice.
bool SameToken(const Tokens* a, const Tokens* b) {
    if (a == b) return true;
    if (!a || !b || a->tokenValue != b->tokenValue) return false;
    // The conditional yields a temporary string, which the const reference keeps alive until the
    // function returns.
    const std::string& an = a->player ? a->player->username() : std::string();
    const std::string& bn = b->player ? b->player->username() : std::string();
    return board_support::SameNameIgnoreCase(an, bn);
}

bool Shown(const Tokens* t) { return t && t->gameObject() && t->gameObject()->activeInHierarchy(); }

}  // namespace

void Waypoint::Awake() {
    // The image is looked up only together with the first child; a flash object set beforehand
    // needs its image set too, or ShowAnim leaves the picture alone.
    if (!animObject && gameObject()->childCount() > 0) {
        animObject = gameObject()->GetChild(0);
        if (!animObjImage) animObjImage = animObject->GetComponent<engine::Image>();
    }
}

void Waypoint::VisitRefs(const engine::RefVisitor& v) {
    for (auto*& t : tokens) v(t);
    v(animObject);
    v(animObjImage);
}

bool Waypoint::Holds(const Tokens* t) const { return std::find(tokens.begin(), tokens.end(), t) != tokens.end(); }

engine::GameObject* Waypoint::Layer() const {
    UIManager* ui = UIManager::instance();
    return ui ? ui->Layer(sortingOrder) : nullptr;
}

void Waypoint::AddToken(Tokens* t) {
    if (!t) return;
    for (const Tokens* other : tokens)
        if (SameToken(other, t)) return;
    // Without a manager or a matching layer the token keeps its parent but is still added.
    if (engine::GameObject* layer = Layer()) t->gameObject()->SetParent(layer, true);
    tokens.push_back(t);
    Layout();
}

void Waypoint::RemoveToken(Tokens* t) {
    if (!Holds(t)) return;
    // Walking backwards keeps the remaining indices valid while entries are erased.
    for (std::size_t i = tokens.size(); i-- > 0;)
        if (SameToken(tokens[i], t)) tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
    Layout();
    // Layout no longer reaches the removed token, so its stacked scale has to be undone here.
    t->ResizeTo({1, 1, 1});
}

void Waypoint::ResizeTokens(Tokens* t) {
    if (t && t->gameObject()) {
        if (engine::GameObject* layer = Layer()) t->gameObject()->SetParent(layer, true);
    }
    Layout();
}

// A lone token needs its own case, as the formula would give 1.3. Three tokens would get about
// 0.43 and are held at 0.5.
float Waypoint::StackScale(int count) { return count > 1 ? std::max(1.3f / static_cast<float>(count), 0.5f) : 1.f; }

float Waypoint::StackOffset(int rank, int count, float radius) {
    // Also keeps the division below from dividing by zero when count is 1.
    if (count < 2) return 0;
    return 2 * radius / static_cast<float>(count - 1) * static_cast<float>(rank) - radius;
}

void Waypoint::Layout() {
    int shown = 0;
    for (const Tokens* t : tokens) shown += Shown(t) ? 1 : 0;
    const float factor = StackScale(shown);
    const engine::Vec3 centre = gameObject()->position();
    // Offsets are in the board's units: scaled with the square's parents.
    const float unit = gameObject()->parent() ? gameObject()->parent()->lossyScale().x : 1.f;
    int rank = 0;
    for (Tokens* t : tokens) {
        if (!Shown(t)) continue;
        // The rank advances only for shown tokens. With three of them, radius 0.1 and a parent
        // scale of 2, the offsets are -0.2, 0 and 0.2.
        const float dx = StackOffset(rank++, shown, multiChipsPosOffsetRadius) * unit;
        t->gameObject()->SetPosition({centre.x + dx, centre.y, centre.z});
        // ResizeTo also stores the factor as the token's resting scale, so a later OnReset keeps
        // the stacked size.
        t->ResizeTo({factor, factor, factor});
    }
}

engine::Vec3 Waypoint::PointOnLine(int i, int n) const { return {StackOffset(i, n, multiChipsPosOffsetRadius), 0, 0}; }

engine::Vec3 Waypoint::PointOnCircle(float angleInDegrees) const {
    const float a = angleInDegrees * 3.14159265358979f / 180.f;
    return {multiChipsPosOffsetRadius * std::cos(a), multiChipsPosOffsetRadius * std::sin(a), 0};
}

void Waypoint::ShowAnim(TokenColor colour) {
    if (!animObject) return;
    if (animObjImage) {
        animObjImage->raycastTarget = false;
        animObjImage->sprite = board_support::TokenAnimSprite(colour);
        animObjImage->color = engine::Color(1, 1, 1, 0);
    }
    if (auto* tween = animObject->GetComponent<ColorTween>()) tween->initialDleay = 0.1f;
    // Switching off first makes the activation below a real change, so the flash restarts even if
    // the last one is still active.
    if (animObject->activeSelf()) animObject->SetActive(false);
    animObject->SetActive(true);
}
