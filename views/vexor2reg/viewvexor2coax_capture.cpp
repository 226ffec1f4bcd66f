/*
 * viewvexor2coax: capture on the CoaXPress camera. The view writes the
 * frame count and the acquisition command itself (the grabber does not),
 * waits the model's idle time after stopping, and stamps frames with host
 * time at the frame's valid begin or end; direct register access, the
 * stream type and the bit depth of the output.
 */
#include "viewvexor2coax.h"

#include "grabbase3.h"
#include "myIIDC2.h"
#include "property.h"
#include "streamtype.h"
#include "timestamp.h"
#include "vexor2props.h"
#include "vexor2regmodels.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	STAMPTYPE_HOST = 1,
	// Groups a bit depth write asks to refresh.
	BITDEPTH_REFRESH = 0x2072004,
};

} // namespace

int viewvexor2coax::on_prepare_captureex(int &frames)
{
	long long lines = frames;
	if (frames >= 0 && is_linemode())
		lines = (long long)frames * (long long)property_value(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 1);
	if (lines >= 0)
		m_precapture = lines <= 0xFFFFFFFFll && m_iidc2->setacquisitionframecount((unsigned int)lines) ? 0x101
											     : 0x100;
	else
		m_precapture = 0;
	return viewvexor2iidc2::on_prepare_captureex(frames);
}

int viewvexor2coax::on_start_capture(int frames)
{
	const int calibration = start_calibration();
	if (calibration < 0)
		return calibration;
	const int r = viewvexor2iidc2::on_start_capture(frames);
	if (r < 0)
		return r;
	if (!m_iidc2->acquisitioncommand(vexor2_acquisitioncommand(m_precapture), 0))
		return check_iidc2lasterror(ZELOERR_FAILWRITECAMERA);
	return r;
}

int viewvexor2coax::idle()
{
	const int r = viewvexor2iidc2::idle();
	if (r < 0)
		return r;
	// The camera wants a pause after stopping, whether or not the stop
	// was taken.
	m_iidc2->acquisitioncommand(2, 0);
	if (m_idlewait > 0)
		clock().sleep(m_idlewait);
	return 1;
}

int viewvexor2coax::get_cameraoutput_type(streamtype &st, int)
{
	uint32_t kind = vexor2_streamkind(cached_pixelformat(), (m_coaxflags & COAXFLAG_CONTAINER16) != 0);
	unsigned int format = 1;
	if (m_iidc2 == nullptr || !m_iidc2->getimageformat(format))
		format = 1;
	if (kind != 0 && format != 1)
		kind += 0x40000000;
	st = streamtype((streamtype_value)kind);
	return 1;
}

/*
 * Frame buffers: the K40071 camera's frames go straight into the frame
 * buffers when the grabber can take attached buffers and the application
 * has not attached its own; with a forced extra primary buffer only a
 * recording (or a caller asking for a given frame) skips that buffer.
 */

int viewvexor2coax::is_necessary_alloc_direct(int a)
{
	if (!vexor2_modelmatch("K40071-*", m_model) || (m_captureoption & 0x02))
		return 0;
	if (a == 0 && (m_coaxflags & COAXFLAG_EXTRAPRIMARY) && !is_enable_hrec())
		return 0;
	return m_grabber != nullptr && m_grabber->is_support_attachbuffer() ? 1 : 0;
}

/*
 * Host-time stamps.
 */

int viewvexor2coax::attachbuffer(void **frames, int count, int option)
{
	const int r = viewvexor2iidc2::attachbuffer(frames, count, option);
	if (r >= 0 && m_footerbytes <= 0 && m_timestamp != nullptr)
		m_timestamp->set_stamptype(STAMPTYPE_HOST);
	return r;
}

int viewvexor2coax::releasebuffer()
{
	return viewvexor2iidc2::releasebuffer();
}

int viewvexor2coax::reset_stamp()
{
	return viewvexor2iidc2::reset_stamp();
}

int viewvexor2coax::get_timestamp_timing(int &timing)
{
	if (get_sensormode() == 1)
		return viewvexor2iidc2::get_timestamp_timing(timing);
	timing = 1;
	return 1;
}

int viewvexor2coax::on_vvalidbegin(int index)
{
	// The frame's buffer takes the host time held here.
	if (m_timestamp != nullptr && m_timestamp->get_stamptype() == STAMPTYPE_HOST &&
	    m_timestamp->get_stamp_timing() == 8)
		hold_framevalid_stamp();
	return viewvexor2iidc2::on_vvalidbegin(index);
}

int viewvexor2coax::on_vvalidend(int index)
{
	if (m_timestamp != nullptr && m_timestamp->get_stamptype() == STAMPTYPE_HOST &&
	    m_timestamp->get_stamp_timing() == 1)
		hold_framevalid_stamp();
	return viewvexor2iidc2::on_vvalidend(index);
}

/*
 * Direct IO.
 */

int viewvexor2coax::is_support_directio_highoffset()
{
	return (m_coaxflags & COAXFLAG_DIRECTIOHIGHOFFSET) ? 1 : 0;
}

int viewvexor2coax::getvalue_capability_directio_size(int &a, int &b, int &c)
{
	if (!is_support_directio_highoffset())
		return 0;
	a = 4;
	b = 128;
	c = 4;
	return 1;
}

int viewvexor2coax::devsetdata_directio(void *rec, int bytes)
{
	const int r = viewvexor2iidc2::devsetdata_directio(rec, bytes);
	return r < 0 ? r : vexor2_directio(m_grabber, rec, 1, ZELOERR_NOTIMPLEMENT);
}

int viewvexor2coax::devgetdata_directio(void *rec, int bytes)
{
	const int r = viewvexor2iidc2::devgetdata_directio(rec, bytes);
	return r < 0 ? r : vexor2_directio(m_grabber, rec, 0, ZELOERR_NOTIMPLEMENT);
}

int viewvexor2coax::setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode)
{
	// No 1394 register blocks on this camera.
	return viewvexor2iidc2::setgetparam(block, bytes, mode);
}

/*
 * Output data: the bit depth picks the pixel format.
 */

int viewvexor2coax::update_properties_outputdatamode(int values, int capabilities)
{
	return viewvexor2iidc2::update_properties_outputdatamode(values, capabilities);
}

int viewvexor2coax::set_propertyvalue_outputdatamode(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const double old = prop->get_value(0);
	prop->set_value(value, 0, 1);
	const auto refuse = [&](int code) {
		prop->set_value(old, 0, 1);
		return code;
	};
	switch (prop->get_id()) {
	case ZELO_IDPROP_BITPERCHANNEL: {
		const int bits = (int)value;
		const unsigned int format = bits == 8 ? 1 : bits == 12 ? 3 : bits == 16 ? 4 : 0;
		if (format == 0)
			return refuse(ZELOERR_INVALIDPARAM);
		if (!m_iidc2->setpixelformat(format))
			return refuse(ZELOERR_FAILWRITECAMERA);
		for (int i = 0; i < FORMATS; i++)
			m_formats[i][REC_BITS] = bits;
		mark_pending(BITDEPTH_REFRESH);
		return 1;
	}
	case ZELO_IDPROP_COLORTYPE:
		return refuse(ZELOERR_NOTIMPLEMENT);
	default: {
		const int r = viewvexor2iidc2::set_propertyvalue_outputdatamode(prop, value);
		return r < 0 ? refuse(r) : r;
	}
	}
}
