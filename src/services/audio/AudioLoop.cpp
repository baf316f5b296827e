/*
 * Runs one coroutine between enabling and disabling; its handle is kept so that disabling can stop
 * it.
 */
#include "services/audio/AudioLoop.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/AudioSource.h"
#include "util/CommonHost.h"

void AudioLoop::OnEnable() {
    if (!source) source = GetComponent<engine::AudioSource>();
    if (source) routine_ = StartCoroutine(Repeat());
}

void AudioLoop::OnDisable() {
    StopCoroutine(routine_);
    routine_ = {};
}

engine::Routine AudioLoop::Repeat() {
    // The source may sit on another object that goes first.
    const ComponentRef<engine::AudioSource> ref(source);
    // Fetched again after each wait, so a source destroyed meanwhile ends the loop.
    while (engine::AudioSource* s = ref.get()) {
        s->Play();
        co_await engine::WaitForSeconds(gap);
    }
}
