// The image information of the IIDC2 register views: the stream type the
// camera sends, what one frame looks like and where it lies in the buffers
// (image, frame and buffer geometry with the appended footer and frame
// bundles), the pixel type, colour type and bits per channel with their
// writes, the frame geometry the view base allocates by, and the footer
// format and stamp producers.
#include "viewiidc2common.h"

#include "iidc2param.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc2common::get_cameraoutput_type(streamtype &st, int)
{
	unsigned int format = m_currentpixelformat;
	if (format == 0 && (m_iidc2 == nullptr || viewgrab::is_busy() || !m_iidc2->getpixelformat(format)))
		format = 4;
	uint32_t word;
	switch (format) {
	case 1: // mono 8
		word = 0x8;
		break;
	case 3: // packed mono 12
		word = 0x320C;
		break;
	case 2: // mono 12
		word = 0x30C;
		break;
	default: // mono 16, mono 14
		word = 0x310;
		break;
	}
	if (is_framebundlemode_on())
		word |= 0x70000000u;
	st = streamtype((streamtype_value)word);
	st.packedoutput = m_datatype == 4 ? 1 : 0;
	if (m_usbview && is_necessary_bidirection_imageprocess())
		st.readoutbidirection = 1;
	return 1;
}

int viewiidc2common::update_properties_imageinformation(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	update_frame_geometry();
	if (m_opening)
		update_properties_stampinfo(values, attributes);
	return 1;
}

int viewiidc2common::update_frame_geometry()
{
	GRABAREAUNIT unit;
	GRABAREA raw, user;
	get_grabareaunit(unit, 0, 0);
	if (get_grabarea(unit, raw, user) <= 0)
		return 0;
	const int footer = (int)m_footerbytes * (stream_is_bundle(raw.st) ? get_framebundle_number() : 1);
	set_dimension_param(raw.st, raw, user, footer);
	const VIEW_DIMENSION &d = get_dimension();
	const int bits = m_currentpixelformat == 1 ? 8 : 16;
	const struct {
		int id;
		double value;
	} geometry[] = {
		{ ZELO_IDPROP_IMAGEWIDTH, (double)d.user_width },
		{ ZELO_IDPROP_IMAGEHEIGHT, (double)d.user_height },
		{ ZELO_IDPROP_IMAGEROWBYTES, (double)d.image_rowbytes },
		{ ZELO_IDPROP_IMAGEFRAMEBYTES, (double)d.image_framebytes },
		{ ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0 },
		{ ZELO_IDPROP_FRAMEWIDTH, (double)d.user_width },
		{ ZELO_IDPROP_FRAMEHEIGHT, (double)d.user_height },
		{ ZELO_IDPROP_FRAMEROWBYTES, (double)d.frame_rowbytes },
		{ ZELO_IDPROP_FRAMEFRAMEBYTES, (double)d.frame_framebytes },
		{ ZELO_IDPROP_BUFFERROWBYTES, (double)d.buffer_rowbytes },
		{ ZELO_IDPROP_BUFFERFRAMEBYTES, (double)d.buffer_framebytes },
		{ ZELO_IDPROP_BUFFERTOPOFFSETBYTES, 0 },
		{ ZELO_IDPROP_IMAGEPIXELTYPE, bits == 8 ? 1.0 : 2.0 },
		{ ZELO_IDPROP_BITPERCHANNEL, (double)bits },
		{ 0, 0 },
	};
	for (int i = 0; geometry[i].id != 0; i++) {
		zelo_property *p = prop(geometry[i].id);
		if (p == nullptr)
			continue;
		p->add_attribute(ZPROP_ATTR_READABLE | 0x4000);
		p->support_range(geometry[i].value, geometry[i].value);
		p->set_value(geometry[i].value, 0, 1);
	}
	return 1;
}
