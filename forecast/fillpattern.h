#pragma once

#include <optional>

// How a drive's free space moves, continued into the future: a level on an anchor day, a fill rate per
// day, for a drive whose growth speeds up a change of that rate per day, and, for a drive that is tidied up
// regularly, a cleanup of a typical amount every period days. Each estimated value carries its standard
// error, so that a range of days follows from their spread.
class FillPattern
{
public:
    // The three estimated values, in MB and MB per day.
    struct Values
    {
        double level = 0.0;     // free space on the anchor day
        double rate = 0.0;      // change per day between cleanups (negative while filling)
        double cleanup = 0.0;   // free space a cleanup gives back, beyond the day's own change
        double bend = 0.0;      // twice the weight of the curve: the change of the rate per day
    };

    Values values;
    Values errors;              // the standard error of each value
    double anchor = 0.0;        // the anchor day, counted in days from the picked day (zero or negative)
    double period = 0.0;        // days from one cleanup to the next, on average; 0 for none
    double nextCleanup = 0.0;   // days from the picked day to the next cleanup (more than 0)
    // For a drive that fills in steps: the days from a cycle's last step, where its low is reached, to its
    // last day; the space runs out on that step, not where a line through the steps gets to zero.
    double stepLead = 0.0;
    // The curve x² - tilt·x - offset of x days from the anchor, fitted apart from level and rate, so that
    // the three estimates' errors are independent; a pattern with cleanups has none.
    double curveTilt = 0.0;
    double curveOffset = 0.0;

    // The long-run change per day: the fill rate with the cleanups spread over their period; on a curve,
    // the rate on the picked day.
    double netRate(const Values &at) const;
    // The free space the pattern gives on a day counted from the picked day (cleanups included).
    double freeAt(const Values &at, double day) const;
    // The first whole day from the picked day (0: the picked day) on which no space is left; nothing when
    // the pattern never gets there within horizon days.
    std::optional<int> daysToFull(const Values &at, int horizon) const;
    // The moment within those days at which the pattern reaches zero, as a fraction of days.
    std::optional<double> emptyMoment(const Values &at, int horizon) const;
    // The same as a smooth function of the values, for the spread of the day.
    double smoothDaysToFull(const Values &at) const;
    // The values shifted by z standard errors along the direction that moves the day to full the most
    // (towards an earlier day for a negative z).
    Values shiftedBy(double z) const;

private:
    double curveAt(double day) const;
    double levelOnPickedDay(const Values &at) const;
    // The first moment from the picked day on at which a curve reaches zero.
    std::optional<double> curveEmptyMoment(const Values &at) const;
    // The last whole day before the cleanup that follows count cleanups.
    double lastDayOfCycle(double count) const;
    double cycleLow(const Values &at, double count) const;
};
