// Axis ticks shared by the line plots: a step that cuts a range into a handful of round numbers,
// and tick labels that stay short for large values. Internal to the plot library; pure.
#pragma once

#include <QString>

namespace morvale::painting {

// A tick step of 1, 2 or 5 times a power of ten that cuts `range` into at most about eight.
double TickStepFor(double range);

// Thousands as "12k", millions as "1.5M": food totals run to millions.
QString TickText(double value);

} // namespace morvale::painting
