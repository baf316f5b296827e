#include "tests/support/ScreenChecks.h"

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

namespace screenchecks {
namespace {

using drivertest::Json;

// Latin words a Hindi screen may show: names and codes of things, written so in Hindi too.
const std::set<std::string>& AcronymsAndNames() {
    static const std::set<std::string> words = {"OTP", "UPI", "PAN", "KYC", "TDS", "ID", "IFSC", "GST",
                                                "English", "BATTLE", "v", "ms"};
    return words;
}

// Overlaps that are meant to be: pairs of path patterns (regular expressions matched against the
// whole paths, in either order), each with its reason.
struct AllowedOverlap {
    const char* first;
    const char* second;
    const char* reason;
};
const std::vector<AllowedOverlap>& AllowedOverlaps() {
    static const std::vector<AllowedOverlap> allowed = {
        {".*/Seat[0-3]Token[0-3]", ".*/Seat[0-3]Token[0-3]", "tokens of different seats may share a square"},
        {".*/Seat[0-3]Token[0-3]", ".*/Seat[0-3]/profile/.*", "a token walking past may pass under a panel's edge"},
    };
    return allowed;
}

bool Allowed(const std::string& a, const std::string& b) {
    for (const AllowedOverlap& o : AllowedOverlaps()) {
        const std::regex first(o.first), second(o.second);
        if ((std::regex_match(a, first) && std::regex_match(b, second)) ||
            (std::regex_match(b, first) && std::regex_match(a, second)))
            return true;
    }
    return false;
}

std::string Parent(const std::string& path) { return path.substr(0, path.rfind('/')); }

bool Within(const std::string& path, const std::string& ancestor) {
    return path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 &&
           path[ancestor.size()] == '/';
}

bool Visible(const Json& o) { return o.value("visible", false) && o.value("alpha", 1.0) > 0; }

}  // namespace

std::vector<std::string> EnglishLeft(const Json& objects, const std::vector<std::string>& allowedWords) {
    static const std::regex data("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+|LD[0-9]+|[A-Z0-9]*[0-9][A-Z0-9]*");
    static const std::regex word("[A-Za-z][A-Za-z']*");
    std::vector<std::string> found;
    for (const Json& o : objects) {
        const std::string text = o.value("text", std::string());
        if (text.empty() || !Visible(o) || std::regex_match(text, data)) continue;
        bool english = false;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
            const std::string w = it->str();
            if (w.size() < 2 || AcronymsAndNames().contains(w) ||
                std::find(allowedWords.begin(), allowedWords.end(), w) != allowedWords.end())
                continue;
            english = true;
        }
        if (english) found.push_back(o.value("path", std::string()) + ": \"" + text + "\"");
    }
    return found;
}

std::vector<std::string> Overlaps(const Json& objects, double screenWidth, double screenHeight) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Json& o = objects[i];
        const Json& r = o.value("rect", Json::array());
        const Json& components = o.value("components", Json::array());
        const bool image = std::find(components.begin(), components.end(), "Image") != components.end();
        if (Visible(o) && image && r.size() == 4 && r[0] <= 0 && r[1] <= 0 && r[2] >= screenWidth - 1 &&
            r[3] >= screenHeight - 1)
            start = i;
    }
    struct Element {
        std::string path;
        double x, y, w, h;
    };
    std::vector<Element> elements;
    for (std::size_t i = start; i < objects.size(); ++i) {
        const Json& o = objects[i];
        if (!Visible(o)) continue;
        const bool control = o.contains("interactable");
        const bool text = !o.value("text", std::string()).empty();
        if (!control && !text) continue;
        const Json& r = o.value("rect", Json::array());
        if (r.size() != 4 || r[2] <= 1 || r[3] <= 1) continue;
        const std::string path = o.value("path", std::string());
        bool inside = false;
        for (const Element& e : elements) inside = inside || Within(path, e.path);
        if (inside) continue;
        elements.push_back({path, r[0], r[1], r[2], r[3]});
    }
    std::vector<std::string> found;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        for (std::size_t j = i + 1; j < elements.size(); ++j) {
            const Element& a = elements[i];
            const Element& b = elements[j];
            if (Parent(a.path) == Parent(b.path) || Within(a.path, b.path) || Within(b.path, a.path)) continue;
            const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
            const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
            if (w <= 2 || h <= 2 || Allowed(a.path, b.path)) continue;
            std::ostringstream line;
            line << a.path << " [" << a.x << ", " << a.y << ", " << a.w << ", " << a.h << "] and " << b.path << " ["
                 << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "] overlap by " << w << " x " << h;
            found.push_back(line.str());
        }
    }
    return found;
}

}  // namespace screenchecks
