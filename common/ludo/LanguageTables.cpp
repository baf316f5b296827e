/*
 * Holds the built-in screen texts as one table of English and Hindi pairs and builds a key-to-text
 * list for a requested language. Both languages come from the same rows, so their lists have the
 * same length, keys and order. The table is constant and each call builds a new list from it, so
 * callers share no mutable state.
 */
#include "common/ludo/LanguageTables.h"

namespace ludo {

namespace {

// Each row: the English text (also the key the screens look texts up by) and its Hindi text.
struct Row {
    // Serves as both the lookup key and the English text, so rewording it also changes the key
    // that the Hindi text is found by.
    const char* english;
    const char* hindi;
};

// A new text needs one row with both wordings; the row count is taken from the array itself.
// Nothing here merges rows with the same English text, so a repeated key would appear twice in the
// result. Row order becomes the order of the returned list.
constexpr Row kRows[] = {
    {"Home", "होम"},
    {"Wallet", "वॉलेट"},
    {"More", "और"},
    {"Play", "खेलें"},
    {"Add Cash", "कैश जोड़ें"},
    {"Logout", "लॉग आउट"},
    {"Game Rules", "खेल के नियम"},
    {"Contact Us", "संपर्क करें"},
    {"Privacy Policy", "गोपनीयता नीति"},
    {"Terms", "नियम व शर्तें"},
    {"WhatsApp", "व्हाट्सएप"},
    {"Email Us", "ईमेल करें"},
    {"YouTube", "यूट्यूब"},
    {"Community", "समुदाय"},
    {"Website", "वेबसाइट"},
    {"Rate Us", "रेटिंग दें"},
    {"My Wallet", "मेरा वॉलेट"},
    {"Total balance", "कुल बैलेंस"},
    {"Deposit balance", "जमा बैलेंस"},
    {"Winnings", "जीत की राशि"},
    {"Transactions", "लेन-देन"},
    {"Choose your game", "अपना खेल चुनें"},
    {"Classic", "क्लासिक"},
    {"Quick", "क्विक"},
    {"Score", "स्कोर"},
    {"Turbo", "टर्बो"},
    {"Ninja", "निंजा"},
    {"2 Players", "2 खिलाड़ी"},
    {"4 Players", "4 खिलाड़ी"},
    {"Entry", "प्रवेश"},
    {"Prize", "इनाम"},
    {"Players", "खिलाड़ी"},
    {"Winners", "विजेता"},
    {"Close", "बंद करें"},
    {"Later", "बाद में"},
    {"Enjoying Ludo?", "लूडो पसंद आ रहा है?"},
    {"Daily Bonus", "दैनिक बोनस"},
    {"Come back every day for a bonus.", "बोनस के लिए रोज़ वापस आएँ।"},
    {"Deposits open here soon.", "जमा जल्द ही यहाँ शुरू होगा।"},
    {"Pick an entry fee", "प्रवेश शुल्क चुनें"},
    {"No tables for this choice right now", "अभी इस विकल्प के लिए कोई टेबल नहीं है"},
    {"Got it", "समझ गया"},
    {"Language", "भाषा"},
    {"Choose language", "भाषा चुनें"},
    {"Update languages", "भाषाएँ अपडेट करें"},
    {"Login / Sign Up", "लॉगिन / साइन अप"},
    {"Enter your mobile number to play", "खेलने के लिए अपना मोबाइल नंबर डालें"},
    {"Mobile number", "मोबाइल नंबर"},
    {"Send OTP", "OTP भेजें"},
    {"I am 18+ and agree to the Terms & Conditions", "मैं 18+ हूँ और नियम व शर्तों से सहमत हूँ"},
    {"Verify OTP", "OTP सत्यापित करें"},
    {"Enter the code we sent to your mobile number", "हमने आपके मोबाइल नंबर पर जो कोड भेजा है, उसे डालें"},
    {"Enter OTP", "OTP डालें"},
    {"Verify", "सत्यापित करें"},
    {"Resend OTP", "OTP दोबारा भेजें"},
    {"Login with E-mail", "ई-मेल से लॉगिन"},
    {"Login with E-mail instead", "इसके बजाय ई-मेल से लॉगिन करें"},
    {"Use mobile number instead", "इसके बजाय मोबाइल नंबर इस्तेमाल करें"},
    {"Login", "लॉगिन"},
    {"Create Your Account", "अपना खाता बनाएँ"},
    {"Just a few details and you are ready to play", "बस कुछ जानकारी और आप खेलने के लिए तैयार हैं"},
    {"Your name", "आपका नाम"},
    {"Sign Up", "साइन अप"},
    {"Have a Referral Code?", "रेफ़रल कोड है?"},
    {"Apply", "लागू करें"},
    {"Skip", "छोड़ें"},
    {"Play Ludo online and win ₹ cash prizes", "ऑनलाइन लूडो खेलें और ₹ नकद इनाम जीतें"},
    {"Change No.", "नंबर बदलें"},
    {"Select State", "राज्य चुनें"},
    {"E-mail address", "ई-मेल पता"},
    {"Referral code", "रेफ़रल कोड"},
    {"We will send a one-time code to your address", "हम आपके पते पर एक बार का कोड भेजेंगे"},
    {"Your recent games, deposits and winnings", "आपके हाल के खेल, जमा और जीत"},
    // Saving a picture of the screen.
    {"Picture saved", "तस्वीर सेव हो गई"},
    {"Could not save the picture", "तस्वीर सेव नहीं हो सकी"},
    // A payment left open at the gateway.
    {"Payment pending", "भुगतान लंबित"},
    {"Your payment is still pending. The money will be added to your wallet as soon as the payment is confirmed.",
     "आपका भुगतान अभी लंबित है। भुगतान की पुष्टि होते ही राशि आपके वॉलेट में जोड़ दी जाएगी।"},
};

}  // namespace

std::vector<LanguageText> LanguageTexts(std::string_view languageKey) {
    std::vector<LanguageText> texts;
    const bool hindi = languageKey == kHindiLanguageKey;
    // The comparison is exact, including case: "hi-IN" matches neither key and gets the empty
    // list. There is no fallback to English here, so a caller can tell an unknown language from a
    // known one.
    if (!hindi && languageKey != kEnglishLanguageKey) return texts;
    texts.reserve(std::size(kRows));
    // The key stays English in both languages. The row for "Home" gives "Home" and "होम" for
    // Hindi, and "Home" twice for English. The strings are copied out of the table, so the caller
    // owns the list and may change it.
    for (const Row& row : kRows) texts.push_back({row.english, hindi ? row.hindi : row.english});
    return texts;
}

}  // namespace ludo
