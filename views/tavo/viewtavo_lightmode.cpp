/*
 * The TAVO view's light mode (LIGHT MODE by LMD, MPP MODE by MSL) and
 * colour balance (VIVID COLOR by MTX, the white balance by the slot of the
 * camera's white-balance bank that WBL L selects). A bank slot is a block
 * of four: the white balance picks the block, the light mode and vivid
 * colour the slot inside it, so a change of either selects the slot again.
 * A white balance the bank has no entry for sends nothing and answers
 * "Invalid Value!".
 */
#include "viewtavo.h"

#include <algorithm>
#include <vector>

#include "grabbase3.h"
#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

enum {
	ATTR_NONE = 0,
	ATTR_READ = 0x10000,
	ATTR_READWRITE = 0x30000,
	WB_FLAT = 1,
	WB_TEMPERATURE = 3,
	WB_USERPRESET = 4,
};

} // namespace

/*
 * Light mode.
 */

int viewtavo::update_properties_lightmode(const TAVO_COMMAND &, int values, int capabilities)
{
	TAVO_COMMAND &t = tavocmd;
	const struct {
		zelo_property *p;
		cmd_char *cmd;
		const VALUEMAP *map;
	} rows[] = {
		{ work_property(ZELO_IDPROP_LIGHTMODE), &t.LMD, valuemap_lightmode },
		{ work_property(ZELO_IDPROP_MPPMODE), &t.MSL, valuemap_mppmode },
	};
	for (const auto &row : rows) {
		if (row.p == nullptr || !row.cmd->is_readable())
			continue;
		if (capabilities) {
			translate_attributes(row.p, row.cmd);
			translate_support_values(row.p, row.cmd, row.map);
		}
		double v;
		if (values && valuemap_lookup(row.map, row.cmd->get_value(), v))
			row.p->set_value(v);
	}
	return 1;
}

