/*
 * viewiidc: the sensor controls (sensitivity and the measured EM gain,
 * EM-gain warning, cooler and temperatures, multi-point diagnostics,
 * mechanical shutter, light mode, contrast, readout speed, conversion
 * factor, system) and the camera's software DIP switch word, which the
 * model setups read. Supports and ranges are read from the camera while the
 * view opens; afterwards writes mark their groups for the cheap refreshes
 * and the volatile values are re-read by the inquiries.
 */
#include "viewiidc.h"

#include <string.h>

#include "grabbase3.h"
#include "property.h"
#include "viewbase.h"
#include "zeloerr.h"

namespace {

/* Register words of the sensor controls. */
enum : uint32_t {
	REG_CONVFACTOR_KELTO40 = 0x1170,
	REG_SOFTDIPSW = 0x1174,
	REG_CONVFACTOR_LUVARIX2 = 0x1604,
	REG_MULTITEMPERATURE = 0x3150,
	// The readings fill one 32-bit word each from 0x3154 to 0x31D0, so (0x31D0 - 0x3154) / 4 gives
	// 31 as the highest index. The word at 0x3150 has one flag bit for each of these 32 slots.
	REG_MULTITEMPERATURE_FIRST = 0x3154,
	REG_MULTITEMPERATURE_LAST = 0x31D0,
};

/* The single-precision pattern of 0.01: a LUVARI x2 camera without a
 * calibrated conversion factor answers it. */
const uint32_t CONVFACTOR_UNCALIBRATED = 0x3C23D70A;

/* IIDC feature numbers. */
enum {
	FEATURE_GAIN = 2,
	FEATURE_TEMPERATURE = 15,
	FEATURE_SHUTTER = 16,
	FEATURE_LIGHTMODE = 17,
	FEATURE_OFFSET = 18,
	FEATURE_TARGETTEMPERATURE = 21,
};

/* The cooler support word's status bits and the values they allow. */
struct coolerstatusbit {
	uint32_t bit;
	int value;
};

// The last entry, with bit 0, ends the table: the loop that walks it stops there. The value 0 also
// belongs to the real entry for bit 0x1000, so the end must be tested on the bit and not on the
// value. New entries go before the last one.
const coolerstatusbit coolerstatusbits[] = {
	{ 0x800000, -4 }, { 0x400000, -3 }, { 0x200000, -2 }, { 0x100000, -1 }, { 0x1000, 0 },
	{ 0x2000, 1 },	  { 0x4000, 2 },    { 0x8000, 3 },    { 0x10000, 4 },	 { 0, 0 },
};

/* The K12852-22B's fixed cooler targets. */
const double K12852_TARGET_MAX = -100;
const double K12852_TARGET_ON = -65;

/* "DIAGNOSTIC TEMPERATURE[0]": the per-point properties follow it. */
const int DIAGNOSTIC_TEMPERATURE_FIRST = 0x00A01000;

/* Diagnostic points are read from the camera at most this often (ms). */
const uint64_t DIAGNOSTIC_INTERVAL = 1000;

double clamped(double v, double lo, double hi)
{
	// The lower limit is tested first, so it wins should the limits ever cross.
	return v < lo ? lo : v > hi ? hi : v;
}

/* The first entry of a gain map not below v (the last when all are). */
int gainmap_index(const double *map, int count, double v)
{
	// The map must rise, since the first match ends the search. Values between two entries go up:
	// with a map of 1.0, 1.5, 2.0 a request of 1.2 gives index 1, and a request of 5 gives index
	// 2.
	for (int i = 0; i < count; i++) {
		if (map[i] >= v)
			return i;
	}
	return count > 0 ? count - 1 : 0;
}

/* A camera-chosen gain setting kept inside the map. */
double gainmap_entry(const double *map, int count, double setting)
{
	// The fraction is cut off and the index is then held between 0 and count - 1. The map needs at
	// least one entry, as a count of 0 would end in index -1; callers test the map count first.
	int i = (int)setting;
	if (i < 0)
		i = 0;
	if (i >= count)
		i = count - 1;
	return map[i];
}

} // namespace

/*
 * Sensitivity and the measured EM gain.
 */

int viewiidc::update_properties_sensitivity(int values, int attributes)
{
	// The update methods share this convention: 0 means nothing was asked for, 1 means the refresh
	// ran, and a negative value is an error passed on from the camera.
	if (!values && !attributes)
		return 0;
	if (m_opening) {
		// The IIDC setups declare no EM-gain nor low-light register: their
		// accessors decline and those properties stay without support.
		int attr = 0, min = 0, max = 0, v = 0;
		get_propattr_tavo_emg(attr, min, max);
		get_propattr_tavo_lls(attr, min, max);
		get_propvalue_tavo_lls(v);
		int n = 0;
		// The support flag has to be set before the two real-gain accessors are called, because
		// both decline while it is clear.
		if (m_grabber->iidc_getsupport_realemgain(n) >= 0 && n > 0) {
			realemgain_supported = 1;
			double lo = 0, hi = 0, g = 0;
			zelo_property *measured = prop(ZELO_IDPROP_MEASUREDSENSITIVITY);
			// The property is declared only when the range and a first gain reading are both
			// there. If the reading fails it keeps its former state, although the support flag
			// stays set.
			if (measured != nullptr && get_propattr_real_emg(attr, lo, hi) > 0 &&
			    get_propvalue_real_emg(g) >= 0) {
				measured->set_attribute(attr);
				measured->support_range(lo, hi);
				measured->set_value(g, 0, 1);
			}
		}
	} else {
		// This helper takes attributes first and values second, the reverse of the update method
		// that calls it.
		update_properties_sensitivity_directemgain(attributes, values);
	}
	zelo_property *ccd = prop(ZELO_IDPROP_CCDMODE);
	// The EM settings have an effect only while the CCD mode is 2. They stay readable in the other
	// mode and are just marked as without effect, so switching back needs no new setup.
	if (readable(ccd) && ccd->is_support(2)) {
		const bool em = ccd->get_value(0) == 2;
		for (int id : { ZELO_IDPROP_SENSITIVITYMODE, ZELO_IDPROP_MEASUREDSENSITIVITY, ZELO_IDPROP_PHOTONIMAGINGMODE }) {
			zelo_property *q = prop(id);
			if (readable(q))
				q->set_effective(em);
		}
		// Sensitivity has a second condition: it also loses its effect while the EM calibration
		// mode reads 2.
		zelo_property *s = prop(ZELO_IDPROP_SENSITIVITY);
		if (readable(s))
			s->set_effective(em && !readable_is(ZELO_IDPROP_EMCCDCALIBRATIONMODE, 2));
	}
	return 1;
}

int viewiidc::update_properties_sensitivity_directemgain(int, int)
{
	// Needs a readable SENSITIVITY MODE and an EM-gain value map, which an
	// IIDC view never has.
	return 1;
}

