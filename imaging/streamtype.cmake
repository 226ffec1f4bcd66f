# Stream types: the pixel stream record shared by the grabber framework and
# the copy classes.
add_library(zelo_streamtype STATIC
	${CMAKE_CURRENT_SOURCE_DIR}/streamtype.cpp
)
target_include_directories(zelo_streamtype PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
