// The property groups of the IIDC2 register views whose behaviour is still
// to come (sensor mode, trigger, output trigger, master pulse, readout
// area, sequential trigger, synchronous timing, image information): a refresh does nothing
// and a write answers "Not implemented!". Capture meanwhile uses the whole
// sensor as the camera's IMAGE SIZE rectangle gives it, in the pixel format
// read at open, and the view's sub-array as its properties stand.
#include "viewiidc2common.h"

#include "grabbase3.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

void viewiidc2common::update_properties_stampinfo(int values, int attributes)
{
	zelo_property *format = prop(ZELO_IDPROP_IMAGEFOOTERFORMAT);
	unsigned int mask = 0;
	if (attributes && format != nullptr && m_iidc2 != nullptr && m_iidc2->getsupportfooterformat(mask)) {
		array_long list;
		if (mask & (m_usbview ? 0x40000001u : 0x1u))
			list.append(1);
		if (mask & 0x2)
			list.append(3);
		if (m_usbview && (mask & 0x80000000u))
			list.append(31);
		format->set_attribute(0x14000);
		format->reset_support();
		format->support_modearray(list);
	}
	unsigned int code = 0;
	if (values && readable(format) && m_iidc2 != nullptr && m_iidc2->getfooterformat(code))
		format->set_value(code == 2 ? 3 : m_usbview && code == 31 ? 31 : 1, 0, 1);

	// Who stamps the frames: the camera when its footer carries the
	// stamp, else the module. The USB3 view decides only the stamps its
	// footer names.
	const struct {
		int id;
		uint32_t footerbit;
	} producers[] = {
		{ ZELO_IDPROP_TIMESTAMPPRODUCER, 0x1 },
		{ ZELO_IDPROP_FRAMESTAMPPRODUCER, 0x2 },
	};
	const int userfpga = m_usbview ? is_support_auxdata() : m_modelkind == 5;
	for (const auto &row : producers) {
		zelo_property *p = prop(row.id);
		if (p == nullptr || (m_usbview && !(m_footerinq & row.footerbit)))
			continue;
		if (attributes) {
			const int producer = (m_footerinq & row.footerbit) ? (userfpga ? 6 : 5) : 2;
			p->set_attribute(0x10000);
			p->reset_support();
			p->support_mode(producer);
		}
		if (values && readable(p))
			p->set_value(p->get_valuemin(), 0, 1);
	}
	zelo_property *stamp = prop(ZELO_IDPROP_IMAGECAMERASTAMP);
	double min = 0, max = 0, step = 0, def = 0;
	if (attributes && stamp != nullptr && (m_footerinq & 0x4) && m_iidc2 != nullptr &&
	    m_iidc2->getsupportcamerastamp(min, max, step, def)) {
		stamp->set_attribute(0x230000);
		stamp->set_attribute_readylocked();
		stamp->support_range(min, max, 1);
		stamp->set_valuedefault(def);
	}
	double v = 0;
	if (values && readable(stamp) && m_iidc2 != nullptr && m_iidc2->getcamerastamp(v))
		stamp->set_value(v, 0, 1);
}

/*
 * Image-format setting records.
 */

void viewiidc2common::fill_imageformat_record(int index, int arrayofimagesize)
{
	if (index < 0 || index >= m_formatrecordcount || m_iidc2 == nullptr)
		return;
	double *record = m_formatrecords[index];
	unsigned int format = 0;
	if (m_iidc2->getpixelformat(format)) {
		record[0] = format == 1 ? 8 : format == 2 || format == 3 ? 12 : 16;
		record[1] = format == 1 ? 1 : format == 2 || format == 3 ? 3 : 2;
	}
	unsigned int h = 0, v = 0;
	if (m_iidc2->getbinning(h, v))
		record[2] = v == 2 || v == 4 || v == 8 ? v : 1;
	unsigned int x = 0, w = 0, y = 0, l = 0;
	bool rect;
	if (arrayofimagesize) {
		_RECTANGLE_VALUE r = {};
		rect = m_iidc2->getarrayofimagesize(&r, 0);
		x = r.offsetx, w = r.width, y = r.offsety, l = r.height;
	} else {
		rect = m_iidc2->getimagesize(x, w, y, l);
	}
	if (rect) {
		record[3] = x;
		record[4] = w;
		record[5] = y;
		record[6] = l;
	}
	record[7] = record[8] = record[9] = 1;
}
