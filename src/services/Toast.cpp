/*
 * Shows short messages as copies of a template, the first child of the toast object, which Awake
 * hides. The Show overloads fill in the missing time or position and pass on to Present, which
 * writes the text, duplicates the template and schedules the copy's end. Each call makes its own
 * copy, so toasts can overlap.
 */
#include "services/Toast.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "util/CommonHost.h"
#include "util/Delayed.h"
#include "util/Interpolate.h"
#include "util/ObjectUtil.h"

namespace {

ComponentRef<Toast> g_instance;

}  // namespace

Toast* Toast::instance() {
    if (Toast* t = g_instance.get()) return t;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    Toast* found = engine->FindObjectOfType<Toast>();
    if (!found) found = engine->FindObjectOfType<Toast>(true);
    if (found) g_instance = ComponentRef<Toast>(found);
    return found;
}

engine::GameObject* Toast::elements() {
    Toast* t = instance();
    return t ? t->gameObject()->GetChild(0) : nullptr;
}

engine::GameObject* Toast::Show(const std::string& msg) {
    engine::GameObject* tmpl = elements();
    if (!tmpl) return nullptr;
    // Not null here, since elements() found the template through the same instance.
    Toast* toast = instance();
    return toast->Present(msg, toast->displayTime, tmpl->position());
}

engine::GameObject* Toast::Show(const std::string& msg, engine::Vec3 position) {
    Toast* toast = instance();
    return toast ? toast->Present(msg, toast->displayTime, position) : nullptr;
}

engine::GameObject* Toast::Show(const std::string& msg, float time, engine::Vec3 position) {
    Toast* toast = instance();
    return toast ? toast->Present(msg, time, position) : nullptr;
}

void Toast::Awake() {
    g_instance = ComponentRef<Toast>(this);
    if (engine::GameObject* tmpl = gameObject()->GetChild(0)) tmpl->SetActive(false);
}

engine::GameObject* Toast::Present(const std::string& msg, float time, engine::Vec3 position) {
    engine::GameObject* tmpl = gameObject()->GetChild(0);
    if (!tmpl) {
        engine::Log::Warning("Toast without a template: " + msg);
        return nullptr;
    }
    // The template's views carry the text into the copy.
    if (msgText) msgText->SetText(msg);
    if (msgTextPro) msgTextPro->SetText(msg);
    if (raiseOnShow) raiseOnShow->SetAsLastSibling();

    engine::GameObject* copy = util::Duplicate(tmpl);
    if (!copy) return nullptr;
    copy->SetLocalScale({1, 1, 1});
    copy->SetPosition(position);
    copy->SetActive(true);

    // The copy may be destroyed before the timers fire, so they hold a reference and check it
    // instead of keeping a raw pointer.
    const ObjectRef ref(copy);
    auto destroy = [ref] {
        if (engine::GameObject* o = ref.get()) engine::Destroy(o);
    };
    // Without the default animation the copy neither rises nor shrinks and is destroyed right at
    // `time`.
    if (disableDefaultAnimation) {
        Delayed::Function(destroy, time);
        return copy;
    }
    // Scaled by the template's overall x scale, so the rise keeps its proportion to the layout's
    // size.
    const float rise = kRiseUnits * tmpl->lossyScale().x;
    Interpolate::Position(copy, position, position + engine::Vec3{0, rise, 0}, kRiseSeconds);
    // Shrinking starts at `time` from whatever scale the copy has then. Destruction follows
    // kLingerSeconds after that start, not after the shrink ends.
    Delayed::Function(
        [ref] {
            if (engine::GameObject* o = ref.get()) Interpolate::Scale(o, o->localScale(), {0, 0, 0}, kShrinkSeconds);
        },
        time);
    Delayed::Function(destroy, time + kLingerSeconds);
    return copy;
}
