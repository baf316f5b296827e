#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Dropdown;
}

// Three drop-downs for a date of birth: days of the chosen month, "Jan" … "Dec", and years from
// `maxYear` down to `minYear`. When enabled it starts at the earliest year, January, day 1.
class DatePicker : public engine::Component {
    LUDO_COMPONENT(DatePicker)
  public:
    engine::Dropdown* dateDropdown = nullptr;
    engine::Dropdown* monthDropdown = nullptr;
    engine::Dropdown* yearDropDown = nullptr;
    int minYear = 1920;
    int maxYear = 2017;

    int date() const;
    int month() const;
    int year() const;
    // Fills all three lists again (the days for the selected month and year).
    void UpdateAll();
    static int DaysInMonth(int year, int month);
    void VisitRefs(const engine::RefVisitor& v) override {
        v(dateDropdown);
        v(monthDropdown);
        v(yearDropDown);
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void FillDays();
    int monthListener_ = 0;
    int yearListener_ = 0;
};
