/*
 * Each click flips one switch and then sets all three marks from the current switches, so the
 * marks follow the real state instead of keeping their own; an unassigned mark is skipped.
 */
#include "account/Setting.h"

#include "platform/engine/GameObject.h"
#include "services/audio/AudioPlayer.h"
#include "util/SessionRecords.h"

void Setting::OnMusicClick() {
    AudioPlayer::SwitchMusic();
    ShowState();
}

void Setting::OnSoundClick() {
    AudioPlayer::SwitchFx();
    ShowState();
}

void Setting::OnGameChatClick() {
    GameStats::showGameChat = !GameStats::showGameChat;
    ShowState();
}

void Setting::ShowState() {
    if (musicOn) musicOn->SetActive(AudioPlayer::MusicOn());
    if (SoundOn) SoundOn->SetActive(AudioPlayer::EffectsOn());
    if (gameChatOn) gameChatOn->SetActive(GameStats::showGameChat);
}
