#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/bind/uVar.h"
#include "util/CommonHost.h"

namespace engine {
class GameObject;
class Graphic;
class Image;
class Text;
}  // namespace engine
class Panel;
class UINumberText;
class UISwitch;

// A flag that shows and hides objects, opens and closes panels and sets switches.
class uBool : public uVar<bool> {
  public:
    std::vector<engine::GameObject*> onTrueObjects;
    std::vector<engine::GameObject*> onFalseObjects;
    std::vector<Panel*> panels;       // opened when true, closed at once when false
    std::vector<UISwitch*> switches;  // set to the value
    std::string ToString() const override { return m_value ? "True" : "False"; }
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnValueChanged() override;
};

// A colour for graphics.
class uColor : public uVar<engine::Color> {
  public:
    std::vector<engine::Graphic*> graphics;
    std::string ToString() const override;
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnValueChanged() override;
};

// A text for plain and rich labels.
class uString : public uVar<std::string> {
  public:
    std::vector<engine::Text*> textComps;
    std::vector<engine::Text*> textProComps;
    std::string ToString() const override { return m_value; }
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnValueChanged() override;
};

// A picture (a sprite name) for images; `SetUrl` downloads one.
class uImage : public uVar<std::string> {
  public:
    std::vector<engine::Image*> imgComps;
    std::string fallbackSprite;  // shown for an empty value; empty: transparent

    const std::string& url() const { return url_; }
    // Shows the transparent sprite and downloads the picture at `u` (nothing for the address
    // already set, no download for an empty one or without images); the picture becomes the value.
    void SetUrl(const std::string& u);
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnValueChanged() override;

  private:
    std::string url_;
    // Downloads that finish after the holder is gone find this expired.
    struct Lifetime {
        std::shared_ptr<int> token = std::make_shared<int>(0);
        Lifetime() = default;
        Lifetime(const Lifetime&) : Lifetime() {}
        Lifetime& operator=(const Lifetime&) { return *this; }
    } lifetime_;
};

// A number for labels, written with its format settings, and for number labels.
class uNumber : public uVar<double> {
  public:
    std::vector<engine::Text*> textComps;
    std::vector<engine::Text*> textProComps;
    std::vector<UINumberText*> numTextComps;
    bool formatWithCommas = false;
    bool formatWithK = false;
    bool displayEmptyIfZero = false;
    bool displayEmptyIfNegative = false;
    std::string prefix;
    std::string suffix;
    // A printf-style format of one double ("%.2f"); when set, the flags above are ignored.
    std::string format;

    uNumber() = default;
    uNumber(const uNumber& other);
    uNumber& operator=(const uNumber& other);
    ~uNumber() override;

    int ValueAsInt() const { return static_cast<int>(m_value); }
    std::string NumToStr(double n) const;
    // Stores `val` silently and counts the labels from `from` to it over `duration` seconds of
    // real time on the shared host; a running count stops first.
    void InterpolateValue(double val, double from, double duration);
    std::string ToString() const override { return NumToStr(m_value); }
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnValueChanged() override { Show(m_value); }

  private:
    void Show(double n);
    static engine::Routine Count(std::weak_ptr<uNumber*> self, double from, double val, double duration);
    HostRoutine count_;
    std::shared_ptr<uNumber*> self_ = std::make_shared<uNumber*>(this);
};

namespace uNumberExt {
// The sum of the values; 0 for none.
double GetSum(const std::vector<uNumber*>& numbers);
}  // namespace uNumberExt
