# Stages a simulated installation into WORK/original, copies it whole to
# WORK/copy and removes the original, so that nothing of it is within
# reach; then builds the guide's first example the README's way,
#   cc walk.c $(pkg-config --cflags --libs zeloapi)
# against the copy and runs it as a user runs it (no library path).
# In: the staging script's inputs (see stage_sim.cmake) but STAGE, CC and
# CFLAGS (the compiler and the flags the kit was built with), WORK.
file(REMOVE_RECURSE ${WORK})
set(STAGE ${WORK}/original)
include(${CMAKE_CURRENT_LIST_DIR}/stage_sim.cmake)
file(COPY ${STAGE}/ DESTINATION ${WORK}/copy)
file(REMOVE_RECURSE ${STAGE})
if(EXISTS ${STAGE} OR NOT IS_SYMLINK ${WORK}/copy/api/libzeloapi.so)
	message(FATAL_ERROR "the copy of ${STAGE} is not whole, or the original stays")
endif()

set(ENV{PKG_CONFIG_PATH} ${WORK}/copy/lib/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs zeloapi
	RESULT_VARIABLE result OUTPUT_VARIABLE flags ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
	message(FATAL_ERROR "pkg-config found no zeloapi in the copy: ${err}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(cflags UNIX_COMMAND "${CFLAGS}")
execute_process(COMMAND ${CC} ${cflags} ${SOURCE}/examples/guide/walk.c ${flags} -o ${WORK}/walk
	RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
	message(FATAL_ERROR "building against the copy failed (pkg-config: ${flags}):\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${WORK}/walk 2
	RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "\n[0-9]+ properties, then 0x80000828\n$")
	message(FATAL_ERROR "walk 2 on the copy (exit ${result}):\n${out}${err}")
endif()
message("walk 2 on the copy: ${out}")
