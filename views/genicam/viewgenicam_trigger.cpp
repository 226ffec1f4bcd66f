/*
 * Trigger properties of the GenICam view over the standard trigger features
 * "TriggerSelector", "TriggerMode", "TriggerActivation", "TriggerSource",
 * "TriggerDivider" and "AcquisitionBurstFrameCount". Source, mode and
 * active form one combination: external edge triggers the "LineStart"
 * selector, external sync-readout the "ExposureEnd" selector, internal
 * switches the line-level selectors off. Polarity, connector and times
 * address the selector of the last external set-up; the trigger enable
 * properties the acquisition-level selectors.
 */
#include "viewgenicam.h"

#include <stdio.h>
#include <string.h>

#include "properties.h"
#include "property.h"
#include "zeloerr.h"

namespace {

bool readable(const zelo_property *p)
{
	// A null property counts as not readable, so callers can pass the result of prop() unchecked.
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE);
}

bool writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE);
}

// An entry name of a list (128 bytes, maybe unterminated) into a text.
void entry_name(const GICEnumEntry &e, char *text, size_t size)
{
	// strnlen stops at the end of the array when all 128 bytes are used. Callers pass 129 bytes,
	// so no name is cut; size must be at least 1, since size - 1 would wrap at 0.
	size_t n = strnlen(e.name, sizeof(e.name));
	if (n > size - 1)
		n = size - 1;
	memcpy(text, e.name, n);
	text[n] = '\0';
}

} // namespace

/*
 * Selectors and the combination.
 */

int viewgenicam::set_triggerselector(const char *name)
{
	// An entry the camera does not offer is refused before anything is written. The selector stays
	// where it was put, and the mode, activation, source and divider features then refer to it,
	// which is why the accessors below select first.
	if (!is_support_genicamvalue("TriggerSelector", name))
		return 0;
	return genicam_setvalue_enumeration("TriggerSelector", name);
}

// Gives 1 for "On", 0 for another mode and -1 when the selector or the mode cannot be reached. It
// leaves the camera on the given selector, and set_triggerparam relies on that.
int viewgenicam::read_triggermode_under(const char *selector)
{
	if (!set_triggerselector(selector))
		return -1;
	char mode[64];
	memset(mode, 0, sizeof(mode));
	int64_t index = 0;
	if (!genicam_getvalue_enumeration("TriggerMode", index, mode, (int)sizeof(mode)))
		return -1;
	return strcmp(mode, "On") == 0 ? 1 : 0;
}

int viewgenicam::get_triggerparam(int &source, int &mode, int &active)
{
	// The internal combination 1, 1, 1 is the fallback, also when neither selector exists.
	// "LineStart" is asked first, so with both triggers on the result is 2, 1, 1; "ExposureEnd"
	// alone gives 2, 1, 3.
	source = mode = active = 1;
	if (read_triggermode_under("LineStart") == 1) {
		source = 2;
	} else if (read_triggermode_under("ExposureEnd") == 1) {
		source = 2;
		active = 3;
	}
	return 1;
}

// Switches off the triggers of all listed selectors but two. The line-level and the
// acquisition-level halves each pass the other half's selectors as exceptions, so neither disturbs
// the other.
int viewgenicam::switch_off_selectors(const char *except1, const char *except2)
{
	const GICEnumEntry *entries = nullptr;
	int count = 0;
	if (!get_entries("TriggerSelector", entries, count))
		return 0;
	for (int i = 0; i < count; i++) {
		char name[129];
		entry_name(entries[i], name, sizeof(name));
		if (strcmp(name, except1) == 0 || strcmp(name, except2) == 0)
			continue;
		// A selector that cannot be chosen or read is passed over and the walk goes on; the method
		// fails only when the list itself is not available. The walk moves the camera's selector,
		// so later accesses must select again.
		if (!genicam_setvalue_enumeration("TriggerSelector", name))
			continue;
		char mode[64];
		memset(mode, 0, sizeof(mode));
		int64_t index = 0;
		if (!genicam_getvalue_enumeration("TriggerMode", index, mode, (int)sizeof(mode)))
			continue;
		if (strcmp(mode, "Off") != 0)
			genicam_setvalue_enumeration("TriggerMode", "Off");
	}
	return 1;
}

