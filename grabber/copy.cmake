# The default grabber's frame copy paths.
target_sources(zelo_grabber PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/grabimpl_copy.cpp
	${CMAKE_CURRENT_LIST_DIR}/grabimpl_copy_mosaics.cpp
	${CMAKE_CURRENT_LIST_DIR}/grabimpl_copy_packed.cpp
	${CMAKE_CURRENT_LIST_DIR}/grabimpl_copy_rotate.cpp
	${CMAKE_CURRENT_LIST_DIR}/grabimpl_copy_zigzag.cpp
)
