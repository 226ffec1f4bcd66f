/*
 * The TAVO view's master-pulse group: the camera's own pulse generator
 * (mode "PMD", what starts it "PSC", its interval "PGI" in line-clock
 * counts or in microseconds, its burst count "PGN"), offered only while it
 * triggers the camera, and the rounding of an interval onto "PGI"'s grid.
 */
#include "viewtavo.h"

#include <math.h>

#include "property.h"
#include "tavoproperty.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

enum {
	SOURCE_MASTERPULSE = 4,
	OPTION_NEAREST = (int)0x80000000,
	OPTION_NEAREST_ABOVE = (int)0x81000000,
	ATTR_AUTOROUNDING = 0x800000,
};

/* PMD letters and modes; an empty row ends. */
const struct {
	char letter;
	int mode;
} pmd_modes[] = {
	{ 'N', 1 }, { 'S', 2 }, { 'B', 3 }, { 0, 0 },
};

char pmd_letter(int mode)
{
	for (const auto *row = pmd_modes; row->letter != 0; row++)
		if (row->mode == mode)
			return row->letter;
	return 'N';
}

int pmd_mode(char letter)
{
	return letter == 'B' ? 3 : letter == 'S' ? 2 : 1;
}

/* The software-source letter of "PSC"; the external one is the model's
 * other letter. */
const char PSC_SOFTWARE = 'I';

char psc_external(const cmd_char &psc)
{
	return psc.is_support('M') ? 'M' : 'B';
}

} // namespace

/* The form of "PGI" in use: the line-clock counts whenever the camera
 * has them, else microseconds. */
static cmd_long *pgi_form(TAVO_COMMAND &t, bool &clockform)
{
	clockform = (t.PGI2.is_supported() || t.PGI2.is_settable()) && t.baseclock > 0;
	return clockform ? &t.PGI2 : &t.PGI;
}

/* Seconds as a "PGI" count: clock counts rounded up (a whole count within
 * a millionth stays whole); microseconds rounded down unless more than a
 * hundredth of one is left. */
static long long pgi_count(double seconds, bool clockform, double clock)
{
	if (clockform)
		return (long long)ceil(seconds * clock - 1e-6);	// a whole count stays whole
	const double us = seconds * 1e6;
	long long n = (long long)floor(us);
	if (us - (double)n > 0.01)
		n += 1;
	return n;
}

int viewtavo::update_properties_masterpulse(const TAVO_COMMAND &, int values, int support)
{
	TAVO_COMMAND &t = tavocmd;
	if (!t.PMD.is_supported())
		return 1;
	zelo_property *mode = work_property(ZELO_IDPROP_MASTERPULSEMODE);
	zelo_property *source = work_property(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE);
	zelo_property *interval = work_property(ZELO_IDPROP_MASTERPULSEINTERVAL);
	zelo_property *burst = work_property(ZELO_IDPROP_MASTERPULSEBURSTTIMES);
	bool clockform = false;
	cmd_long *pgi = pgi_form(t, clockform);
	const double scale = clockform ? 1 / t.baseclock : 1e-6;

	if (support) {
		if (is_opened()) {
			if (mode != nullptr) {
				int offered[3], n = 0;
				for (const auto *row = pmd_modes; row->letter != 0; row++)
					if (t.PMD.is_support(row->letter))
						offered[n++] = row->mode;
				if (n > 0) {
					mode->set_attribute(n > 1 ? 0x30000 : 0x10000);
					mode->support_modearray(offered, n);
				}
			}
			if (source != nullptr && t.PSC.is_supported() && (t.PMD.is_support('S') || t.PMD.is_support('B'))) {
				int offered[2], n = 0;
				if (t.PSC.is_support('M') || t.PSC.is_support('B'))
					offered[n++] = 1;
				if (t.PSC.is_support(PSC_SOFTWARE))
					offered[n++] = 2;
				if (n > 0) {
					source->set_attribute(n > 1 ? 0x30000 : 0x10000);
					source->support_modearray(offered, n);
				}
			}
			int32_t min = 0, max = 0, step = 0;
			if (interval != nullptr && pgi->get_support_range(min, max, step)) {
				interval->set_attribute(0x30000 | ATTR_AUTOROUNDING);
				interval->support_range(min * scale, max * scale, step * scale);
				interval->set_valuedefault(pgi->get_valuedefault() * scale);
			}
			if (burst != nullptr && t.PGN.get_support_range(min, max, step)) {
				burst->set_attribute(0x30000);
				burst->support_longrange(min, max, step > 0 ? step : 1);
				burst->set_valuedefault(t.PGN.get_valuedefault());
			}
		}
		const bool on = read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) == SOURCE_MASTERPULSE;
		for (zelo_property *p : { mode, source, interval, burst })
			if (writable(p))
				p->set_effective(on);
		update_masterpulse_mode_volatile();
	}

	if (values && is_opened()) {
		if (readable(mode))
			mode->set_value(pmd_mode(t.PMD.get_value()), 0, writable(mode) ? 0 : 1);
		if (readable(source))
			source->set_value(t.PSC.get_value() == PSC_SOFTWARE ? 2 : 1, 0, 1);
		if (readable(interval))
			interval->set_value(pgi->get_value() * scale, 0, 1);
		if (readable(burst))
			burst->set_value(t.PGN.get_value(), 0, 1);
	}
	return 1;
}

