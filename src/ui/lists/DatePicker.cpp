/*
 * Keeps three linked drop-downs in step, so that the day list fits the chosen month and year.
 * Years and days are read back from the option texts, the month from its position. A change of
 * month or year refills the days through listeners that exist only while the component is enabled.
 */
#include "ui/lists/DatePicker.h"

#include <string>

#include "platform/engine/ui/Dropdown.h"
#include "util/DateTimeExt.h"
#include "util/Parse.h"

namespace {

int SelectedNumber(const engine::Dropdown* d) {
    // A missing drop-down or a selection outside the list reads as 0.
    if (!d || d->value() < 0 || d->value() >= static_cast<int>(d->options.size())) return 0;
    return static_cast<int>(util::ParseToDouble(d->options[static_cast<std::size_t>(d->value())]));
}

}  // namespace

int DatePicker::DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // So 2000 is a leap year and 1900 is not. Year 0, which stands for no selection, passes the
    // 400 test and gives February 29 days.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

int DatePicker::date() const { return SelectedNumber(dateDropdown); }
int DatePicker::month() const { return monthDropdown ? monthDropdown->value() + 1 : 0; }
int DatePicker::year() const { return SelectedNumber(yearDropDown); }

void DatePicker::FillDays() {
    if (!dateDropdown) return;
    const int keep = dateDropdown->value();
    dateDropdown->options.clear();
    const int days = DaysInMonth(year(), month());
    for (int d = 1; d <= days; ++d) dateDropdown->options.push_back(std::to_string(d));
    // The chosen day is kept if it still exists: going from 31 January to February 2015 turns
    // index 30 into 27, the 28th.
    dateDropdown->SetValueWithoutNotify(keep < days ? keep : days - 1);
    dateDropdown->RefreshShownValue();
}

void DatePicker::UpdateAll() {
    if (yearDropDown) {
        yearDropDown->options.clear();
        for (int y = maxYear; y >= minYear; --y) yearDropDown->options.push_back(std::to_string(y));
    }
    if (monthDropdown) {
        monthDropdown->options.clear();
        for (int m = 1; m <= 12; ++m) monthDropdown->options.emplace_back(DateTimeExt::monthsShort[m]);
    }
    FillDays();
}

void DatePicker::OnEnable() {
    UpdateAll();
    // Years run downwards, so the last entry is the earliest: with 1920 to 2017 that is index 97.
    if (yearDropDown) yearDropDown->SetValueWithoutNotify(static_cast<int>(yearDropDown->options.size()) - 1);
    if (monthDropdown) monthDropdown->SetValueWithoutNotify(0);
    if (dateDropdown) dateDropdown->SetValueWithoutNotify(0);
    // UpdateAll filled the days for the previous selection, so they are filled again for the new
    // one.
    FillDays();
    if (monthDropdown) monthListener_ = monthDropdown->onValueChanged.AddListener([this](int) { FillDays(); });
    if (yearDropDown) yearListener_ = yearDropDown->onValueChanged.AddListener([this](int) { FillDays(); });
}

void DatePicker::OnDisable() {
    if (monthDropdown) monthDropdown->onValueChanged.RemoveListener(monthListener_);
    if (yearDropDown) yearDropDown->onValueChanged.RemoveListener(yearListener_);
}
