/*
 * The TAVO view's synchronous-timing group: how frames and lines are timed
 * (readout, cyclic trigger period, minimum trigger blanking and interval,
 * global exposure delay, exposure timing, invalid exposure period,
 * integration output) for applications that synchronise other equipment,
 * and the internal frame and line rates, frame skip and buffered lines,
 * which can also be written.
 */
#include "viewtavo.h"

#include <math.h>

#include "grabbase3.h"
#include "property.h"
#include "tavoproperty.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

enum : int {
	ATTR_READONLY = 0x14000,
	ATTR_WRITABLE = 0x34000,
	ATTR_RANGESHOWN = 0x414000,
	ATTR_ROUNDING = 0x814000,
	ATTR_ROUNDING_WRITABLE = 0x834000,
	ATTR_RECIPROCAL = 0xC14000,
	ATTR_RECIPROCAL_WRITABLE = 0xC34000,
	OUTPUTKIND_PROGRAMABLE = 3,	// OUTPUT TRIGGER KIND "PROGRAMABLE"
	OUTPUTSOURCE_HSYNC = 4,		// OUTPUT TRIGGER SOURCE "HSYNC"
};

/* "TIMING EXPOSURE" offered by the exposure timing rule; an empty row
 * ends, rule -1 is every other rule. */
const struct {
	int rule;
	int values[2];
} timingexposure_offers[] = {
	{ 3, { 1, 0 } },
	{ 4, { 5, 0 } },
	{ 5, { 2, 0 } },
	{ 6, { 2, 0 } },
	{ 13, { 2, 0 } },
	{ 7, { 3, 0 } },
	{ 10, { 3, 0 } },
	{ -1, { 1, 2 } },
};

void offer_count(zelo_property *p, const cmd_long &cmd, int preferred)
{
	const array_long *list = cmd.get_support_array();
	int32_t min = 0, max = 0, step = 0;
	p->set_attribute(ATTR_WRITABLE);
	if (list != nullptr) {
		p->support_modearray(*list);
	} else if (cmd.get_support_range(min, max, step)) {
		p->support_longrange(min, max, step > 0 ? step : 1);
	}
	if (preferred != 0 && cmd.is_support(preferred))
		p->set_valuedefault(preferred);
	else if (list != nullptr)
		p->set_valuedefault(cmd.get_valuedefault());
	else
		p->set_valuedefault(min);
}

void range(zelo_property *p, int attribute, double min, double max, double step = 0)
{
	if (p == nullptr)
		return;
	p->set_attribute(attribute);
	if (step > 0)
		p->support_range(min, max, step);
	else
		p->support_range(min, max);
}

} // namespace

