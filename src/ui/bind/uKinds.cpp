/*
 * Carries the values of bound holders to the screen. Setting a new value through uVar ends in the
 * kind's OnValueChanged, which writes it to the bound elements and skips null entries. Two paths
 * run over time: a picture download that later sets the value, and a number count that redraws
 * labels each frame while the stored value is already final. Both can outlive their holder, so
 * they check a weak token before touching it.
 */
#include "ui/bind/uKinds.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "services/Download.h"
#include "ui/bind/NumberPattern.h"
#include "ui/bind/UINumberText.h"
#include "ui/panels/Panel.h"
#include "ui/switches/UISwitch.h"
#include "util/ColorExt.h"
#include "util/FormattedString.h"

void uBool::OnValueChanged() {
    for (engine::GameObject* o : onTrueObjects)
        if (o) o->SetActive(m_value);
    // Runs after the first list, so an object in both lists ends up active only when the value is
    // false.
    for (engine::GameObject* o : onFalseObjects)
        if (o) o->SetActive(!m_value);
    for (Panel* panel : panels) {
        if (!panel) continue;
        if (m_value)
            panel->Activate();
        else
            panel->Deactivate(false);
    }
    for (UISwitch* sw : switches)
        if (sw) sw->Set(m_value);
}

void uBool::VisitRefs(const engine::RefVisitor& v) {
    uVar::VisitRefs(v);
    for (auto*& o : onTrueObjects) v(o);
    for (auto*& o : onFalseObjects) v(o);
    for (auto*& p : panels) v(p);
    for (auto*& s : switches) v(s);
}

void uColor::OnValueChanged() {
    for (engine::Graphic* g : graphics)
        if (g) g->color = m_value;
}

std::string uColor::ToString() const { return util::ToHex(m_value); }

void uColor::VisitRefs(const engine::RefVisitor& v) {
    uVar::VisitRefs(v);
    for (auto*& g : graphics) v(g);
}

void uString::OnValueChanged() {
    for (engine::Text* t : textComps)
        if (t) t->SetText(m_value);
    for (engine::Text* t : textProComps)
        if (t) t->SetText(m_value);
}

void uString::VisitRefs(const engine::RefVisitor& v) {
    uVar::VisitRefs(v);
    for (auto*& t : textComps) v(t);
    for (auto*& t : textProComps) v(t);
}

void uImage::OnValueChanged() {
    // The first non-empty choice wins: value, fallback, transparent sprite.
    const std::string& shown = !m_value.empty()          ? m_value
                               : !fallbackSprite.empty() ? fallbackSprite
                                                         : Download::Image::TransparentSprite();
    for (engine::Image* image : imgComps)
        if (image) image->sprite = shown;
}

void uImage::SetUrl(const std::string& u) {
    // An empty address passes even when repeated, so it can also clear a value set directly.
    if (!u.empty() && u == url_) return;
    url_ = u;
    // No address: the fallback (or nothing) at once. An address: nothing until the picture comes.
    if (u.empty()) {
        SetValue("");
        return;
    }
    SetValue(Download::Image::TransparentSprite());
    if (imgComps.empty()) return;
    // Held weakly, so the pending callback does not keep the token alive past the holder.
    std::weak_ptr<int> alive = lifetime_.token;
    Download::Image::ToSpriteCallback(
        u,
        [this, alive, u](const Download::Sprite& sprite) {
            // The token is tested first because url_ may be read only while the holder exists. A
            // differing address means a newer request has replaced this one, so its late picture
            // is dropped.
            if (alive.expired() || url_ != u) return;
            SetValue(sprite);
        },
        Download::Cache::On, {}, fallbackSprite);
}

void uImage::VisitRefs(const engine::RefVisitor& v) {
    uVar::VisitRefs(v);
    for (auto*& i : imgComps) v(i);
}

// Neither count_ nor self_ is copied. The new holder starts with no count, and its self_ points to
// itself; sharing the other's would make a count draw on the wrong holder.
uNumber::uNumber(const uNumber& other)
    : uVar(other),
      textComps(other.textComps),
      textProComps(other.textProComps),
      numTextComps(other.numTextComps),
      formatWithCommas(other.formatWithCommas),
      formatWithK(other.formatWithK),
      displayEmptyIfZero(other.displayEmptyIfZero),
      displayEmptyIfNegative(other.displayEmptyIfNegative),
      prefix(other.prefix),
      suffix(other.suffix),
      format(other.format) {}

// Here too count_ and self_ stay this holder's own.
uNumber& uNumber::operator=(const uNumber& other) {
    if (this == &other) return *this;
    uVar::operator=(other);
    textComps = other.textComps;
    textProComps = other.textProComps;
    numTextComps = other.numTextComps;
    formatWithCommas = other.formatWithCommas;
    formatWithK = other.formatWithK;
    displayEmptyIfZero = other.displayEmptyIfZero;
    displayEmptyIfNegative = other.displayEmptyIfNegative;
    prefix = other.prefix;
    suffix = other.suffix;
    format = other.format;
    return *this;
}

uNumber::~uNumber() { CommonHost::Stop(count_); }

std::string uNumber::NumToStr(double n) const {
    // A pattern takes precedence over everything below, including the empty-text flags, prefix and
    // suffix.
    if (!format.empty()) return FormatNumberPattern(n, format);
    // Returns before the suffix is added, so a hidden number leaves no stray unit behind.
    if ((displayEmptyIfZero && n == 0) || (displayEmptyIfNegative && n < 0)) return "";
    return FormattedString::FromDouble(n, formatWithCommas, formatWithK, prefix) + suffix;
}

void uNumber::Show(double n) {
    const std::string text = NumToStr(n);
    for (engine::Text* t : textComps)
        if (t) t->SetText(text);
    for (engine::Text* t : textProComps)
        if (t) t->SetText(text);
    for (UINumberText* label : numTextComps)
        if (label) label->SetNumber(n);
}

void uNumber::InterpolateValue(double val, double from, double duration) {
    // Written directly instead of through SetValue, so handlers, mirrors and events do not run.
    // Value() gives the target from the first frame on.
    m_value = val;
    CommonHost::Stop(count_);
    count_ = CommonHost::Start(Count(self_, from, val, duration));
}

// Static, with its arguments taken by value, so the suspended routine depends on no member of a
// holder that may be gone.
engine::Routine uNumber::Count(std::weak_ptr<uNumber*> self, double from, double val, double duration) {
    double elapsed = 0;
    // Counting from 0 to 100 over 2 seconds shows 25 after half a second. A duration of zero or
    // less skips the loop and shows the target at once.
    while (elapsed < duration) {
        auto holder = self.lock();
        if (!holder) co_return;
        (*holder)->Show(from + (val - from) * elapsed / duration);
        // Released before the wait. Held across it, the token would outlive the holder and the
        // next lock would yield a pointer to a destroyed object.
        holder.reset();
        co_await engine::NextFrame();
        elapsed += engine::Engine::Current()->time().unscaledDeltaTime;
    }
    // The loop stops short of the full duration, so the exact target is written here.
    if (auto holder = self.lock()) (*holder)->Show(val);
}

void uNumber::VisitRefs(const engine::RefVisitor& v) {
    uVar::VisitRefs(v);
    for (auto*& t : textComps) v(t);
    for (auto*& t : textProComps) v(t);
    for (auto*& n : numTextComps) v(n);
}

double uNumberExt::GetSum(const std::vector<uNumber*>& numbers) {
    double sum = 0;
    // Sums stored values, so a number still counting on screen adds its target.
    for (const uNumber* n : numbers)
        if (n) sum += n->Value();
    return sum;
}
