# Runs a built program and writes what it prints to a file, failing the build when the program
# fails: cmake -DPROGRAM=... -DARGUMENTS="a;b" -DOUTPUT=... -P WriteProgramOutput.cmake
execute_process(COMMAND ${PROGRAM} ${ARGUMENTS} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENTS} failed: ${result}")
endif()
