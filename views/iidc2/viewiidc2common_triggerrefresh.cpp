// The trigger group's refresh in the IIDC2 register views: which values
// each trigger property offers, its range and whether it acts, from the
// camera's trigger support and present trigger code; and the present values
// read back. The first refresh after open also decides the software-start
// emulation, the polarity and synchronous-readout lists and seeds the
// user's last values from the camera's own trigger setting.
#include "viewiidc2common.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Lists are built in ascending order, each value once.
void add_if(array_long &list, bool on, int value)
{
	if (on)
		list.append(value);
}

int attribute_for(const array_long &list)
{
	// With fewer than two values there is nothing to choose, so an empty or one-value list is
	// readable only; from two values on it is writable too.
	return list.count() < 2 ? ZPROP_ATTR_READABLE : ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE;
}

} // namespace

// TRIGGER GLOBAL EXPOSURE: only a camera with the global reset offers a
// choice of exposure.
void viewiidc2common::refresh_trigger_globalexposure()
{
	unsigned int mask = 0;
	zelo_property *global = prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE);
	if (global != nullptr) {
		// The reset comes before the camera is asked, so a failed query or a mask without 0x8
		// leaves the property with nothing offered.
		global->reset_support();
		if (_getsupportacquiretriggermode(mask) >= 0 && (mask & 0x8)) {
			array_long list;
			// A mask of 0x9 gives the list 3, 5 and a writable property; 0x8 alone gives just 5,
			// which can only be read.
			add_if(list, mask & 0x1, 3);
			list.append(5);
			global->set_attribute(list.count() < 2 ? 0x210000 : 0x230000);
			global->set_attribute_readylocked();
			global->support_modearray(list);
			global->set_valuedefault(3);
			global->set_effective(is_trigger_globalexposure_effective());
		}
	}
}

