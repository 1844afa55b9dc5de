// A stored run's settings put into the window's controls, as a user would set them, so that
// Start repeats the run: the landscape and move lists, the population and ration fields, the
// patch fields. Used by the main window when the lab opens a run; GUI thread (the form's).
#pragma once

#include "records/PlanPoint.hpp"

namespace morvale {

class TForm1; // form/Form.hpp

// Sets the form's controls to `point` through their handlers. Throws InputError, leaving the
// controls partly set, for a point the window cannot hold: a ration or population past the end
// of its bar, or a season picture (the window loads those through its own buttons).
void SetFormToPoint(TForm1& form, const PlanPoint& point);

} // namespace morvale
