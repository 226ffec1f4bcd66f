// The timing figures the generic IIDC2 view computes for models whose
// registers do not report them: the sensor readout time from the lines the
// sensor reads, the invalid exposure period from its timing object, and the
// exposure timing it shows.
#include "viewiidc2.h"

#include "iidc2timinginfo.h"
#include "myIIDC2.h"
#include "property.h"

int viewiidc2::get_sensor_readouttime(double &seconds)
{
	int n;
	if ((m_modelkind & ~4) == 1) {
		int hb = 1, vb = 1, hmax = 0, vmax = 0, hpos = 0, vpos = 0, hsize = 0, vsize = 0;
		get_binning(hb, vb);
		get_hmax_vmax(hb, vb, hmax, vmax);
		property2subarrayparam(hpos, vpos, hsize, vsize);
		vmax *= vb;
		vpos *= vb;
		vsize *= vb;
		const int extra =
			!is_sensormode_kindof_lightsheet() && !is_subarraymode_actualon() && is_camera_freerun() ? 2 : 0;
		if (is_onecamera_multiview_mode() || is_sensormode_progressive()) {
			n = vsize;
		} else {
			// The sensor reads from its centre line outwards, both
			// halves at once: the longer half decides.
			const int centre = vmax / 2;
			if (vpos >= centre) {
				n = vsize;
			} else if (vpos + vsize > centre) {
				const int above = centre - vpos, below = vpos + vsize - centre;
				n = above > below ? above : below;
			} else {
				n = vsize;
			}
		}
		n += extra;
	} else if (m_modelkind == 2 || m_modelkind == 4 || m_modelkind == 6) {
		int hb = 1, vb = 1, hpos = 0, vpos = 0, hsize = 0, vsize = 0;
		get_binning(hb, vb);
		property2subarrayparam(hpos, vpos, hsize, vsize);
		n = vsize * vb + 38;
	} else {
		return 0;
	}
	double line = 0;
	if (!get_frame_lineinterval(line))
		return 0;
	seconds = n * line;
	return 1;
}

int viewiidc2::get_invalidexposureperiod(double &seconds)
{
	if (m_timing == nullptr)
		return 0;
	double t = 0;
	int n = 0;
	if ((m_modelkind & ~4) == 1) {
		if (!get_acutalframereadouttime(t))
			t = 0;
		n = m_externalsyncnumber;
	} else if (m_modelkind == 2 || m_modelkind == 4 || m_modelkind == 6) {
		if (!get_frameinterval(t))
			t = 0;
	} else {
		return 0;
	}
	seconds = m_timing->get_invalidexposureperiod(m_workprop, t, n);
	if (is_sensormode_kindof_lightsheet()) {
		double dmin = 0, dmax = 0, dstep = 0, ddef = 0, pulses = 0, line = 0;
		if (m_iidc2->getsupportoutputprehsync_delaynumber(dmin, dmax, dstep, ddef) &&
		    m_iidc2->getoutputprehsync_pulsenumber(pulses) && get_frame_lineinterval(line) && pulses > dmin)
			seconds = line * (pulses + 1);
	}
	return 1;
}

int viewiidc2::get_exposuretiming()
{
	switch (m_modelkind) {
	case 2:
	case 4:
	case 6:
		return is_camera_freerun() ? 2 : 1;
	case 3:
	case 8:
		return 4;
	case 1:
	case 5: {
		zelo_property *global = prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE);
		if (!readable(global))
			return 4;
		return global->get_value(0) == 5 ? 1 : 4;
	}
	default:
		return 0;
	}
}

int viewiidc2::get_exposuretiming_range()
{
	switch (m_modelkind) {
	case 2:
	case 4:
	case 6:
		return 3;
	case 3:
	case 8:
		return 4;
	case 1:
	case 5: {
		zelo_property *global = prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE);
		return readable(global) && global->is_support(5) ? 5 : 4;
	}
	default:
		return 0;
	}
}