// The mode takes no part in the choice. Under source 2 only active 1 and 3 are accepted, and other
// values fail before the camera is touched; a source other than 2 is handled as internal.
int viewgenicam::set_triggerparam(int source, int, int active)
{
	if (source == 2) {
		const char *selector = active == 1 ? "LineStart" : active == 3 ? "ExposureEnd" : nullptr;
		if (selector == nullptr)
			return 0;
		// The other line-level trigger goes off first: with both on the
		// camera reads back as the edge trigger whatever was asked.
		const char *other = active == 1 ? "ExposureEnd" : "LineStart";
		// The read leaves the other selector chosen, so "Off" lands on it without selecting again.
		if (read_triggermode_under(other) == 1)
			genicam_setvalue_enumeration("TriggerMode", "Off");
		// The selector has to be set before the mode, and && keeps "On" from reaching a wrong
		// selector when that write fails.
		return genicam_setvalue_enumeration("TriggerSelector", selector) &&
		       genicam_setvalue_enumeration("TriggerMode", "On");
	}
	// The two acquisition-level selectors are spared because they belong to the trigger enable
	// properties.
	switch_off_selectors("FrameBurstStart", "AcquisitionStart");
	return 1;
}

// A 0 for source, mode or active stands for the last value the user set on that property, so a
// caller can change one part and pass zeros for the rest.
int viewgenicam::set_triggermode_to_genicam(int source, int mode, int active)
{
	zelo_property *psource = prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *pmode = prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *pactive = prop(ZELO_IDPROP_TRIGGERACTIVE);
	if (source == 0 && psource != nullptr)
		source = (int)psource->get_userset_lastvalue();
	if (mode == 0 && pmode != nullptr)
		mode = (int)pmode->get_userset_lastvalue();
	if (active == 0 && pactive != nullptr)
		active = (int)pactive->get_userset_lastvalue();
	// The internal source keeps the previous selector, so polarity, connector and times go on
	// addressing the last external set-up.
	const char *selector = source == 1 ? m_triggerselector : active == 1 ? "LineStart" : "ExposureEnd";
	char chosen[64];
	// The name goes through a local buffer and reaches m_triggerselector only after
	// set_triggerparam succeeds. A refused combination therefore leaves the remembered selector as
	// it was, and the source text may be m_triggerselector itself.
	snprintf(chosen, sizeof(chosen), "%s", selector);
	if (!set_triggerparam(source, mode, active))
		return ZELOERR_INVALIDPARAM;
	memcpy(m_triggerselector, chosen, sizeof(m_triggerselector));
	return 1;
}

// Each combination appends one value to all three lists. With "On" and "Off" offered under both
// selectors, the additions are 2, 1, 1, then 2, 1, 3, then 1, 1, 1.
int viewgenicam::get_support_triggerparam(array_long &sources, array_long &modes, array_long &actives)
{
	bool off_ok = true;
	if (set_triggerselector("LineStart")) {
		if (is_support_genicamvalue("TriggerMode", "On")) {
			sources.append(2);
			modes.append(1);
			actives.append(1);
		}
		// Internal is offered only if each selector that can be chosen also allows "Off"; a
		// trigger that cannot be switched off rules it out. A selector the camera lacks does not
		// count against it.
		off_ok = is_support_genicamvalue("TriggerMode", "Off") != 0;
	}
	bool stop = false;
	if (set_triggerselector("ExposureEnd")) {
		if (is_support_genicamvalue("TriggerMode", "On")) {
			sources.append(2);
			modes.append(1);
			actives.append(3);
		}
		stop = !is_support_genicamvalue("TriggerMode", "Off");
	}
	if (!stop && off_ok) {
		sources.append(1);
		modes.append(1);
		actives.append(1);
	}
	if (sources.count() == 0 || modes.count() == 0)
		return 0;
	return actives.count() > 0;
}

