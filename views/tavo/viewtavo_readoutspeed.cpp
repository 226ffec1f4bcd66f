/*
 * The TAVO view's readout speed: READOUT SPEED carried, by the model's
 * readout-speed scheme, by the first scan-speed letter (SSP), the tap count
 * (TNS), the pair of SSP objects chosen by ASL, or the light-sheet readout
 * letter of AMD. One row per scheme says which form, map, range and marks
 * apply; a scheme without a row changes nothing.
 */
#include "viewtavo.h"

#include "grabbase3.h"
#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

enum speedform {
	FORM_SSP,		// the first SSP through the row's map
	FORM_TNS_TAPS,		// TNS holds the value itself (two-tap grabbers only)
	FORM_TNS_FOUR,		// TNS 4 is speed 2, anything else speed 1
	FORM_SSP_PAIR,		// one of the two SSP objects, chosen by ASL
	FORM_LIGHTSHEET,	// AMD 'L'/'D' in PROGRESSIVE on dual-capable models, else SSP
};

enum {
	SLOT_FIRSTSSP = 16,	// the two auxiliary READOUT SPEED objects of the table
	SLOT_SECONDSSP = 17,
	SENSORMODE_PROGRESSIVE = 12,
	ATTR_READWRITE = 0x30000,
	ATTR_READWRITE_STREAM = 0x230000,
};

struct SPEEDROW {
	int scheme;
	speedform form;
	const VALUEMAP *map;
	int range;		// the largest speed; 0: 2 when SSP is settable, else 1
	int valuedefault;	// 0: the largest speed
	uint32_t marks_values, marks_capabilities;
};

const SPEEDROW speedrows[] = {
	{ 1, FORM_SSP, valuemap_readoutspeed_ssp_sh, 0, 0, 0x12100, 0x12100 },
	{ 2, FORM_SSP, valuemap_readoutspeed_ssp_sh, 0, 0, 0x12100, 0x12100 },
	{ 8, FORM_SSP, valuemap_readoutspeed_ssp_sh, 0, 0, 0x12100, 0x12100 },
	{ 3, FORM_SSP, valuemap_readoutspeed_ssp_smh, 3, 3, 0x10000, 0 },
	{ 6, FORM_SSP, valuemap_readoutspeed_ssp_smh, 3, 3, 0x12100, 0x12100 },
	{ 4, FORM_TNS_TAPS, nullptr, 2, 2, 0x10504, 0x10504 },
	{ 7, FORM_TNS_FOUR, nullptr, 2, 1, 0x10504, 0x10504 },
	{ 5, FORM_SSP_PAIR, nullptr, 0, 0, 0x1010c, 0x10104 },
	{ 9, FORM_LIGHTSHEET, valuemap_readoutspeed_ssp_sh, 0, 0, 0x52104, 0x12104 },
};

const SPEEDROW *speedrow(int scheme)
{
	for (const SPEEDROW &row : speedrows)
		if (row.scheme == scheme)
			return &row;
	return nullptr;
}

/* The value of a letter in a map; 0 when the map has none. */
int mapped(const VALUEMAP *map, char letter)
{
	double v = 0;
	return valuemap_lookup(map, letter, v) ? (int)v : 0;
}

char letter_of(const VALUEMAP *map, int value)
{
	for (const VALUEMAP *row = map; row != nullptr && row->code != 0; row++)
		if ((int)row->value == value)
			return (char)(row->code & 0xFF);
	return 0;
}

void show_mapped(zelo_property *p, const VALUEMAP *map, char letter)
{
	const int v = mapped(map, letter);
	if (p != nullptr && v != 0)
		p->set_value(v);
}

} // namespace

