/*
 * The TAVO view's output-trigger group: up to 16 output connectors whose
 * kind, source, polarity, delay, period and base sensor map onto the
 * camera's "OSS", "OTS", "OTP", "OTD", "OTW" and "OSE" (one value for all
 * connectors, or per channel), the programmable start "OTF", the
 * light-sheet pre-HSYNC pulses "OPH", and the rounding of delays and
 * periods onto the camera's grid.
 */
#include "viewtavo.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

// Carries the output connectors' properties to the camera and back. An element id holds its
// connector in steps of 0x100, so the setter and the inquiry split it into a channel and a base
// id, and a per-channel command must be pointed at its connector before it is read or written.
// update_properties_outputtrigger fills in the offers, then the values, then which properties
// count for each kind. The delay of a programmable output on HSYNC is capped by
// calc_outputtrigger_delay_on_enable_hsync, both in the offered range and when kind or source
// changes. The two query methods round a value with query_grid against the property's own range.
enum {
	ID_SOURCE = 0x1C0110,
	ID_POLARITY = 0x1C0120,
	ID_ACTIVE = 0x1C0130,
	ID_DELAY = 0x1C0140,
	ID_PERIOD = 0x1C0150,
	ID_KIND = 0x1C0160,
	ID_BASESENSOR = 0x1C0170,
	CHANNELS = 16,
	KIND_LOW = 1,
	KIND_EXPOSURE = 2,
	KIND_PROGRAMABLE = 3,
	KIND_HIGH = 5,
	SOURCE_HSYNC = 4,
	ATTR2_FIRSTCHANNEL = 0x8000000,
	ATTR2_OTHERCHANNEL = 0x4000000,
	ATTR_AUTOROUNDING = 0x800000,
	OPTION_NEAREST = (int)0x80000000,
	OPTION_NEAREST_ABOVE = (int)0x81000000,
};

/* The kind letters of "OSS" for the kinds 2..5; every other kind is L. */
const char kind_letters[] = "EPRH";

/* OSS letters and their kinds; an empty row ends. */
const struct {
	char letter;
	int kind;
} oss_kinds[] = {
	{ 'L', 1 }, { 'E', 2 }, { 'P', 3 }, { 'R', 4 }, { 'H', 5 }, { 0, 0 },
};

/* OSE texts and base sensors; an empty row ends. */
const struct {
	const char *text;
	int sensor;
} ose_sensors[] = {
	{ "S", 16 }, { "L", 15 }, { "V1", 1 }, { "V2", 2 }, { nullptr, 0 },
};

/* The connector of an element id (0 for the single properties). */
int channel_of(int id)
{
	// Id 0x1C0340 gives offset 0x240: the low byte 0x40 is a valid element and the rest is
	// connector 2, counted from 0. Taking 0x200 off the id then yields ID_DELAY. Ids outside the
	// array, or past connector 15, give 0 and so keep their id as base.
	const int offset = id - 0x1C0100;
	if (offset < 0 || (offset & 0xFF) > 0x70 || (offset & 0xFF) < 0x10)
		return 0;
	const int c = offset >> 8;
	return c < CHANNELS ? c : 0;
}

int kind_of_letter(char letter)
{
	// The row with letter 0 ends the search; a letter not in the table counts as low.
	for (const auto *row = oss_kinds; row->letter != 0; row++)
		if (row->letter == letter)
			return row->kind;
	return KIND_LOW;
}

char letter_of_kind(int kind)
{
	// The letters start at kind 2, so kind 3 reads index 1, 'P'. Kinds outside 2 to 5 become 'L',
	// which keeps the index inside the string.
	return kind >= 2 && kind <= 5 ? kind_letters[kind - 2] : 'L';
}

/* The per-channel OSS text of a kind for channel c (1-based). */
void kind_text(int kind, int channel, char *text, int size)
{
	// A programmable output names its own connector: channel 2 is sent as "P2", while the other
	// kinds are a single letter.
	if (kind == KIND_PROGRAMABLE)
		snprintf(text, (size_t)size, "P%d", channel);
	else
		snprintf(text, (size_t)size, "%c", letter_of_kind(kind));
}