/*
 * Polarity, connector and times under a selector.
 */

int viewgenicam::set_triggeractivation_under(const char *selector, int v)
{
	// Activation belongs to the selected trigger, so the selector comes first. 2 stands for the
	// rising and 1 for the falling edge, the same coding as in the getter and the list.
	if (!set_triggerselector(selector))
		return 0;
	if (v == 2)
		return genicam_setvalue_enumeration("TriggerActivation", "RisingEdge");
	if (v == 1)
		return genicam_setvalue_enumeration("TriggerActivation", "FallingEdge");
	return 0;
}

int viewgenicam::get_triggeractivation_under(const char *selector, int &v)
{
	if (!set_triggerselector(selector))
		return 0;
	char name[64];
	memset(name, 0, sizeof(name));
	int64_t index = 0;
	if (!genicam_getvalue_enumeration("TriggerActivation", index, name, (int)sizeof(name)))
		return 0;
	// Another activation, such as a level, has no property value, so the read fails and v keeps
	// its content.
	if (strcmp(name, "RisingEdge") == 0)
		v = 2;
	else if (strcmp(name, "FallingEdge") == 0)
		v = 1;
	else
		return 0;
	return 1;
}

int viewgenicam::get_support_triggeractivation_under(const char *selector, array_long &set)
{
	const GICEnumEntry *entries = nullptr;
	int count = 0;
	if (!set_triggerselector(selector) || !get_entries("TriggerActivation", entries, count))
		return 0;
	// Entries other than the two edges are left out. The call still succeeds with nothing
	// appended, so success does not mean the set is non-empty.
	for (int i = 0; i < count; i++) {
		char name[129];
		entry_name(entries[i], name, sizeof(name));
		if (strcmp(name, "RisingEdge") == 0)
			set.append(2);
		else if (strcmp(name, "FallingEdge") == 0)
			set.append(1);
	}
	return 1;
}

int viewgenicam::set_triggersource_under(const char *selector, valuemap *map, int v)
{
	if (!set_triggerselector(selector))
		return 0;
	char name[64];
	convert_propvalue_to_genicam(map, v, name, (int)sizeof(name));
	return genicam_setvalue_enumeration("TriggerSource", name);
}

int viewgenicam::get_triggersource_under(const char *selector, valuemap *map, int &v)
{
	if (!set_triggerselector(selector))
		return 0;
	char name[64];
	memset(name, 0, sizeof(name));
	int64_t index = 0;
	if (!genicam_getvalue_enumeration("TriggerSource", index, name, (int)sizeof(name)))
		return 0;
	// Converted into a local first, so v changes only when the map knows the name.
	int value = 0;
	if (convert_genicamvalue_to_propvalue(map, name, value) == 0)
		return 0;
	v = value;
	return 1;
}

int viewgenicam::get_support_triggersource_under(const char *selector, valuemap *map, array_long &set)
{
	if (!set_triggerselector(selector))
		return 0;
	alignas(8) GICAttrEnumeration attr;
	memset(&attr, 0, sizeof(attr));
	if (!genicam_getattr_enumeration("TriggerSource", &attr))
		return 0;
	// A fixed source cannot be chosen, so the list holds just the current one, and the call fails
	// if that one has no property value.
	if (attr.head.access == GICACCESS_READONLY) {
		int v = 0;
		if (!get_triggersource_under(selector, map, v))
			return 0;
		set.append(v);
		return 1;
	}
	const GICEnumEntry *entries = nullptr;
	int count = 0;
	if (!get_entries("TriggerSource", entries, count))
		return 0;
	for (int i = 0; i < count; i++) {
		char name[129];
		entry_name(entries[i], name, sizeof(name));
		// Only these two lines are offered as connectors even if the camera lists more sources,
		// and each must also be known to the map.
		if (strcmp(name, "Line0") != 0 && strcmp(name, "Line1") != 0)
			continue;
		int v = 0;
		if (convert_genicamvalue_to_propvalue(map, name, v) != 0)
			set.append(v);
	}
	return 1;
}