int viewtavo::update_properties_readoutspeed(const TAVO_COMMAND &, int values, int capabilities)
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *speed = work_property(ZELO_IDPROP_READOUTSPEED);
	const SPEEDROW *row = speedrow(t.readoutspeed_scheme);
	if (speed == nullptr || row == nullptr)
		return 1;

	auto ranged = [&](const command *cmd, int max, int valuedefault) {
		translate_attributes(speed, cmd);
		speed->set_attribute_readylocked();
		speed->support_longrange(1, max, 1);
		speed->set_valuedefault(valuedefault);
	};
	const int sspmax = t.SSP.is_settable() ? 2 : 1;
	const bool progressive = value_or(work_property(ZELO_IDPROP_SENSORMODE), 0) == SENSORMODE_PROGRESSIVE;
	const bool dual = t.AMD.is_support('D') && t.lightsheet_dual;

	switch (row->form) {
	case FORM_SSP: {
		const int max = row->range != 0 ? row->range : sspmax;
		if (capabilities)
			ranged(&t.SSP, max, row->valuedefault != 0 ? row->valuedefault : max);
		if (values)
			show_mapped(speed, row->map, t.SSP.get_value());
		break;
	}
	case FORM_TNS_TAPS:
		if (!(stream_flags & 0x1))
			break;
		if (capabilities)
			ranged(&t.TNS, 2, 2);
		if (values)
			speed->set_value(t.TNS.get_value());
		break;
	case FORM_TNS_FOUR:
		if (!t.TNS.is_support(1))
			break;
		if (capabilities)
			ranged(&t.TNS, 2, 1);
		if (values)
			speed->set_value(t.TNS.get_value() == 4 ? 2 : 1);
		break;
	case FORM_SSP_PAIR: {
		const bool first = t.ASL.get_value() == 'G';
		zelo_property *aux[2] = { get_workprop(SLOT_FIRSTSSP), get_workprop(SLOT_SECONDSSP) };
		cmd_char *ssp = first ? &t.SSP : &t.SSP2;
		if (capabilities) {
			if (m_opening && aux[0] != nullptr && aux[1] != nullptr) {
				translate_attributes(aux[0], &t.SSP);
				aux[0]->support_longrange(1, 3, 1);
				aux[0]->set_valuedefault(3);
				aux[0]->set_value(3);
				aux[0]->set_attribute_readylocked();
				translate_attributes(aux[1], &t.SSP2);
				const int max = t.SSP2.is_support('M') ? 2 : 1;
				aux[1]->support_longrange(1, max, 1);
				aux[1]->set_valuedefault(max);
				aux[1]->set_value(max);
				if (max == 1)
					aux[1]->remove_attribute(ZPROP_ATTR_WRITABLE);
				aux[1]->set_attribute_readylocked();
			}
			zelo_property *chosen = aux[first ? 0 : 1];
			if (chosen != nullptr)
				speed->copy_attributes(chosen, 1);
		}
		if (values) {
			if (ssp->get_support() & COMMAND_SUPPORT_REQUERY) {
				VIEWERR err = 1;
				inquire_tavocmd(err, ssp);
				ssp->remove_support(COMMAND_SUPPORT_REQUERY);
			}
			t.update_timinginfo();
			const VALUEMAP *map = t.SSP.is_support('U') ? valuemap_readoutspeed_ssp_shu
								    : valuemap_readoutspeed_ssp_smh;
			show_mapped(speed, map, ssp->get_value());
		}
		break;
	}
	case FORM_LIGHTSHEET:
		if (capabilities) {
			if (dual && m_opening)
				readoutspeed_value = 1;
			if (dual && progressive) {
				speed->set_attribute(ATTR_READWRITE_STREAM);
				speed->set_attribute_readylocked();
				speed->support_longrange(1, 2, 1);
				speed->set_valuedefault(readoutspeed_value);
				speed->set_effective(1);
			} else {
				/* The dual readout's speed where the model has one;
				 * else (it stays 0) the fastest, as the other SSP
				 * schemes give it. */
				const int last = readoutspeed_value;
				ranged(&t.SSP, sspmax, last >= 1 && last <= sspmax ? last : sspmax);
				const char amd = t.AMD.get_value();
				speed->set_effective(amd != 'L' && amd != 'D');
			}
		}
		if (values) {
			if (dual && progressive)
				speed->set_value(readoutspeed_value);
			else
				show_mapped(speed, row->map, t.SSP.get_value());
		}
		break;
	}
	return 1;
}

int viewtavo::set_propertyvalue_readoutspeed(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (value > p->get_valuemax())
		value = p->get_valuemax();
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	TAVO_COMMAND &t = tavocmd;
	const int v = (int)value;
	const SPEEDROW *row = speedrow(t.readoutspeed_scheme);
	int r = 1;
	uint32_t marks[2] = { 0, 0 };
	if (row != nullptr) {
		marks[0] = row->marks_values;
		marks[1] = row->marks_capabilities;
		switch (row->form) {
		case FORM_SSP:
			r = _submit_char(&t.SSP, letter_of(row->map, v), 0);
			break;
		case FORM_TNS_TAPS: {
			r = _submit_long(&t.TNS, v);
			if (r < 0)
				return r;
			if (t.tns_switches_smd && t.SMD.is_support('N')) {
				r = _submit_char(&t.SMD, v == 1 ? 'N' : 'S', 0);
				if (r < 0)
					return r;
			}
			streamtype st;
			if (get_cameraoutput_type(st, 0) > 0 && m_grabber != nullptr)
				m_grabber->set_streamtype(st);
			break;
		}
		case FORM_TNS_FOUR:
			r = _submit_long(&t.TNS, v == 2 ? 4 : 1);
			break;
		case FORM_SSP_PAIR:
			r = set_readoutspeed_pair(v);
			break;
		case FORM_LIGHTSHEET:
			r = set_readoutspeed_lightsheet(v, marks);
			break;
		}
	}
	if (r < 0)
		return r;
	m_groupupdate[0] |= marks[0];
	m_groupupdate[1] |= marks[1];
	p->set_value(v);
	t.update_timinginfo();
	t.update_command_exposure_range();
	return r;
}