int kind_of_text(const char *text, int channel)
{
	char programable[16];
	snprintf(programable, sizeof(programable), "P%d", channel);
	if (text == nullptr)
		return KIND_LOW;
	// A bare "P" or a "P" with another number is programmable as well, so the reading does not
	// depend on how the camera numbers it.
	if (strcmp(text, programable) == 0 || text[0] == 'P')
		return KIND_PROGRAMABLE;
	// Only one-letter texts go through the letter table; a longer text that does not start with
	// 'P' falls back to low.
	if (text[1] == 0)
		return kind_of_letter(text[0]);
	return KIND_LOW;
}

int sensor_of_text(const char *text)
{
	// A null or unknown text gives 16, the same sensor as "S".
	for (const auto *row = ose_sensors; text != nullptr && row->text != nullptr; row++)
		if (strcmp(row->text, text) == 0)
			return row->sensor;
	return 16;
}

/* The grid rounding of a delay or period. */
int query_grid(double &value, int option, double min, double max, double step)
{
	/* A step of 0 is a grid of one point. */
	const long long count = step > 0 ? (long long)floor((max - min) / step + 0.5) : 0;
	/* The ends are the range's own values, not sums of steps. */
	auto g = [&](long long i) { return i <= 0 ? min : i >= count ? max : (double)i * step + min; };
	/* A value asked on a grid point (within the error of the sum) is
	 * taken as it is. */
	auto as_asked = [&](double point, double v) { return fabs(point - v) <= step * 1e-6 ? v : point; };
	// Finds the lowest grid index whose point is not below v. With min 0, max 1 and step 0.25, v =
	// 0.6 starts at index 2 (0.5) and climbs to 3 (0.75). Values at or beyond the ends give 0 or
	// count, so the index never leaves the grid.
	auto upfrom = [&](double v, bool single) -> long long {
		if (count == 0 || v <= min)
			return 0;
		if (v >= max)
			return count;
		long long i = (long long)((v - min) / step);
		if (i < 0)
			i = 0;
		/* A value on the grid as written in decimal is that grid point,
		 * whatever the error of i x step + min. */
		while (i < count && (single ? (float)g(i) < (float)v : g(i) < v - step * 1e-6))
			i++;
		return i;
	};
	// The nearest-above option compares in float, so a value that came through single precision
	// still counts as lying on its grid point.
	const long long up = upfrom(value, option == OPTION_NEAREST_ABOVE);
	if (option == 0 || option == OPTION_NEAREST_ABOVE) {
		value = as_asked(g(up), value);
		return 1;
	}
	if (option == OPTION_NEAREST) {
		// A tie goes to the lower point: 0.625 between 0.5 and 0.75 becomes 0.5. At index 0 there
		// is no lower point, and min is taken.
		if (up > 0 && value - g(up - 1) <= g(up) - value)
			value = as_asked(g(up - 1), value);
		else
			value = as_asked(g(up), value);
		return 1;
	}
	// The top byte is a signed step count. The two nearest options had to be handled before this,
	// since their top bytes 0x80 and 0x81 would read as -128 and -127.
	const int k = (int)(int8_t)((uint32_t)option >> 24);
	if (k <= 0) {
		// Stepping down gives the next point below: with step 0.25 both 0.6 and 0.75 become 0.5.
		// At or under min there is none, and value stays untouched.
		if (up < 1)
			return ZELOERR_OUTOFRANGE;
		value = g(up - 1);
		return 1;
	}
	// Stepping up from a grid point moves k points: 0.5 with k = 1 and step 0.25 gives 0.75. Past
	// the last point the call fails and value is unchanged.
	if (up + k > count)
		return ZELOERR_OUTOFRANGE;
	value = g(up + k);
	return 1;
}

} // namespace

// Limits a delay so that the delay and the shortest period fit within one line. The asked delay is
// first held between mindelay and maxdelay.
double viewtavo::calc_outputtrigger_delay_on_enable_hsync(double delay, double lineinterval, double minperiod,
							  double mindelay, double maxdelay, double step)
{
	double d = delay > mindelay ? delay : mindelay;
	if (d > maxdelay)
		d = maxdelay;
	// The room for the delay is the line interval less the shortest period; a period longer than
	// the line leaves none.
	double u = lineinterval - minperiod;
	if (u < 0)
		u = 0;
	// Without a step there is no grid to round to, so the limit itself is the answer.
	if (step <= 0)
		return d > u ? u : d;
	if (d > u) {
		double m = floor(u / step) * step;
		// A capped delay must stay below the limit, not on it. With a line of 10, a period of 2
		// and a step of 2 the limit 8 is itself a grid point, so a delay of 9 becomes 6.
		if (u - m < 2e-7)
			m -= step;
		/* With no room at all below the line, the least delay. */
		return m < mindelay ? mindelay : m;
	}
	return floor(d / step) * step;
}