int viewtavo::update_properties_synchronoustiming(const TAVO_COMMAND &, int values, int attributes)
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *readout = work_property(ZELO_IDPROP_TIMINGREADOUTTIME);
	zelo_property *cyclic = work_property(ZELO_IDPROP_TIMINGCYCLICTRIGGERPERIOD);
	zelo_property *blanking = work_property(ZELO_IDPROP_TIMINGMINTRIGGERBLANKING);
	zelo_property *mininterval = work_property(ZELO_IDPROP_TIMINGMINTRIGGERINTERVAL);
	zelo_property *globaldelay = work_property(ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY);
	zelo_property *timing = work_property(ZELO_IDPROP_TIMINGEXPOSURE);
	zelo_property *invalid = work_property(ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD);
	zelo_property *skip = work_property(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER);
	zelo_property *bufferlines = work_property(ZELO_IDPROP_TIMINGBUFFERINGLINENUMBER);
	zelo_property *integout = work_property(ZELO_IDPROP_TIMINGINTEGOUT);
	zelo_property *framerate = work_property(ZELO_IDPROP_INTERNALFRAMERATE);
	zelo_property *frameinterval = work_property(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	zelo_property *linerate = work_property(ZELO_IDPROP_INTERNALLINERATE);
	zelo_property *linespeed = work_property(ZELO_IDPROP_INTERNALLINESPEED);
	zelo_property *lineinterval = work_property(ZELO_IDPROP_INTERNALLINEINTERVAL);
	const bool linedata = t.is_linedataoutmode() != 0;
	const bool internal = t.is_triggersource_internal() != 0;
	const bool viewinternal = is_triggersource_internal() != 0;
	const bool linerated = t.is_internallinerate_supported() || t.is_internallinerate_use_grabber();
	const int model = t.cameramodel;
	const bool lightsheetmodel = (model == 99 || model == 102 || model == 115) && t.AMD.is_support('L');
	double w = 0, h = 0;
	const bool pixel = t.get_sensor_pixel_length(w, h) && h > 0;

	if (attributes) {
		if (t.FSN.is_supported() && skip != nullptr) {
			offer_count(skip, t.FSN, t.expo.default_frameskip);
			skip->set_effective(t.is_sensormode_area() && internal);
		}
		if (t.BLN.is_supported() && bufferlines != nullptr) {
			offer_count(bufferlines, t.BLN, 0);
			bufferlines->set_attribute_busylocked();
			bufferlines->set_effective(linedata);
		}
		zelo_property *source = work_property(ZELO_IDPROP_TRIGGERSOURCE);
		double capturemode = 1;
		const bool capturing = !read_property(ZELO_IDPROP_CAPTUREMODE, capturemode) || capturemode == 1;
		const bool external = source != nullptr && source->is_support(2) && !viewinternal && capturing;
		for (zelo_property *p : { readout, cyclic, blanking, mininterval })
			if (p != nullptr)
				p->set_attribute(ATTR_READONLY);
		if (readout != nullptr)
			readout->set_effective(!(linedata && !internal));
		if (cyclic != nullptr)
			cyclic->set_effective(external);
		if (mininterval != nullptr)
			mininterval->set_effective(external);
		if (blanking != nullptr)
			blanking->set_effective(external && !linedata);

		double r = 0;
		if (t.ATG.is_supported() && t.expo.globalexposure_kind == 1) {
			if (m_opening && get_framereadouttime(r) >= 0)
				range(globaldelay, ATTR_RANGESHOWN, 0, r);
		} else if (t.expo.globalexposure_kind == 2 || t.expo.globalexposure_kind == 3) {
			double min = 0, max = 0, step = 0;
			t.get_invalidexposurepreiod_range(min, max, step);
			get_framereadouttime(r);
			range(globaldelay, ATTR_RANGESHOWN, 0, max + r);
		}

		if (timing != nullptr) {
			int offered[2] = { 1, 2 }, n = 2;
			const int rule = t.exposuretiming;
			if (rule == 8) {
				n = t.expo.exposure_count_mode == 2 ? 2 : 1;
			} else if (rule == 9) {
				offered[0] = t.ASH.is_supported() && t.ASH.get_value() == 'G' ? 1 : 3;
				n = 1;
			} else {
				for (const auto &row : timingexposure_offers) {
					if (row.rule == rule || row.rule == -1) {
						offered[0] = row.values[0];
						offered[1] = row.values[1];
						n = row.values[1] != 0 ? 2 : 1;
						break;
					}
				}
			}
			timing->set_attribute(ATTR_READONLY);
			timing->support_modearray(offered, n);
		}

		if (!linerated) {
			double min = 0, max = 0, step = 0;
			if (t.get_frameinterval_range(min, max, step) && min > 0 && max > 0) {
				const char amd = t.AMD.get_value(), lsm = t.LSM.get_value();
				const bool writable = t.expo.frameinterval_by_exposure ||
						      (t.OPH.is_supported() && (amd == 'L' || amd == 'D') && (lsm == 'I' || lsm == 'S'));
				const int a = writable ? ATTR_ROUNDING_WRITABLE : ATTR_READONLY;
				range(framerate, a, 1 / max, 1 / min);
				range(frameinterval, a, min, max);
			}
		} else {
			double min = 0, max = 0, step = 0;
			if (t.get_lineinterval_range(min, max, step) && min > 0 && max > step) {
				const int a = is_triggeractive_edge() ? ATTR_RECIPROCAL : ATTR_RECIPROCAL_WRITABLE;
				const double ratestep = 1 / (max - step) - 1 / max;
				range(linerate, a, 1 / max, 1 / min, ratestep);
				if (pixel)
					range(linespeed, a, h / max, h / min, ratestep * h);
				zelo_property *bundle = work_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
				if (bundle != nullptr) {
					const double bmin = bundle->get_valuemin(), bmax = bundle->get_valuemax();
					if (bmin > 0 && bmax > 0) {
						range(framerate, ATTR_READONLY, 1 / (bmax * max), 1 / (bmin * min));
						range(frameinterval, ATTR_ROUNDING, bmin * min, bmax * max,
						      bundle->get_valuestep() * step);
					}
				}
			}
		}
		if (lightsheetmodel && t.HLN.is_supported()) {
			const char amd = t.AMD.get_value();
			const bool on = amd == 'L' || amd == 'D';
			double min = 0, max = 0, step = 0;
			if (t.get_frame_lineinterval_range(min, max, step) && min > 0 && max > 0) {
				const double L = t.expo.line_speed_length;
				const double speedstep = step > 0 && max > step ? (1 / (max - step) - 1 / max) * L : 0;
				range(linespeed, on ? ATTR_RECIPROCAL_WRITABLE : ATTR_ROUNDING, L / max, L / min, speedstep);
				range(lineinterval, on ? ATTR_ROUNDING_WRITABLE : ATTR_ROUNDING, min, max, step);
			}
		}

		if (invalid != nullptr) {
			if (t.expo.tdi_line_time <= 0) {
				double min = 0, max = 0, step = 0;
				if (!t.is_exposuretiming_FFT()) {
					if (model == 97) {
						const int rr = get_framereadouttime(r);
						if (rr < 0)
							return rr;
						double emin = 0, emax = 0, estep = 0;
						t.get_exposuretime_range(emin, emax, estep);
						if (t.ATG.get_value() == 'O')
							range(invalid, ATTR_READONLY, 0, 0);
						else
							range(invalid, ATTR_READONLY, 0, r - emin, estep);
					} else if ((model == 99 || model == 101 || model == 102 || model == 109 || model == 112 ||
						    model == 115) &&
						   t.get_invalidexposurepreiod_range(min, max, step)) {
						range(invalid, ATTR_READONLY, min, max, step);
					}
				} else if (model == 96 && t.get_invalidexposurepreiod_range(min, max, step)) {
					range(invalid, ATTR_READONLY, min, max, step);
				}
			} else if (!linedata) {
				const int rr = get_framereadouttime(r);
				if (rr < 0)
					return rr;
				range(invalid, ATTR_READONLY, r, r);
			} else {
				const double L = t.expo.tdi_line_time;
				range(invalid, ATTR_READONLY, L, t.expo.tdi_stages * L, L);
			}
		}
		if (m_opening && integout != nullptr && (model == 58 || model == 59 || model == 63)) {
			integout->set_attribute(ATTR_READONLY);
			const int modes[3] = { 1, 3, 4 };
			integout->support_modearray(modes, t.expo.integout_extra_modes ? 3 : 1);
			integout->set_effective(1);
		}
	}

	if (!values)
		return 1;

	/* Without a known readout (a model whose timing tables are not
	 * known) the values made of it are left as they are; the others
	 * still follow. */
	double r = 0;
	const bool readoutknown = get_framereadouttime(r) >= 0;

	const int scan = t.cmdtype_scanmode();
	double iep = 0;
	if (!readoutknown) {
		// The global exposure delay is made of the readout.
	} else if (scan == 32 || scan == 33) {
		t.get_invalidexposureperiod(iep);
		const bool global = t.ATG.is_supported() && t.ATG.get_value() == 'O' && t.AMD.get_value() == 'E' &&
				    is_trigger_globalexposure_effective();
		show(globaldelay, global ? iep : r + iep);
	} else if (scan == 31 && t.ATG.is_supported()) {
		show(globaldelay, t.ATG.get_value() == 'O' && is_trigger_globalexposure_effective() ? 0 : r);
	} else if (t.expo.readout_scheme == 15) {
		t.get_invalidexposureperiod(iep);
		show(globaldelay, t.ASH.get_value() == 'R' ? iep + r : iep);
	}

	double capturemode = 0;
	const bool shading = read_property(ZELO_IDPROP_CAPTUREMODE, capturemode) && capturemode == 3;
	if (readoutknown)
		show(readout, shading ? r + t.expo.shading_extra_readout : r);

	double v = 0;
	if (readable(cyclic) && t.get_cyclictriggerperiod(v))
		show(cyclic, v);
	if (readable(blanking)) {
		if (linedata)
			show(blanking, 0);
		else if (t.get_minimum_trigger_blanking(v))
			show(blanking, v);
	}
	if (readable(mininterval) && t.get_minimum_trigger_interval(v))
		show(mininterval, v);

	if (readable(timing)) {
		int e;
		switch (t.exposuretiming) {
		case 2: e = internal && t.SSP.get_value() == 'H' ? 2 : 1; break;
		case 3: e = 1; break;
		case 4: e = 5; break;
		case 5: case 6: case 13: e = 2; break;
		case 7: case 9: case 10: e = 3; break;
		case 8: e = t.SMD.get_value() == 'D' && t.expo.exposure_count_mode == 2 ? 2 : 1; break;
		case 11: e = t.SMD.get_value() == 'D' ? 2 : 1; break;
		case 12: e = internal ? 2 : 1; break;
		case 15: e = t.IPR.get_value() == 'I' ? 2 : 1; break;
		default: e = internal || t.AMD.get_value() == 'S' ? 2 : 1; break;
		}
		show(timing, e);
	}

	if (linerated) {
		if (readable(linerate))
			linerate->set_effective(0);
		if (readable(linespeed))
			linespeed->set_effective(0);
		double L = 0;
		bool have = false;
		if (!linedata) {
			if (t.is_internallinerate_use_grabber())
				have = m_grabber != nullptr && m_grabber->get_triggerinterval(L) >= 0;
			else
				have = t.get_lineinterval(L) != 0;
			if (have && L > 0) {
				show(linerate, 1 / L);
				if (pixel)
					show(linespeed, h / L);
			}
		}
	}

	if (!linedata) {
		if (viewinternal && !internal) {
			double m = 0;
			if (t.get_minimum_trigger_interval(m) && m > 0) {
				const int self = is_support_internalemulation_selftrigger();
				if (self && m_grabber != nullptr)
					m_grabber->set_triggerinterval(m);
				show(frameinterval, m);
				show(framerate, 1 / m);
				if (frameinterval != nullptr)
					frameinterval->set_effective(self);
				if (framerate != nullptr)
					framerate->set_effective(self);
			}
		} else {
			double f = 0;
			if (t.get_frameinterval(f) && f > 0) {
				if (viewinternal && m_grabber != nullptr)
					m_grabber->set_triggerinterval(f);
				if (read_property_int(ZELO_IDPROP_CMOSMODE, 0) == 2 && t.expo.exposure_count_mode == 1) {
					f += 0.06;
					if (t.expo.ndr_extra_interval > 0)
						f += t.expo.ndr_extra_interval;
				}
				show(frameinterval, f);
				show(framerate, 1 / f);
				if (frameinterval != nullptr)
					frameinterval->set_effective(viewinternal);
				if (framerate != nullptr)
					framerate->set_effective(viewinternal);
			}
		}
	} else {
		double L = 0;
		bool have = false;
		if (t.is_internallinerate_use_grabber())
			have = m_grabber != nullptr && m_grabber->get_triggerinterval(L) >= 0;
		else if (t.is_internallinerate_supported())
			have = t.get_lineinterval(L) != 0;
		if (have && L > 0) {
			const int effective = viewinternal ? 1 : 0;
			show(linerate, 1 / L);
			if (pixel)
				show(linespeed, h / L);
			if (linerate != nullptr)
				linerate->set_effective(effective);
			if (linespeed != nullptr)
				linespeed->set_effective(effective);
			const double F = L * read_property_int(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 1);
			show(frameinterval, F);
			if (F > 0)
				show(framerate, 1 / F);
			if (frameinterval != nullptr)
				frameinterval->set_effective(effective);
			if (framerate != nullptr)
				framerate->set_effective(effective);
			if (t.expo.grabber_readout_timeout && m_grabber != nullptr)
				m_grabber->gige_set_readout_timeout(effective ? F : 0);
			if (t.expo.grabber_reset_on_idle && m_grabber != nullptr) {
				const long long bytes = device_bytes_for_pixels(t.get_streamtype().value, t.sensorwidth);
				m_grabber->gige_setup_resetonidle((int)bytes, effective ? L : 0);
			}
		}
	}

	if (lightsheetmodel) {
		double L = 0;
		if (t.get_frame_lineinterval(L) && L > 0) {
			show(lineinterval, L);
			show(linespeed, t.expo.line_speed_length / L);
		}
	}

	if (readable(invalid)) {
		if (t.expo.tdi_line_time <= 0) {
			if (model == 97 && readoutknown) {
				double e = 0;
				read_property(ZELO_IDPROP_EXPOSURETIME, e);
				const double d = r - e;
				show(invalid, t.ATG.get_value() == 'O' || d < 0 ? 0 : d);
			} else if ((model == 99 || model == 101 || model == 102 || model == 109 || model == 112 || model == 115 ||
				    (model == 96 && t.is_exposuretiming_FFT())) &&
				   t.get_invalidexposureperiod(iep)) {
				show(invalid, iep);
			}
		} else if (!linedata && readoutknown) {
			show(invalid, readout != nullptr ? readout->get_value(0) : r);
		} else {
			show(invalid, t.SVB.get_value() * t.expo.tdi_line_time);
		}
	}

	if (readable(integout) && (model == 58 || model == 59 || model == 63)) {
		int mode = 1;
		if (t.expo.integout_extra_modes)
			mode = t.is_triggermode_start() ? 4 : viewinternal && get_internalemulation_mode() == 0 ? 3 : 1;
		show(integout, mode);
	}

	if (m_opening) {
		if (writable(skip))
			skip->set_value(skip->get_valuedefault());
		if (readable(bufferlines))
			bufferlines->set_value(bufferlines->get_valuedefault(), 0, 1);
	}
	return 1;
}

