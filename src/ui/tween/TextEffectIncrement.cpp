/*
 * Counts by interpolating between two stored numbers once per frame and formatting the result for
 * the label. The routine and Stop share loopPlaying_, which records that the loop sound was
 * started here, so whichever ends the count silences it. Begin goes through Stop first, so a
 * restart does not leave the old sound state behind.
 */
#include "ui/tween/TextEffectIncrement.h"

#include <charconv>
#include <cmath>

#include "platform/engine/Time.h"

void TextEffectIncrement::VisitRefs(const engine::RefVisitor& visit) {
    visit(textComp);
    visit(audio);
}

void TextEffectIncrement::OnEnable() {
    if (beginOnEnable) Begin();
}

void TextEffectIncrement::Set(float from, float to, float duration) {
    from_ = from;
    to_ = to;
    currDuration = duration == 0 ? defDuration : duration;
}

void TextEffectIncrement::Begin() {
    Stop();
    cr_.Start(*this, Run());
}

void TextEffectIncrement::Begin(float from, float to, float duration) {
    Set(from, to, duration);
    Begin();
}

void TextEffectIncrement::Stop() {
    cr_.Stop(*this);
    // A count cut short does not leave its loop sound running.
    if (loopPlaying_ && audio) audio->Stop();
    loopPlaying_ = false;
}

std::string TextEffectIncrement::WholeText(float value) {
    // 2.5 becomes "3" and -2.5 becomes "-3".
    const double rounded = std::round(static_cast<double>(value));  // halves away from zero
    // Infinity and NaN have no integer value to convert to, so they take the plain form.
    if (!std::isfinite(rounded)) return PlainText(value);
    return std::to_string(static_cast<long long>(rounded));
}

std::string TextEffectIncrement::PlainText(float value) {
    // The shortest text that reads back as the same float ("10.5", "3", "1E+20").
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // to_chars writes a small exponent letter; the label uses the capital one.
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

void TextEffectIncrement::Show(const std::string& number) const {
    if (textComp) textComp->SetText(prefix + number);
}

engine::Routine TextEffectIncrement::Run() {
    if (audio && !loopSound.empty()) {
        audio->clip = loopSound;
        audio->loop = true;
        audio->Play();
        loopPlaying_ = true;
    }
    float elapsed = 0;
    while (elapsed < currDuration) {
        Show(WholeText(engine::Lerp(from_, to_, elapsed / currDuration)));
        co_await engine::NextFrame();
        elapsed += engine::Time().deltaTime;
    }
    // Shows the exact target: counting to 10.5 ends on "10.5", although the whole-number steps
    // round. A duration of 0 or less comes straight here.
    Show(PlainText(to_));
    if (audio) {
        if (loopPlaying_) audio->Stop();
        loopPlaying_ = false;
        if (!endSound.empty()) audio->PlayOneShot(endSound);
    }
}