int viewtavo::set_propertyvalue_lightmode(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	TAVO_COMMAND &t = tavocmd;
	switch (p->get_id()) {
	case ZELO_IDPROP_LIGHTMODE: {
		const int r = set_propertyvalue_char(p, &t.LMD, v, valuemap_lightmode);
		if (r >= 0)
			update_whitebalance_bank();
		return r;
	}
	case ZELO_IDPROP_MPPMODE:
		return set_propertyvalue_char(p, &t.MSL, v, valuemap_mppmode);
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
}

int viewtavo::inquire_propertyvalue_lightmode(zelo_property *p)
{
	TAVO_COMMAND &t = tavocmd;
	cmd_char *cmd;
	const VALUEMAP *map;
	switch (p->get_id()) {
	case ZELO_IDPROP_LIGHTMODE:
		cmd = &t.LMD;
		map = valuemap_lightmode;
		break;
	case ZELO_IDPROP_MPPMODE:
		cmd = &t.MSL;
		map = valuemap_mppmode;
		break;
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
	VIEWERR err = 1;
	if (!inquire_tavocmd(err, cmd))
		return err;
	double v;
	if (!valuemap_lookup(map, cmd->get_value(), v))
		return ZELOERR_UNREACH;
	p->set_value(v);
	return 1;
}

/*
 * Colour balance.
 */

/* The bank block of a white-balance mode with the present temperature or
 * preset (or `parameter` when not negative); -1 when the bank has none. */
static int whitebalance_block(const TAVO_COMMAND &t, int mode, int parameter, zelo_property *temperature,
			      zelo_property *preset)
{
	TAVOCMD_WBLTYPE kind;
	int key;
	switch (mode) {
	case WB_FLAT:
		kind = TAVOCMD_WBLTYPE_FIXED;
		key = 0;
		break;
	case WB_TEMPERATURE:
		kind = TAVOCMD_WBLTYPE_COLORTEMPERATURE;
		key = parameter >= 0 ? parameter : (int)value_or(temperature, 0);
		break;
	case WB_USERPRESET:
		kind = TAVOCMD_WBLTYPE_USERPRESET;
		key = parameter >= 0 ? parameter : (int)value_or(preset, 0);
		break;
	default:
		return -1;
	}
	int block = -1;
	return t.search_WBL_bank(block, kind, key) ? block : -1;
}

int viewtavo::update_whitebalance_bank()
{
	TAVO_COMMAND &t = tavocmd;
	if (!t.WBL_L.is_settable())
		return 1;
	zelo_property *mode = work_property(ZELO_IDPROP_WHITEBALANCEMODE);
	const int block = whitebalance_block(t, (int)value_or(mode, 0), -1,
					     work_property(ZELO_IDPROP_WHITEBALANCETEMPERATURE),
					     work_property(ZELO_IDPROP_WHITEBALANCEUSERPRESET));
	if (block < 0)
		return ZELOERR_INVALIDVALUE;
	return _submit_long(&t.WBL_L, block + t.get_WBL_offset_from_blocktop(t.LMD.get_value(), t.MTX.get_value()));
}

int viewtavo::update_properties_colorbalance(const TAVO_COMMAND &, int values, int capabilities)
{
	TAVO_COMMAND &t = tavocmd;
	if (!t.WBL_L.is_supported())
		return 1;
	zelo_property *vivid = work_property(ZELO_IDPROP_VIVIDCOLOR);
	zelo_property *mode = work_property(ZELO_IDPROP_WHITEBALANCEMODE);
	zelo_property *temperature = work_property(ZELO_IDPROP_WHITEBALANCETEMPERATURE);
	zelo_property *preset = work_property(ZELO_IDPROP_WHITEBALANCEUSERPRESET);

	if (m_opening && m_grabber != nullptr) {
		streamtype st;
		get_cameraoutput_type(st, 0);
		m_grabber->set_streamtype(st);
	}
	if (capabilities) {
		if (vivid != nullptr) {
			vivid->set_attribute(ATTR_READWRITE);
			vivid->reset_support();
			const int modes[2] = { 1, 2 };
			vivid->support_modearray(modes, 2);
		}
		if (mode != nullptr) {
			std::vector<int> modes;
			for (int kind : { 1, 2, 3, 4 })
				if (t.is_support_whitebalancemode((TAVOCMD_WBLTYPE)kind))
					modes.push_back(kind);
			mode->set_attribute(ATTR_READWRITE);
			mode->reset_support();
			mode->support_modearray(modes.data(), (int)modes.size());
		}
		double lo = 0, hi = 0, step = 0;
		if (temperature != nullptr) {
			if (t.is_support_whitebalancemode(TAVOCMD_WBLTYPE_COLORTEMPERATURE) &&
			    t.get_whitebalance_supporttemperaturerange(lo, hi, step)) {
				temperature->set_attribute(lo == hi ? ATTR_READ : ATTR_READWRITE);
				temperature->reset_support();
				temperature->support_range(lo, hi, step);
				temperature->set_valuedefault(lo);
			} else {
				temperature->set_attribute(ATTR_NONE);
			}
		}
		int first = 0, last = 0;
		if (preset != nullptr) {
			if (t.is_support_whitebalancemode(TAVOCMD_WBLTYPE_USERPRESET) &&
			    t.get_whitebalance_userpresetrange(first, last)) {
				preset->set_attribute(first == last ? ATTR_READ : ATTR_READWRITE);
				preset->support_longrange(first, last, 1);
				preset->set_valuedefault(first);
			} else {
				preset->set_attribute(ATTR_NONE);
			}
		}
	}
	if (values) {
		if (vivid != nullptr && t.MTX.is_readable())
			vivid->set_value(t.MTX.get_value() == 'O' ? 2 : 1);
		TAVOCMD_WBLTYPE kind;
		int parameter = 0;
		if (t.WBL_L.is_readable() && mode != nullptr &&
		    t.get_WBL_info(t.WBL_L.get_value() / 4 * 4, kind, parameter)) {
			if (kind == TAVOCMD_WBLTYPE_COLORTEMPERATURE) {
				mode->set_value(WB_TEMPERATURE, 0, 1);
				if (parameter > 0 && temperature != nullptr)
					temperature->set_value(parameter, 0, 1);
			} else if (kind == TAVOCMD_WBLTYPE_USERPRESET) {
				mode->set_value(WB_USERPRESET, 0, 1);
				if (parameter > 0 && preset != nullptr)
					preset->set_value(parameter, 0, 1);
			} else if (kind == TAVOCMD_WBLTYPE_FIXED) {
				mode->set_value(WB_FLAT, 0, 1);
			}
		}
	}
	return 1;
}

int viewtavo::set_propertyvalue_colorbalance(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	if (v == p->get_value(0))
		return 1;
	TAVO_COMMAND &t = tavocmd;
	zelo_property *mode = work_property(ZELO_IDPROP_WHITEBALANCEMODE);
	zelo_property *temperature = work_property(ZELO_IDPROP_WHITEBALANCETEMPERATURE);
	zelo_property *preset = work_property(ZELO_IDPROP_WHITEBALANCEUSERPRESET);
	int r = 1;
	if (p->get_id() == ZELO_IDPROP_VIVIDCOLOR) {
		r = set_propertyvalue_char(p, &t.MTX, v, valuemap_general_mode);
		if (r >= 0)
			update_whitebalance_bank();
	}
	const int offset = t.get_WBL_offset_from_blocktop(t.LMD.get_value(), t.MTX.get_value());
	int block = 0;
	bool send = false;
	switch (p->get_id()) {
	case ZELO_IDPROP_WHITEBALANCEMODE:
		if ((int)v != WB_FLAT && (int)v != WB_TEMPERATURE && (int)v != WB_USERPRESET)
			return ZELOERR_INVALIDVALUE;
		block = whitebalance_block(t, (int)v, -1, temperature, preset);
		send = true;
		break;
	case ZELO_IDPROP_WHITEBALANCETEMPERATURE:
		if ((int)value_or(mode, 0) == WB_TEMPERATURE) {
			block = whitebalance_block(t, WB_TEMPERATURE, (int)v, temperature, preset);
			send = true;
		}
		break;
	case ZELO_IDPROP_WHITEBALANCEUSERPRESET:
		if ((int)value_or(mode, 0) == WB_USERPRESET) {
			block = whitebalance_block(t, WB_USERPRESET, (int)v, temperature, preset);
			send = true;
		}
		break;
	default:
		break;
	}
	if (send) {
		if (block < 0)
			return ZELOERR_INVALIDVALUE;
		r = _submit_long(&t.WBL_L, block + offset);
	}
	if (r < 0)
		return r;
	p->set_value(v);
	m_groupupdate[0] |= TAVOGROUP_COLORBALANCE;
	m_groupupdate[1] |= TAVOGROUP_COLORBALANCE;
	return r;
}

int viewtavo::inquire_propertyvalue_colorbalance(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}
