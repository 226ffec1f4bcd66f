/*
 * The TAVO view's sensitivity group: intensifier gain (IIG), high-voltage
 * sensitivity (HVC, HVN), EM gain (EMG, with EMC and ASL deciding whether
 * it counts), a second sensitivity channel and the photon-imaging mode
 * (LLS). The model's four sensitivity kinds say which command carries
 * which property. With a gain table DIRECT EM GAIN MODE ON shows and takes
 * SENSITIVITY as the gain of the table instead of the EMG count.
 */
#include "viewtavo.h"

#include "property.h"
#include "tavogaintables.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

// Keeps the sensitivity properties and their camera commands in step in both directions. The
// update methods copy command state into offers, attributes and values; the setter checks a value,
// submits or stacks its command and then stores it; the inquiry asks the camera and stores the
// answer. They pick the command from sensitivity_scheme and work on the shared tavocmd. The gain
// table kept in m_emgainlist changes which path SENSITIVITY takes, so an update has to follow
// use_gaintables before the new table shows in the properties.
enum {
	ATTR_READ = 0x10000,
	ATTR_READWRITE = 0x30000,
	ATTR_GAINROUNDING = 0x00C00000,
	OFF = 1,
	ON = 2,
	INTERLOCK = 3,
	CCDMODE_EMCCD = 2,
};

/* The model's sensitivity kinds, in the order the setups store them. */
enum { KIND_MODE = 0, KIND_SENSITIVITY = 1, KIND_MODE2 = 2, KIND_SENSITIVITY2 = 3 };

} // namespace

// A null argument leaves the table set earlier in place. A record without values sets the count to
// 0 along with the null pointer, which is why users test both. The view keeps the bare pointer, so
// the values must outlive their use here.
void viewtavo::use_gaintables(const TAVOGAINTABLE *sensitivity, const TAVOGAINTABLE *contrast)
{
	if (sensitivity != nullptr) {
		m_emgainlist = tavogaintable_values(*sensitivity);
		m_emgaincount = m_emgainlist != nullptr ? TAVOGAINTABLE_COUNT : 0;
	}
	if (contrast != nullptr) {
		m_directgainlist = tavogaintable_values(*contrast);
		m_directgaincount = m_directgainlist != nullptr ? TAVOGAINTABLE_COUNT : 0;
	}
}

/* The gain of a count: the count held inside the table. */
static double table_gain(const double *table, int count, int index)
{
	// Needs a count of at least 1. In a table of 1000 entries, index -1 reads entry 0 and index
	// 1200 reads entry 999.
	if (index < 0)
		index = 0;
	if (index >= count)
		index = count - 1;
	return table[index];
}

// Fills SENSITIVITY from EMG, either as the plain count or as the table's gain for that count. The
// flags come as capabilities, then values, the reverse of update_properties_sensitivity.
int viewtavo::update_properties_sensitivity_directemgain(const TAVO_COMMAND &, int capabilities, int values, int)
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *s = work_property(ZELO_IDPROP_SENSITIVITY);
	if (s == nullptr)
		return 1;
	zelo_property *mode = work_property(ZELO_IDPROP_DIRECTEMGAINMODE);
	const bool table = m_emgainlist != nullptr && m_emgaincount > 0;
	// Testing the table first guarantees table_gain a count above zero on every direct path.
	const bool direct = table && readable(mode) && mode->get_value(0) == ON;
	if (capabilities) {
		translate_attributes(s, &t.EMG);
		if (direct) {
			int32_t lo = 0, hi = 0, step = 0;
			t.EMG.get_support_range(lo, hi, step);
			// The type changes with the mode, so each branch sets the type, the rounding
			// attribute, the range and the default again; otherwise the other mode's settings
			// would remain.
			s->change_valuetype(ZPROP_TYPE_REAL);
			s->add_attribute(ATTR_GAINROUNDING);
			// EMG's limits are counts. They become the gains at those two entries, so a range of 4
			// to 200 is offered as entry 4 to entry 200.
			s->support_range(table_gain(m_emgainlist, m_emgaincount, lo),
					 table_gain(m_emgainlist, m_emgaincount, hi), 0.1);
			s->set_valuedefault(table_gain(m_emgainlist, m_emgaincount, t.EMG.get_valuedefault()));
		} else {
			s->change_valuetype(ZPROP_TYPE_LONG);
			s->remove_attribute(ATTR_GAINROUNDING);
			translate_support_values(s, &t.EMG);
			s->set_valuedefault(t.EMG.get_valuedefault());
		}
		// EMC at 'O' or ASL at 'N' is enough to make the gain ineffective. A command the camera
		// lacks vetoes nothing.
		s->set_effective(!(t.EMC.is_supported() && t.EMC.get_value() == 'O') &&
				 !(t.ASL.is_supported() && t.ASL.get_value() == 'N'));
	}
	if (values) {
		const int count = t.EMG.get_value();
		s->set_value(direct ? table_gain(m_emgainlist, m_emgaincount, count) : count, 0, direct ? 1 : 0);
	}
	return 1;
}

