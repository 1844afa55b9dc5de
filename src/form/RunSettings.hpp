// A stored run's settings put into the window's controls, as a user would set them, so that
// Start repeats the run: the landscape and move lists, the population and ration fields, the
// patch fields, and a season landscape's picture loaded and turned into its grid. Used by the
// main window when the lab opens a run; GUI thread (the form's).
#pragma once

#include "records/PlanPoint.hpp"
#include "runs/Experiment.hpp"

namespace morvale {

class TForm1; // form/Form.hpp

// Sets the form's controls to `point` through their handlers, and the world's settings with
// them (a control that already shows a value runs no handler, and a sweep leaves the world's
// ration past the bar's). The season pictures become what a newly started program given the
// run holds: the run's own season's picture (loaded with `loader`) and its grid, as its button
// and "BMP to Array" leave them, and no other. Throws InputError, leaving the controls partly
// set, for a point the window cannot hold (a ration or population past the end of its bar), and
// the loader's error for a picture that cannot be read, before anything is set.
void SetFormToPoint(TForm1& form, const PlanPoint& point, const PictureLoader& loader);

} // namespace morvale