// Both arguments serve as flags: any non-zero value asks for that part. The attribute part runs
// first, because the value part tests which properties are readable and reuses the trigger code
// read for the lists. The two helpers called near the end depend in turn on the source and mode
// values stored here. A camera query that fails does not change the result, which is 1 on each
// path.
int viewiidc2common::update_properties_trigger(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = prop(ZELO_IDPROP_TRIGGERACTIVE);
	unsigned int code = 0;
	bool codevalid = false;

	if (attributes) {
		unsigned int mask = 0;
		// If the support query fails, this mask leaves source 1 as the only choice and both the
		// mode and active lists empty.
		if (_getsupporttriggerparam(mask) < 0)
			mask = 0x1000000;
		// The emulation survives opening only if the camera has both source 3 (0x4000000) and mode
		// 6 (0x20000); later refreshes do not decide it again.
		if (m_opening && !((mask & 0x4000000) && (mask & 0x20000)))
			clear_softwarestart_emulation();

		array_long sources;
		add_if(sources, mask & 0x1000000, 1);
		add_if(sources, mask & 0x2000000, 2);
		add_if(sources, mask & 0x4000000, 3);
		add_if(sources, (mask & 0x8000000) && (get_triggerswitches() & TRIGGERSWITCH_MASTERPULSE), 4);

		// A failed read becomes code 0. It takes the last branch below, with the full set of
		// lists, and the value part asks the camera once more.
		if (get_triggermode_from_iidc2reg(code) < 0)
			code = 0;
		codevalid = true;
		// The sequential codes step through presets on an edge only.
		if (code == 7 || code == 18)
			mask &= ~0x6u;

		// The present code narrows the lists, so they are rebuilt on each attribute refresh. In
		// each branch a value goes in only if its support bit is set.
		array_long modes, actives;
		if (code >= 16 && code <= 18) {
			// With these codes only active 1 can be had, so mode 1 needs bit 0x1 as well; in the
			// last branch any of the three active bits will do.
			add_if(actives, mask & 0x1, 1);
			add_if(modes, (mask & 0x10000) && (mask & 0x1), 1);
			add_if(modes, mask & 0x20000, 6);
			add_if(modes, mask & 0x40000, 9);
		} else if (code == 256 || code == 257) {
			// No active 2 and no mode but 1 here, in line with the map, whose rows for 256 and 257
			// give mode 1 with active 1 or 3.
			add_if(actives, mask & 0x1, 1);
			add_if(actives, mask & 0x4, 3);
			add_if(modes, mask & 0x10000, 1);
		} else {
			add_if(actives, mask & 0x1, 1);
			add_if(actives, mask & 0x2, 2);
			add_if(actives, mask & 0x4, 3);
			add_if(modes, (mask & 0x10000) && (mask & 0x7), 1);
			add_if(modes, mask & 0x20000, 6);
			add_if(modes, mask & 0x40000, 9);
		}

		if (source != nullptr) {
			// Bit 0x80000 is read before the reset and put back with the new attribute, so
			// rebuilding the list does not change it.
			const uint32_t keep = source->get_attribute() & 0x80000;
			source->reset_support();
			source->set_attribute((int)(attribute_for(sources) | keep));
			source->support_modearray(sources);
			source->set_effective(1);
			if (is_triggersource_locked())
				source->set_attribute_busylocked();
		}
		if (mode != nullptr) {
			mode->reset_support();
			// An empty list leaves the property as the reset left it. Under code 1 the choices are
			// still offered but marked as having no effect.
			if (modes.count() > 0) {
				offer(mode, modes, false);
				mode->set_effective(code != 1);
			}
		}
		if (active != nullptr) {
			active->reset_support();
			if (actives.count() > 0) {
				offer(active, actives, false);
				active->set_effective(code != 1);
			}
		}
	}

	if (values) {
		// The code from the attribute part is reused. It is read here if only values were asked
		// for, or again if it was 0; a second failure ends at the map's all-zero row.
		if (!codevalid || code == 0) {
			if (get_triggermode_from_iidc2reg(code) < 0)
				code = 0;
		}
		const FGTRIGGERMAP &row = fgtrigger_row(code);
		double s = row.source, m = row.mode, a = row.active;
		if (m_opening) {
			// SENSOR MODE stays as its own group read it from the
			// camera's image format just before. The view base's
			// sensor mode is still its stored default while the view
			// opens (AREA, or TDI for a camera with a TDI format, a
			// mode SENSOR MODE never offers): taking it would show a
			// mode the camera is not in and size the frames for it.
			if (source != nullptr) {
				source->set_value(s, 0, 1);
				// What is stored as the last value here is what later refreshes fall back on when
				// a map row holds 0 for the property.
				source->set_userset_lastvalue(s, 1);
			}
			if (m != 0) {
				if (mode != nullptr) {
					mode->set_value(m, 0, 1);
					mode->set_userset_lastvalue(m, 1);
				}
			} else {
				// Code 1 names no mode, so at open the mode and active properties start from their
				// defaults, each only if readable.
				if (readable(mode)) {
					mode->set_value(mode->get_valuedefault(), 0, 1);
					mode->set_userset_lastvalue(mode->get_valuedefault());
				}
				if (readable(active))
					a = active->get_valuedefault();
			}
			if (active != nullptr && (m != 0 || readable(active))) {
				active->set_value(a, 0, 1);
				active->set_userset_lastvalue(a, 1);
			}
		} else {
			// A 0 in the row means the code says nothing about that property. Code 5, for example,
			// gives source 2 and mode 6, while active keeps the user's last value.
			if (s == 0 && source != nullptr)
				s = source->get_userset_lastvalue();
			if (m == 0 && mode != nullptr)
				m = mode->get_userset_lastvalue();
			if (a == 0 && active != nullptr)
				a = active->get_userset_lastvalue();
			if (source != nullptr)
				source->set_value(s, 0, 1);
			if (mode != nullptr)
				mode->set_value(m, 0, 1);
			if (active != nullptr)
				active->set_value(a, 0, 1);
		}
	}

	// This has to follow the values above, since the support pass reads source and mode back
	// through value_of to decide what acts. It must also precede the value pass, which skips
	// properties that are not readable.
	if (attributes)
		update_triggersupport_more();
	if (values)
		update_triggervalues_more();
	if (attributes)
		update_triggersource_volatile();
	return 1;
}