int viewiidc::set_propertyvalue_sensitivity(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	switch (p->get_id()) {
	case ZELO_IDPROP_PHOTONIMAGINGMODE: {
		// The camera is told first and the property follows only on success, so a refused write
		// leaves the old value showing.
		const int r = set_propvalue_tavo_lls((int)v);
		if (r >= 0)
			p->set_value(v, 0, 1);
		return r;
	}
	case ZELO_IDPROP_DIRECTEMGAINMODE:
		// The mode lives in the view alone: nothing is sent to the camera, and the dependent
		// properties are refreshed at once.
		p->set_value(v, 0, 1);
		update_properties_sensitivity_directemgain(1, 1);
		return 1;
	case ZELO_IDPROP_SENSITIVITY: {
		const int r = set_propvalue_tavo_emg((int)v);
		if (r < 0)
			return r;
		p->set_value(v, 0, 1);
		// The conversion factor is refreshed with the system group, so a new sensitivity marks
		// that group. Without a calibrated factor the register is 0 and the group is left alone.
		if (convfactor_register)
			raise_groups(IIDCGROUP_SYSTEM, IIDCGROUP_SYSTEM);
		return r;
	}
	default:
		return ZELOERR_UNREACH;
	}
}

int viewiidc::inquire_propertyvalue_sensitivity(zelo_property *p)
{
	// Of this group only the measured gain is read again on an inquiry; the other values change
	// through writes and refreshes.
	if (p->get_id() != ZELO_IDPROP_MEASUREDSENSITIVITY)
		return ZELOERR_NOTIMPLEMENT;
	double g = 0;
	const int r = m_grabber->iidc_get_realemgain(g);
	if (r >= 0)
		p->set_value(g, 0, 1);
	return r;
}

int viewiidc::get_propattr_real_emg(int &attr, double &min, double &max)
{
	if (!realemgain_supported)
		return 0;
	attr = 0x90000;
	// The range is fixed here and not asked from the camera; the camera only supplies the gain
	// value.
	min = 0;
	max = 1200;
	return 1;
}

int viewiidc::get_propvalue_real_emg(double &v)
{
	if (!realemgain_supported)
		return ZELOERR_NOTREADABLE;
	return m_grabber->iidc_get_realemgain(v);
}

/*
 * EM-gain warning and protection.
 */

int viewiidc::update_properties_emgainwarning(int, int)
{
	// Everything here is declared once while the view opens. Later refreshes leave the group
	// untouched, and the status is then kept current by its inquiry.
	if (!m_opening)
		return 1;
	int s = 0;
	zelo_property *status = prop(ZELO_IDPROP_EMGAINWARNINGSTATUS);
	if (status != nullptr && m_grabber->iidc_emgainwarning_statussupport(s) >= 0 && s != 0) {
		// Each support bit adds one state: bit 0 gives 1, bit 1 gives 2, bit 2 gives 3. A support
		// word of 5 therefore offers states 1 and 3.
		array_long list;
		if (s & 0x1)
			list.append(1);
		if (s & 0x2)
			list.append(2);
		if (s & 0x4)
			list.append(3);
		status->set_attribute(0x90000);
		// The camera's state shows as it maps, offered or not.
		status->set_value_notclipped();
		status->reset_support();
		status->support_modearray(list);
	}
	int m = 0;
	zelo_property *level = prop(ZELO_IDPROP_EMGAINWARNINGLEVEL);
	if (level != nullptr && m_grabber->iidc_get_emgainwarning_maxlevel(m) >= 0 && m > 0) {
		level->set_attribute(0x30000);
		level->support_longrange(1, m, 1);
		// The highest level the camera reports serves as upper limit, default and starting level.
		// It is written to the camera as well, and shown only if the camera takes it.
		level->set_valuedefault(m);
		if (m_grabber->iidc_set_emgainwarning_level(m) >= 0)
			level->set_value(m, 0, 1);
	}
	int a = 0;
	zelo_property *alarm = prop(ZELO_IDPROP_EMGAINWARNINGALARM);
	if (alarm != nullptr && m_grabber->iidc_get_emgainwarning_alarm(a) >= 0) {
		alarm->set_attribute(0x30000);
		alarm->reset_support();
		alarm->support_mode(1);
		alarm->support_mode(2);
		alarm->set_value(1, 0, 1);
	}
	int n = 0;
	zelo_property *frames = prop(ZELO_IDPROP_EMGAINPROTECTAFTERFRAMES);
	zelo_property *mode = prop(ZELO_IDPROP_EMGAINPROTECTMODE);
	// The frame count and the protection mode are declared together or not at all, because each
	// one's write reads the other's value.
	if (frames != nullptr && mode != nullptr && m_grabber->iidc_get_emgainprotect_maxframes(n) >= 0 && n >= 1) {
		frames->set_attribute(0x30000);
		frames->support_longrange(1, n, 1);
		frames->set_valuedefault(1);
		frames->set_value(1, 0, 1);
		mode->set_attribute(0x30000);
		mode->reset_support();
		mode->support_mode(1);
		mode->support_mode(2);
		// A frame count of 0 switches protection off in the camera, which brings it in line with
		// mode 1 set on the next line.
		m_grabber->iidc_set_emgainprotect_frames(0);
		mode->set_value(1, 0, 1);
	}
	return 1;
}

int viewiidc::inquire_propertyvalue_emgainwarning(zelo_property *p)
{
	if (p->get_id() != ZELO_IDPROP_EMGAINWARNINGSTATUS)
		return 1;
	if (!readable(p))
		return ZELOERR_NOTREADABLE;
	int s = 0;
	const int r = m_grabber->iidc_get_emgainwarning_status(s);
	// The camera answers a bit and the property holds a number: 2 shows as 2, 4 shows as 3, and
	// anything else, 0 included, shows as 1.
	if (r >= 0)
		p->set_value(s == 2 ? 2 : s == 4 ? 3 : 1, 0, 1);
	return r;
}

int viewiidc::set_propertyvalue_emgainwarning(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	// The level and the frame count are let past the support check because the cases below bring
	// them into range instead of refusing them.
	if (!p->is_support(v) && p->get_id() != ZELO_IDPROP_EMGAINWARNINGLEVEL &&
	    p->get_id() != ZELO_IDPROP_EMGAINPROTECTAFTERFRAMES)
		return ZELOERR_INVALIDPARAM;
	int r;
	switch (p->get_id()) {
	case ZELO_IDPROP_EMGAINWARNINGLEVEL: {
		// Levels above the camera's maximum are taken as the maximum.
		const double c = clamped(v, p->get_valuemin(), p->get_valuemax());
		// This case returns by itself because the value to keep is the clamped one, while the
		// shared ending below stores v.
		r = m_grabber->iidc_set_emgainwarning_level((int)c);
		if (r >= 0)
			p->set_value(c, 0, 1);
		return r;
	}
	case ZELO_IDPROP_EMGAINWARNINGALARM:
		r = m_grabber->iidc_set_emgainwarning_alarm(v == 2 ? 1 : 0);
		break;
	case ZELO_IDPROP_EMGAINPROTECTMODE:
		// Mode 1 sends 0 frames, which turns protection off; mode 2 sends the count kept in the
		// frames property. With a stored count of 5, switching the mode from 1 to 2 sends 5.
		r = m_grabber->iidc_set_emgainprotect_frames(v == 1 ? 0 : (int)value_of(ZELO_IDPROP_EMGAINPROTECTAFTERFRAMES));
		break;
	case ZELO_IDPROP_EMGAINPROTECTAFTERFRAMES:
		// While protection is off the camera is told 0 frames, and the
		// count waits for protection to be switched on.
		if (value_of(ZELO_IDPROP_EMGAINPROTECTMODE, 1) == 1) {
			r = m_grabber->iidc_set_emgainprotect_frames(0);
		} else {
			v = clamped(v, p->get_valuemin(), p->get_valuemax());
			r = m_grabber->iidc_set_emgainprotect_frames((int)v);
		}
		break;
	default:
		return ZELOERR_NOTSUPPORT;
	}
	// Shared ending for the cases that break out: the property changes only after the camera has
	// accepted the write.
	if (r >= 0)
		p->set_value(v, 0, 1);
	return r;
}

