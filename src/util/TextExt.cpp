#include "util/TextExt.h"

namespace util {
namespace {

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A word character: ASCII letters, digits and "_", and every byte of a non-ASCII character
// (letters of other scripts count as word characters).
bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Lower(c);
    return out;
}

// "<br>", "<BR>", "<br/>", "<br />", "<br >" at `i`: the length of the tag, else 0.
std::size_t LineBreakTagAt(std::string_view s, std::size_t i) {
    if (s.substr(i, 3) != "<br" && s.substr(i, 3) != "<BR") return 0;
    std::size_t j = i + 3;
    if (j < s.size() && IsAsciiSpace(s[j])) ++j;
    if (j < s.size() && s[j] == '/') ++j;
    return j < s.size() && s[j] == '>' ? j + 1 - i : 0;
}

}  // namespace

std::string RemoveHTMLTags(std::string_view html) {
    // 1. Runs of non-word characters between ">" and "<" collapse to "><".
    std::string collapsed;
    collapsed.reserve(html.size());
    for (std::size_t i = 0; i < html.size(); ++i) {
        collapsed += html[i];
        if (html[i] != '>') continue;
        // The longest run of non-word characters that a "<" follows (the run may hold "<" too).
        std::size_t j = i + 1;
        std::size_t lastOpen = 0;
        while (j < html.size() && !IsWordChar(html[j])) {
            if (html[j] == '<' && j >= i + 2) lastOpen = j;
            ++j;
        }
        if (lastOpen) {
            collapsed += '<';
            i = lastOpen;
        }
    }
    // 2. Line-break tags become line breaks.
    std::string lines;
    lines.reserve(collapsed.size());
    for (std::size_t i = 0; i < collapsed.size();) {
        if (const std::size_t n = LineBreakTagAt(collapsed, i)) {
            lines += '\n';
            i += n;
        } else {
            lines += collapsed[i++];
        }
    }
    // 3. Every other tag goes, up to its ">" or the end of the text.
    std::string out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != '<') {
            out += lines[i];
            continue;
        }
        const std::size_t close = lines.find('>', i);
        if (close == std::string::npos) break;
        i = close;
    }
    return out;
}

std::string ToSentenceCase(std::string_view text) {
    std::string s = Lowered(text);
    if (!s.empty()) s[0] = Upper(s[0]);
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const char c = s[i];
        if (c != '.' && c != '!' && c != '?' && c != ':') continue;
        std::size_t j = i + 1;
        while (j < s.size() && IsAsciiSpace(s[j])) ++j;
        if (j == i + 1 || j >= s.size() || s[j] == '\n') continue;
        s[j] = Upper(s[j]);
        i = j;  // the upper-cased character belongs to this match
    }
    return s;
}

std::string ToCamelCase(std::string_view text) {
    std::string s = Lowered(text);
    if (!s.empty()) s[0] = Upper(s[0]);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool separator = c == '.' || c == '!' || c == '?' || c == ':' || IsAsciiSpace(c);
        if (!separator) continue;
        std::size_t j = i;
        while (j < s.size() && (s[j] == '.' || s[j] == '!' || s[j] == '?' || s[j] == ':' || IsAsciiSpace(s[j]))) ++j;
        if (j < s.size() && s[j] >= 'a' && s[j] <= 'z') s[j] = Upper(s[j]);
        i = j;
    }
    return s;
}

}  // namespace util
