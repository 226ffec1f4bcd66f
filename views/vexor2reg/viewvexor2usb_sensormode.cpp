/*
 * viewvexor2usb: the sensor-mode group: the sensor mode the camera's image
 * format gives (the USB view cannot change it), the line bundle height
 * (the image height register), the readout direction and the multi-line
 * sensor's readout mode, top line and height.
 */
#include "viewvexor2usb.h"

#include "iidc2reg.h"
#include "myIIDC2.h"
#include "vexor2props.h"
#include "vexor2regmodels.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	AREA = 1,
	LINE = 3,
	TDI = 4,
	// Groups a bundle height write asks to refresh: synchronous timing,
	// image information, readout area, trigger.
	BUNDLE_REFRESH = 0x30402,
};

} // namespace

// Maps the camera's format code to a SENSOR MODE value: 5 gives LINE (3), 6 gives TDI (4), and any
// other code, such as the fallback 1 used below, gives AREA (1). In the camera's support mask,
// code n sits at bit n-1, which is why 0x10 stands for LINE and 0x20 for TDI.
int vexor2_sensormode_of_imageformat(unsigned int code)
{
	return code == 5 ? LINE : code == 6 ? TDI : AREA;
}

// Offers what the camera supports first and stores values second, so that the readable() checks of
// the values part see the attributes set in the same call. The mode, direction and bundle lists
// and values wait for a full update, while the multi-line top and height are redone on each call
// with the matching flag. A failed camera read skips its own property, and the method still
// returns 1.
int viewvexor2usb::update_properties_sensormode(int values, int capabilities)
{
	if (!values && !capabilities)
		return 1;
	const bool full = is_full_update() != 0;
	zelo_property *mode = vexor2_property(ZELO_IDPROP_SENSORMODE);
	zelo_property *bundle = vexor2_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	zelo_property *direction = vexor2_property(ZELO_IDPROP_READOUTDIRECTION);
	zelo_property *mlmode = vexor2_property(ZELO_IDPROP_MULTILINESENSORREADOUTMODE);
	zelo_property *mltop = vexor2_property(ZELO_IDPROP_MULTILINESENSORTOP);
	zelo_property *mlheight = vexor2_property(ZELO_IDPROP_MULTILINESENSORHEIGHT);
	_RECTANGLE_INQ inq;
	const bool sizes = m_iidc2->getsupportimagesize(&inq);

	if (capabilities && full) {
		unsigned int mask = 0;
		array_long list;
		// A failed query counts as a camera with the area format only. The count check further
		// down covers a mask that has none of the known bits, so the mode list is not left empty.
		if (!m_iidc2->getsupportimageformat(mask))
			mask = 0x1;
		if (mask & 0x1)
			list.append(AREA);
		if (mask & 0x10)
			list.append(LINE);
		if (mask & 0x20)
			list.append(TDI);
		if (list.count() == 0)
			list.append(AREA);
		offer(mode, list);
		if (m_iidc2->getsupportmultilinesensorreadoutmode(mask)) {
			array_long ml;
			if (mask & 0x1)
				ml.append(1);
			if (mask & 0x2)
				ml.append(2);
			offer(mlmode, ml);
		}
		if (m_iidc2->getsupportreadoutdirection(mask)) {
			array_long dirs;
			if (mask & 0x1)
				dirs.append(1);
			if (mask & 0x2)
				dirs.append(2);
			offer(direction, dirs);
		}
		// Relies on the mode list offered above, since is_support() answers from it. The inquiry
		// holds the step before the maximum, hence the index order 7, 9, 8 for minimum, maximum
		// and step.
		if (mode != nullptr && bundle != nullptr && (mode->is_support(LINE) || mode->is_support(TDI)) && sizes) {
			bundle->set_attribute(ATTR_READWRITE);
			bundle->set_attribute_readylocked();
			bundle->support_longrange((int)inq.value[7], (int)inq.value[9], (int)inq.value[8]);
			bundle->set_effective(is_linemode());
		}
	}
	// Not tied to a full update, because the heights offered below depend on the current binning.
	if (capabilities && readable(mlmode)) {
		unsigned int dims = 0;
		double min, max, step, def;
		// A camera that reports the top position as an array gets one read-only channel per
		// element. Otherwise the single top position is offered, writable if its range has room to
		// move.
		if (mltop != nullptr && m_iidc2->getnumberofdimension_arrayofmultilinesensortop(dims)) {
			unsigned int count = 1;
			if (!m_iidc2->getnumberofelements_arrayofmultilinesensortop(count, 0) || count == 0)
				count = 1;
			mltop->set_attribute(ATTR_READONLY);
			mltop->support_channel((int)count);
			mltop->set_attribute_readylocked();
			if (m_iidc2->getsupportarrayofmultilinesensortop(min, max, step, def, 0)) {
				mltop->support_range(min, max, step);
				mltop->set_valuedefault(def);
			}
		} else if (mltop != nullptr && m_iidc2->getsupportmultilinesensortop(min, max, step, def)) {
			// A range with one value, or with no step, is offered read-only with step 1, so a step
			// of 0 does not reach support_range().
			if (min == max || step == 0) {
				mltop->set_attribute(ATTR_READONLY);
				mltop->support_range(min, max, 1);
			} else {
				mltop->set_attribute(ATTR_READWRITE);
				mltop->support_range(min, max, step);
				mltop->set_valuedefault((double)(long long)def);
			}
			mltop->set_attribute_readylocked();
		}
		// Heights are listed only if the camera does not report them as an array. The step must be
		// at least 1, because it divides the limits and would become 0 as an integer if it were
		// smaller.
		if (mlheight != nullptr && !m_iidc2->getnumberofdimension_arrayofmultilinesensorheight(dims) &&
		    m_iidc2->getsupportmultilinesensorheight(min, max, step, def) && step >= 1) {
			const int istep = (int)step;
			// The table m_multiline is compared in units of the step. With min 4, max 100 and step
			// 4 the limits are 1 and 25, and a table entry of 8 is offered as height 32.
			const int lo = (int)(min / step), hi = (int)(max / step);
			const bool binned = is_property_readable(ZELO_IDPROP_BINNING);
			const int binning = (int)property_value(ZELO_IDPROP_BINNING, 1);
			array_long heights;
			for (int i = 0; i < m_multilinecount; i++) {
				const int h = (int)m_multiline[i];
				// With readable binning, only heights it divides evenly stay: binning 2 keeps 6
				// and drops 5. The test for binning <= 0 has to come first, as it keeps the modulo
				// from dividing by zero.
				if (binned && (binning <= 0 || h % binning != 0))
					continue;
				if (h >= lo && h <= hi)
					heights.append(h * istep);
			}
			offer(mlheight, heights);
		}
	}

	if (values && full) {
		unsigned int code = 1;
		if (!m_iidc2->getimageformat(code))
			code = 1;
		update_property_value(mode, 0, vexor2_sensormode_of_imageformat(code));
		if (m_iidc2->getreadoutdirection(code))
			update_property_value(direction, 0, code == 2 ? 2 : 1);
		unsigned int x, w, y, h;
		if (readable(bundle) && m_iidc2->getimagesize(x, w, y, h)) {
			// The bundle height is read back as the image height, and that height also becomes the
			// property's default.
			update_property_value(bundle, 0, h);
			bundle->set_valuedefault(h);
		}
	}
	// Outside the full block, so a partial values refresh also brings the effective flag up to
	// date.
	if (values && readable(bundle))
		bundle->set_effective(is_linemode());
	if (values && readable(mlmode)) {
		unsigned int code = 0;
		if (m_iidc2->getmultilinesensorreadoutmode(code))
			update_property_value(mlmode, 0, code == 2 ? 2 : 1);
		double v = 0;
		if (readable(mltop)) {
			if (mltop->is_channel_supported()) {
				// Array elements count from 0 but property channels from 1, so element 0 goes to
				// channel 1. An element that cannot be read leaves its channel as it was.
				for (unsigned int ch = 0; ch < 2; ch++) {
					unsigned int index[2] = { ch, 0 };
					if (m_iidc2->getarrayofmultilinesensortop(v, index, 2))
						update_property_value(mltop, (int)ch + 1, v);
				}
			} else if (m_iidc2->getmultilinesensortop(v)) {
				update_property_value(mltop, 0, v);
			}
		}
		if (readable(mlheight) && m_iidc2->getmultilinesensorheight(v))
			update_property_value(mlheight, 0, v);
	}
	return 1;
}