/*
 * Sensor cooler and temperatures.
 */

int viewiidc::update_properties_sensorcooler(int values, int attributes)
{
	if (!values && !attributes)
		return 0;
	// One support word decides which of the blocks below run. Their order matters: the cooler
	// comes before the target, since the target's range, effect and value are all worked out from
	// the cooler's current value.
	int s = 0;
	int r = m_grabber->iidc_getsupportsensorcooler(s);
	if (r < 0)
		return r;
	zelo_property *temperature = prop(ZELO_IDPROP_SENSORTEMPERATURE);
	zelo_property *cooler = prop(ZELO_IDPROP_SENSORCOOLER);
	zelo_property *target = prop(ZELO_IDPROP_SENSORTEMPERATURETARGET);
	zelo_property *status = prop(ZELO_IDPROP_SENSORCOOLERSTATUS);
	zelo_property *fan = prop(ZELO_IDPROP_SENSORCOOLERFAN);

	if ((s & 0x1) && temperature != nullptr) {
		int flags = 0;
		double min = 0, max = 0, step = 0, def = 0;
		// A support bit alone is not enough for the temperature: the feature's own flags must
		// carry 0x10000 too.
		if (m_grabber->iidc_getfeatureinfo(FEATURE_TEMPERATURE, flags, min, max, step, def) >= 0 &&
		    (flags & 0x10000)) {
			if (attributes) {
				temperature->set_attribute(0x90000);
				temperature->support_range(min, max, 0.1);
			}
			// The temperature is volatile, so a refresh reads it only while the view opens.
			// Afterwards the inquiry fetches it.
			if (values && m_opening)
				inquire_propertyvalue_sensorcooler(temperature);
		}
	}

	if ((s & 0x10) && cooler != nullptr) {
		if (attributes) {
			array_long list;
			if (s & 0x100)
				list.append(1);
			if (s & 0x200)
				list.append(2);
			if (s & 0x400)
				list.append(4);
			// A camera that has the switch but names no modes is given the modes 1 and 2.
			if (list.count() == 0) {
				list.append(1);
				list.append(2);
			}
			cooler->set_attribute(list.count() == 1 ? 0x10000 : 0x30000);
			cooler->set_attribute2(0x1, 0);
			cooler->reset_support();
			cooler->support_modearray(list);
		}
		if (values) {
			int c = 0;
			// Camera switch 0 shows as mode 1, 2 as mode 4 and any other answer as mode 2. The
			// write in set_propertyvalue_sensorcooler uses the reverse mapping, so the two must be
			// changed together.
			if (m_grabber->iidc_getsensorcoolerswitch(c) >= 0)
				cooler->set_value(c == 0 ? 1 : c == 2 ? 4 : 2, 0, 1);
		}
	}

	if ((s & 0x4) && target != nullptr) {
		int flags = 0;
		double min = 0, max = 0, step = 0, def = 0, t = 0;
		m_grabber->iidc_getfeatureinfo(FEATURE_TARGETTEMPERATURE, flags, min, max, step, def);
		const int tr = m_grabber->iidc_getfeaturevalue(FEATURE_TARGETTEMPERATURE, t);
		const bool k12852 = viewbase_match_modelpattern("K12852-22B", model_text) != 0;
		const double switchvalue = value_of(ZELO_IDPROP_SENSORCOOLER, 0);
		if (attributes) {
			int attr;
			// Equal limits with a step of 0 mean that the target cannot be adjusted; any other
			// answer is treated as an adjustable range.
			if (min != max || step != 0) {
				if (readable(cooler)) {
					attr = switchvalue == 2 ? 0x830000 : 0x810000;
					// On this model the target moves in steps of 5, and cooler mode 4 lowers the
					// range's minimum to -100.
					if (k12852) {
						step = 5;
						if (switchvalue == 4)
							min = K12852_TARGET_MAX;
					}
				} else {
					attr = 0x830000;
				}
			} else {
				// A fixed target becomes a range of one point. The K12852-22B shows -100 in cooler
				// mode 4 and -65 otherwise; other models show the temperature read from the
				// camera.
				const double fixed =
					k12852 ? (switchvalue == 4 ? K12852_TARGET_MAX : K12852_TARGET_ON) : t;
				min = max = def = fixed;
				step = 0;
				attr = 0x10000;
			}
			target->set_attribute(attr);
			target->set_attribute2(0x2000001, 0);
			// A step of 0 means no stepping, so the range is then declared without one.
			if (step > 0)
				target->support_range(min, max, step);
			else
				target->support_range(min, max);
			target->set_valuedefault(def);
			// Cooler mode 1 is sent to the camera as switch 0, and the target has no effect in
			// that state.
			if (readable_is(ZELO_IDPROP_SENSORCOOLER, 1))
				target->set_effective(0);
		}
		if (values) {
			// The values are set after the attributes because two of these branches take the
			// minimum or maximum of the range declared above. Mode 4 shows the lowest target, and
			// a camera without support bit 0x2 shows the highest.
			if (readable_is(ZELO_IDPROP_SENSORCOOLER, 4)) {
				target->set_value(target->get_valuemin(), 0, 1);
			} else if (s & 0x2) {
				target->set_value(t, 0, 1);
				// While the view opens, a target that was really read also becomes the last user
				// setting. A failed read must not, as t would then not be the camera's answer.
				if (m_opening && tr >= 0)
					target->set_userset_lastvalue(t, 1);
			} else {
				target->set_value(target->get_valuemax(), 0, 1);
			}
		}
	}

	if ((s & 0x80) && status != nullptr) {
		if (attributes) {
			array_long list;
			// The support word is turned into a list of states. For example, bits 0x1000 and
			// 0x4000 together offer the states 0 and 2.
			for (const coolerstatusbit *b = coolerstatusbits; b->bit != 0; b++) {
				if (s & b->bit)
					list.append(b->value);
			}
			status->set_attribute(0x90000);
			status->set_attribute2(0x1, 0);
			// A state the support word leaves out (NONE for one outside
			// the table) shows as the camera gives it.
			status->set_value_notclipped();
			status->reset_support();
			status->support_modearray(list);
			status->reset_valuedefault();
		}
		if (values && m_opening)
			inquire_propertyvalue_sensorcooler(status);
	}

	int method = 0;
	// The cooling method counts only when the support word announces it, and a failed read is
	// taken as method 0. Method 1 skips the fan block, so the fan property is then left as it is.
	const bool hasmethod = (s & 0x1000000) != 0;
	if (hasmethod && m_grabber->iidc_getcoolingmethod(method) < 0)
		method = 0;
	if ((s & 0x60) && method != 1 && fan != nullptr) {
		if (attributes) {
			fan->set_attribute(0x30000);
			fan->set_attribute2(0x1, 0);
			fan->reset_support();
			fan->support_mode(1);
			fan->support_mode(2);
			// The default depends on what the camera has. With a cooling method, method 0 gives 2
			// unless opt_fan_default_off is set, and any other method gives 1. Without one, a
			// camera with a cooler switch gets 1 and a camera without it gets 2.
			double def;
			if (hasmethod)
				def = method != 0 ? 1 : opt_fan_default_off ? 1 : 2;
			else
				def = (s & 0x10) ? 1 : 2;
			fan->set_valuedefault(def);
		}
		if (values) {
			int f = 0;
			if (m_grabber->iidc_getsensorcoolerfan(f) >= 0)
				fan->set_value(f != 0 ? 2 : 1, 0, 1);
		}
	}
	return 1;
}

