# Run at every build (cmake -P): writes the version header with the current git commit, and
# rewrites it only when the text changes, so that an unchanged commit recompiles nothing.
# Inputs: SOURCE_DIR, OUTPUT, PROJECT_VERSION, GIT_EXECUTABLE (may be empty).
set(commit "")
if(GIT_EXECUTABLE)
  # Only a checkout of this source tree counts, not one that merely contains an unpacked copy.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --short HEAD
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE result)
  if(result EQUAL 0)
    string(REPLACE "\n" ";" answer "${answer}")
    list(GET answer 0 top)
    list(GET answer 1 short)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      set(commit "${short}")
    endif()
  endif()
endif()
set(program_version "${PROJECT_VERSION}")
if(commit)
  string(APPEND program_version " (commit ${commit})")
endif()
set(text "// Written by cmake/VersionStamp.cmake at build time; not in the source tree.\n")
string(APPEND text "#define MORVALE_PROJECT_VERSION \"${PROJECT_VERSION}\"\n")
string(APPEND text "#define MORVALE_PROGRAM_VERSION \"${program_version}\"\n")
string(APPEND text "#define MORVALE_COMMIT \"${commit}\"\n")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
