# Grabber framework: grabber messages, the grabber interface, the bridge, the
# default grabber, frame buffer sets, time stamps and serial ports. One static
# library that each deliverable links into its own build.
add_library(zelo_grabber STATIC
	${CMAKE_CURRENT_SOURCE_DIR}/devicetypelist.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/framebuffer.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/grabbridge.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/grabbridge_values.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/grabcomm.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/grabber_commonly.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/grabimpl.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/grabimpl_defaults.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/grabimpl_dispatch.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/grabimpl_attrtable.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/grabimpl_choosecopy.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/module_grab.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/PHXAPI.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/portbase3.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/portcomm.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/portphx.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/qThreadCapture.cpp
	${CMAKE_CURRENT_SOURCE_DIR}/timestamp.cpp
)
target_include_directories(zelo_grabber PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zelo_grabber PUBLIC zelo_utilities zelo_streamtype $<TARGET_NAME_IF_EXISTS:zelo_imaging>)
target_compile_definitions(zelo_grabber PRIVATE $<$<TARGET_EXISTS:zelo_imaging>:ZELO_HAVE_IMAGING>)
# The Phoenix serial port reads our own Phoenix API header for its values.
target_include_directories(zelo_grabber PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../platform/phoenix)