int viewtavo::submit_pulsegenerator_interval(double seconds)
{
	TAVO_COMMAND &t = tavocmd;
	bool clockform = false;
	cmd_long *pgi = pgi_form(t, clockform);
	return _submit_long(pgi, (int)pgi_count(seconds, clockform, t.baseclock));
}

int viewtavo::set_propertyvalue_masterpulse(zelo_property *prop, double value)
{
	TAVO_COMMAND &t = tavocmd;
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = prop->get_id();
	const int v = (int)value;
	/* While the camera's trigger input is the pulse generator but the
	 * view handles the internal trigger itself, nothing goes out: the
	 * values wait for the trigger source to change. */
	const bool deferred = t.ESC.get_value() == 'P' && read_property_int(ZELO_IDPROP_TRIGGERSOURCE, 0) != SOURCE_MASTERPULSE &&
			      read_property_int(ZELO_IDPROP_INTERNALTRIGGERHANDLING, 0) == 1;
	int r = 1;
	switch (id) {
	case ZELO_IDPROP_MASTERPULSEMODE:
		if (!deferred)
			r = _submit_char(&t.PMD, pmd_letter(v), 0);
		if (r < 0)
			return r;
		prop->set_value(value);
		update_masterpulse_mode_volatile();
		m_groupupdate[0] |= TAVOGROUP_TRIGGER;
		m_groupupdate[1] |= TAVOGROUP_TRIGGER;
		return r;
	case ZELO_IDPROP_MASTERPULSETRIGGERSOURCE:
		if (!deferred)
			r = _submit_char(&t.PSC, v == 2 ? PSC_SOFTWARE : psc_external(t.PSC), 0);
		if (r < 0)
			return r;
		prop->set_value(value);
		m_groupupdate[0] |= TAVOGROUP_TRIGGER;
		m_groupupdate[1] |= TAVOGROUP_TRIGGER;
		return r;
	case ZELO_IDPROP_MASTERPULSEINTERVAL: {
		if (!deferred) {
			bool clockform = false;
			cmd_long *pgi = pgi_form(t, clockform);
			long long n = pgi_count(value, clockform, t.baseclock);
			int32_t min = 0, max = 0, step = 0;
			if (pgi->get_support_range(min, max, step))
				n = n < min ? min : n > max ? max : n;
			r = _submit_long(pgi, (int)n);
			if (r < 0)
				return r;
		}
		prop->set_value(value);
		return r;
	}
	case ZELO_IDPROP_MASTERPULSEBURSTTIMES:
		if (!deferred)
			r = _submit_long(&t.PGN, v);
		if (r < 0)
			return r;
		prop->set_value(value);
		return r;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
}

int viewtavo::inquire_propertyvalue_masterpulse(zelo_property *prop)
{
	if (!readable(prop))
		return ZELOERR_NOTREADABLE;
	if (prop->get_id() != ZELO_IDPROP_MASTERPULSEMODE)
		return ZELOERR_NOTSUPPORT;
	VIEWERR err = 1;
	if (!inquire_tavocmd(err, &tavocmd.PMD))
		return err < 0 ? err : ZELOERR_UNREACH;
	const char letter = tavocmd.PMD.get_value();
	prop->set_value(pmd_mode(letter), 0, 1);
	if (letter != 'B' && letter != 'S')
		prop->remove_attribute(PROPATTR_VOLATILE);
	return 1;
}

int viewtavo::on_query_propertyvalue_masterpulseinterval(double &value, int option)
{
	TAVO_COMMAND &t = tavocmd;
	bool clockform = false;
	cmd_long *pgi = pgi_form(t, clockform);
	int32_t min = 0, max = 0, step = 0;
	if (!pgi->get_support_range(min, max, step))
		return ZELOERR_NOTSUPPORT;
	const double scale = clockform ? 1 / t.baseclock : 1e-6;
	const long long n = pgi_count(value, clockform, t.baseclock);
	/* A step of 0 is a grid of one point. */
	const long long count = step > 0 ? (max - min) / step : 0;
	long long i;
	if (count == 0 || n <= min)
		i = 0;
	else if (n >= max)
		i = count;
	else
		i = (n - min + step - 1) / step;
	auto g = [&](long long k) { return (double)(min + k * (long long)step); };
	if (option == 0 || option == OPTION_NEAREST_ABOVE) {
		value = g(i) * scale;
		return 1;
	}
	if (option == OPTION_NEAREST) {
		/* The nearer of the grid values around the count the interval
		 * would be sent as; a tie goes to the lower. */
		if (i > 0 && (double)n - g(i - 1) <= g(i) - (double)n)
			i -= 1;
		value = g(i) * scale;
		return 1;
	}
	const int k = (int)(int8_t)((uint32_t)option >> 24);
	if (k <= 0) {
		if (i < 1)
			return ZELOERR_OUTOFRANGE;
		value = g(i - 1) * scale;
		return 1;
	}
	if (i + k > count)
		return ZELOERR_OUTOFRANGE;
	value = g(i + k) * scale;
	return 1;
}