int viewiidc::set_propertyvalue_sensorcooler(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	// A property with automatic rounding may receive a value it does not list; the target is then
	// clamped in its case below.
	if (!p->is_support(v) && !(p->get_attribute() & ZPROP_ATTR_AUTOROUNDING))
		return ZELOERR_INVALIDPARAM;
	int r;
	switch (p->get_id()) {
	case ZELO_IDPROP_SENSORTEMPERATURETARGET:
		if (p->get_attribute() & ZPROP_ATTR_AUTOROUNDING)
			v = clamped(v, p->get_valuemin(), p->get_valuemax());
		r = set_iidcfeaturevalue(FEATURE_TARGETTEMPERATURE, v);
		break;
	case ZELO_IDPROP_SENSORCOOLER:
		// Mode 1 sends 0, mode 4 sends 2 and mode 2 sends 1, the reverse of how the refresh reads
		// the switch.
		r = m_grabber->iidc_setsensorcoolerswitch(v == 1 ? 0 : v == 4 ? 2 : 1);
		// The switch changes the target's range, effect and shown value, so the whole cooler group
		// is marked for a refresh once the camera has taken it.
		if (r >= 0)
			raise_groups(IIDCGROUP_SENSORCOOLER, IIDCGROUP_SENSORCOOLER);
		break;
	case ZELO_IDPROP_SENSORCOOLERFAN:
		r = m_grabber->iidc_setsensorcoolerfan(v != 1 ? 1 : 0);
		break;
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
	if (r >= 0)
		p->set_value(v, 0, 1);
	return r;
}

int viewiidc::inquire_propertyvalue_sensorcooler(zelo_property *p)
{
	int r;
	switch (p->get_id()) {
	case ZELO_IDPROP_SENSORTEMPERATURE: {
		double t = 0;
		r = m_grabber->iidc_getfeaturevalue(FEATURE_TEMPERATURE, t);
		if (r >= 0)
			p->set_value(t, 0, 1);
		return r;
	}
	case ZELO_IDPROP_SENSORCOOLERSTATUS: {
		int c = 0;
		r = m_grabber->iidc_getsensorcoolerstatus(c);
		// Answers outside -4 to 4 show as 0: an answer of 7 becomes 0, while -3 is kept.
		if (r >= 0)
			p->set_value(c >= -4 && c <= 4 ? c : 0, 0, 1);
		return r;
	}
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
}

/*
 * Multi-point temperature diagnostics.
 */

int viewiidc::iidc_getsupport_numberofmultitemperaturereading(int &n)
{
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_MULTITEMPERATURE, w);
	if (r < 0)
		return r;
	// The points are the run of set bits counted down from bit 31, ending at the first clear one.
	// 0xE0000000 gives 3 and 0xA0000000 gives 1. The limit of 32 also keeps the shift within the
	// word's width.
	n = 0;
	while (n < 32 && (w & (0x80000000u >> n)))
		n++;
	return 1;
}

int viewiidc::iidc_getmultitemperaturereading(double &t, int index)
{
	// The last allowed index is 31, the slot at 0x31D0. A larger one would read a register outside
	// the temperature block.
	if (index < 0 || index > (int)((REG_MULTITEMPERATURE_LAST - REG_MULTITEMPERATURE_FIRST) / 4))
		return ZELOERR_NOTSUPPORT;
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_MULTITEMPERATURE_FIRST + 4 * (uint32_t)index, w);
	if (r < 0)
		return r;
	float f;
	// The word holds the bits of a single-precision number, not an integer, so they are copied and
	// not converted: 0x41200000 becomes 10.0. memcpy does this without breaking the aliasing
	// rules.
	memcpy(&f, &w, sizeof f);
	t = f;
	return 1;
}

int viewiidc::update_properties_diagnostic(int values, int attributes)
{
	if ((!values && !attributes) || !opt_diagnostic)
		return 0;
	zelo_property *count = prop(ZELO_IDPROP_DIAGNOSTICNUMBEROFTEMPERATURE);
	if (count == nullptr)
		return 1;
	if (m_opening) {
		int n = 0;
		if (iidc_getsupport_numberofmultitemperaturereading(n) >= 0) {
			count->set_attribute(0x10000);
			// The count is declared as a range of one point, n to n. The value loop below relies
			// on this when it takes the number of points from the range's maximum.
			count->support_longrange(n, n, 0);
			count->set_value(n, 0, 1);
		}
		if (attributes && readable(count)) {
			for (int i = 0; i < n; i++) {
				zelo_property *q = array_element(DIAGNOSTIC_TEMPERATURE_FIRST, i);
				// The array may hold fewer elements than the camera has points; the rest are then
				// left out.
				if (q == nullptr)
					break;
				q->set_attribute(0x90000);
				q->support_range(-100, 50, 0.1);
				// With two or more points the first element gets a different second attribute from
				// those after it. A single point gets neither.
				if (n >= 2)
					q->set_attribute2(i == 0 ? 0x8000000 : 0x4000000, 0);
			}
		}
	}
	// This also runs in later refreshes, where it reads every point without regard to the interval
	// that limits the inquiries.
	if (values && readable(count)) {
		const int n = (int)count->get_valuemax();
		for (int i = 0; i < n; i++) {
			zelo_property *q = array_element(DIAGNOSTIC_TEMPERATURE_FIRST, i);
			double t = 0;
			if (q != nullptr && iidc_getmultitemperaturereading(t, i) >= 0)
				q->set_value(t, 0, 1);
		}
	}
	return 1;
}