int viewtavo::update_properties_sensitivity(const TAVO_COMMAND &cmd, int values, int capabilities)
{
	TAVO_COMMAND &t = tavocmd;
	const int *kinds = t.sensitivity_scheme;
	const bool table = m_emgainlist != nullptr && m_emgaincount > 0;
	zelo_property *direct = work_property(ZELO_IDPROP_DIRECTEMGAINMODE);
	zelo_property *mode = work_property(ZELO_IDPROP_SENSITIVITYMODE);
	zelo_property *s = work_property(ZELO_IDPROP_SENSITIVITY);
	zelo_property *mode2 = work_property(ZELO_IDPROP_SENSITIVITY2MODE);
	zelo_property *s2 = work_property(ZELO_IDPROP_SENSITIVITY2);
	zelo_property *photon = work_property(ZELO_IDPROP_PHOTONIMAGINGMODE);

	// Settled before SENSITIVITY, because the direct-gain update below reads this mode to choose
	// between count and gain.
	if (table && direct != nullptr) {
		if (capabilities) {
			const int offered[2] = { OFF, ON };
			// In line data output mode n is 1, so only OFF is offered and the property is
			// read-only.
			const int n = t.is_linedataoutmode() ? 1 : 2;
			direct->set_attribute(n == 1 ? ATTR_READ : ATTR_READWRITE);
			direct->reset_support();
			direct->support_modearray(offered, n);
		}
		// Only opening resets the mode to OFF; later updates keep the current choice.
		if (values && m_opening)
			direct->set_value(OFF, 0, 1);
	}

	/* A property carried by one command: attributes and offers, value. */
	auto from = [&](zelo_property *p, cmd_long *c) {
		if (p == nullptr)
			return;
		if (capabilities) {
			translate_attributes(p, c);
			translate_support_values(p, c);
		}
		if (values)
			p->set_value(c->get_value());
	};
	// HVC holds a letter, so offers and value go through the sensitivity-mode map. A letter the
	// map lacks leaves the property's value as it was.
	auto from_hvc = [&](zelo_property *p) {
		if (p == nullptr)
			return;
		if (capabilities) {
			translate_attributes(p, &t.HVC);
			translate_support_values(p, &t.HVC, valuemap_sensitivitymode);
		}
		double v;
		if (values && valuemap_lookup(valuemap_sensitivitymode, t.HVC.get_value(), v))
			p->set_value(v);
	};

	// Kind 0 here skips the mode as well as the sensitivity.
	if (kinds[KIND_SENSITIVITY] != 0) {
		if (kinds[KIND_MODE] == 1) {
			from_hvc(mode);
		} else if (kinds[KIND_MODE] == 2 && mode != nullptr) {
			// Mode kind 2 has no command: the mode is fixed at ON, and counts unless ASL is
			// supported and reads other than 'G'.
			if (capabilities) {
				mode->set_attribute(ATTR_READ);
				const int on = ON;
				mode->support_modearray(&on, 1);
				mode->set_effective(!t.ASL.is_supported() || t.ASL.get_value() == 'G');
			}
			if (values)
				mode->set_value(ON, 0, 1);
		}
		const int kind = kinds[KIND_SENSITIVITY];
		// A loaded table wins over the kind, so the kind 3 branch below runs only without one.
		if (kind == 4 || table) {
			update_properties_sensitivity_directemgain(cmd, capabilities, values, m_opening);
		} else if (kind == 2) {
			from(s, &t.HVN);
		} else if (kind == 3) {
			from(s, &t.EMG);
			if (capabilities && s != nullptr)
				s->set_effective(!(t.ASL.is_supported() && t.ASL.get_value() == 'N') &&
						 !(t.EMC.is_supported() && t.EMC.get_value() == 'O'));
		} else if (kind == 1) {
			from(s, &t.IIG);
		} else if (values && s != nullptr) {
			s->set_value(0);
		}
	}

	if (kinds[KIND_SENSITIVITY2] != 0) {
		if (kinds[KIND_MODE2] == 0 && mode2 != nullptr) {
			// With mode kind 0 the second channel is fixed at INTERLOCK. The value is set along
			// with the offer, so a values-only update does not touch it.
			if (capabilities) {
				mode2->set_attribute(ATTR_READWRITE);
				const int interlock = INTERLOCK;
				mode2->support_modearray(&interlock, 1);
				mode2->set_value(INTERLOCK);
			}
		} else if (kinds[KIND_MODE2] == 1) {
			from_hvc(mode2);
		}
		switch (kinds[KIND_SENSITIVITY2]) {
		case 2:
			from(s2, &t.HVN);
			break;
		case 3:
			from(s2, &t.EMG);
			break;
		case 1:
			from(s2, &t.IIG);
			break;
		default:
			break;
		}
	}

	if (t.LLS.is_supported() && photon != nullptr) {
		from(photon, &t.LLS);
		// Reads the CCD mode as it stands now, so that property must be current before this update
		// runs.
		if (capabilities)
			photon->set_effective(value_or(work_property(ZELO_IDPROP_CCDMODE), 0) == CCDMODE_EMCCD);
	}
	return 1;
}