int viewgenicam::get_triggerpolarity(int &v)
{
	// m_triggerselector changes only when set_triggermode_to_genicam succeeds, so reading and
	// writing follow the same trigger, also while the source is internal.
	return get_triggeractivation_under(m_triggerselector, v);
}

int viewgenicam::set_triggerpolarity(int v)
{
	return set_triggeractivation_under(m_triggerselector, v);
}

int viewgenicam::get_support_triggerpolarity(array_long &set)
{
	return get_support_triggeractivation_under(m_triggerselector, set);
}

int viewgenicam::get_triggerconnector(int &v)
{
	// Shares its helpers with the trigger enable source; only the selector and the value map
	// differ.
	return get_triggersource_under(m_triggerselector, m_triggerconnector_map, v);
}

int viewgenicam::set_triggerconnector(int v)
{
	return set_triggersource_under(m_triggerselector, m_triggerconnector_map, v);
}

int viewgenicam::get_support_triggerconnector(array_long &set)
{
	return get_support_triggersource_under(m_triggerselector, m_triggerconnector_map, set);
}

int viewgenicam::get_triggertimes(double &v)
{
	int64_t n = 0;
	if (!set_triggerselector(m_triggerselector) || !genicam_getvalue_integer("TriggerDivider", n))
		return 0;
	v = (double)n;
	return 1;
}

int viewgenicam::set_triggertimes(double v)
{
	if (!set_triggerselector(m_triggerselector))
		return 0;
	// The cast drops a fraction, so 2.9 is written as 2.
	return genicam_setvalue_integer("TriggerDivider", (int64_t)v);
}

int viewgenicam::get_support_triggertimes(double &min, double &max, double &step)
{
	// Selected first so that the range is the one for the remembered trigger.
	if (!set_triggerselector(m_triggerselector))
		return 0;
	return get_support_intfeature("TriggerDivider", min, max, step);
}

/*
 * Trigger enable.
 */

int viewgenicam::get_triggerenable_active(int &v)
{
	const int burst = read_triggermode_under("FrameBurstStart");
	const int start = read_triggermode_under("AcquisitionStart");
	// "AcquisitionStart" wins when both are on. A selector that cannot be read gives -1 and is
	// ignored as long as the other one answers: burst -1 with start 0 gives 2, and only -1 for
	// both fails.
	if (start == 1)
		v = 4;
	else if (burst == 1)
		v = 6;
	else if (burst == 0 || start == 0)
		v = 2;
	else
		return 0;
	return 1;
}

int viewgenicam::set_triggerenable_active(int v)
{
	if (v == 4 || v == 6) {
		return genicam_setvalue_enumeration("TriggerSelector", v == 4 ? "AcquisitionStart" : "FrameBurstStart") &&
		       genicam_setvalue_enumeration("TriggerMode", "On");
	}
	// Off covers every listed selector except the two line-level ones, so an external line trigger
	// keeps running.
	if (v == 2)
		return switch_off_selectors("LineStart", "ExposureEnd");
	return 0;
}

int viewgenicam::get_support_triggerenable_active(array_long &set)
{
	int listed = 0;
	const char *const selectors[2] = { "FrameBurstStart", "AcquisitionStart" };
	// Runs parallel to selectors: "On" under "FrameBurstStart" is value 6, under
	// "AcquisitionStart" 4.
	const int onvalues[2] = { 6, 4 };
	for (int s = 0; s < 2; s++) {
		const GICEnumEntry *entries = nullptr;
		int count = 0;
		if (!set_triggerselector(selectors[s]) || !get_entries("TriggerMode", entries, count))
			continue;
		// One selector with a mode list is enough for success; a missing one is skipped.
		listed = 1;
		for (int i = 0; i < count; i++) {
			char name[129];
			entry_name(entries[i], name, sizeof(name));
			if (strcmp(name, "Off") == 0)
				set.append(2);
			else if (strcmp(name, "On") == 0)
				set.append(onvalues[s]);
		}
	}
	return listed;
}