int viewiidc::inquire_propertyvalue_diagnostic(zelo_property *p)
{
	int index = -1;
	// The property does not carry its own index, so it is found by comparing it with each array
	// element. The index then selects both the register and the time of the last reading.
	for (int i = 0; i < 256; i++) {
		if (array_element(DIAGNOSTIC_TEMPERATURE_FIRST, i) == p) {
			index = i;
			break;
		}
	}
	if (index < 0)
		return ZELOERR_UNREACH;
	const uint64_t now = calib_now();
	// A tick of 0 means the point has not been read yet. Within the interval the stored value
	// stands and the call still succeeds: after a reading at 5000, an inquiry at 5600 keeps it and
	// one at 6000 reads again.
	if (diag_read_tick[index] != 0 && now - diag_read_tick[index] < DIAGNOSTIC_INTERVAL)
		return 1;
	double t = 0;
	const int r = iidc_getmultitemperaturereading(t, index);
	if (r >= 0) {
		p->set_value(t, 0, 1);
		// The time moves on only after a good reading, so a failed one is tried again at the next
		// inquiry instead of waiting out the interval.
		diag_read_tick[index] = now;
	}
	return r;
}

/*
 * Mechanical shutter and light mode.
 */

int viewiidc::update_properties_mechanicalshutter(int values, int attributes)
{
	if (!values && !attributes)
		return 0;
	int flags = 0;
	double min = 0, max = 0, step = 0, def = 0;
	int r = m_grabber->iidc_getfeatureinfo(FEATURE_SHUTTER, flags, min, max, step, def);
	if (r < 0)
		return r;
	zelo_property *p = prop(ZELO_IDPROP_MECHANICALSHUTTER);
	if (p == nullptr)
		return 1;
	if (attributes) {
		p->set_attribute(0x30000);
		p->reset_support();
		// Offered modes come from the feature's flags: 0x1 gives mode 1, 0x2 gives mode 2 and
		// 0x20000 gives mode 3.
		if (flags & 0x1)
			p->support_mode(1);
		if (flags & 0x2)
			p->support_mode(2);
		if (flags & 0x20000)
			p->support_mode(3);
		// A default of 1 that is already in place survives the refresh; anything else becomes 3.
		if (p->get_valuedefault() != 1)
			p->set_valuedefault(3);
	}
	if (values) {
		int f = 0;
		r = m_grabber->iidc_getfeatureflags(FEATURE_SHUTTER, f);
		if (r < 0)
			return r;
		// The bit for mode 3 is tested first, so it decides even when 0x2 is set as well. With
		// neither bit the shutter shows mode 1.
		p->set_value((f & 0x2000000) ? 3 : (f & 0x2) ? 2 : 1, 0, 1);
	}
	return 1;
}

int viewiidc::set_propertyvalue_mechanicalshutter(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v) || p->get_id() != ZELO_IDPROP_MECHANICALSHUTTER)
		return ZELOERR_INVALIDPARAM;
	// The value is kept even when the camera refuses it.
	p->set_value(v, 0, 1);
	// The camera's numbers differ from the property's: mode 1 sends 1, mode 2 sends 4 and mode 3
	// sends 2.
	return m_grabber->iidc_setmechanicalshutter(v == 1 ? 1 : v == 2 ? 4 : 2);
}

int viewiidc::update_properties_lightmode(int values, int attributes)
{
	if (!values && !attributes)
		return 0;
	int flags = 0;
	double min = 0, max = 0, step = 0, def = 0;
	int r = m_grabber->iidc_getfeatureinfo(FEATURE_LIGHTMODE, flags, min, max, step, def);
	if (r < 0)
		return r;
	zelo_property *p = prop(ZELO_IDPROP_LIGHTMODE);
	if (p == nullptr)
		return 1;
	if (attributes) {
		p->set_attribute(0x30000);
		p->reset_support();
		p->support_mode(1);
		p->support_mode(2);
	}
	if (values) {
		double x = 0;
		r = m_grabber->iidc_getfeaturevalue(FEATURE_LIGHTMODE, x);
		if (r < 0)
			return r;
		// The feature is a plain switch: 0 shows as mode 1 and anything else as mode 2, matching
		// the 0 and 1 that the setter writes.
		p->set_value(x != 0 ? 2 : 1, 0, 1);
	}
	return 1;
}

int viewiidc::set_propertyvalue_lightmode(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	if (p->get_id() != ZELO_IDPROP_LIGHTMODE)
		return ZELOERR_INVALIDPROPERTYID;
	// The value is stored before the camera is told, and the contrast group is marked whatever the
	// result. An error code can therefore come back while the property already shows the new mode.
	p->set_value(v, 0, 1);
	const int r = set_iidcfeaturevalue(FEATURE_LIGHTMODE, v != 1 ? 1 : 0);
	// The contrast properties follow the light mode.
	raise_groups(IIDCGROUP_CONTRASTENHANCE, IIDCGROUP_CONTRASTENHANCE);
	return r;
}

/*
 * Contrast enhancement: feature 2 is the camera gain, feature 18 the offset.
 */

int viewiidc::update_properties_contrastenhance(int values, int attributes)
{
	if (!values && !attributes)
		return 0;
	zelo_property *hdr = prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	zelo_property *offset = prop(ZELO_IDPROP_CONTRASTOFFSET);
	// High dynamic range comes from one of two sources. Here it is a separate camera mode; with
	// opt_hdr_by_gain it is a gain setting, and update_properties_contrastenhance_gain declares
	// it.
	if (!opt_hdr_by_gain && hdr != nullptr) {
		int s = 0;
		if (m_grabber->iidc_getsupportdynamicrangemode(s) >= 0) {
			if (attributes) {
				array_long list;
				if (s & 0x1)
					list.append(1);
				if (s & 0x2)
					list.append(2);
				hdr->set_attribute(list.count() < 2 ? 0x10000 : 0x30000);
				hdr->reset_support();
				hdr->support_modearray(list);
				hdr->set_attribute_busylocked();
				hdr->set_valuedefault(1);
			}
			int d = 0;
			if (values && m_grabber->iidc_getdynamicrangemode(d) >= 0)
				hdr->set_value(d != 0 ? 2 : 1, 0, 1);
		}
	}
	if (offset != nullptr) {
		int flags = 0;
		double min = 0, max = 0, step = 0, def = 0;
		if (m_grabber->iidc_getfeatureinfo(FEATURE_OFFSET, flags, min, max, step, def) >= 0) {
			// Brings the offset back into effect after an earlier refresh found the feature
			// missing and took the branch below.
			offset->set_effective(1);
			if (attributes) {
				offset->set_attribute(0x30000);
				offset->support_longrange((int)min, (int)max, (int)step);
				offset->set_valuedefault(def);
			}
			double v = 0;
			if (values && m_grabber->iidc_getfeaturevalue(FEATURE_OFFSET, v) >= 0)
				offset->set_value(v, 0, 1);
		} else if (readable(offset)) {
			// An offset that was available before stays readable when the camera stops answering
			// for it, but is marked as without effect.
			offset->set_attribute(0x10000);
			offset->set_effective(0);
		}
	}
	// Note the order of the arguments: this helper takes attributes first.
	update_properties_contrastenhance_gain(attributes, values);
	return 1;
}

