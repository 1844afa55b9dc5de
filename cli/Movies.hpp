// Movies and pictures of runs for the command line, through the movie module
// (morvale-cli-movies.so), loaded at the first movie or picture as the picture and plot module
// is (ModuleLoading.hpp); a program that links the movie code itself uses that instead.
// Thread-safe; the module stays loaded until the program ends.
#pragma once

#include "drive/RunFilming.hpp"

namespace morvale::cli {

// The module's two entry points, the module loaded first; throws a MorvaleError naming the
// module if it cannot be loaded.
drive::MovieWriting MovieWritingFromModule();

} // namespace morvale::cli