void viewiidc2common::update_triggersupport_more()
{
	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	const int src = (int)value_of(ZELO_IDPROP_TRIGGERSOURCE);
	const int tmode = (int)value_of(ZELO_IDPROP_TRIGGERMODE);
	const bool mpcontinuous = value_is(ZELO_IDPROP_MASTERPULSEMODE, 1);
	const int mpsource = (int)value_of(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);
	unsigned int mask = 0;

	refresh_trigger_globalexposure();

	zelo_property *polarity = prop(ZELO_IDPROP_TRIGGERPOLARITY);
	// The polarity list is built only while the view opens; later refreshes change just whether it
	// acts.
	if (m_opening && polarity != nullptr) {
		polarity->reset_support();
		if (source != nullptr && source->is_support(2) && m_iidc2 != nullptr &&
		    m_iidc2->getsupporttriggerpolarity(mask, 0)) {
			array_long list;
			// Bits and values are crossed: 0x2 offers value 1 and 0x1 offers value 2. The
			// read-back agrees, turning camera code 1 into value 2.
			add_if(list, mask & 0x2, 1);
			add_if(list, mask & 0x1, 2);
			offer(polarity, list, false);
		}
	}
	if (readable(polarity))
		polarity->set_effective(src == 2 || (src == 4 && !mpcontinuous && mpsource == 1));

	zelo_property *connector = prop(ZELO_IDPROP_TRIGGERCONNECTOR);
	if (connector != nullptr && m_iidc2 != nullptr && m_iidc2->getsupporttriggerinputsource(mask)) {
		array_long list;
		bool on = false;
		// Source 4 counts as external or software by the master pulse's own trigger source, 1 or
		// 2, but only while the master pulse mode is not 1.
		const bool viaexternal = src == 2 || (src == 4 && !mpcontinuous && mpsource == 1);
		const bool viasoftware = src == 3 || (src == 4 && !mpcontinuous && mpsource == 2);
		if (viaexternal) {
			add_if(list, mask & 0x1, 2);
			add_if(list, mask & 0x8, 11);
			on = true;
		} else if (viasoftware) {
			add_if(list, mask & 0x2, 1);
			on = true;
		} else if (src == 4) {
			list.append(2);
		}
		// The list is never left empty: source 1, for instance, adds nothing above and shows
		// connector 2 without effect.
		if (list.count() == 0)
			list.append(2);
		connector->reset_support();
		connector->set_attribute(attribute_for(list));
		connector->support_modearray(list);
		connector->set_effective(on);
		if (connector->is_support(2))
			connector->set_valuedefault(2);
	}

	update_triggerdelay_support(src, tmode);

	zelo_property *times = prop(ZELO_IDPROP_TRIGGERTIMES);
	double min = 0, max = 0, step = 0, def = 0;
	// If the query fails the earlier support stays. A step of 0 makes the count read-only.
	if (times != nullptr && _getsupporttriggertimes(min, max, step, def) >= 0) {
		times->reset_support();
		times->set_attribute(step > 0 ? 0x30000 : 0x10000);
		times->support_longrange((int)min, (int)max, (int)step);
		times->set_valuedefault(def);
		times->set_effective(is_triggertimes_effective());
	}

	zelo_property *handling = prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
	zelo_property *sensormode = prop(ZELO_IDPROP_SENSORMODE);
	if (handling != nullptr) {
		// This list is rebuilt on each pass because value 7 depends on the split view being on
		// now. The line-mode list below is built only at open, and later passes just update
		// whether it acts.
		if (readable(sensormode) && sensormode->is_support(14)) {
			array_long list;
			list.append(1);
			add_if(list, is_sensormode_splitview() != 0, 7);
			offer(handling, list, true);
			handling->set_valuedefault(1);
			handling->set_effective(is_camera_freerun());
		} else if (m_usbview && is_sensormode_line()) {
			unsigned int control = 0;
			if (m_opening && m_iidc2 != nullptr && m_iidc2->getsupportexposuretimecontrol(control) &&
			    (control & 0x1)) {
				array_long list;
				list.append(1);
				list.append(4);
				offer(handling, list, true);
				handling->set_valuedefault(4);
			}
			if (writable(handling))
				handling->set_effective(is_camera_freerun());
		}
	}

	zelo_property *blank = prop(ZELO_IDPROP_SYNCREADOUTSYSTEMBLANK);
	if (m_opening && blank != nullptr && _getsupportexternalsynchronousspeed(mask) >= 0) {
		array_long list;
		add_if(list, mask & 0x1, 1);
		add_if(list, mask & 0x2, 2);
		double number = 0;
		if (m_iidc2 != nullptr && m_iidc2->getsupportexternalsynchronousnumber(min, max, step, def) &&
		    m_iidc2->getexternalsynchronousnumber(number)) {
			// The number is kept even when the choice below is not offered, which needs a present
			// number under the camera's maximum.
			m_externalsyncnumber = (int32_t)number;
			if (number < max) {
				blank->set_attribute(attribute_for(list));
				blank->reset_support();
				blank->support_modearray(list);
			}
		}
	}
	if (readable(blank))
		blank->set_effective(is_triggeractive_syncreadout());

	// Mode 9 locks the source as well while busy; mode and active get that lock in every trigger
	// mode. The locks are added to attributes already rebuilt, so they have to come after the
	// lists.
	if (readable(source) && tmode == 9)
		add_attr_busylocked(source);
	zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = prop(ZELO_IDPROP_TRIGGERACTIVE);
	if (readable(mode))
		add_attr_busylocked(mode);
	if (readable(active))
		add_attr_busylocked(active);
}

