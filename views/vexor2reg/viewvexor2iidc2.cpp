/*
 * viewvexor2iidc2: the register map's life and the line and frame timing
 * of the gen-2 register views.
 */
#include "viewvexor2iidc2.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloapi4.h"

// No register map exists until preinitialize; the state word 0x1000001 is the normal kind (bits 24
// and up) with progress 1, armed.
viewvexor2iidc2::viewvexor2iidc2()
	: m_iidc2(nullptr), m_calibstate(0x1000001), m_correctionwason(false), m_rtgcreadable(false), m_calibfinished(0)
{
	clear_camera_regparam(m_settings);
}

viewvexor2iidc2::~viewvexor2iidc2()
{
	/* The polling threads read the camera through m_iidc2: they end first. */
	stop_calibstatus_thread();
	delete m_iidc2;
	m_iidc2 = nullptr;
}

int viewvexor2iidc2::preinitialize(int)
{
	if (m_grabber == nullptr)
		return 0;
	// A repeated call replaces the map, so pointers taken earlier from registermap() become
	// invalid. Without a grabber the old map stays.
	delete m_iidc2;
	// Made here and not in the constructor because is_proc_bigendian is virtual: during
	// construction a derived view's answer would not be used.
	m_iidc2 = new myIIDC2(m_grabber, is_proc_bigendian() ? 1 : 0);
	return 1;
}

// A null answer covers both a missing and an unreadable property, so callers need a single test.
zelo_property *viewvexor2iidc2::readable_prop(int id) const
{
	zelo_property *p = const_cast<viewvexor2iidc2 *>(this)->work_property(id);
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) ? p : nullptr;
}

/*
 * Frame interval: a bundle of lines in line and TDI modes.
 */

bool viewvexor2iidc2::get_frameinterval_range(double &min, double &max, double &step)
{
	if (m_iidc2 == nullptr)
		return false;
	if (is_sensormode_line() || is_sensormode_tdi()) {
		zelo_property *bundle = readable_prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
		double lmin, lmax, lstep;
		if (bundle == nullptr || !get_lineinterval_range(lmin, lmax, lstep))
			return false;
		double bmin = bundle->get_valuemin(), bmax = bundle->get_valuemax();
		// Averaging multiplies the lines of a frame, and counts as 1 when it cannot be read. A
		// bundle of 1 to 1000 lines, averaging 2 and line intervals of 10 to 50 give 20 to 100000.
		if (zelo_property *averaging = readable_prop(ZELO_IDPROP_LINEAVERAGING)) {
			bmin *= averaging->get_value(0);
			bmax *= averaging->get_value(0);
		}
		min = bmin * lmin;
		max = bmax * lmax;
		step = lstep;
		return true;
	}
	double def;
	return m_iidc2->getsupportframeinterval(min, max, step, def);
}

bool viewvexor2iidc2::get_frameinterval(double &value) const
{
	if (m_iidc2 == nullptr)
		return false;
	viewvexor2iidc2 *self = const_cast<viewvexor2iidc2 *>(this);
	if (self->is_sensormode_line() || self->is_sensormode_tdi()) {
		zelo_property *bundle = readable_prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
		double interval;
		if (bundle == nullptr || !get_lineinterval(interval))
			return false;
		// The height is cut to whole lines before averaging is applied: 100 lines, averaging 4 and
		// a line interval of 10 give 4000.
		double lines = (double)(long long)bundle->get_value(0);
		if (zelo_property *averaging = readable_prop(ZELO_IDPROP_LINEAVERAGING))
			lines *= averaging->get_value(0);
		value = lines * interval;
		return true;
	}
	return m_iidc2->getframeinterval(value);
}

/*
 * Line rate, interval and speed: the register map's, the default dropped.
 */

#define VEXOR2_LINETRIO(name)                                                              \
	bool viewvexor2iidc2::get_##name##_range(double &min, double &max, double &step) const \
	{                                                                                  \
		double def;                                                                \
		return m_iidc2 != nullptr && m_iidc2->getsupport##name(min, max, step, def);        \
	}                                                                                  \
	bool viewvexor2iidc2::get_##name(double &value) const                              \
	{                                                                                  \
		double v;                                                                  \
		if (m_iidc2 == nullptr || !m_iidc2->get##name(v))                          \
			return false;                                                      \
		value = v;                                                                 \
		return true;                                                               \
	}                                                                                  \
	bool viewvexor2iidc2::set_##name(double value)                                     \
	{                                                                                  \
		return m_iidc2 != nullptr && m_iidc2->set##name(value);                    \
	}

// The argument is pasted into names on both sides: linerate defines get_linerate_range,
// get_linerate and set_linerate over the register map's getsupportlinerate, getlinerate and
// setlinerate, so it must match those names exactly. Before preinitialize all three answer false,
// and a failed get leaves value as it was.
VEXOR2_LINETRIO(linerate)
VEXOR2_LINETRIO(lineinterval)
VEXOR2_LINETRIO(linespeed)