// Converts the idle time before a light-sheet frame into lines and sends it with the pre-HSYNC
// count as the two values of OPH. Outside AMD 'L' and 'D' there is nothing to send and the result
// is 1.
int viewtavo::update_lightsheet_perhsync_triggerdelay(zelo_property *p, double value)
{
	TAVO_COMMAND &t = tavocmd;
	const char amd = t.AMD.get_value();
	if (amd != 'L' && amd != 'D')
		return 1;
	double e = 0, r = 0, L = 0;
	t.get_exposuretime(e);
	t.get_framereadouttime(r);
	// The line interval is a divisor below, so zero or less must stop here.
	if (!t.get_lineinterval(L) || L <= 0)
		return ZELOERR_UNREACH;
	zelo_property *fi = work_property(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	double f = fi != nullptr ? fi->get_userset_lastvalue() : 0;
	// When the frame interval itself is being changed, its new value is not stored yet; the caller
	// passes it in and it replaces the last one set.
	if (p != nullptr && p == fi)
		f = value;
	int32_t m = 0, max = 0, step = 0;
	// Index 0 is the first value of OPH, the total number of lines; its minimum m is also the
	// least that is sent.
	t.OPH.get_support_range(0, m, max, step);
	const int n = read_property_int(ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT, 0);
	double g = 0;
	const char lsm = t.LSM.get_value();
	if (lsm == 'I' || lsm == 'S') {
		// Internal timing: what the frame interval leaves after exposure, readout, one line and
		// the pulses above the minimum. With f 100, e 20, r 50, L 2, n 5 and m 3 this is 100 - 76
		// = 24. An interval too short for them gives 0.
		g = f - (e + r + L + (n > m ? (n - m) * L : 0));
		if (g < 0)
			g = 0;
	} else if (lsm == 'E' || lsm == 'L') {
		// Here the idle time is the trigger delay, except that ESC 'I' has none.
		g = t.ESC.get_value() == 'I' ? 0 : read_property_int(ZELO_IDPROP_TRIGGERDELAY, 0);
		if (t.ESC.get_value() != 'I')
			read_property(ZELO_IDPROP_TRIGGERDELAY, g);
	} else {
		return ZELOERR_UNREACH;
	}
	// Rounds up to whole lines but forgives a hundredth of a line, so 12.005 lines from inexact
	// sums stay 12 instead of becoming 13.
	const int h = (int)ceil(g / L - 0.01);
	// The first value includes the pulses: 12 idle lines with n = 5 and m = 3 send 17 and 5.
	return _submit_long2(&t.OPH, h + (m > n ? m : n), n);
}

// The support flag selects the pass that sets up offers, and values the pass that copies command
// values into the properties. The last part runs in either case, because what counts depends on
// the kinds.
int viewtavo::update_properties_outputtrigger(const TAVO_COMMAND &, int values, int support)
{
	TAVO_COMMAND &t = tavocmd;
	const bool ossletter = t.OSS.is_supported();
	const bool osschannel = t.OSS_ch.is_supported();
	// Without OSS_ch one element stands for all connectors. A channel count of 0 is taken as 1,
	// and n stops at 16, the size of kinds.
	const int channels = osschannel ? (t.OSS_ch.get_channel_count() > 0 ? t.OSS_ch.get_channel_count() : 1) : 1;
	const int n = channels > CHANNELS ? CHANNELS : channels;
	zelo_property *count = work_property(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR);
	int kinds[CHANNELS] = {};
	auto element = [&](int first, int c) { return array_property(first, c); };
	auto perchannel = [&](zelo_property *p, int c) {
		if (n > 1)
			p->set_attribute2(c == 0 ? ATTR2_FIRSTCHANNEL : ATTR2_OTHERCHANNEL, 0);
	};

	if (support && is_opened()) {
		if (ossletter || osschannel) {
			for (int c = 0; c < n; c++) {
				zelo_property *k = element(ID_KIND, c);
				if (k == nullptr)
					continue;
				int offered[5], m = 0, def = 0;
				for (const auto *row = oss_kinds; row->letter != 0; row++) {
					char text[16]; // "P" and any channel number
					kind_text(row->kind, c + 1, text, sizeof(text));
					bool ok;
					if (osschannel) {
						// The camera may list a programmable output with its number or as a bare
						// "P"; either form makes the kind available.
						ok = t.OSS_ch.is_support(text) || (row->kind == KIND_PROGRAMABLE && t.OSS_ch.is_support("P"));
					} else {
						ok = t.OSS.is_support(row->letter);
					}
					if (ok)
						offered[m++] = row->kind;
				}
				if (m == 0)
					continue;
				k->set_attribute(m > 1 ? 0x30000 : 0x10000);
				k->support_modearray(offered, m);
				if (osschannel) {
					// The default text belongs to the targeted channel, so the target must be set
					// before it is read.
					t.OSS_ch.set_target_channel(c + 1);
					def = kind_of_text(t.OSS_ch.get_defaulttext(), c + 1);
				} else {
					def = kind_of_letter(t.OSS.get_valuedefault());
				}
				// The default has to be one of the offered kinds; otherwise the first offered one
				// takes its place.
				k->set_valuedefault(k->is_support(def) ? def : offered[0]);
				perchannel(k, c);
			}
			if (count != nullptr) {
				count->set_attribute(0x14000);
				// A range from n to n leaves the connector count a single possible value.
				count->support_longrange(n, n, 1);
			}
		}
		if (t.OTS_P.is_supported() || t.OTS_P_list.is_supported()) {
			for (int c = 0; c < n; c++) {
				zelo_property *s = element(ID_SOURCE, c);
				if (s == nullptr)
					continue;
				if (t.OTS_P_list.is_supported()) {
					int offered[5], m = 0;
					for (const VALUEMAP_STRING *row = valuemap_outputtrigger_source_string; row->code != nullptr; row++)
						if (t.OTS_P_list.is_support(row->code))
							offered[m++] = (int)row->value;
					s->set_attribute(m > 1 ? 0x30000 : 0x10000);
					s->support_modearray(offered, m);
				} else {
					// Without the list command there are two sources, 1 and 6. The value pass
					// below reads them back from OTS_P, with 'T' as 6.
					const int offered[2] = { 1, 6 };
					s->set_attribute(0x30000);
					s->support_modearray(offered, 2);
				}
				perchannel(s, c);
			}
			zelo_property *oph = work_property(ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT);
			if (t.OPH.is_supported() && oph != nullptr) {
				int32_t min = 0, max = 0, step = 0;
				// Index 1 is the second value of OPH, the pulse count, as sent by
				// update_lightsheet_perhsync_triggerdelay.
				t.OPH.get_support_range(1, min, max, step);
				oph->set_attribute(0x30000);
				oph->support_longrange(min, max, step > 0 ? step : 1);
				oph->set_valuedefault(t.OPH.get_valuedefault(1));
				const char amd = t.AMD.get_value();
				oph->set_effective(amd == 'L' || amd == 'D');
			}
		}
		if (t.OTP.is_supported() || t.OTP_ch.is_supported()) {
			cmd_char *cmd = t.OTP.is_supported() ? (cmd_char *)&t.OTP : &t.OTP_ch;
			for (int c = 0; c < n; c++) {
				zelo_property *p = element(ID_POLARITY, c);
				if (p == nullptr)
					continue;
				translate_attributes(p, cmd);
				translate_support_values(p, cmd, valuemap_trigger_polarity);
			}
		}
		for (int which = 0; which < 2; which++) {
			cmd_time *single = which == 0 ? &t.OTD : &t.OTW;
			cmd_time_ch *channel = which == 0 ? &t.OTD_P : &t.OTW_P;
			if (!single->is_supported() && !channel->is_supported())
				continue;
			for (int c = 0; c < n; c++) {
				zelo_property *p = element(which == 0 ? ID_DELAY : ID_PERIOD, c);
				if (p == nullptr)
					continue;
				cmd_real *cmd = single;
				if (!single->is_supported()) {
					// The limits are those of the targeted channel, so the target is set before
					// they are translated into the property.
					channel->set_target_channel(c + 1);
					cmd = channel;
				}
				translate_attributes(p, cmd);
				translate_support_values(p, cmd);
				p->add_attribute(ATTR_AUTOROUNDING);
			}
		}
		if (t.OTP.is_supported() || t.OTP_ch.is_supported() || t.OTD.is_supported() || t.OTD_P.is_supported() ||
		    t.OTW.is_supported() || t.OTW_P.is_supported()) {
			for (int c = 0; c < n; c++) {
				zelo_property *a = element(ID_ACTIVE, c);
				if (a == nullptr)
					continue;
				// The active property has the one value 1, and the setter refuses it, so it is
				// filled in here.
				a->set_attribute(0x10000);
				const int edge = 1;
				a->support_modearray(&edge, 1);
				a->set_value(1, 0, 1);
			}
		}
		if (t.OTF.is_supported()) {
			zelo_property *start = work_property(ZELO_IDPROP_OUTPUTTRIGGERPROGRAMABLESTART);
			if (start != nullptr) {
				const int offered[2] = { 1, 2 };
				start->set_attribute(0x30000);
				start->support_modearray(offered, 2);
			}
		}
		if (t.OSE_ch.is_supported()) {
			for (int c = 0; c < n; c++) {
				zelo_property *b = element(ID_BASESENSOR, c);
				if (b == nullptr)
					continue;
				int offered[4], m = 0;
				for (const auto *row = ose_sensors; row->text != nullptr; row++)
					if (t.OSE_ch.is_support(row->text))
						offered[m++] = row->sensor;
				if (m == 0)
					continue;
				b->set_attribute(m > 1 ? 0x30000 : 0x10000);
				b->support_modearray(offered, m);
				t.OSE_ch.set_target_channel(c + 1);
				b->set_valuedefault(sensor_of_text(t.OSE_ch.get_defaulttext()));
				perchannel(b, c);
			}
		}
	}

	if (values) {
		for (int c = 0; c < n; c++) {
			zelo_property *k = element(ID_KIND, c);
			if (osschannel) {
				t.OSS_ch.set_target_channel(c + 1);
				// Kept in kinds as well as in the property, because the last part needs the kind
				// even where the property is not readable.
				kinds[c] = kind_of_text(t.OSS_ch.get_text(), c + 1);
			} else if (ossletter) {
				kinds[c] = kind_of_letter(t.OSS.get_value());
			}
			if (readable(k))
				k->set_value(kinds[c], 0, 1);
			zelo_property *s = element(ID_SOURCE, c);
			if (readable(s)) {
				int v = 1;
				if (t.OTS_P_list.is_supported()) {
					t.OTS_P_list.set_target_channel(c + 1);
					const char *text = t.OTS_P_list.get_text();
					// A start value for a text missing from the table: 1 if "I" is offered, else
					// 2. A matching row replaces it.
					v = t.OTS_P_list.is_support("I") ? 1 : 2;
					for (const VALUEMAP_STRING *row = valuemap_outputtrigger_source_string; row->code != nullptr; row++)
						if (text != nullptr && strcmp(row->code, text) == 0)
							v = (int)row->value;
				} else {
					t.OTS_P.set_target_channel(c + 1);
					v = t.OTS_P.get_value() == 'T' ? 6 : 1;
				}
				s->set_value(v, 0, 1);
			}
			zelo_property *p = element(ID_POLARITY, c);
			if (readable(p)) {
				char letter;
				if (t.OTP_ch.is_supported()) {
					t.OTP_ch.set_target_channel(c + 1);
					letter = t.OTP_ch.get_value();
				} else {
					letter = t.OTP.get_value();
				}
				p->set_value(letter == 'P' ? 2 : 1, 0, 1);
			}
			for (int which = 0; which < 2; which++) {
				zelo_property *q = element(which == 0 ? ID_DELAY : ID_PERIOD, c);
				cmd_time *single = which == 0 ? &t.OTD : &t.OTW;
				cmd_time_ch *channel = which == 0 ? &t.OTD_P : &t.OTW_P;
				if (!readable(q))
					continue;
				// A single command holds one value for the camera, so it is used first and needs
				// no target channel.
				if (single->is_supported()) {
					q->set_value(single->get_value(), 0, 1);
				} else if (channel->is_supported()) {
					channel->set_target_channel(c + 1);
					q->set_value(channel->get_value(), 0, 1);
				}
			}
			zelo_property *b = element(ID_BASESENSOR, c);
			if (readable(b)) {
				t.OSE_ch.set_target_channel(c + 1);
				b->set_value(sensor_of_text(t.OSE_ch.get_text()), 0, 1);
			}
		}
		if (count != nullptr && readable(count))
			count->set_value(n, 0, 1);
		zelo_property *start = work_property(ZELO_IDPROP_OUTPUTTRIGGERPROGRAMABLESTART);
		if (readable(start))
			start->set_value(t.OTF.get_value() == 'O' ? 1 : 2, 0, 1);
	}

	/* What counts of each connector follows its kind. */
	if (ossletter || osschannel) {
		const char amd = t.AMD.get_value();
		double L = 0;
		const bool lightsheet = (amd == 'L' || amd == 'D') && t.get_lineinterval(L);
		bool programable = false;
		for (int c = 0; c < n; c++) {
			zelo_property *k = element(ID_KIND, c);
			// When the values were not read in this call, kinds is still empty and the stored
			// property supplies the kind.
			const int kind = values ? kinds[c] : (k != nullptr ? (int)k->get_value(0) : KIND_LOW);
			if (values && kind == KIND_PROGRAMABLE)
				programable = true;
			const bool prog = kind == KIND_PROGRAMABLE;
			zelo_property *source = element(ID_SOURCE, c);
			for (int first : { ID_DELAY, ID_PERIOD, ID_SOURCE }) {
				zelo_property *q = element(first, c);
				// Delay, period and source have an effect on a programmable output only.
				if (q != nullptr && readable(q))
					q->set_effective(prog);
			}
			zelo_property *pol = element(ID_POLARITY, c);
			if (pol != nullptr && readable(pol))
				pol->set_effective(prog || (!t.expo.polarity_programmable_only && kind != KIND_LOW && kind != KIND_HIGH));
			zelo_property *delay = element(ID_DELAY, c);
			zelo_property *period0 = element(ID_PERIOD, 0);
			if (lightsheet && prog && source != nullptr && (int)source->get_value(0) == SOURCE_HSYNC &&
			    delay != nullptr && readable(delay)) {
				const double min = delay->get_valuemin(), max = delay->get_valuemax(), step = delay->get_valuestep();
				// Passing the maximum as the asked delay yields the largest delay that fits in the
				// line, which becomes the new top of the range. The shortest period is taken from
				// connector 0.
				const double top = calc_outputtrigger_delay_on_enable_hsync(
					max, L, period0 != nullptr ? period0->get_valuemin() : 0, min, max, step);
				delay->support_range(min, top, step);
			}
			zelo_property *b = element(ID_BASESENSOR, c);
			// The base sensor matters for an exposure output, or for a programmable one whose
			// source is 1.
			if (b != nullptr && readable(b))
				b->set_effective(kind == KIND_EXPOSURE ||
						 (prog && source != nullptr && (int)source->get_value(0) == 1));
		}
		zelo_property *start = work_property(ZELO_IDPROP_OUTPUTTRIGGERPROGRAMABLESTART);
		if (t.OTF.is_supported() && start != nullptr)
			start->set_effective(programable && (t.is_triggersource_internal() || t.is_triggermode_start()));
	}
	return 1;
}

// Checks the property and the value, then dispatches on the base id for array elements and on the
// full id for the single properties. Per-channel commands are retargeted just before they are
// used, since resend_delay and other calls set targets of their own.
int viewtavo::set_propertyvalue_outputtrigger(zelo_property *prop, double value)
{
	TAVO_COMMAND &t = tavocmd;
	if (prop == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	const int id = prop->get_id();
	const int c = channel_of(id);
	const int base = id - 0x100 * c;
	/* The active edge and the channel sync are never written here. */
	if (base == ID_ACTIVE || id == ZELO_IDPROP_OUTPUTTRIGGERCHANNELSYNC)
		return ZELOERR_INVALIDPROPERTYID;
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	/* The whole number of the list properties (kind, source, ...); a delay
	 * or period may lie beyond int, where it is never used as one. */
	const int v = value > INT_MIN && value < INT_MAX ? (int)value : 0;

	/* The channel's delay again, capped for an HSYNC-sourced programmable
	 * output, before its kind or source changes. */
	auto resend_delay = [&](int kind, int source) -> int {
		zelo_property *delay = array_property(ID_DELAY, c);
		zelo_property *period0 = array_property(ID_PERIOD, 0);
		if (delay == nullptr || !t.OTD_P.is_supported())
			return 1;
		double min = 0, max = 0, step = 0;
		t.OTD_P.set_target_channel(c + 1);
		t.OTD_P.get_support_range(min, max, step);
		// Starts from the delay the user last set, not from the capped one, so an earlier cap is
		// lifted again once the output leaves HSYNC.
		double d = delay->get_userset_lastvalue();
		double L = 0;
		if (kind == KIND_PROGRAMABLE && source == SOURCE_HSYNC && t.get_lineinterval(L))
			d = calc_outputtrigger_delay_on_enable_hsync(d, L, period0 != nullptr ? period0->get_valuemin() : 0,
								      min, max, step);
		else if (step > 0)
			d = floor(d / step) * step;
		m_groupupdate[0] |= TAVOGROUP_OUTPUTTRIGGER;
		return _submit_real(&t.OTD_P, d);
	};

	switch (base) {
	case ID_SOURCE: {
		// Cameras without a settable source list take the source as a letter through OTS_P.
		if (!t.OTS_P_list.is_settable()) {
			t.OTS_P.set_target_channel(c + 1);
			return set_propertyvalue_char(prop, &t.OTS_P, value, valuemap_outputtrigger_source_char);
		}
		// The delay needs the cap only where "HS" is among the sources. It is sent ahead of the
		// new source, and its failure leaves the source unchanged.
		if (t.OTS_P_list.is_support("HS")) {
			zelo_property *kind = array_property(ID_KIND, c);
			const int r = resend_delay(kind != nullptr ? (int)kind->get_value(0) : KIND_LOW, v);
			if (r < 0)
				return r;
		}
		t.OTS_P_list.set_target_channel(c + 1);
		return set_propertyvalue_text(prop, &t.OTS_P_list, value, valuemap_outputtrigger_source_string, 0);
	}
	case ID_POLARITY:
		// The single command is preferred; the channel form needs its target set first.
		if (t.OTP.is_settable())
			return set_propertyvalue_char(prop, &t.OTP, value, valuemap_trigger_polarity);
		t.OTP_ch.set_target_channel(c + 1);
		return set_propertyvalue_char(prop, &t.OTP_ch, value, valuemap_trigger_polarity);
	case ID_DELAY:
	case ID_PERIOD: {
		cmd_time *single = base == ID_DELAY ? &t.OTD : &t.OTW;
		cmd_time_ch *channel = base == ID_DELAY ? &t.OTD_P : &t.OTW_P;
		if (single->is_settable())
			return set_propertyvalue_real(prop, 0, single, value);
		channel->set_target_channel(c + 1);
		return set_propertyvalue_real(prop, 0, channel, value);
	}
	case ID_KIND: {
		if (t.OSS.is_settable())
			return set_propertyvalue_char(prop, &t.OSS, value, letter_of_kind(v));
		char text[16]; // "P" and any channel number
		kind_text(v, c + 1, text, sizeof(text));
		if (t.OTS_P_list.is_support("HS")) {
			zelo_property *source = array_property(ID_SOURCE, c);
			// The counterpart of the source case: here the kind is the new value and the source is
			// the stored one.
			const int r = resend_delay(v, source != nullptr ? (int)source->get_value(0) : 1);
			if (r < 0)
				return r;
		}
		t.OSS_ch.set_target_channel(c + 1);
		return set_propertyvalue_text(prop, &t.OSS_ch, value, text);
	}
	case ID_BASESENSOR: {
		// The reverse of ose_sensors, with "S" for 16 and for any other value.
		const char *text = v == 2 ? "V2" : v == 15 ? "L" : v == 1 ? "V1" : "S";
		t.OSE_ch.set_target_channel(c + 1);
		return set_propertyvalue_text(prop, &t.OSE_ch, value, text);
	}
	default:
		break;
	}
	switch (id) {
	case ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT: {
		const double old = prop->get_value(0);
		// The count is stored before the call, because update_lightsheet_perhsync_triggerdelay
		// reads it back from the property. On failure the old count is put back.
		prop->set_value(value);
		const int r = update_lightsheet_perhsync_triggerdelay(nullptr, 0);
		if (r < 0)
			prop->set_value(old, 0, 1);
		m_groupupdate[0] |= TAVOGROUP_SYNCHRONOUSTIMING;
		return r;
	}
	case ZELO_IDPROP_OUTPUTTRIGGERPROGRAMABLESTART: {
		// Value 1 sends 'O' and 2 sends 'F'; the property follows only after the command was
		// accepted.
		const int r = _submit_char(&t.OTF, v == 1 ? 'O' : 'F', 0);
		if (r < 0)
			return r;
		prop->set_value(value);
		m_groupupdate[0] |= TAVOGROUP_OUTPUTTRIGGER;
		return r;
	}
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
}

// Asks the camera for the current polarity, delay, period or kind and copies the reply into the
// property. Other ids are refused.
int viewtavo::inquire_propertyvalue_outputtrigger(zelo_property *prop)
{
	TAVO_COMMAND &t = tavocmd;
	if (prop == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	const int id = prop->get_id();
	const int c = channel_of(id);
	const int base = id - 0x100 * c;
	// Starts at 1, so a failed inquiry that reports no error of its own is returned as
	// ZELOERR_UNREACH.
	VIEWERR err = 1;
	switch (base) {
	case ID_POLARITY: {
		cmd_char *cmd = &t.OTP;
		if (t.OTP_ch.is_supported()) {
			t.OTP_ch.set_target_channel(c + 1);
			cmd = &t.OTP_ch;
		}
		if (!inquire_tavocmd(err, cmd))
			return err < 0 ? err : ZELOERR_UNREACH;
		const char letter = cmd->get_value();
		// An unexpected letter is an error here, whereas update_properties_outputtrigger would
		// take it as 1.
		if (letter != 'N' && letter != 'P')
			return ZELOERR_UNREACH;
		prop->set_value(letter == 'P' ? 2 : 1, 0, 1);
		return 1;
	}
	case ID_DELAY:
	case ID_PERIOD: {
		cmd_time *single = base == ID_DELAY ? &t.OTD : &t.OTW;
		cmd_time_ch *channel = base == ID_DELAY ? &t.OTD_P : &t.OTW_P;
		cmd_real *cmd = single;
		// The channel form is preferred when supported, the reverse of the order used in
		// update_properties_outputtrigger.
		if (channel->is_supported()) {
			channel->set_target_channel(c + 1);
			cmd = channel;
		}
		if (!inquire_tavocmd(err, cmd))
			return err < 0 ? err : ZELOERR_UNREACH;
		prop->set_value(cmd->get_value(), 0, 1);
		return 1;
	}
	case ID_KIND: {
		int kind;
		// The text form may carry the connector number, so it is read with channel c + 1; the
		// single letter needs no channel.
		if (t.OSS_ch.is_supported()) {
			t.OSS_ch.set_target_channel(c + 1);
			if (!inquire_tavocmd(err, &t.OSS_ch))
				return err < 0 ? err : ZELOERR_UNREACH;
			kind = kind_of_text(t.OSS_ch.get_text(), c + 1);
		} else {
			if (!inquire_tavocmd(err, &t.OSS))
				return err < 0 ? err : ZELOERR_UNREACH;
			kind = kind_of_letter(t.OSS.get_value());
		}
		prop->set_value(kind, 0, 1);
		return 1;
	}
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
}

// Rounds value in place and sends nothing; channel counts from 0. The range is the property's
// current one, so a cap for HSYNC applies here too.
int viewtavo::on_query_propertyvalue_outputtriggerdelay(int channel, double &value, int option)
{
	zelo_property *p = array_property(ID_DELAY, channel);
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	return query_grid(value, option, p->get_valuemin(), p->get_valuemax(), p->get_valuestep());
}

// Works like the delay query, on the period's own range and step.
int viewtavo::on_query_propertyvalue_outputtriggerperiod(int channel, double &value, int option)
{
	zelo_property *p = array_property(ID_PERIOD, channel);
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	return query_grid(value, option, p->get_valuemin(), p->get_valuemax(), p->get_valuestep());
}
