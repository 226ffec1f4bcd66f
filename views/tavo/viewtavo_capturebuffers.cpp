/*
 * The TAVO view's answers about the capture's buffers: frames the grabber
 * writes straight into the module's buffers (their replace markers and the
 * offset of the first write) and the temporary buffers a line-bundle
 * camera's calibration captures into.
 */
#include "viewtavo.h"

#include "framebuffer.h"
#include "grabbase3.h"
#include "property.h"
#include "viewtavo_capture.h"

namespace {

enum : uint32_t {
	/* The groups the line-bundle height changes: readout area, readout
	 * time and frame bundle. */
	TEMPBUF_GROUPS = 0x400 | 0x10000 | 0x20000,
	/* The state bit of frames the application attached itself. */
	CAPTUREOPTION_USERFRAMES = 0x02,
	TOPBITS = 0xF0000000,
	CONTAINERBITS = 0x07000000,
	DEFAULT_MARKERBYTES = 8,
	QVT_FIRSTWRITE = 4,
	/* A line output of two taps: its lines reach the buffer interleaved. */
	TWOTAPLINE_MASK = 0xD0000000,
	TWOTAPLINE_ORDER = 0x50000000,
	TWOTAPLINE_FORMAT = 0x24,
};

enum { TRIGGERSOURCE_INTERNAL = 1 };

/* The cameras whose frames may go straight into the module's buffers. */
int writes_direct(int model)
{
	return model == 99 || model == 101 || model == 102 || model == 115;
}

} // namespace

int viewtavo::is_necessary_alloc_direct(int flag)
{
	if (!writes_direct(tavocmd.cameramodel) || (m_captureoption & CAPTUREOPTION_USERFRAMES))
		return 0;
	if (flag == 0 && tavocmd.extra_primary_buffer && !is_enable_hrec())
		return 0;
	streamtype st;
	if (get_cameraoutput_type(st, 0) < 0 || st.processemulation != 0)
		return 0;
	return m_grabber != nullptr && m_grabber->is_support_attachbuffer() ? 1 : 0;
}

int viewtavo::is_extra_primary_buffer()
{
	return tavocmd.extra_primary_buffer ? 1 : 0;
}

int viewtavo::getcount_extraframe()
{
	return tavocmd.synccmd_extpoint != nullptr || tavocmd.synccmd_linepoint2 != nullptr ? 1 : 0;
}

int viewtavo::is_support_localprimarybuffer()
{
	streamtype st;
	if (get_cameraoutput_type(st, 0) >= 0) {
		const uint32_t word = (uint32_t)st.value;
		if ((word & TWOTAPLINE_MASK) == TWOTAPLINE_ORDER && ((word >> 16) & 0xFF) == TWOTAPLINE_FORMAT)
			return 0;
	}
	return viewgrab::is_support_localprimarybuffer();
}

int viewtavo::is_necessary_reset_alloc_on_capture()
{
	if (tavocmd.extra_primary_buffer)
		return is_necessary_alloc_direct(0);
	return is_enable_hrec();
}

int viewtavo::is_necessary_replace_marker(int rec)
{
	if (!is_necessary_alloc_direct(rec) || is_nocopy_on_alloc_direct())
		return 0;
	return is_enable_hrec() || rec != 0 ? 1 : 0;
}

int viewtavo::get_replace_markersize(int rec)
{
	if (!is_necessary_replace_marker(rec))
		return 0;
	if (m_frameset == nullptr || (tavocmd.extra_primary_buffer && rec != 0))
		return DEFAULT_MARKERBYTES;
	const int unit = m_frameset->get_replace_dataunit();
	return unit < 0 ? 0 : unit;
}

int viewtavo::get_firstwrite_bufferoffset()
{
	if (!is_necessary_alloc_direct(0))
		return 0;
	if (is_cameraoutput_qvtformat())
		return QVT_FIRSTWRITE;
	streamtype camera, grabber;
	if (get_cameraoutput_type(camera, 0) < 0 || m_grabber == nullptr || m_grabber->get_grabout_streamtype(grabber) < 0)
		return 0;
	const uint32_t a = (uint32_t)camera.value, b = (uint32_t)grabber.value;
	const long long frame = m_dimension.raw_framebytes, row = m_dimension.raw_rowbytes;
	long long offset = 0;
	if ((a & TOPBITS) != (b & TOPBITS))
		offset = frame / 2 - row;
	else if ((a & CONTAINERBITS) != (b & CONTAINERBITS))
		offset = frame - row;
	return offset > 0 && offset <= INT32_MAX ? (int)offset : 0;
}

int viewtavo::is_necessary_to_capture_to_tempbuf()
{
	const int mode = read_property_int(ZELO_IDPROP_CAPTUREMODE, 0);
	if (mode != CAPMODE_DARK && mode != CAPMODE_SHADING)
		return 0;
	switch (tavocmd.capture_scheme) {
	case 6:
	case 7:
		if (tavocmd.calibration_captures_frames)
			return 1;
		return read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) != TRIGGERSOURCE_INTERNAL &&
		       tavocmd.calibration_external_frames;
	case 9:
	case 10:
	case 17:
		return 1;
	default:
		return 0;
	}
}

/* The line-bundle height of the calibration (or the user's again) and the
 * groups that follow it refreshed. */
int viewtavo::set_capture_bundleheight(int calibration)
{
	switch (tavocmd.capture_scheme) {
	case 6: case 7: case 9: case 10: case 17:
		break;
	default:
		return 0;
	}
	zelo_property *p = work_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	if (p == nullptr)
		return 0;
	p->set_value(calibration ? (double)tavocmd.calib_bundleheight : p->get_userset_lastvalue());
	mark_groupupdate(TEMPBUF_GROUPS);
	update_properties();
	return 1;
}

int viewtavo::prepare_temporary_buffer()
{
	return set_capture_bundleheight(1);
}

int viewtavo::restore_original_buffer()
{
	return set_capture_bundleheight(0);
}
