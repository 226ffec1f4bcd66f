# Runs the README's minimal application over the simulated installation and
# checks its exit status and what it printed about the first camera.
execute_process(COMMAND ${FIRSTFRAMES} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT result EQUAL 0)
	message(FATAL_ERROR "firstframes exited with ${result}")
endif()
if(NOT out MATCHES "^exposure [0-9.e-]+ s\nlast frame: 2048 x 2048, first pixel [0-9]+\n$")
	message(FATAL_ERROR "unexpected output:\n${out}")
endif()