// Refuses unwritable or unoffered values first, then sends by kind. Apart from the direct mode
// switch, the property is stored only after the command call succeeds.
int viewtavo::set_propertyvalue_sensitivity(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	TAVO_COMMAND &t = tavocmd;
	const int *kinds = t.sensitivity_scheme;
	const bool table = m_emgainlist != nullptr && m_emgaincount > 0;
	const int id = p->get_id();

	switch (id) {
	case ZELO_IDPROP_PHOTONIMAGINGMODE:
		return set_propertyvalue_long(p, 0, &t.LLS, v, 1);
	case ZELO_IDPROP_DIRECTEMGAINMODE:
		// No command goes out. The mode is stored first because the refresh reads it to turn
		// SENSITIVITY's type, range and value into gain or count.
		p->set_value(v, 0, 1);
		update_properties_sensitivity_directemgain(t, 1, 1, 1);
		return 1;
	case ZELO_IDPROP_SENSITIVITY:
	case ZELO_IDPROP_SENSITIVITY2: {
		const int kind = kinds[id == ZELO_IDPROP_SENSITIVITY ? KIND_SENSITIVITY : KIND_SENSITIVITY2];
		int r;
		double stored = v;
		if (kind == 2) {
			r = _submit_long(&t.HVN, (int)v);
		} else if (kind == 1) {
			r = _submit_long(&t.IIG, (int)v);
		} else if (kind == 4 || (kind == 3 && table)) {
			zelo_property *mode = work_property(ZELO_IDPROP_DIRECTEMGAINMODE);
			int count = (int)v;
			if (table && readable(mode) && mode->get_value(0) == ON) {
				// Turns the gain into its table index, which is the count EMG takes. If the search
				// returns 12, EMG gets 12 and the property stores entry 12 rather than the number
				// passed in.
				count = search_from_valuemap(v, m_emgainlist, m_emgaincount);
				if (count < 0)
					return ZELOERR_INVALIDPARAM;
				stored = m_emgainlist[count];
			}
			// The check at the top covered the property's own value, which may be a gain; the
			// count needs its own test against EMG.
			if (!t.EMG.is_support(count))
				return ZELOERR_INVALIDPARAM;
			/* The gain counts only under ASL 'G': otherwise it waits. */
			if (t.ASL.is_supported() && t.ASL.get_value() != 'G') {
				// Stacked instead of submitted, yet r is 1, so the property still shows the new
				// value.
				_stack_long(&t.EMG, count);
				r = 1;
			} else {
				r = _submit_long(&t.EMG, count);
			}
		} else if (kind == 3) {
			r = _submit_long(&t.EMG, (int)v);
		} else {
			return ZELOERR_UNREACH;
		}
		if (r < 0)
			return r;
		p->set_value(stored, 0, 1);
		return 1;
	}
	case ZELO_IDPROP_SENSITIVITYMODE:
	case ZELO_IDPROP_SENSITIVITY2MODE: {
		const int kind = kinds[id == ZELO_IDPROP_SENSITIVITYMODE ? KIND_MODE : KIND_MODE2];
		// Only kind 1 is backed by HVC; the fixed modes have nothing to send.
		if (kind != 1)
			return ZELOERR_UNREACH;
		const int r = set_propertyvalue_char(p, &t.HVC, v, valuemap_sensitivitymode);
		if (r < 0)
			return r;
		p->set_value(v);
		return 1;
	}
	default:
		return ZELOERR_UNREACH;
	}
}

