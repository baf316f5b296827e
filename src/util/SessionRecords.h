#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

class GameAssetBundle;

// How the user signs in; the name is sent to the server as text.
enum class LoginType { email = 0, guest = 1, facebook = 2, phone = 3 };
std::string_view LoginTypeName(LoginType type);

// Game enumerations, stored and compared as their integer values.
enum class TokenColor { RED = 0, BLUE = 1, GREEN = 2, YELLOW = 3 };
enum class GameType { PRIVATE = 0, TOURNAMENT = 1, CLASSIC = 2, SCORE = 3, QUICK = 4, TURBO = 5, NINJA = 6 };
enum class TotalPlayer { TWO = 0, THREE = 1, FOUR = 2 };
enum class PlayerType { COM = 0, Player = 1 };

std::string_view TokenColorName(TokenColor color);
// The colour with this name ("RED", …); false when the name is not a colour.
bool TokenColorFromName(std::string_view name, TokenColor* out);
std::string_view GameTypeName(GameType type);

// Seats a table of this size has in the join request (2 for TWO, otherwise 4).
int JoinRequestSeats(TotalPlayer total);
// Seats the result screen counts (4 for FOUR, otherwise 2).
int ResultScreenSeats(TotalPlayer total);
// Seats of a game on one device (2, 3 or 4).
int LocalGameSeats(TotalPlayer total);

// A withdrawal destination.
struct WithdrawBankUtil {
    std::string beneId;
    std::string vpa;
    std::string vpaHolderName;
    std::string accountNumber;
    std::string ifscCode;
    std::string bankHolderName;
    bool lastest = false;

    bool HasUpi() const { return !vpa.empty(); }
    bool HasBank() const { return !accountNumber.empty(); }
    static WithdrawBankUtil FromJson(const nlohmann::json& j);
};

struct PlayerBankDetail {
    std::string accountNumber;
    std::string ifscCode;
    std::string bankName;
    std::string holderName;
    static PlayerBankDetail FromJson(const nlohmann::json& j);
};

struct PlayerUpiDetail {
    std::string holderName;
    std::string upiId;
    static PlayerUpiDetail FromJson(const nlohmann::json& j);
};

struct LoginData {
    int day = 0;
    int data = 0;
};

// The daily login bonus table.
struct LoadDailyLoginData {
    std::vector<LoginData> dailylogindata;
    static LoadDailyLoginData FromJson(const nlohmann::json& j);
    // From JSON text; an empty table when the text is not JSON.
    static LoadDailyLoginData FromText(std::string_view text);
};

// The signed-in user, as the server sends it. The password the server may send is never kept.
struct UserDetail {
    std::string username;
    std::string password;
    std::string nickName;
    std::string email;
    std::string number;
    std::string deviceType;
    std::string deviceId;
    int avatar = 0;
    std::string lastLoginTime;
    std::string signUpDateTime;
    std::string bonusCollectTime;
    long long bonusDiff = 0;
    int currentDay = 0;
    double amount = 0;
    double withdrawAmount = 0;
    std::string signUpType;
    bool activeStatus = false;
    std::string referralCode;
    int totalGames = 0;
    int gameWon = 0;
    double referralBonus = 0;
    double winnings = 0;
    double fee = 0;
    int classicGameWin = 0;
    int pointGameWin = 0;
    PlayerBankDetail playerBankDetail;
    PlayerUpiDetail playerUpiDetail;
    WithdrawBankUtil userUpiDetail;
    WithdrawBankUtil userBankDetail;
    std::vector<std::string> referralData;
    std::vector<std::string> referralTransaction;
    std::vector<std::string> gamesTransaction;
    std::vector<std::string> depositTransaction;
    std::vector<std::string> withdrawTransaction;
    bool isTestUser = false;
    bool isAdminUser = false;
    int daysCount = 0;
    bool bonusCollected = false;
    long long bonusCollectedSecondLeft = 0;
    bool isPanCardVerified = false;
    std::string panCardNumber;
    std::string panName;
    std::string panData;
    bool isAdharCardVerified = false;

    static UserDetail FromJson(const nlohmann::json& j);
    // From JSON text; false (and `out` untouched) when the text is not a JSON object.
    static bool FromText(std::string_view text, UserDetail* out);
};

// Measures the time from a join answer to the board being ready.
class Stopwatch {
  public:
    void Start();
    void Stop();
    void Reset();
    void Restart();
    bool isRunning() const { return running_; }
    double ElapsedSeconds() const;
    long long ElapsedMilliseconds() const { return static_cast<long long>(ElapsedSeconds() * 1000); }

  private:
    using Clock = std::chrono::steady_clock;
    bool running_ = false;
    Clock::time_point started_{};
    Clock::duration accumulated_{};
};

// The signed-in user, the lobby's tables, links and limits, and the choices made on the way
// into a game. Process-wide, never saved; overwritten by the next answer.
struct UserStats {
    static inline std::shared_ptr<UserDetail> userDetail;
    static inline std::shared_ptr<GameAssetBundle> assetBundleHandler;
    static inline std::shared_ptr<LoadDailyLoginData> loginData;
    static inline std::string userUpiDetail;
    static inline std::string userBankDetail;
    static inline std::vector<std::string> classicTable;
    static inline std::vector<std::string> scoreTable;
    static inline std::vector<std::string> quickTable;
    static inline std::vector<std::string> turboTable;
    static inline std::vector<std::string> ninjaTable;
    static inline std::string youtubeLink;
    static inline std::string whatsAppLink;
    static inline std::string gameRuleLink;
    static inline std::string privacyPolicyLink;
    static inline std::string termsAndConditionLink;
    static inline std::string contactUsLink;
    static inline int minDeposit = 0;
    static inline int maxDeposit = 0;
    static inline int minWithdraw = 0;
    static inline int maxWithdraw = 0;
    static inline double withdrawalCommission = 0;
    static inline double withdrawalCommissionAboveThousand = 0;
    static inline std::string whatsappContent;
    static inline std::string token;
    static inline std::string referralCode;
    static inline bool isCom = false;
    static inline bool fromOnline = false;
    static inline bool isLocal = false;
    static inline TotalPlayer totalPlayer = TotalPlayer::TWO;
    static inline TokenColor tokenColor = TokenColor::RED;
    static inline std::vector<std::string> locaPlayerNames;
    static inline Stopwatch stopwatch;

    // Sets the push token only while none is set.
    static void SetTokenOnce(const std::string& value);
};

struct GameStats {
    static inline const std::string zone = "vizuzerad";
    static inline std::string roomToJoin;
    // The game the replay scene shows (a game id of the history), empty for none.
    static inline std::string replayGameId;
    static inline std::shared_ptr<void> loadedBundle;
    static inline bool showGameChat = true;
    static inline bool showShop = false;
};

// Keys of the device key-value store.
namespace StoreKeys {
inline constexpr const char* kUsername = "username";
// The session token issued at sign-in; a secret kept beside the user name.
inline constexpr const char* kSessionToken = "tk";
inline constexpr const char* kReferral = "referral";
inline constexpr const char* kBundleVersion = "l";
inline constexpr const char* kVibration = "Vibrr";
inline constexpr const char* kSoundEffects = "apeff";
inline constexpr const char* kMusic = "apmus";
}  // namespace StoreKeys