int viewgenicam::get_triggerenable_polarity(int &v)
{
	// Fixed to "FrameBurstStart" instead of m_triggerselector, so a change of the line-level
	// trigger does not redirect the enable properties.
	return get_triggeractivation_under("FrameBurstStart", v);
}

int viewgenicam::set_triggerenable_polarity(int v)
{
	return set_triggeractivation_under("FrameBurstStart", v);
}

int viewgenicam::get_support_triggerenable_polarity(array_long &set)
{
	return get_support_triggeractivation_under("FrameBurstStart", set);
}

int viewgenicam::get_triggerenable_source(int &v)
{
	return get_triggersource_under("FrameBurstStart", m_triggerenablesource_map, v);
}

int viewgenicam::set_triggerenable_source(int v)
{
	return set_triggersource_under("FrameBurstStart", m_triggerenablesource_map, v);
}

int viewgenicam::get_support_triggerenable_source(array_long &set)
{
	return get_support_triggersource_under("FrameBurstStart", m_triggerenablesource_map, set);
}

int viewgenicam::get_triggerenable_bursttimes(double &v)
{
	int64_t n = 0;
	// Read without choosing a selector first, unlike the divider of the trigger times.
	if (!genicam_getvalue_integer("AcquisitionBurstFrameCount", n))
		return 0;
	v = (double)n;
	return 1;
}

int viewgenicam::set_triggerenable_bursttimes(double v)
{
	return genicam_setvalue_integer("AcquisitionBurstFrameCount", (int64_t)v);
}

int viewgenicam::get_support_triggerenable_bursttimes(double &min, double &max, double &step)
{
	return get_support_intfeature("AcquisitionBurstFrameCount", min, max, step);
}

/*
 * Refresh and write of the group.
 */