int viewiidc::update_properties_contrastenhance_gain(int attributes, int values)
{
	int flags = 0;
	double min = 0, max = 0, step = 0, def = 0;
	if (m_grabber->iidc_getfeatureinfo(FEATURE_GAIN, flags, min, max, step, def) < 0)
		return 1;
	zelo_property *hdr = prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	zelo_property *gain = prop(ZELO_IDPROP_CONTRASTGAIN);
	zelo_property *direct = prop(ZELO_IDPROP_DIRECTGAINMODE);
	const double *map = m_directgainlist;
	// Without a list the count is 0 whatever m_directgaincount says, and the tests on mapcount
	// below then keep the map from being used.
	const int mapcount = m_directgainlist != nullptr ? m_directgaincount : 0;
	if (opt_hdr_by_gain) {
		// Gain setting 0 is the camera's high dynamic range mode.
		const bool hdrgain = min == 0;
		// Setting 0 is taken out of the ordinary gain range. A camera range of 0 to 8 with default
		// 0 becomes 1 to 8 with default 1, and the mode list gains entry 2.
		if (hdrgain)
			min = 1;
		if (def == 0)
			def = min;
		if (attributes && hdr != nullptr) {
			array_long list;
			list.append(1);
			if (hdrgain)
				list.append(2);
			hdr->set_attribute(list.count() == 1 ? 0x10000 : 0x30000);
			hdr->reset_support();
			hdr->support_modearray(list);
			if (m_opening) {
				hdr->set_attribute_busylocked();
				hdr->set_valuedefault(1);
			}
		}
		double g = 0;
		// In high dynamic range the camera answers gain 0, which lies below the ordinary range, so
		// the gain property shows the minimum instead.
		if (values && gain != nullptr && m_grabber->iidc_getfeaturevalue(FEATURE_GAIN, g) >= 0)
			gain->set_value(g > min ? g : min, 0, 1);
		if (!opt_direct_gain)
			return 1;
	}
	// Direct mode is declared while the view opens and starts at 1. The test for direct mode
	// further down comes after this, so it sees the new value.
	if (opt_direct_gain && m_opening && direct != nullptr) {
		if (attributes) {
			direct->set_attribute(0x30000);
			direct->reset_support();
			direct->support_mode(1);
			direct->support_mode(2);
		}
		if (values)
			direct->set_value(1, 0, 1);
	}
	if (gain == nullptr)
		return 1;
	const bool directmode = readable_is(ZELO_IDPROP_DIRECTGAINMODE, 2) != 0;
	if (attributes) {
		if (!directmode) {
			gain->set_attribute(min < max ? 0x30000 : 0x10000);
			gain->remove_attribute(0xC00000);
			gain->support_longrange((int)min, (int)max, (int)step);
			gain->set_valuedefault(def);
			// Sensor mode 15 inhibits the gain. Writes made meanwhile are remembered by the setter
			// and not sent to the camera.
			const bool vxqmacro = readable_is(ZELO_IDPROP_SENSORMODE, 15) != 0;
			gain->set_inhibit(vxqmacro);
			gain->set_effective(!vxqmacro);
		} else {
			// In direct mode the camera's limits and default are positions in the map and are
			// replaced by the gains found there. With a map of 1.0, 1.5, 2.0 the settings 0 to 2
			// become the range 1.0 to 2.0.
			if (mapcount > 0) {
				min = gainmap_entry(map, mapcount, min);
				max = gainmap_entry(map, mapcount, max);
				def = gainmap_entry(map, mapcount, def);
			}
			gain->set_attribute(min < max ? 0x30000 : 0x10000);
			gain->add_attribute(0xC00000);
			gain->support_range(min, max, 0.01);
			gain->set_valuedefault(def);
		}
	}
	if (values) {
		double g = 0;
		if (m_grabber->iidc_getfeaturevalue(FEATURE_GAIN, g) >= 0) {
			// The camera's gain setting indexes the map: kept inside it.
			if (directmode && mapcount > 0)
				g = gainmap_entry(map, mapcount, g);
			if (opt_hdr_by_gain && g < min)
				g = min;
			gain->set_value(g, 0, 1);
		}
	}
	return 1;
}

