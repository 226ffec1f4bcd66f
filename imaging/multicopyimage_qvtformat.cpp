/*
 * Prepares a single maker-format copy for a multi-view request, taking the frame size and sample
 * mode from the first view alone.
 */
#include "multicopyimage_qvtformat.h"

#include "imagingerr.h"

multicopyimage_qvtformat::multicopyimage_qvtformat() = default;

multicopyimage_qvtformat::~multicopyimage_qvtformat() = default;

int multicopyimage_qvtformat::initialize(int count, IMAGEPARAM *srcs, IMAGEPARAM *dsts, BUNDLEINFO *)
{
	if (count <= 0 || !srcs || !dsts)
		return imgerr::invalidparam;
	m_framebytes = srcs[0].st.get_input_rowbytes(srcs[0].width) * srcs[0].height;
	m_samplemode = dsts[0].st.packedoutput ? 3 : 2;
	// A negative size still answers success and shows only in m_valid.
	m_valid = m_framebytes >= 0;
	return imgerr::success;
}