/* The two SSP objects of the ASL models: the first (with the camera's
 * high dynamic range letter 'U' where it has one) under ASL 'G', the
 * second otherwise. */
int viewtavo::set_readoutspeed_pair(int v)
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *aux[2] = { get_workprop(SLOT_FIRSTSSP), get_workprop(SLOT_SECONDSSP) };
	if (aux[0] == nullptr || aux[1] == nullptr)
		return ZELOERR_UNREACH;
	if (t.ASL.get_value() != 'G')
		return set_propertyvalue_char(aux[1], &t.SSP2, v, valuemap_readoutspeed_ssp_sm);
	if (!t.SSP.is_support('U'))
		return set_propertyvalue_char(aux[0], &t.SSP, v, valuemap_readoutspeed_ssp_smh);

	const char before = t.SSP.get_value();
	const int r = set_propertyvalue_char(aux[0], &t.SSP, v, valuemap_readoutspeed_ssp_shu);
	if (r < 0)
		return r;
	zelo_property *hdr = work_property(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	if (t.SSP.get_value() == 'U') {
		if (hdr != nullptr)
			hdr->set_value(1);
		zelo_property *gain = work_property(ZELO_IDPROP_CONTRASTGAIN);
		if (gain != nullptr)
			set_propertyvalue_long(gain, 0, &t.CEG, gain->get_value(0), 1);
	} else if (hdr != nullptr && hdr->get_userset_lastvalue() == 2 && before == 'U') {
		if (_submit_long(&t.CEG, 0) >= 0)
			hdr->set_value(2);
	}
	m_groupupdate[0] |= TAVOGROUP_CONTRASTENHANCE;
	m_groupupdate[1] |= TAVOGROUP_CONTRASTENHANCE;
	return r;
}

/* The light-sheet models: AMD 'D' (dual) or 'L' in PROGRESSIVE, the window
 * fitted again, and the readout direction sent again where WRD has only
 * forward and backward; SSP in every other mode. */
int viewtavo::set_readoutspeed_lightsheet(int v, uint32_t marks[2])
{
	TAVO_COMMAND &t = tavocmd;
	const bool dual = t.AMD.is_support('D') && t.lightsheet_dual;
	const bool progressive = value_or(work_property(ZELO_IDPROP_SENSORMODE), 0) == SENSORMODE_PROGRESSIVE;
	if (!dual || !progressive)
		return _submit_char(&t.SSP, v == 2 ? 'H' : 'S', 0);

	int r = _submit_char(&t.AMD, v == 2 ? 'D' : 'L', 0);
	if (r >= 0) {
		const int fit = set_subarray_vert((int)value_or(work_property(ZELO_IDPROP_SUBARRAYVPOS), 0),
						  (int)value_or(work_property(ZELO_IDPROP_SUBARRAYVSIZE), 0));
		if (fit >= 0) {
			readoutspeed_value = v;
		} else {
			_submit_char(&t.AMD, readoutspeed_value == 2 ? 'D' : 'L', 0);
			r = fit;
		}
	}
	if (t.WRD.is_supported() && !t.WRD.is_support('C') && !t.WRD.is_support('D')) {
		zelo_property *direction = work_property(ZELO_IDPROP_READOUTDIRECTION);
		const char letter = direction != nullptr && direction->get_userset_lastvalue() == 2 ? 'B' : 'F';
		_submit_char(&t.FRD, letter, 1);
		_submit_char(&t.WRD, letter, 0);
	}
	marks[0] |= TAVOGROUP_SENSORMODE | TAVOGROUP_READOUTAREA;
	marks[1] |= TAVOGROUP_SENSORMODE | TAVOGROUP_READOUTAREA;
	return r;
}

int viewtavo::inquire_propertyvalue_readoutspeed(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewtavo::setvalue_scanspeed(int speed)
{
	zelo_property *p = work_property(ZELO_IDPROP_READOUTSPEED);
	if (writable(p))
		return set_propertyvalue_readoutspeed(p, speed);
	return speed == 1 ? 1 : ZELOERR_OUTOFRANGE;
}