int viewtavo::set_propertyvalue_synchronoustiming(zelo_property *prop, double value)
{
	TAVO_COMMAND &t = tavocmd;
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = prop->get_id();
	double w = 0, h = 0;
	const bool pixel = t.get_sensor_pixel_length(w, h) && h > 0;
	const bool speed = id == ZELO_IDPROP_INTERNALLINESPEED;
	const double clock = t.baseclock;

	if ((id == ZELO_IDPROP_INTERNALLINERATE || speed) && t.is_internallinerate_supported()) {
		if (value <= 0 || clock <= 0 || (speed && !pixel))
			return ZELOERR_INVALIDPARAM;
		const double g = speed ? h / value : 1 / value;
		double d = g;
		int r = 1;
		const int model = t.cameramodel;
		if (t.esc_switched_tdi()) {
			t.expo.grabber_line_interval = g;
			if (m_grabber != nullptr)
				m_grabber->set_triggerinterval(g);
		} else if ((model == 54 || model == 60 || model == 62 || model == 65) && t.AMD.get_value() == 'X') {
			int32_t min = 0, max = 0, step = 0;
			long long n = (long long)ceil(g * clock - 1e-6);
			if (t.HLX.get_support_range(min, max, step))
				n = n < min ? min : n > max ? max : n;
			r = _submit_long(&t.HLX, (int)n);
			d = (double)n / clock;
		} else {
			int32_t min = 0, max = 0, step = 0;
			const bool ranged = t.HLN.get_support_range(min, max, step) != 0;
			double base = 0;
			if (model == 134) {
				double lmin = 0, lmax = 0, lstep = 0, emin = 0, emax = 0, estep = 0;
				t.get_lineinterval_range(lmin, lmax, lstep);
				t.get_exposuretime_range(emin, emax, estep);
				base = ceil((lmin - emin) * clock - 1e-6);
			}
			long long n = (long long)ceil((g - base / clock) * clock - 1e-6);
			if (ranged) {
				if (step > 1 && (n - min) % step != 0)
					n += step - ((n - min) % step + step) % step;
				n = n < min ? min : n > max ? max : n;
			}
			if (t.expo.hln_deferred_when_idle && !is_busy() && model != 134)
				_stack_long(&t.HLN, (int)n);
			else
				r = _submit_long(&t.HLN, (int)n);
			d = (double)n / clock + base / clock;
		}
		if (r < 0)
			return r;
		prop->set_value(speed ? h / d : 1 / d);
		m_groupupdate[0] |= TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_EXPOSURE;
		return r;
	}

	if (id == ZELO_IDPROP_INTERNALLINEINTERVAL || speed) {
		if (value <= 0 || clock <= 0 || (speed && !pixel))
			return ZELOERR_INVALIDPARAM;
		const double f = speed ? h / value : value;
		int32_t min = 0, max = 0, step = 0;
		long long n = (long long)ceil(clock * f - 1e-7);
		if (t.HLN.get_support_range(min, max, step))
			n = n < min ? min : n > max ? max : n;
		int r = _submit_long(&t.HLN, (int)n);
		if (r < 0)
			return r;
		const double o = (double)n / clock;
		prop->set_value(speed ? h / o : o);
		update_lightsheet_perhsync_triggerdelay(nullptr, 0);
		if (t.OTS_P_list.is_support("HS")) {
			const int count = readable(work_property(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR))
						  ? read_property_int(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR, 1)
						  : 1;
			for (int c = 0; c < count && c < 16; c++) {
				zelo_property *source = array_property(0x1C0110, c);
				zelo_property *kind = array_property(0x1C0160, c);
				zelo_property *delay = array_property(0x1C0140, c);
				zelo_property *period = array_property(0x1C0150, c);
				if (source == nullptr || kind == nullptr || delay == nullptr)
					continue;
				/* A PROGRAMABLE pulse after each HSYNC: its delay
				 * is to fit the new line. */
				if ((int)kind->get_value(0) != OUTPUTKIND_PROGRAMABLE ||
				    (int)source->get_value(0) != OUTPUTSOURCE_HSYNC)
					continue;
				double dmin = 0, dmax = 0, dstep = 0;
				t.OTD_P.set_target_channel(c + 1);
				t.OTD_P.get_support_range(dmin, dmax, dstep);
				const double d = calc_outputtrigger_delay_on_enable_hsync(
					delay->get_userset_lastvalue(), o, period != nullptr ? period->get_valuemin() : 0, dmin,
					dmax, dstep);
				r = _submit_real(&t.OTD_P, d);
			}
		}
		m_groupupdate[0] |= TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_OUTPUTTRIGGER | TAVOGROUP_EXPOSURE;
		m_groupupdate[1] |= TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_OUTPUTTRIGGER | TAVOGROUP_EXPOSURE;
		return r;
	}

	if (id == ZELO_IDPROP_TIMINGFRAMESKIPNUMBER || id == ZELO_IDPROP_TIMINGBUFFERINGLINENUMBER) {
		cmd_long *cmd = id == ZELO_IDPROP_TIMINGFRAMESKIPNUMBER ? &t.FSN : &t.BLN;
		const int r = _submit_long(cmd, (int)value);
		if (r < 0)
			return r;
		prop->set_value(value);
		m_groupupdate[0] |= TAVOGROUP_SYNCHRONOUSTIMING;
		return r;
	}

	if (id == ZELO_IDPROP_INTERNALFRAMERATE || id == ZELO_IDPROP_INTERNALFRAMEINTERVAL) {
		const bool rate = id == ZELO_IDPROP_INTERNALFRAMERATE;
		if (value <= 0)
			return ZELOERR_INVALIDPARAM;
		const double interval = rate ? 1 / value : value;
		const char amd = t.AMD.get_value();
		if (t.expo.frameinterval_by_exposure) {
			double e = 0;
			if (!t.frameinterval_to_exposure(interval, e))
				return ZELOERR_UNREACH;
			const int r = set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, e, 0, 1);
			if (r < 0)
				return r;
			prop->set_value(value);
			m_groupupdate[0] |= TAVOGROUP_SYNCHRONOUSTIMING;
			return r;
		}
		if ((amd == 'L' || amd == 'D') && t.OPH.is_supported()) {
			zelo_property *fi = work_property(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
			zelo_property *fr = work_property(ZELO_IDPROP_INTERNALFRAMERATE);
			const int r = update_lightsheet_perhsync_triggerdelay(fi, interval);
			if (r < 0)
				return r;
			double f = 0;
			if (t.get_frameinterval(f) && f > 0) {
				show(fi, f);
				show(fr, 1 / f);
			}
			if (rate && fi != nullptr)
				fi->set_userset_lastvalue(interval, 0);
			else if (!rate && fr != nullptr)
				fr->set_userset_lastvalue(1 / interval, 1);
			return r;
		}
		if (rate)
			return ZELOERR_NOTSUPPORT;
		const double previous = prop->get_value(0);
		prop->set_value(value);
		const int m = (int)(value * 1000000.0 + 0.5);
		if (!t.RAT_long.is_support(m)) {
			prop->set_value(previous, 0, 1);
			return ZELOERR_INVALIDPARAM;
		}
		const int r = _submit_long(&t.RAT_long, m);
		if (r < 0) {
			prop->set_value(previous, 0, 1);
			return r;
		}
		return 1;
	}
	return ZELOERR_NOTSUPPORT;
}
