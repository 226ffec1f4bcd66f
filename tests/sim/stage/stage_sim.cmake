# Stages the simulated installation (run by the build; see CMakeLists.txt).
# In: STAGE, the real files ZELOAPI, ZELODIG and GRABSIM, REGISTRY (the
# kit's module registry), CAMERAS (the camera files), SOURCE (the source
# tree), ZELOCONFIG (the configurator), ZELOCONFIG_KEYS (its setting),
# HEADERS (the public headers and the pkg-config template) and
# PROJECT_VERSION.
set(LIBRARIES ${ZELOAPI} ${ZELODIG} ${GRABSIM})
set(API ${STAGE}/api)
set(MODULES ${API}/etc/modules)
file(MAKE_DIRECTORY ${API} ${MODULES} ${MODULES}/cameras ${STAGE}/bin)

# A library as an installation holds it: the real file and relative links
# for each shorter name (libx.so.4.0.0.5106 gives libx.so.4 and libx.so).
foreach(real ${LIBRARIES})
	get_filename_component(name ${real} NAME)
	file(COPY ${real} DESTINATION ${API})
	set(target ${name})
	string(REGEX REPLACE "\\.[0-9]+$" "" shorter ${name})
	while(NOT shorter STREQUAL target AND shorter MATCHES "\\.so")
		string(REGEX MATCH "\\.so\\.[0-9]+$" major ${shorter})
		if(major OR shorter MATCHES "\\.so$")
			file(CREATE_LINK ${target} ${API}/${shorter} SYMBOLIC)
			set(target ${shorter})
		endif()
		set(previous ${shorter})
		string(REGEX REPLACE "\\.[0-9]+$" "" shorter ${shorter})
		if(shorter STREQUAL previous)
			break()
		endif()
	endwhile()
endforeach()

# The camera module's registry section as the kit ships it.
file(COPY ${REGISTRY}/zelodig.conf DESTINATION ${MODULES})

# One simulated grabber per camera file.
file(GLOB cameras ${CAMERAS}/*.conf)
list(SORT cameras)
list(LENGTH cameras count)
set(settings "# The simulated grabber module: one grabber per camera (staged from\n")
string(APPEND settings "# tests/sim/stage/cameras/).\npath libgrabsim.so\ngrabsim.count ${count}\n")
set(index 0)
foreach(camera ${cameras})
	get_filename_component(file ${camera} NAME)
	string(APPEND settings "\n# ${file}\n")
	file(STRINGS ${camera} lines)
	foreach(line ${lines})
		if(line MATCHES "^[ \t]*(#|$)")
			continue()
		endif()
		if(line MATCHES "^([^ \t]+)[ \t]+(.*)$")
			set(key ${CMAKE_MATCH_1})
			set(value ${CMAKE_MATCH_2})
			# A description file: a ".camera" or ".model" key whose value
			# is a path of the source tree ("serial.camera tavo" names a
			# simulator, no file).
			if(key MATCHES "\\.(camera|model)$" AND value MATCHES "/")
				get_filename_component(description ${value} NAME)
				file(COPY ${SOURCE}/${value} DESTINATION ${MODULES}/cameras)
				set(value cameras/${description})
			endif()
			string(APPEND settings "grabber${index}.${key} ${value}\n")
		endif()
	endforeach()
	math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${MODULES}/grabsim.conf.new "${settings}")
file(COPY_FILE ${MODULES}/grabsim.conf.new ${MODULES}/grabsim.conf ONLY_IF_DIFFERENT)
file(REMOVE ${MODULES}/grabsim.conf.new)

# The configurator beside zelosnap (it finds ../api by its run path), and
# the keys that open the simulated cameras' write access.
if(ZELOCONFIG)
	file(COPY ${ZELOCONFIG} DESTINATION ${STAGE}/bin)
	file(COPY_FILE ${ZELOCONFIG_KEYS} ${API}/etc/zeloconfig.conf ONLY_IF_DIFFERENT)
endif()

# The public headers and pkg-config's description of the front library, so
# that an application builds against the staged installation as against an
# installed one: PKG_CONFIG_PATH=<stage>/lib/pkgconfig.
if(HEADERS)
	file(MAKE_DIRECTORY ${STAGE}/include ${STAGE}/lib/pkgconfig)
	foreach(header zeloapi4.h zeloapi3.h)
		file(COPY_FILE ${HEADERS}/${header} ${STAGE}/include/${header} ONLY_IF_DIFFERENT)
	endforeach()
	configure_file(${HEADERS}/zeloapi.pc.in ${STAGE}/lib/pkgconfig/zeloapi.pc @ONLY)
endif()
