#pragma once

namespace engine {
class GameObject;
}
class Panel;

namespace scenes::community {

// The daily-bonus panel "bonusPanel" (closed) with its DailyLoginBonusManager and day template.
Panel* BuildBonusPanel(engine::GameObject* canvas);
// The leaderboard "leaderboardPanel" (closed): four ranking tabs, the podium and the lists.
Panel* BuildLeaderboardPanel(engine::GameObject* canvas);
// The referral screen "sharingPanel" (closed) with its Sharing component.
Panel* BuildSharingPanel(engine::GameObject* canvas);
// The notices "noticePanel" (closed) with its NoticeManager and the message's "detailPanel".
Panel* BuildNoticePanel(engine::GameObject* canvas);

// Builds the leaderboard, referral and notice panels over the lobby and their entries: a strip of four
// buttons on the home page ("bonusButton", "leaderboardButton", "referButton", "noticeButton") and the
// More page's leaderboard banner, which opens the leaderboard when tapped.
void BuildCommunity(engine::GameObject* canvas, engine::GameObject* homePage, engine::GameObject* morePage,
                    Panel* bonusPanel);

}  // namespace scenes::community
