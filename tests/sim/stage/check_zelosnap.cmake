# Runs zelosnap over the simulated installation with three frames and
# checks what it printed and the PGM file it wrote (no timing).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${ZELOSNAP} -n 3 -o ${WORK}/frame.pgm
	RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT result EQUAL 0)
	message(FATAL_ERROR "zelosnap exited with ${result}")
endif()

set(expected
	"^camera 0: K17816-20CU, serial S/N 000777, version 4\\.02\\.01\n"
	"frame 0: time [0-9]+\\.[0-9][0-9][0-9][0-9][0-9][0-9] s, min [0-9]+, max [0-9]+, mean [0-9]+\\.[0-9]\n"
	"frame 1: time [0-9]+\\.[0-9]+ s, min [0-9]+, max [0-9]+, mean [0-9.]+\n"
	"frame 2: time [0-9]+\\.[0-9]+ s, min [0-9]+, max [0-9]+, mean [0-9.]+\n"
	"wrote frame 2 to .*frame\\.pgm: 2048 x 2048, 16 bits\n$")
string(CONCAT pattern ${expected})
if(NOT out MATCHES "${pattern}")
	message(FATAL_ERROR "unexpected output:\n${out}")
endif()

# A binary PGM of 2048 x 2048 16-bit samples: header and size.
set(header "P5\n2048 2048\n65535\n")
string(LENGTH "${header}" headerbytes)
file(READ ${WORK}/frame.pgm start LIMIT ${headerbytes})
if(NOT start STREQUAL header)
	message(FATAL_ERROR "PGM header: ${start}")
endif()
file(SIZE ${WORK}/frame.pgm size)
math(EXPR wanted "${headerbytes} + 2048 * 2048 * 2")
if(NOT size EQUAL wanted)
	message(FATAL_ERROR "PGM of ${size} bytes, ${wanted} expected")
endif()
