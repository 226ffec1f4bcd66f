/*
 * Acts as a complete camera view whose frame geometry is settled once, in initialize, and then
 * repeated consistently in the dimension record, the image properties and the grab area.
 * initialize must therefore succeed before the geometry is asked for. Property writes go through
 * the base view first and are then stored as given. The remaining overrides are constant replies:
 * success where there is nothing to do, or not supported for features this camera lacks.
 */
#include "e2eview.h"

#include "framebuffer.h"
#include "grabbase3.h"
#include "properties.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Values of PRIMARY BUFFER MODE.
enum { PRIMARYBUFFERMODE_AUTO = 1, PRIMARYBUFFERMODE_DIRECT = 2 };

} // namespace

// Byte offsets worked out for a frame 64 pixels wide: a row is 128 bytes, so the third starts at
// 256 and its middle is 320. They do not follow the width; with 256-byte rows, 320 falls in the
// second row.
const int e2eview::MARKER_OFFSETS[2] = { 0, 2 * 128 + 64 };

e2eview::e2eview() : m_width(0), m_height(0), m_markers(0)
{
}

e2eview::e2eview(int markers) : m_width(0), m_height(0), m_markers(markers)
{
}

e2eview::e2eview(int markers, int width, int height) : m_width(width), m_height(height), m_markers(markers)
{
}

int e2eview::get_stamptype()
{
	return is_support_grabtimestamp() ? 2 : 1;
}

int e2eview::is_necessary_replace_marker(int)
{
	return m_markers;
}

// Answers 0 without touching the frame buffer when markers are off, in step with
// is_necessary_replace_marker, which reports the same member.
int e2eview::prepare_replace_marker(framebuffer *fb)
{
	if (fb == nullptr || !m_markers)
		return 0;
	MARKERINFO markers[2] = { { 8, MARKER_OFFSETS[0] }, { 8, MARKER_OFFSETS[1] } };
	return fb->enable_replace_firstdata_in_frame(markers, 2);
}

int e2eview::initialize(grabbase3 *grabber, grabbase3 *second)
{
	const int r = viewgrab::initialize(grabber, second);
	if (r <= 0)
		return r;
	// The camera's identity as the grabber knows it (what a family view
	// reads from its camera).
	const int ids[4][2] = { { ZELO_IDSTR_BUS, IDSTR_BUS }, { ZELO_IDSTR_CAMERAID, IDSTR_CAMERAID },
				{ ZELO_IDSTR_MODEL, IDSTR_MODEL }, { ZELO_IDSTR_CAMERAVERSION, IDSTR_CAMERAVERSION } };
	for (int i = 0; i < 4; i++) {
		// An identification text the grabber does not give leaves its entry as the base class set
		// it.
		if (grabber->getstring(ids[i][0], m_ids[i], (int)sizeof(m_ids[i])) > 0)
			m_idstr[ids[i][1]] = m_ids[i];
	}
	// A size counts only when both parts are positive: a given 640 by 0 is dropped whole and the
	// grabber asked instead. The area starts zeroed, so a grabber that fills in nothing leads to
	// 64 by 8.
	if (m_width <= 0 || m_height <= 0) {
		GRABAREA area = {};
		grabber->inquiry_grabarea(area);
		m_width = area.width > 0 ? area.width : 64;
		m_height = area.height > 0 ? area.height : 8;
	}

	// Two bytes a pixel and no padding, so 64 by 8 gives 128 bytes a row and 1024 a frame. The
	// user, image, buffer and raw sizes are all equal, which means that a frame needs no cropping
	// or repacking between the stages.
	m_dimension.user_width = m_width;
	m_dimension.user_height = m_height;
	m_dimension.user_rowbytes = m_width * 2;
	m_dimension.user_framebytes = m_width * 2 * m_height;
	m_dimension.image_rowbytes = m_dimension.user_rowbytes;
	m_dimension.image_framebytes = m_dimension.user_framebytes;
	m_dimension.buffer_rowbytes = m_dimension.user_rowbytes;
	m_dimension.buffer_framebytes = m_dimension.user_framebytes;
	m_dimension.raw_width = m_width;
	m_dimension.raw_height = m_height;
	m_dimension.raw_rowbytes = m_dimension.user_rowbytes;
	m_dimension.raw_framebytes = m_dimension.user_framebytes;
	m_dimension.views_per_frame = 1;

	// The image size entries have equal minimum and maximum and are read-only, since the geometry
	// is fixed from here on. Of this table only the exposure time can be written.
	struct {
		int id;
		double value;
		double min, max, step;
		uint32_t attribute;
	} const exposed[] = {
		{ ZELO_IDPROP_EXPOSURETIME, 0.01, 0.001, 10, 0.001, ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE },
		{ ZELO_IDPROP_TRANSFERINFOLOSTCOUNT, 0, 0, 0x7FFFFFFF, 1, ZPROP_ATTR_READABLE },
		{ ZELO_IDPROP_IMAGEWIDTH, (double)m_width, (double)m_width, (double)m_width, 1, ZPROP_ATTR_READABLE },
		{ ZELO_IDPROP_IMAGEHEIGHT, (double)m_height, (double)m_height, (double)m_height, 1, ZPROP_ATTR_READABLE },
		{ ZELO_IDPROP_IMAGEROWBYTES, m_width * 2.0, m_width * 2.0, m_width * 2.0, 1, ZPROP_ATTR_READABLE },
		{ ZELO_IDPROP_IMAGEFRAMEBYTES, m_width * 2.0 * m_height, m_width * 2.0 * m_height,
		  m_width * 2.0 * m_height, 1, ZPROP_ATTR_READABLE },
	};
	for (const auto &e : exposed) {
		zelo_property *p = work_property(e.id);
		// A property the base view has no entry for is skipped, not treated as a failure.
		if (p == nullptr)
			continue;
		p->add_attribute(e.attribute | ZPROP_ATTR_EFFECTIVE);
		p->support_range(e.min, e.max, e.step);
		p->set_value(e.value, 0, 1);
	}

	// As a family whose grabber can take the device's frames: AUTO copies
	// each frame from the grabber's buffers, DIRECT lets the grabber write
	// into the device's frames. Fixed while buffers are allocated.
	zelo_property *primary = work_property(ZELO_IDPROP_PRIMARYBUFFERMODE);
	if (primary != nullptr) {
		static const int modes[] = { PRIMARYBUFFERMODE_AUTO, PRIMARYBUFFERMODE_DIRECT };
		primary->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE | ZPROP_ATTR_EFFECTIVE);
		primary->set_attribute_readylocked();
		primary->support_modearray(modes, 2);
		primary->set_value(PRIMARYBUFFERMODE_AUTO, 0, 1);
	}
	return 1;
}