int viewgenicam::update_properties_trigger(int value, int capability)
{
	// value asks for current values and capability for choices and effectiveness; with neither,
	// nothing is read from the camera.
	if (!value && !capability)
		return 1;
	const bool initial = m_opening != 0;
	zelo_property *source = prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = prop(ZELO_IDPROP_TRIGGERACTIVE);
	zelo_property *polarity = prop(ZELO_IDPROP_TRIGGERPOLARITY);
	zelo_property *times = prop(ZELO_IDPROP_TRIGGERTIMES);
	zelo_property *connector = prop(ZELO_IDPROP_TRIGGERCONNECTOR);
	zelo_property *enactive = prop(ZELO_IDPROP_TRIGGERENABLEACTIVE);
	zelo_property *enpolarity = prop(ZELO_IDPROP_TRIGGERENABLEPOLARITY);
	zelo_property *ensource = prop(ZELO_IDPROP_TRIGGERENABLESOURCE);
	zelo_property *enburst = prop(ZELO_IDPROP_TRIGGERENABLEBURSTTIMES);

	int csource = 1, cmode = 1, cactive = 1;
	// Read once, so the effectiveness and the values set below rest on the same combination.
	get_triggerparam(csource, cmode, cactive);

	if (capability) {
		array_long sources, modes, actives;
		// With no combination reported, the internal one is entered alone, so the lists are never
		// empty.
		if (!get_support_triggerparam(sources, modes, actives)) {
			sources.append(1);
			modes.append(1);
			actives.append(1);
		}
		if (source != nullptr) {
			// This bit is taken before the reset and merged into the new attribute, so a refresh
			// does not lose it.
			const uint32_t volatilebit = source->get_attribute() & 0x80000;
			source->reset_support();
			source->set_attribute((sources.count() <= 1 ? 0x10000 : 0x30000) | (int)volatilebit);
			source->support_modearray(sources);
			source->set_effective(1);
		}
		const std::pair<zelo_property *, const array_long *> pairs[] = { { mode, &modes }, { active, &actives } };
		for (const auto &p : pairs) {
			if (p.first == nullptr)
				continue;
			p.first->reset_support();
			p.first->set_attribute(p.second->count() <= 1 ? 0x10000 : 0x30000);
			p.first->support_modearray(*p.second);
			// Mode and active matter only with an external source; the source property itself
			// stays effective.
			p.first->set_effective(csource != 1);
		}
	}

	if (value) {
		const std::pair<zelo_property *, int> combination[] = { { source, csource },
									 { mode, cmode },
									 { active, cactive } };
		for (const auto &c : combination) {
			if (c.first == nullptr)
				continue;
			c.first->set_value(c.second);
			if (initial)
				c.first->set_userset_lastvalue(c.second, 1);
		}
	}

	// The choices of the remaining properties are built only while the view is opening; later
	// refreshes adjust just their effectiveness and values.
	if (capability && initial) {
		array_long l;
		int v = 0;
		double min = 0, max = 0, step = 0, d = 0;
		// Captures v by reference. The getter in the argument list runs before the body and fills
		// v, so the default is the value just read; current holds the getter's result and keeps a
		// stale v from being used.
		auto listprop = [&](zelo_property *p, array_long &list, int known, int current, bool effective) {
			if (p == nullptr || !known)
				return;
			p->set_attribute(list.count() < 2 ? 0x10000 : 0x30000);
			p->reset_support();
			p->support_modearray(list);
			if (effective)
				p->set_effective(1);
			if (current)
				p->set_valuedefault(v);
		};
		if (polarity != nullptr)
			polarity->reset_support();
		// The list is shared by all the properties below and must be emptied before each one, or
		// it would carry over the choices of the one before.
		l.clear();
		if (get_support_triggerpolarity(l))
			listprop(polarity, l, 1, get_triggerpolarity(v), false);

		if (times != nullptr && get_support_triggertimes(min, max, step)) {
			times->reset_support();
			// A step of 0 or less leaves nothing to choose between, so it is treated like a list
			// with a single entry.
			times->set_attribute(step > 0 ? 0x30000 : 0x10000);
			times->support_longrange((int)min, (int)max, (int)step);
			if (get_triggertimes(d))
				times->set_valuedefault(d);
		}
		l.clear();
		if (get_support_triggerconnector(l))
			listprop(connector, l, 1, get_triggerconnector(v), false);
		l.clear();
		if (get_support_triggerenable_active(l))
			listprop(enactive, l, 1, get_triggerenable_active(v), true);
		l.clear();
		if (get_support_triggerenable_polarity(l))
			listprop(enpolarity, l, 1, get_triggerenable_polarity(v), false);
		l.clear();
		if (get_support_triggerenable_source(l))
			listprop(ensource, l, 1, get_triggerenable_source(v), false);
		if (enburst != nullptr && get_support_triggerenable_bursttimes(min, max, step)) {
			enburst->reset_support();
			enburst->set_attribute(step > 0 ? 0x30000 : 0x10000);
			enburst->support_longrange((int)min, (int)max, (int)step);
			if (get_triggerenable_bursttimes(d))
				enburst->set_valuedefault(d);
		}
	}

	if (capability) {
		const bool external = is_triggersource_external() != 0;
		// An unreadable enable property counts as 0, which is neither off (2) nor burst (6).
		const int enable = readable(enactive) ? (int)enactive->get_value(0) : 0;
		// Polarity, times and connector need an external source. Enable value 6 makes all three
		// enable properties effective, 4 only polarity and source, and 2 none of them.
		const std::pair<zelo_property *, bool> effects[] = {
			{ polarity, external },	       { times, external },	  { connector, external },
			{ enpolarity, enable != 2 }, { ensource, enable != 2 }, { enburst, enable == 6 },
		};
		for (const auto &e : effects) {
			if (readable(e.first))
				e.first->set_effective(e.second);
		}
	}

	if (value) {
		int v = 0;
		double d = 0;
		// The getter runs only for a readable property, and a failed read leaves the property's
		// value as it was.
		if (readable(polarity) && get_triggerpolarity(v))
			polarity->set_value(v);
		if (readable(times) && get_triggertimes(d))
			times->set_value(d);
		if (readable(connector) && get_triggerconnector(v))
			connector->set_value(v);
		if (readable(enactive) && get_triggerenable_active(v))
			enactive->set_value(v);
		if (readable(enpolarity) && get_triggerenable_polarity(v))
			enpolarity->set_value(v);
		if (readable(ensource) && get_triggerenable_source(v))
			ensource->set_value(v);
		if (readable(enburst) && get_triggerenable_bursttimes(d))
			enburst->set_value(d);
	}
	return 1;
}

