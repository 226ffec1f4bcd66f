# The USB simulation of the tests: the umockdev fixture (zelo_usbsim), the
# libusb call tap (zelo_usbtap) and zelo_usbsim_test, a test that runs under
# umockdev's preload. Included by every folder that uses them; defines them
# once.
include_guard(GLOBAL)

pkg_check_modules(UMOCKDEV REQUIRED IMPORTED_TARGET GLOBAL umockdev-1.0 glib-2.0 gobject-2.0)
if(NOT TARGET PkgConfig::LIBUSB0)
	pkg_check_modules(LIBUSB0 REQUIRED IMPORTED_TARGET GLOBAL libusb)
endif()

add_library(zelo_usbsim STATIC
	${CMAKE_CURRENT_LIST_DIR}/usbsim.cpp
	${CMAKE_CURRENT_LIST_DIR}/usbsim_device.cpp)
target_include_directories(zelo_usbsim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelo_usbsim PUBLIC PkgConfig::UMOCKDEV Threads::Threads)

# Records the libusb calls of code linked into the test executable (request
# sizes and time-outs the simulator cannot see) and passes each on to the
# real library.
add_library(zelo_usbtap STATIC ${CMAKE_CURRENT_LIST_DIR}/usbtap.cpp)
target_include_directories(zelo_usbtap PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelo_usbtap PUBLIC PkgConfig::LIBUSB0 ${CMAKE_DL_LIBS})

# The preload goes after the sanitizer's runtime, which must come first.
# (A cache entry: every folder that uses the function sees it.)
set(preload "libumockdev-preload.so.0")
if(ZELO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
	execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
		OUTPUT_VARIABLE zelo_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
	set(preload "${zelo_asan_runtime}:libumockdev-preload.so.0")
endif()
set(ZELO_USBSIM_PRELOAD "${preload}" CACHE INTERNAL "LD_PRELOAD of the tests under umockdev")

# zelo_usbsim_test(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [THREADED]): a
# GoogleTest program run under the preload; without it the fixture exits
# with 77 (skipped). THREADED as for zelo_test.
function(zelo_usbsim_test name)
	cmake_parse_arguments(Z "THREADED" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
	if(NOT Z_TIMEOUT)
		set(Z_TIMEOUT 300)
	endif()
	set(threaded)
	if(Z_THREADED)
		set(threaded THREADED)
	endif()
	zelo_test(${name} SOURCES ${Z_SOURCES} LIBS zelo_usbsim ${Z_LIBS} TIMEOUT ${Z_TIMEOUT} ${threaded}
		ENV "LD_PRELOAD=${ZELO_USBSIM_PRELOAD}"
		"LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sim/usb/lsan.supp:print_suppressions=0")
	# ThreadSanitizer's hook of __tls_get_addr now and then crashes on the
	# thread-local blocks of umockdev's preload (a SEGV in the runtime, in
	# about one run of seven); without it the runtime takes the blocks as
	# it finds them. The fixture's hand-overs through GLib are suppressed.
	# Appended, as a test's own modifications must be too: a set of the
	# property drops these.
	if(ZELO_TSAN)
		set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
			"TSAN_OPTIONS=string_append::intercept_tls_get_addr=0:suppressions=${CMAKE_SOURCE_DIR}/tests/sim/usb/tsan.supp")
	endif()
endfunction()
