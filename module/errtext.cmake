# Error texts: built into both the front library and the camera module.
add_library(zelo_errtext STATIC
	${CMAKE_CURRENT_LIST_DIR}/zeloerr.cpp
	${CMAKE_CURRENT_LIST_DIR}/zeloerr_table.cpp
)
target_include_directories(zelo_errtext PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelo_errtext PUBLIC zelo_include)
