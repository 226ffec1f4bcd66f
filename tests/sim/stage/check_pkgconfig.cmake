# Builds the README's minimal application the usual way,
#   cc firstframes.c $(pkg-config --cflags --libs zeloapi)
# against an installation made by cmake --install, the same installation
# moved, and the simulated installation, and runs it on each.
# In: BUILD (the build tree), STAGE (the simulated installation), SOURCE,
# CC and CFLAGS (the compiler and the flags the kit was built with), WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
separate_arguments(cflags UNIX_COMMAND "${CFLAGS}")

function(build_and_run prefix program expected)
	execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig
			pkg-config --cflags --libs zeloapi
		RESULT_VARIABLE result OUTPUT_VARIABLE flags ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
	if(NOT result EQUAL 0)
		message(FATAL_ERROR "pkg-config found no zeloapi in ${prefix}: ${err}")
	endif()
	separate_arguments(flags UNIX_COMMAND "${flags}")
	execute_process(COMMAND ${CC} ${cflags} ${SOURCE}/examples/firstframes.c ${flags} -o ${program}
		RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
	if(NOT result EQUAL 0)
		message(FATAL_ERROR "building against ${prefix} failed:\n${out}${err}")
	endif()
	# Run as a user runs it: the run path pkg-config gave finds the library.
	execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${program}
		RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
	message("${program}: ${result}\n${out}${err}")
	if(NOT "${out}${err}" MATCHES "${expected}")
		message(FATAL_ERROR "unexpected output of ${program} (exit ${result}):\n${out}${err}")
	endif()
endfunction()

# An installation without cameras: the program builds, finds its library
# and says there is no camera.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
	RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
	message(FATAL_ERROR "cmake --install failed:\n${out}${err}")
endif()
build_and_run(${WORK}/prefix ${WORK}/installed "^init: 0x80000206\n$")
# The same installation moved elsewhere builds from its new place.
file(RENAME ${WORK}/prefix ${WORK}/moved)
build_and_run(${WORK}/moved ${WORK}/installed-moved "^init: 0x80000206\n$")
# The simulated installation: its first camera.
build_and_run(${STAGE} ${WORK}/simulated "^exposure [0-9.e-]+ s\nlast frame: 2048 x 2048, first pixel [0-9]+\n$")