void viewiidc2common::update_triggerdelay_support(int src, int tmode)
{
	zelo_property *delay = prop(ZELO_IDPROP_TRIGGERDELAY);
	if (delay == nullptr)
		return;
	double min = 0, max = 0, step = 0, def = 0;
	const bool lightsheet = is_sensormode_kindof_lightsheet() != 0;
	if (lightsheet) {
		double m = 0, M = 0, s = 0, d = 0, n = 0, line = 0;
		if (m_iidc2 == nullptr || !m_iidc2->getsupportoutputprehsync_delaynumber(m, M, s, d))
			return;
		// A pulse longer than the minimum delay number uses up part of the range. With m = 1, M =
		// 100 and n = 11, M becomes 90 and the longest delay is 89 line intervals, the same as 100
		// - 11.
		if (m_iidc2->getoutputprehsync_pulsenumber(n) && n > m)
			M -= n - m;
		get_frame_lineinterval(line);
		// If no room is left, maximum and step stay 0 and the delay becomes read-only with an
		// empty range.
		if (M > m) {
			max = (M - m) * line;
			step = s * line;
		}
	} else if (_getsupporttriggerdelay(min, max, step, def) < 0) {
		return;
	}
	delay->reset_support();
	delay->set_attribute(step > 0 ? 0x830000 : 0x810000);
	delay->support_range(min, max, step);
	delay->set_valuedefault(def);
	bool on;
	// In the light-sheet modes an external start (mode 6) takes no delay; source 4 does in either
	// case.
	if (lightsheet)
		on = (src == 2 && tmode != 6) || src == 4;
	else
		on = src == 2 || src == 4;
	// The presets carry the delays of a sequential trigger.
	if (tmode == 9 && readable(arrayelement(0x903000)))
		on = false;
	delay->set_effective(on);
}

