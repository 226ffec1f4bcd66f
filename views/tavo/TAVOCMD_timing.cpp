/*
 * TAVO_COMMAND: the queries the timing objects read beside the trigger and
 * binning state (output area, clipping, vertical dump), the ultra-shutter
 * counts in seconds and the exposure and readout answers that pass through
 * to the timing object.
 */
#include "TAVOCMD.h"

#include <math.h>

#include "timinginfo.h"
#include "timingmath.h"

int TAVO_COMMAND::get_output_cameraaddress(CAMERAADDRESS &area) const
{
	if (plain.cameraaddress_given < 0)
		return 0;
	if (plain.cameraaddress_given > 0)
		area = plain.cameraaddress;
	else
		area = CAMERAADDRESS{0, 0, sensorwidth, sensorheight};
	return 1;
}

int TAVO_COMMAND::is_minimum_exposure_clipped_by_framereadouttime() const
{
	if (!is_clip_by_readout_internal() && !is_clip_by_readout_external())
		return 0;
	if (is_triggersource_internal() || is_triggermode_start())
		return is_clip_by_readout_internal();
	return is_clip_by_readout_external();
}

int TAVO_COMMAND::is_minimum_exposuretime_vertical_dump() const
{
	switch (cameramodel) {
	case 57:
	case 58:
	case 59:
	case 63:
	case 114:
		return AMD.is_same('E') && EMD.is_same('L');
	default:
		return 0;
	}
}

int TAVO_COMMAND::get_ultra_shutter_offset(double &t) const
{
	t = uso_base;
	if (USO.is_readable())
		t += USO.get_value() * us_unit;
	return 1;
}

int TAVO_COMMAND::get_ultra_shutter_width(double &t) const
{
	t = usw_base;
	if (USW.is_readable())
		t += USW.get_value() * us_unit;
	return 1;
}

int TAVO_COMMAND::get_ultra_shutter_width_range(double &min, double &max, double &step) const
{
	int32_t lo = 0, hi = 0, st = 0;
	if (!USW.is_supported() || !USW.get_support_range(lo, hi, st)) {
		min = max = usw_base;
		step = 0;
		return 0;
	}
	if (usousw_limit)
		hi = timing_sat32((int64_t)usousw_limit - USO.get_value());
	min = lo * us_unit + usw_base;
	max = hi * us_unit + usw_base;
	step = st * us_unit;
	return 1;
}

int TAVO_COMMAND::get_ultra_shutter_width_default(double &t) const
{
	t = usw_base;
	if (USW.is_supported()) {
		int64_t d = USW.get_valuedefault();
		int64_t uso = USO.get_value();
		if (usousw_limit && d + uso > usousw_limit)
			d = usousw_limit - uso;
		t += (double)d * us_unit;
	}
	return 1;
}

int TAVO_COMMAND::exposuretime_to_usw(double t, int &count) const
{
	// Without a time unit no count stands for a time.
	if (!(us_unit > 0) || !isfinite(t))
		return 0;
	int64_t n = timing_count(ceil((t - usw_base) / us_unit));
	int32_t lo = 0, hi = 0, st = 0;
	if (USW.get_support_range(lo, hi, st))
		n = timing_clamp64(n, lo, hi);
	count = timing_sat32(n);
	return 1;
}

int TAVO_COMMAND::get_exposuretime(double &t) const
{
	if (!timinginfo) {
		t = 0;
		return 0;
	}
	if (is_fixed_exposure()) {
		t = triggerperiod;
		return 1;
	}
	return timinginfo->get_exposuretime(*this, t);
}

int TAVO_COMMAND::get_framereadouttime(double &t) const
{
	if (!(framereadouttime > 0))
		return 0;
	t = framereadouttime;
	return 1;
}

int TAVO_COMMAND::get_invalidexposureperiod(double &t) const
{
	if (!timinginfo)
		return 0;
	return timinginfo->get_invalidexposureperiod(*this, t);
}

int TAVO_COMMAND::set_triggerinterval(double t)
{
	triggerinterval = t;
	return 1;
}
