# Camera module core: the module entry and its messages, options, grabber
# module loading, discovery, settings, the property model and value tables,
# and the module's log records. libzelodig is built here from all parts.
set(ZELO_MODULECORE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(zelo_modulecore STATIC
	${ZELO_MODULECORE_DIR}/camera_regparam.cpp
	${ZELO_MODULECORE_DIR}/dbglog.cpp
	${ZELO_MODULECORE_DIR}/DLLgrab.cpp
	${ZELO_MODULECORE_DIR}/module_zelo.cpp
	${ZELO_MODULECORE_DIR}/property.cpp
	${ZELO_MODULECORE_DIR}/qThread_querycamera.cpp
	${ZELO_MODULECORE_DIR}/querycamera_table.cpp
	${ZELO_MODULECORE_DIR}/text_zeloid.cpp
	${ZELO_MODULECORE_DIR}/text_zeloid_table.cpp
	${ZELO_MODULECORE_DIR}/valuetable.cpp
	${ZELO_MODULECORE_DIR}/viewfactory.cpp
	${ZELO_MODULECORE_DIR}/viewfactory_table.cpp
	${ZELO_MODULECORE_DIR}/zelocommlog.cpp
	${ZELO_MODULECORE_DIR}/zelodig.cpp
	${ZELO_MODULECORE_DIR}/zelodig_view.cpp
	${ZELO_MODULECORE_DIR}/zeloinitguid.cpp
	${ZELO_MODULECORE_DIR}/zeloinitguid_table.cpp
	${ZELO_MODULECORE_DIR}/zeloinitoption.cpp
	${ZELO_MODULECORE_DIR}/zelothreaderr.cpp
)
target_include_directories(zelo_modulecore PUBLIC ${ZELO_MODULECORE_DIR})
# The views and the device objects meet discovery in zelodig_view.cpp; a
# build without them still links (no view, no device).
target_compile_definitions(zelo_modulecore PRIVATE
	$<$<TARGET_EXISTS:zelo_viewbase>:ZELO_HAVE_VIEWBASE>
	$<$<TARGET_EXISTS:zelo_device>:ZELO_HAVE_DEVICE>
	$<$<TARGET_EXISTS:zelo_imaging>:ZELO_HAVE_IMAGING>
	$<$<TARGET_EXISTS:zelo_iidc2views>:ZELO_HAVE_IIDC2VIEWS>
	$<$<TARGET_EXISTS:zelo_iidc>:ZELO_HAVE_IIDCVIEWS>
	$<$<TARGET_EXISTS:zelo_fpsview>:ZELO_HAVE_FPSVIEWS>
	$<$<TARGET_EXISTS:zelo_tavoview>:ZELO_HAVE_TAVOVIEW>
	$<$<TARGET_EXISTS:zelo_vexorview>:ZELO_HAVE_VEXORVIEWS>
	$<$<TARGET_EXISTS:zelo_vexor2regviews>:ZELO_HAVE_VEXOR2REGVIEWS>)
target_link_libraries(zelo_modulecore PUBLIC
	$<TARGET_NAME_IF_EXISTS:zelo_include>
	$<TARGET_NAME_IF_EXISTS:zelo_iidc2views>
	$<TARGET_NAME_IF_EXISTS:zelo_tavoview>
	$<TARGET_NAME_IF_EXISTS:zelo_iidc>
	$<TARGET_NAME_IF_EXISTS:zelo_fpsview>
	$<TARGET_NAME_IF_EXISTS:zelo_vexor2regviews>
	$<TARGET_NAME_IF_EXISTS:zelo_vexorview>
	$<TARGET_NAME_IF_EXISTS:zelo_device>
	$<TARGET_NAME_IF_EXISTS:zelo_viewbase>
	$<TARGET_NAME_IF_EXISTS:zelo_grabber>
	$<TARGET_NAME_IF_EXISTS:zelo_imaging>
	$<TARGET_NAME_IF_EXISTS:zelo_streamtype>
	$<TARGET_NAME_IF_EXISTS:zelo_utilities>
	$<TARGET_NAME_IF_EXISTS:zelo_errtext>
	Threads::Threads ${CMAKE_DL_LIBS})

# The camera module: exports zeloproc only.
zelo_shared_library(zelodig
	SOURCES ${ZELO_MODULECORE_DIR}/dllmain.cpp
		$<$<TARGET_EXISTS:zelo_vexor2regviews>:${CMAKE_SOURCE_DIR}/views/vexor2reg/vexor2type_entry.cpp>
	LIBS zelo_modulecore
		$<TARGET_NAME_IF_EXISTS:zelo_vexor2regviews>
		$<TARGET_NAME_IF_EXISTS:zelo_device>
		$<TARGET_NAME_IF_EXISTS:zelo_viewbase>
		$<TARGET_NAME_IF_EXISTS:zelo_iidc2views>
		$<TARGET_NAME_IF_EXISTS:zelo_iidc2reg>
		$<TARGET_NAME_IF_EXISTS:zelo_iidc>
		$<TARGET_NAME_IF_EXISTS:zelo_fpsview>
		$<TARGET_NAME_IF_EXISTS:zelo_fps>
		$<TARGET_NAME_IF_EXISTS:zelo_tavoview>
		$<TARGET_NAME_IF_EXISTS:zelo_vexorview>
		$<TARGET_NAME_IF_EXISTS:zelo_vexor>
		$<TARGET_NAME_IF_EXISTS:zelo_tavoserial>
		$<TARGET_NAME_IF_EXISTS:zelo_tavo>
		$<TARGET_NAME_IF_EXISTS:zelo_timing>
		$<TARGET_NAME_IF_EXISTS:zelo_genicam>
		zelo_grabber
		$<TARGET_NAME_IF_EXISTS:zelo_imaging>
		zelo_streamtype
		zelo_utilities
		zelo_errtext
	EXPORTS zeloproc get_vexor2type)