void viewiidc2common::update_triggervalues_more()
{
	unsigned int code = 0;
	zelo_property *global = prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE);
	if (readable(global) && m_iidc2 != nullptr && m_iidc2->getacquiretriggermode(code))
		global->set_value(code == 4 ? 5 : 3, 0, 1);

	zelo_property *polarity = prop(ZELO_IDPROP_TRIGGERPOLARITY);
	if (readable(polarity) && m_iidc2 != nullptr && m_iidc2->gettriggerpolarity(code, 0))
		polarity->set_value(code == 1 ? 2 : 1, 0, 1);

	zelo_property *connector = prop(ZELO_IDPROP_TRIGGERCONNECTOR);
	if (readable(connector)) {
		// The default stands if the read fails or the code is not one of the four below.
		double v = connector->get_valuedefault();
		if (m_iidc2 != nullptr && m_iidc2->gettriggerinputsource(code)) {
			switch (code) {
			case 1:
				v = 2;
				break;
			case 2:
				v = 1;
				break;
			case 3:
				// Code 3 does not tell the connector by itself; the master pulse's trigger source
				// decides, as in the support pass: 1 gives connector 2, anything else gives 1.
				v = value_is(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE, 1) ? 2 : 1;
				break;
			case 4:
				v = 11;
				break;
			default:
				break;
			}
		}
		connector->set_value(v, 0, 1);
	}

	zelo_property *delay = prop(ZELO_IDPROP_TRIGGERDELAY);
	if (readable(delay)) {
		if (m_opening)
			delay->set_userset_lastvalue(0);
		// A delay without effect shows the user's last value. One in effect is read from the
		// camera, and a failed read leaves the shown value untouched.
		bool set = true;
		double v = delay->get_userset_lastvalue();
		if (effective(delay)) {
			if (is_sensormode_kindof_lightsheet()) {
				double d = 0, m = 0, max = 0, step = 0, def = 0, n = 0, line = 0;
				set = m_iidc2 != nullptr && m_iidc2->getoutputprehsync_delaynumber(d);
				if (set) {
					m_iidc2->getsupportoutputprehsync_delaynumber(m, max, step, def);
					m_iidc2->getoutputprehsync_pulsenumber(n);
					get_frame_lineinterval(line);
					// This undoes the range calculation of the support pass: the delay counts from
					// the larger of minimum and pulse number. With m = 1 and n = 11, a register
					// value of 100 reads as 89 line intervals and 11 reads as 0.
					v = (d - (m > n ? m : n)) * line;
				}
			} else {
				set = m_iidc2 != nullptr && m_iidc2->gettriggerdelay(v);
			}
		}
		if (set)
			delay->set_value(v, 0, 1);
	}

	zelo_property *times = prop(ZELO_IDPROP_TRIGGERTIMES);
	double t = 0;
	if (readable(times) && m_iidc2 != nullptr && m_iidc2->gettriggertimes(t))
		times->set_value(t, 0, 1);

	zelo_property *handling = prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
	if (readable(handling)) {
		// The handling is not read from the camera: the user's last value is used in split view or
		// USB line mode, with 7 or 4 if there is none yet, and 1 otherwise.
		const double last = handling->get_userset_lastvalue();
		double v = 1;
		if (is_sensormode_splitview())
			v = last > 0 ? last : 7;
		else if (m_usbview && is_sensormode_line())
			v = last > 0 ? last : 4;
		handling->set_value(v, 0, 1);
	}

	zelo_property *blank = prop(ZELO_IDPROP_SYNCREADOUTSYSTEMBLANK);
	if (readable(blank)) {
		double v = blank->get_valuedefault();
		// Codes other than 1 and 2 keep the default, as does a failed read.
		if (m_iidc2 != nullptr && m_iidc2->getexternalsynchronousspeed(code))
			v = code == 1 ? 1 : code == 2 ? 2 : v;
		blank->set_value(v, 0, 1);
	}
}
