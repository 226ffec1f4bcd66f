# The grabber-backed view and its worker threads, built into zelo_viewbase.
target_sources(zelo_viewbase PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/viewgrab.cpp
	${CMAKE_CURRENT_LIST_DIR}/viewgrab_frame.cpp
	${CMAKE_CURRENT_LIST_DIR}/viewgrab_buffer.cpp
	${CMAKE_CURRENT_LIST_DIR}/viewgrab_stamp.cpp
	${CMAKE_CURRENT_LIST_DIR}/viewgrab_bundle.cpp
	${CMAKE_CURRENT_LIST_DIR}/viewgrab_lockdata.cpp
	${CMAKE_CURRENT_LIST_DIR}/viewbase_bitmap.cpp
	${CMAKE_CURRENT_LIST_DIR}/viewgrab_comm.cpp
	${CMAKE_CURRENT_LIST_DIR}/viewgrab_reasons.cpp
	${CMAKE_CURRENT_LIST_DIR}/viewgrab_record.cpp
	${CMAKE_CURRENT_LIST_DIR}/qThreadCopyFrame.cpp
	${CMAKE_CURRENT_LIST_DIR}/qThreadCopyData.cpp
	${CMAKE_CURRENT_LIST_DIR}/qThreadMakeDelay.cpp
)