int viewiidc::set_propertyvalue_contrastenhance(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	// With a conversion factor in use, gain changes also mark the system group. Otherwise this is
	// 0 and adds nothing to the mask.
	const uint32_t convfactor = convfactor_register ? (uint32_t)IIDCGROUP_SYSTEM : 0u;
	const double *map = m_directgainlist;
	const int mapcount = m_directgainlist != nullptr ? m_directgaincount : 0;
	const bool directmode = readable_is(ZELO_IDPROP_DIRECTGAINMODE, 2) && mapcount > 0;
	int r;
	switch (p->get_id()) {
	case ZELO_IDPROP_HIGHDYNAMICRANGEMODE:
		if (opt_hdr_by_gain) {
			// Mode 2 writes gain setting 0, which starts the camera's high dynamic range. Mode 1
			// writes the gain kept in the gain property back, turned into a map index when direct
			// mode is on.
			double x = 0;
			if (v == 1) {
				x = value_of(ZELO_IDPROP_CONTRASTGAIN);
				if (directmode)
					x = gainmap_index(map, mapcount, x);
			}
			r = set_iidcfeaturevalue(FEATURE_GAIN, x);
		} else {
			r = m_grabber->iidc_setdynamicrangemode(v != 1 ? 1 : 0);
		}
		if (r < 0)
			return r;
		p->set_value(v, 0, 1);
		raise_groups(IIDCGROUP_CONTRASTENHANCE | convfactor, IIDCGROUP_CONTRASTENHANCE | convfactor);
		return r;
	case ZELO_IDPROP_CONTRASTGAIN: {
		if (opt_hdr_by_gain && !readable_is(ZELO_IDPROP_HIGHDYNAMICRANGEMODE, 1)) {
			// The gain waits while the camera runs its HDR gain.
			raise_groups(IIDCGROUP_CONTRASTENHANCE | convfactor, IIDCGROUP_CONTRASTENHANCE | convfactor);
			return 1;
		}
		// In direct mode the user gives a gain and the camera needs an index. With a map of 1.0,
		// 1.5, 2.0 a request of 1.2 sends index 1, and the property then keeps 1.5, the gain
		// really in use.
		const double x = directmode ? gainmap_index(map, mapcount, v) : v;
		// An inhibited gain is not sent to the camera: the setting is only remembered as the
		// user's last value, and the property still shows it.
		if (p->get_attribute2() & ZPROP_ATTR2_INHIBIT) {
			p->set_userset_lastvalue(x, 1);
		} else {
			r = set_iidcfeaturevalue(FEATURE_GAIN, x);
			if (r < 0)
				return r;
			if (directmode)
				v = gainmap_entry(map, mapcount, x);
		}
		p->set_value(v, 0, 1);
		return 1;
	}
	case ZELO_IDPROP_CONTRASTOFFSET:
		p->set_value(v, 0, 1);
		r = set_iidcfeaturevalue(FEATURE_OFFSET, v);
		raise_groups(IIDCGROUP_CONTRASTENHANCE, IIDCGROUP_CONTRASTENHANCE);
		return r;
	case ZELO_IDPROP_DIRECTGAINMODE: {
		p->set_value(v, 0, 1);
		// Map gains have fractions while plain settings are whole numbers, so the value type has
		// to change with the mode, before the refresh below declares the matching range.
		zelo_property *gain = prop(ZELO_IDPROP_CONTRASTGAIN);
		if (gain != nullptr)
			gain->change_valuetype(v == 2 ? ZPROP_TYPE_REAL : ZPROP_TYPE_LONG);
		if (opt_sequential_trigger)
			raise_groups(IIDCGROUP_SEQUENTIALTRIGGER, IIDCGROUP_SEQUENTIALTRIGGER);
		// The gain's range means something else after the switch, so it is rebuilt at once and not
		// left for a marked group.
		update_properties_contrastenhance_gain(1, 1);
		return 1;
	}
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
}

/*
 * Readout speed.
 */

int viewiidc::update_properties_readoutspeed(int values, int attributes)
{
	if (!values && !attributes)
		return 0;
	int max = 0;
	int r = m_grabber->iidc_getscanspeedmax(max);
	if (r < 0)
		return r;
	zelo_property *p = prop(ZELO_IDPROP_READOUTSPEED);
	if (p == nullptr)
		return 1;
	if (attributes) {
		// This choice uses the camera's own maximum. The cut to speed 1 further down comes later
		// and does not alter it.
		if (max == 1) {
			p->set_attribute(0x10000);
		} else {
			p->set_attribute(0x30000);
			p->set_attribute_readylocked();
		}
		int start = 1, def = 1;
		// The default comes from the camera, or from the current mode when
		// opt_readoutspeed_by_mode is set. Sensor mode 13 then starts the range at 2 with default
		// 3, CCD mode 1 leaves only speed 1, and other modes default to 3.
		if (!opt_readoutspeed_by_mode) {
			m_grabber->iidc_getscanspeeddefault(def);
		} else if (readable_is(ZELO_IDPROP_SENSORMODE, 13)) {
			start = 2;
			def = 3;
		} else if (readable_is(ZELO_IDPROP_CCDMODE, 1)) {
			max = 1;
			def = 1;
		} else {
			def = 3;
		}
		p->reset_support();
		// Speeds 1 and 3 without 2 cannot be given as an even range. They are listed singly and
		// the property is marked as having uneven steps; the start and maximum worked out above
		// are not used here.
		if (opt_readoutspeed_1_3) {
			p->support_long(1);
			p->support_long(3);
			p->add_attribute(ZPROP_ATTR_STEPPING_INCONSISTENT);
		} else {
			p->support_longrange(start, max, 1);
		}
		p->set_valuedefault(def);
	}
	int x = 0;
	if (values && m_grabber->iidc_getscanspeed(x) >= 0)
		p->set_value(x, 0, 1);
	return 1;
}

int viewiidc::set_propertyvalue_readoutspeed(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	// Speeds that are too high are lowered before the support check, so with a maximum of 3 a
	// request of 5 sets 3. Speeds that are too low are not raised and fail the check.
	if (v > p->get_valuemax())
		v = p->get_valuemax();
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	const int r = m_grabber->iidc_setscanspeed((int)v);
	if (r < 0)
		return r;
	p->set_value(v, 0, 1);
	// Comes after the new speed is stored, and only once the camera has accepted it.
	if (opt_auto_cornerreadout)
		setup_auto_sensormode_cornerreadout();
	raise_groups(0x70184, 0x70184);
	return r;
}

int viewiidc::setvalue_scanspeed(int speed)
{
	zelo_property *p = prop(ZELO_IDPROP_READOUTSPEED);
	if (writable(p))
		return set_propertyvalue_readoutspeed(p, speed);
	// When the speed cannot be written, asking for speed 1 still counts as success and nothing is
	// sent; other speeds are refused.
	return speed == 1 ? 1 : (int)ZELOERR_OUTOFRANGE;
}

/*
 * Conversion factor.
 */

int viewiidc::iidc_checkconversionfactor()
{
	uint32_t w = 0;
	if (convfactor_register == REG_CONVFACTOR_KELTO40) {
		if (m_grabber->iidc_regread(REG_CONVFACTOR_KELTO40, w) < 0)
			return 0;
		// Both the low 16 bits and bits 16 to 27 must be non-zero: a coefficient or an offset of
		// zero means the camera holds no calibration. A failed read counts the same way.
		return (w & 0xFFFF) != 0 && (w & 0xFFF0000) != 0 ? 1 : 0;
	}
	if (convfactor_register == REG_CONVFACTOR_LUVARIX2) {
		if (m_grabber->iidc_regread(REG_CONVFACTOR_LUVARIX2, w) < 0)
			return 0;
		return w != 0 && w != CONVFACTOR_UNCALIBRATED ? 1 : 0;
	}
	return 0;
}

int viewiidc::get_conversionfactor_gain(double &)
{
	// No EM-gain value map on an IIDC view: never a gain term.
	return 0;
}

int viewiidc::update_properties_conversionfactor_kelto40(int values, int attributes)
{
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_CONVFACTOR_KELTO40, w);
	if (r < 0)
		return r;
	int offset = 0, mantissa = 0;
	// Bits 0 to 15 hold the offset, bits 16 to 27 the mantissa and bits 28 to 31 the power of ten.
	// 0xE0730064 gives offset 100, mantissa 115 and exponent -2, so a coefficient of 1.15. If
	// either part is zero, both are shown as 0.
	if ((w & 0xFFF0000) != 0 && (w & 0xFFFF) != 0) {
		offset = (int)(w & 0xFFFF);
		mantissa = (int)((w >> 16) & 0xFFF);
	}
	// The top four bits are a signed number: 0 to 7 stand for themselves and 8 to 15 become -8 to
	// -1, so 14 gives -2.
	const int exponent = (int)(w >> 28) >= 8 ? (int)(w >> 28) - 16 : (int)(w >> 28);
	double scale = 1;
	// At most one of the two loops runs, depending on the exponent's sign; for 0 the scale stays
	// 1.
	for (int i = 0; i < exponent; i++)
		scale *= 10;
	for (int i = 0; i > exponent; i--)
		scale /= 10;
	double g = 1;
	if (get_conversionfactor_gain(g) <= 0)
		g = 1;
	zelo_property *coeff = prop(ZELO_IDPROP_CONVERSIONFACTORCOEFF);
	zelo_property *off = prop(ZELO_IDPROP_CONVERSIONFACTOROFFSET);
	if (attributes) {
		// The mantissa has 12 bits, so 4095 is its largest value, and one unit of it is the step.
		// With a scale of 0.01 the range is 0 to 40.95.
		if (coeff != nullptr)
			coeff->support_range(0, scale * 4095 * g, scale);
		if (off != nullptr)
			off->support_range(0, 65535, 1);
	}
	if (values) {
		if (coeff != nullptr)
			coeff->set_value(mantissa * scale * g, 0, 1);
		if (off != nullptr)
			off->set_value(offset, 0, 1);
	}
	return 1;
}