// Queries the camera for the command behind the property, then stores the reply. A failed query
// returns its error and leaves the property unchanged.
int viewtavo::inquire_propertyvalue_sensitivity(zelo_property *p)
{
	TAVO_COMMAND &t = tavocmd;
	const int *kinds = t.sensitivity_scheme;
	const int id = p->get_id();
	VIEWERR err = 1;
	switch (id) {
	case ZELO_IDPROP_PHOTONIMAGINGMODE:
		return ZELOERR_UNREACH;
	case ZELO_IDPROP_SENSITIVITY:
	case ZELO_IDPROP_SENSITIVITY2: {
		const int kind = kinds[id == ZELO_IDPROP_SENSITIVITY ? KIND_SENSITIVITY : KIND_SENSITIVITY2];
		// Kinds 1 to 3 name a command. Kind 0 means the channel is absent and gets a different
		// error from a kind with no command here.
		cmd_long *c = kind == 2 ? &t.HVN : kind == 3 ? &t.EMG : kind == 1 ? &t.IIG : nullptr;
		if (kind == 0)
			return ZELOERR_NOTSUPPORT;
		if (c == nullptr)
			return ZELOERR_UNREACH;
		if (!inquire_tavocmd(err, c))
			return err;
		p->set_value(c->get_value(), 0, 1);
		return 1;
	}
	case ZELO_IDPROP_SENSITIVITYMODE:
	case ZELO_IDPROP_SENSITIVITY2MODE: {
		const int kind = kinds[id == ZELO_IDPROP_SENSITIVITYMODE ? KIND_MODE : KIND_MODE2];
		if (kind != 1)
			return ZELOERR_NOTSUPPORT;
		if (!inquire_tavocmd(err, &t.HVC))
			return err;
		double v;
		// A letter outside the map has no property value, so the old one stays and an error is
		// returned.
		if (!valuemap_lookup(valuemap_sensitivitymode, t.HVC.get_value(), v))
			return ZELOERR_UNREACH;
		p->set_value(v, 0, 1);
		return 1;
	}
	default:
		return ZELOERR_NOTSUPPORT;
	}
}