// Stores the new value first and then writes the camera; each failing case goes through refuse(),
// which puts the old value back and passes the error on. A successful write marks the groups that
// have to be refreshed.
int viewvexor2usb::set_propertyvalue_sensormode(zelo_property *prop, double value)
{
	if (prop == nullptr || !prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const double old = (double)(long long)prop->get_value(0);
	// Setting the value already held succeeds without a camera write, unless the property carries
	// the resend flag. This also means that asking for the current sensor mode returns 1 and does
	// not reach the refusal below.
	if (value == old && !(prop->get_attribute2() & ZPROP_ATTR2_RESENDCOMMAND))
		return 1;
	prop->set_value(value, 0, 1);
	const auto refuse = [&](int code) {
		prop->set_value(old, 0, 1);
		return code;
	};
	const int v = (int)value;
	switch (prop->get_id()) {
	case ZELO_IDPROP_SENSORMODE:
		// The camera's image format is not the USB view's to change.
		return refuse(ZELOERR_INVALIDVALUE);
	case ZELO_IDPROP_MULTILINESENSORREADOUTMODE:
		if ((v != 1 && v != 2) || !m_iidc2->setmultilinesensorreadoutmode((unsigned)v))
			return refuse(ZELOERR_INVALIDPARAM);
		mark_pending(0x1);
		return 1;
	case ZELO_IDPROP_MULTILINESENSORTOP:
		// The cast drops any fraction, so 12.7 is written as 12.
		if (!m_iidc2->setmultilinesensortop((double)(uint32_t)value))
			return refuse(ZELOERR_INVALIDVALUE);
		mark_pending(0x1);
		return 1;
	case ZELO_IDPROP_MULTILINESENSORHEIGHT:
		if (!m_iidc2->setmultilinesensorheight((double)(uint32_t)value))
			return refuse(ZELOERR_INVALIDVALUE);
		mark_pending(0x1);
		return 1;
	case ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT:
		if (!m_iidc2->setlinebundleheight((unsigned)v))
			return refuse(ZELOERR_INVALIDVALUE);
		mark_pending(BUNDLE_REFRESH);
		return 1;
	case ZELO_IDPROP_READOUTDIRECTION:
		if ((v != 1 && v != 2) || !m_iidc2->setreadoutdirection((unsigned)v))
			return refuse(ZELOERR_INVALIDVALUE);
		// Without this flag the direction is still written, but the readout area and the output
		// orientation are left alone.
		if (m_flags & VEXOR2USB_FLAG_READOUTDIRECTION) {
			// The output mirrors with the readout.
			reflect_propertyvalue_readoutarea();
			store_property(ZELO_IDPROP_OUTPUTDATAORIENTATION, v == 2 ? 2 : 1);
			mark_pending(0x20400);
		}
		mark_pending(0x3001);
		return 1;
	default:
		return refuse(ZELOERR_INVALIDPROPERTYID);
	}
}