int viewiidc::update_properties_conversionfactor_luvarix2(int values, int attributes)
{
	double c = 0, o = 0;
	// The factor itself comes from the grabber as ready values. The register is read only to
	// decide whether the camera is calibrated.
	int r = m_grabber->get_zeloprop_value(ZELO_IDPROP_CONVERSIONFACTORCOEFF, c);
	if (r < 0)
		return r;
	r = m_grabber->get_zeloprop_value(ZELO_IDPROP_CONVERSIONFACTOROFFSET, o);
	if (r < 0)
		return r;
	double g = 1;
	if (get_conversionfactor_gain(g) <= 0)
		g = 1;
	// The pair is used whole or not at all: a zero in either value, an offset of 65535 or more, or
	// a gain term outside 0 to 1 clears both.
	if (c == 0 || o == 0 || o >= 65535 || !(g > 0 && g <= 1))
		c = o = 0;
	zelo_property *coeff = prop(ZELO_IDPROP_CONVERSIONFACTORCOEFF);
	zelo_property *off = prop(ZELO_IDPROP_CONVERSIONFACTOROFFSET);
	if (attributes) {
		// The upper limit is the coefficient without the gain term. As that term is at most 1
		// here, the value set below stays within the range.
		if (coeff != nullptr)
			coeff->support_range(0, c);
		if (off != nullptr)
			off->support_range(0, 65535, 1);
	}
	if (values) {
		// While the DSP is enabled the coefficient shows as 0; the offset is shown unchanged.
		if (coeff != nullptr)
			coeff->set_value(is_enable_dsp() ? 0 : c * g, 0, 1);
		if (off != nullptr)
			off->set_value(o, 0, 1);
	}
	return 1;
}

/*
 * System group and camera status.
 */

int viewiidc::update_properties_system(int values, int attributes)
{
	if (!values && !attributes)
		return 0;
	const bool pixelsize = pixel_width > 0 && pixel_height > 0;
	zelo_property *width = prop(ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH);
	zelo_property *height = prop(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT);
	zelo_property *views = prop(ZELO_IDPROP_NUMBEROFVIEW);
	if (attributes && m_opening) {
		zelo_property *alive = prop(ZELO_IDPROP_SYSTEMALIVE);
		if (alive != nullptr) {
			alive->set_attribute(0x94000);
			// ERROR is not offered, yet a read shows it as the grabber
			// answers it.
			alive->set_value_notclipped();
			alive->reset_support();
			alive->support_mode(1);
			alive->support_mode(2);
			alive->set_valuedefault(2);
		}
		if (pixelsize && width != nullptr && height != nullptr) {
			// The stored sizes are scaled up by a million, so 0.0000065 becomes 6.5. The same
			// scaling is used for the values below, which must match the one-point ranges declared
			// here.
			const double w = pixel_width * 1000 * 1000, h = pixel_height * 1000 * 1000;
			width->set_attribute(0x14000);
			width->support_range(w, w, 0);
			height->set_attribute(0x14000);
			height->support_range(h, h, 0);
		}
		// Calibration is checked once, while the view opens. Clearing the register on failure also
		// switches off the later factor refreshes and keeps gain writes from marking the system
		// group.
		if (iidc_checkconversionfactor() == 1) {
			for (int id : { ZELO_IDPROP_CONVERSIONFACTORCOEFF, ZELO_IDPROP_CONVERSIONFACTOROFFSET }) {
				zelo_property *q = prop(id);
				if (q != nullptr)
					q->set_attribute(0x94000);
			}
		} else {
			// Uncalibrated: the conversion factor stays unsupported.
			convfactor_register = 0;
		}
		if (opt_splitview_handling && views != nullptr) {
			// With opt_area_as_splitview the number of views is fixed at 2, as the range becomes 2
			// to 2. Otherwise it runs from 1 to 2.
			const int n = opt_area_as_splitview ? 2 : 1;
			views->set_attribute(0x14000);
			views->support_longrange(n, 2, 1);
			views->set_valuedefault(n);
		}
	}
	if (values) {
		if (m_opening && pixelsize && width != nullptr && height != nullptr) {
			width->set_value(pixel_width * 1000 * 1000, 0, 1);
			height->set_value(pixel_height * 1000 * 1000, 0, 1);
		}
		if (readable(views))
			views->set_value(is_sensormode_splitview() ? 2 : 1, 0, 1);
	}
	// Stands after the opening block on purpose, since that block may have just cleared the
	// register.
	if (convfactor_register == REG_CONVFACTOR_KELTO40)
		update_properties_conversionfactor_kelto40(values, attributes);
	else if (convfactor_register == REG_CONVFACTOR_LUVARIX2)
		update_properties_conversionfactor_luvarix2(values, attributes);
	return 1;
}

int viewiidc::inquire_propertyvalue_system(zelo_property *p)
{
	const int id = p->get_id();
	if (id == ZELO_IDPROP_CONVERSIONFACTORCOEFF || id == ZELO_IDPROP_CONVERSIONFACTOROFFSET) {
		// The LUVARI x2 factor depends on whether the DSP is enabled, so it is worked out again at
		// each inquiry. For the other register the value from the last refresh stands.
		if (convfactor_register == REG_CONVFACTOR_LUVARIX2)
			update_properties_conversionfactor_luvarix2(1, 1);
		return 1;
	}
	return viewgrab::inquire_propertyvalue_system(p);
}

int viewiidc::inquire_propertyvalue_camerastatus(zelo_property *p)
{
	if (p->get_id() != ZELO_IDPROP_CAMERASTATUSCALIBRATION)
		return ZELOERR_NOTIMPLEMENT;
	// A running capture value takes precedence. Otherwise the low five bits of the state must be
	// exactly 0x4 to show 1: a state of 0x24 shows 1, while 0x0C shows 2.
	if (calib_capture != 0)
		p->set_value(calib_capture, 0, 1);
	else
		p->set_value((m_calib_state & 0x1F) == 0x4 ? 1 : 2, 0, 1);
	return 1;
}

int viewiidc::iidc_getsoftwaredipsw(int &word)
{
	// Register 0x1174: bit 31 says the switch word (bits 0-15) is there.
	uint32_t v = 0;
	// A failed read and a missing switch word both return 0 and leave the caller's word untouched,
	// so callers must test the result. A register of 0x80000005 gives the word 5.
	if (m_grabber->iidc_regread(REG_SOFTDIPSW, v) < 0 || !(v & 0x80000000u))
		return 0;
	word = (int)(v & 0xFFFF);
	return 1;
}

/*
 * The groups whose values are only written: their inquiries have nothing
 * to re-read.
 */

int viewiidc::inquire_propertyvalue_lightmode(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_mechanicalshutter(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_contrastenhance(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_readoutspeed(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}
