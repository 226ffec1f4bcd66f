# Device objects of the camera module: the message table, the device over a
# view, the proxy, the wait objects, the trigger emulation thread and the
# display bitmap.
set(ZELO_DEVICE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/zelobase.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/zelobase_param.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/zelobase_feature.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/featuretable.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/paramblocktable.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/recmsgtable.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/zelowait_table.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/zeloproxy.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/zelowait.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/waitmgr.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bitmapbuffer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/callback_fromview.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/callback_fromview_zeloview.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/qThreadInternalEmulation.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/zeloview.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/zeloview_capture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/zeloview_frame.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/zeloview_scratch.cpp
)
add_library(zelo_device STATIC ${ZELO_DEVICE_SOURCES})
target_include_directories(zelo_device PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/views/base ${CMAKE_SOURCE_DIR}/grabber ${CMAKE_SOURCE_DIR}/imaging
  ${CMAKE_SOURCE_DIR}/utilities)
target_link_libraries(zelo_device PUBLIC
  zelo_include
  $<TARGET_NAME_IF_EXISTS:zelo_modulecore>
  $<TARGET_NAME_IF_EXISTS:zelo_viewbase>
  $<TARGET_NAME_IF_EXISTS:zelo_grabber>
  $<TARGET_NAME_IF_EXISTS:zelo_utilities>
  $<TARGET_NAME_IF_EXISTS:zelo_errtext>
  $<TARGET_NAME_IF_EXISTS:zelo_recording>
  Threads::Threads)
target_compile_definitions(zelo_device PRIVATE $<$<TARGET_EXISTS:zelo_recording>:ZELO_HAVE_RECORDING>)
