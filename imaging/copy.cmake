# Image copy and processing: copy classes, colour mosaic converters, copy
# primitives (streaming frame copies among them), packed and binning copies
# with their workers, process emulation, the image processing engine and
# maker-format frames.
add_library(zelo_imaging STATIC
	${CMAKE_CURRENT_LIST_DIR}/binningsum.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage.cpp
	${CMAKE_CURRENT_LIST_DIR}/copybands.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimagebase.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_digitalbinning.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_digitalbinning_1x2.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_digitalbinning_2x1.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_digitalbinning_verticalline.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_digitalbinning_verticalline16.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimagefactory.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_interleave_bothside.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_interleave_bothside_nocontinuous.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_interleave_oneside.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_interleave_oneside_nocontinuous.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_orientaion.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_packed_2tapY12_bothside.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_packed_2tapY12_oneside.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_packed_iidcMono12.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_processemulation.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_qvtformat.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_readoutbidirection.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimagethread_packed_iidcMono12.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_verticalbundle_continuous.cpp
	${CMAKE_CURRENT_LIST_DIR}/copyimage_verticalbundle_noncontinuous.cpp
	${CMAKE_CURRENT_LIST_DIR}/copylut.cpp
	${CMAKE_CURRENT_LIST_DIR}/copythread_dbin_verticalline.cpp
	${CMAKE_CURRENT_LIST_DIR}/copythread_dbin_verticalline16.cpp
	${CMAKE_CURRENT_LIST_DIR}/copywalk.cpp
	${CMAKE_CURRENT_LIST_DIR}/highcontrast3x3.cpp
	${CMAKE_CURRENT_LIST_DIR}/imageprocess.cpp
	${CMAKE_CURRENT_LIST_DIR}/imageprocess_qvtformat.cpp
	${CMAKE_CURRENT_LIST_DIR}/intelipp.cpp
	${CMAKE_CURRENT_LIST_DIR}/multicopyimage.cpp
	${CMAKE_CURRENT_LIST_DIR}/multicopyimage_packed_iidcMono12.cpp
	${CMAKE_CURRENT_LIST_DIR}/multicopyimage_qvtformat.cpp
	${CMAKE_CURRENT_LIST_DIR}/packedunpack.cpp
	${CMAKE_CURRENT_LIST_DIR}/qthreadcopyimage.cpp
	${CMAKE_CURRENT_LIST_DIR}/rgbmatrix.cpp
	${CMAKE_CURRENT_LIST_DIR}/splitcopy.cpp
	${CMAKE_CURRENT_LIST_DIR}/streamcopy.cpp
)
target_include_directories(zelo_imaging PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelo_imaging PUBLIC zelo_streamtype zelo_utilities Threads::Threads)
# The copies are the hot path of every frame: keep them optimised even in
# debug builds of the rest.
target_compile_options(zelo_imaging PRIVATE $<$<CONFIG:Debug>:-O2>)