int viewgenicam::set_propertyvalue_trigger(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int v = (int)value;
	// -1 means the switch has not handled the property, 0 that the camera refused the value and a
	// positive number that it was written. Source, mode and active have no case and stay at -1.
	int ok = -1;
	switch (p->get_id()) {
	case ZELO_IDPROP_TRIGGERPOLARITY:
		// While inhibited, the polarity is only remembered as the last user value; neither the
		// camera nor the shown value changes.
		if (p->get_attribute2() & ZPROP_ATTR2_INHIBIT) {
			p->set_userset_lastvalue(value, 1);
			return 1;
		}
		ok = set_triggerpolarity(v);
		break;
	case ZELO_IDPROP_TRIGGERTIMES:
		ok = set_triggertimes(value);
		break;
	case ZELO_IDPROP_TRIGGERCONNECTOR:
		ok = set_triggerconnector(v);
		// Requested only after a successful write, so a refused value triggers no refresh.
		if (ok)
			m_groupupdate[0] |= 0x2;
		break;
	case ZELO_IDPROP_TRIGGERENABLEACTIVE:
		ok = set_triggerenable_active(v);
		if (ok)
			mark_groupupdate(0x10002);
		break;
	case ZELO_IDPROP_TRIGGERENABLEPOLARITY:
		ok = set_triggerenable_polarity(v);
		break;
	case ZELO_IDPROP_TRIGGERENABLESOURCE:
		ok = set_triggerenable_source(v);
		if (ok)
			m_groupupdate[0] |= 0x2;
		break;
	case ZELO_IDPROP_TRIGGERENABLEBURSTTIMES:
		ok = set_triggerenable_bursttimes(value);
		break;
	default:
		break;
	}
	if (ok == 0)
		return ZELOERR_INVALIDPARAM;
	// The property takes the value only after the camera has, so a refusal needs no undoing here.
	if (ok > 0) {
		p->set_value(value);
		return 1;
	}

	// Source, mode or active: the combination as a whole.
	const double old = p->get_value(0);
	// Both values are kept because this path changes the property before the camera has agreed.
	const double oldlast = p->get_userset_lastvalue();
	p->set_value(value);
	// Must come before the camera write, which reads the last user values of all three properties.
	// Setting active to 3 with source 2 and mode 1 stored thus selects "ExposureEnd".
	p->set_userset_lastvalue(value);
	// A property that is not effective just keeps the value; it reaches the camera with the next
	// combination written, through the last user value.
	if (!(p->get_attribute() & ZPROP_ATTR_EFFECTIVE))
		return 1;
	update_triggersource_volatile();
	// Three zeros mean that the whole combination comes from the stored values, including the one
	// just set.
	if (set_triggermode_to_genicam(0, 0, 0) < 0) {
		// On refusal both the value and the last user value go back, or the next write would pick
		// up the rejected choice again.
		p->set_value((int)old);
		p->set_userset_lastvalue((int)oldlast, 1);
		return ZELOERR_INVALIDPARAM;
	}
	mark_groupupdate(0x10006);
	return 1;
}