// Must name the same stream type as get_grabarea, or the output and the grabbed area would
// disagree.
int e2eview::get_cameraoutput_type(streamtype &st, int)
{
	st = streamtype((streamtype_value)16);
	return 1;
}

// The binning arguments are ignored; the grabber's own unit applies throughout.
int e2eview::get_grabareaunit(GRABAREAUNIT &unit, int, int)
{
	return m_grabber->inquiry_grabareaunit(unit);
}

// The unit is ignored because the area cannot be changed, and raw and user come out identical.
int e2eview::get_grabarea(const GRABAREAUNIT &, GRABAREA &raw, GRABAREA &user)
{
	raw = GRABAREA();
	raw.width = m_width;
	raw.height = m_height;
	raw.st = streamtype((streamtype_value)16);
	user = raw;
	return 1;
}

int e2eview::on_set_propertyvalue(zelo_property *prop, int id, double value)
{
	// The base view goes first so that it can refuse the write; a negative answer leaves the
	// stored value alone.
	const int r = viewgrab::on_set_propertyvalue(prop, id, value);
	if (r < 0)
		return r;
	// The low four bits of the id select the element to store, so an id ending in hexadecimal 3
	// sets element 3, while initialize sets element 0.
	prop->set_value(value, id & 0xF);
	return 1;
}

int e2eview::bufrecord()
{
	return ZELOERR_NOTSUPPORT;
}

int e2eview::wait_until_recover_trigger()
{
	return 1;
}

double e2eview::get_estimated_bufferfilled()
{
	return 0;
}

int e2eview::setvalue_scanspeed(int)
{
	return ZELOERR_NOTSUPPORT;
}

int e2eview::update_capabilities()
{
	return 1;
}

// There is no camera to read back from, so the stored value stands as the current one.
int e2eview::on_inquire_propertyvalue(zelo_property *, int)
{
	return 1;
}

int e2eview::get_subarray_areaunit(GRABAREAUNIT &, int &, int &)
{
	return ZELOERR_NOTSUPPORT;
}

int e2eview::reconfirm_support_streamtype(int)
{
	return 1;
}

int e2eview::is_enable_bufproctype(int)
{
	return 0;
}

// Answers 0 and leaves all four outputs unset, so a caller must check the answer before using
// them. The recording test view overrides this to supply a kernel.
int e2eview::get_highcontrast_param(int &, double *&, int &, int &)
{
	return 0;
}

int e2eview::do_rec_bufframe(int)
{
	return ZELOERR_NOTSUPPORT;
}
