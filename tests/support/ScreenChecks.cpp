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
    static const std::set<std::string> words = {"OTP",  "UPI", "PAN",     "KYC",    "TDS", "ID",
                                                "IFSC", "GST", "English", "BATTLE", "v",   "ms"};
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
    // Runs of letters and digits: one with a digit is a code or a number ("ABCDE1234F", "v1").
    static const std::regex word("[A-Za-z0-9']+");
    std::vector<std::string> found;
    for (const Json& o : objects) {
        const std::string text = o.value("text", std::string());
        if (text.empty() || !Visible(o) || std::regex_match(text, data)) continue;
        bool english = false;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
            const std::string w = it->str();
            const bool code = std::any_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (code || w.size() < 2 || AcronymsAndNames().contains(w) ||
                std::find(allowedWords.begin(), allowedWords.end(), w) != allowedWords.end())
                continue;
            english = true;
        }
        if (english) found.push_back(o.value("path", std::string()) + ": \"" + text + "\"");
    }
    return found;
}

std::vector<std::string> Overlaps(const Json& objects) {
    struct Box {
        std::string path;
        double x, y, w, h;
        bool Contains(const Box& o) const {
            return o.x >= x - 0.5 && o.y >= y - 0.5 && o.x + o.w <= x + w + 0.5 && o.y + o.h <= y + h + 0.5;
        }
    };
    auto boxOf = [](const Json& o, Box& out) {
        const Json& r = o.value("rect", Json::array());
        if (r.size() != 4) return false;
        out = {o.value("path", std::string()), r[0], r[1], r[2], r[3]};
        return out.w > 1 && out.h > 1 && out.x < 1e6;
    };
    // The controls and texts in drawing order, a label inside a control counted with the control;
    // and the plain pictures (cards, veils, page backgrounds) that may lie over them.
    struct Element {
        Box box;
        std::size_t order;
        bool control = false;
    };
    std::vector<Element> elements;
    std::vector<Element> covers;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Json& o = objects[i];
        Box box;
        if (!Visible(o) || !boxOf(o, box)) continue;
        bool insideControl = false;
        for (const Element& e : elements) insideControl = insideControl || Within(box.path, e.box.path);
        const bool control = o.contains("interactable");
        const bool text = !o.value("text", std::string()).empty();
        const Json& components = o.value("components", Json::array());
        const bool image = std::find(components.begin(), components.end(), "Image") != components.end();
        const Json& colour = o.value("color", Json::array());
        const bool opaque = colour.size() == 4 && colour[3].get<double>() >= 0.5;
        if (image && opaque && !control && !insideControl) covers.push_back({box, i});
        if ((control || text) && !insideControl) elements.push_back({box, i, control});
    }
    // What lies wholly under a picture drawn later (a card over a list, a veil under a popup) is
    // covered on purpose and not looked at.
    auto covered = [&](const Element& e) {
        for (const Element& c : covers)
            if (c.order > e.order && !Within(e.box.path, c.box.path) && c.box.Contains(e.box)) return true;
        return false;
    };
    std::vector<Element> shown;
    for (const Element& e : elements)
        if (!covered(e)) shown.push_back(e);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Box& a = shown[i].box;
            const Box& b = shown[j].box;
            // Texts of one group are laid out together; two controls side by side are looked at even
            // then, since a finger on the overlap could not tell which it taps.
            const bool bothControls = shown[i].control && shown[j].control;
            if ((Parent(a.path) == Parent(b.path) && !bothControls) || Within(a.path, b.path) || Within(b.path, a.path))
                continue;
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
