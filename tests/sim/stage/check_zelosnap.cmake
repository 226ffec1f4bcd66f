# Runs zelosnap over the simulated installation on its first two cameras
# (the TAVO fake camera, the K17816-20CU) with three frames each and checks
# what it printed and the PGM file it wrote (no timing).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Index ("-": none given, zelosnap's default is the first camera) and the
# line naming the camera.
set(cameras
	"-|camera 0: FakeCamera, serial COM1, version 0\\.00"
	"1|camera 1: K17816-20CU, serial S/N 000777, version 4\\.02\\.01")
foreach(camera ${cameras})
	string(REPLACE "|" ";" fields "${camera}")
	list(GET fields 0 index)
	list(GET fields 1 first)
	set(args -n 3 -o ${WORK}/frame${index}.pgm)
	if(NOT index STREQUAL "-")
		list(APPEND args ${index})
	endif()
	set(pgm ${WORK}/frame${index}.pgm)
	execute_process(COMMAND ${ZELOSNAP} ${args}
		RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
	message("${out}${err}")
	if(NOT result EQUAL 0)
		message(FATAL_ERROR "zelosnap ${index} exited with ${result}")
	endif()

	set(expected
		"^${first}\n"
		"frame 0: time [0-9]+\\.[0-9][0-9][0-9][0-9][0-9][0-9] s, min [0-9]+, max [0-9]+, mean [0-9]+\\.[0-9]\n"
		"frame 1: time [0-9]+\\.[0-9]+ s, min [0-9]+, max [0-9]+, mean [0-9.]+\n"
		"frame 2: time [0-9]+\\.[0-9]+ s, min [0-9]+, max [0-9]+, mean [0-9.]+\n"
		"wrote frame 2 to .*frame${index}\\.pgm: 2048 x 2048, 16 bits\n$")
	string(CONCAT pattern ${expected})
	if(NOT out MATCHES "${pattern}")
		message(FATAL_ERROR "unexpected output:\n${out}")
	endif()

	# A binary PGM of 2048 x 2048 16-bit samples: header and size.
	set(header "P5\n2048 2048\n65535\n")
	string(LENGTH "${header}" headerbytes)
	file(READ ${pgm} start LIMIT ${headerbytes})
	if(NOT start STREQUAL header)
		message(FATAL_ERROR "PGM header: ${start}")
	endif()
	file(SIZE ${pgm} size)
	math(EXPR wanted "${headerbytes} + 2048 * 2048 * 2")
	if(NOT size EQUAL wanted)
		message(FATAL_ERROR "PGM of ${size} bytes, ${wanted} expected")
	endif()
endforeach()
