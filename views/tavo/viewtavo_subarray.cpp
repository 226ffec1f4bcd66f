/*
 * The sub-array command setters: a window in sensor pixels becomes the
 * commands of the model's family (offset and size pairs, area presets,
 * split-view window pairs, or nothing), chosen by the model's horizontal
 * and vertical sub-array rules. Offset and size pairs are stacked for the
 * next flush; presets and split windows are sent at once.
 */
#include "viewtavo.h"

#include "property.h"
#include "zeloerr.h"

namespace {

enum {
	RULE_SENSORMODE = 5,	// horizontal rule 5: both directions follow SMD
	RULE_PARTIAL = 7,	// vertical: partial-area models
	RULE_LINEDATA = 10,	// vertical: 1 in line data output, else 2
	RULE_NEEDS_SMD = 14,
};

int round_down_to(int v, int step)
{
	return step > 0 ? v / step * step : v;
}

int round_up_to(int v, int step)
{
	return step > 0 ? (v + step - 1) / step * step : v;
}

int step_of(const cmd_long &cmd)
{
	int32_t min = 0, max = 0, step = 0;
	cmd.get_support_range(min, max, step);
	return step;
}

int step_of(const cmd_SDHV &cmd, int i)
{
	int32_t min = 0, max = 0, step = 0;
	cmd.get_support_range(i, min, max, step);
	return step;
}

} // namespace

int viewtavo::is_subarray_sendable(int)
{
	return 0;
}

int viewtavo::is_subarray_step_maxbin()
{
	if (model_flags1 & 0x1)
		return 1;
	switch (tavocmd.cmdtype_scanmode()) {
	case 33:
		return !is_onesensor_multiview_sensormode();
	case 37: {
		streamtype st;
		get_cameraoutput_type(st, 0);
		return (((uint32_t)st.value >> 16) & 0xFF) == 0xA0;
	}
	default:
		return 0;
	}
}

void viewtavo::stack_if_changed(cmd_long &cmd, int value)
{
	if (cmd.get_value() != value)
		_stack_long(&cmd, value);
}

void viewtavo::mark_fbl_due()
{
	/* FBL goes out again at the next flush, even unchanged. */
	if (tavocmd.FBL.is_supported()) {
		tavocmd.FBL.set_stackvalue(tavocmd.FBL.get_value());
		tavocmd.FBL.add_exchange(COMMAND_EXCHANGE_FORCED);
	}
}

/* The rule a setter works by; -1 when it does nothing. */
int viewtavo::effective_subarray_rule(int rule, int vertical)
{
	if (vertical && rule == RULE_PARTIAL)
		return -1;
	if (tavocmd.vertrule == RULE_LINEDATA)
		rule = tavocmd.is_linedataoutmode() ? 1 : 2;
	if (rule == RULE_NEEDS_SMD && tavocmd.rule14_needs_smd && tavocmd.SMD.is_same('N'))
		return -1;
	return rule > RULE_NEEDS_SMD ? -1 : rule;
}

int viewtavo::set_subarray_by_sensormode(int offset, int size, int vertical)
{
	if (!tavocmd.SMD.is_same('A') && !tavocmd.SMD.is_same('S'))
		return 1;
	if (vertical) {
		if (!tavocmd.get_best_SVO_SVW(offset, size))
			return 1;
		stack_if_changed(tavocmd.SVO, offset);
		if (tavocmd.SVW.get_value() != size) {
			_stack_long(&tavocmd.SVW, size);
			if (tavocmd.fbl_follows_subarray())
				mark_fbl_due();
		}
	} else {
		if (!tavocmd.get_best_SHO_SHW(offset, size))
			return 1;
		stack_if_changed(tavocmd.SHO, offset);
		stack_if_changed(tavocmd.SHW, size);
	}
	return 1;
}

int viewtavo::set_subarray_horz(int offset, int width)
{
	if (tavocmd.horzrule == RULE_SENSORMODE)
		return set_subarray_by_sensormode(offset, width, 0);
	TAVO_COMMAND &t = tavocmd;
	switch (effective_subarray_rule(t.horzrule, 0)) {
	case 2:
	case 8:
	case 14:
		if (t.get_best_SHO_SHW(offset, width)) {
			stack_if_changed(t.SHO, offset);
			stack_if_changed(t.SHW, width);
		}
		return 1;
	case 3: {
		char text[4] = {};
		if (!t.get_best_SHA(offset, width, text, (int)sizeof(text)))
			return 1;
		return _submit_textlist(&t.SHA, text);
	}
	case 9: {
		const int r = _submit_long(&t.SHO, t.SHO.get_valuedefault());
		if (r < 0)
			return r;
		return _submit_long(&t.SHW, t.SHW.get_valuedefault());
	}
	case 13:
		return set_subarray_horz_split(offset, width);
	default:
		return 1;
	}
}

int viewtavo::set_subarray_horz_split(int offset, int width)
{
	TAVO_COMMAND &t = tavocmd;
	const int W = t.sensorwidth;
	if (offset + width > W)
		return 1;
	const bool lines = t.AMD.is_same('L');
	offset = round_down_to(offset, lines ? step_of(t.SHO) : step_of(t.SDH, 0));
	width = round_up_to(width, lines ? step_of(t.SHW) : step_of(t.SDH, 2));
	if (offset + width > W)
		offset = W - width;
	if (!lines)
		return t.SMD.is_same('W') ? _submit_SDHV(&t.SDH, offset, offset, width, width) : 1;
	/* The camera's window stays valid between the two texts. */
	int r;
	if (width < t.SHW.get_cameravalue()) {
		r = _submit_long(&t.SHW, width);
		if (r >= 0)
			r = _submit_long(&t.SHO, offset);
	} else {
		r = _submit_long(&t.SHO, offset);
		if (r >= 0)
			r = _submit_long(&t.SHW, width);
	}
	return r;
}

int viewtavo::set_subarray_vert(int offset, int height)
{
	TAVO_COMMAND &t = tavocmd;
	if (t.horzrule == RULE_SENSORMODE)
		return set_subarray_by_sensormode(offset, height, 1);
	switch (effective_subarray_rule(t.vertrule, 1)) {
	case 2:
	case 6:
	case 14:
	case 8: {
		const int rule = t.vertrule;
		if (!t.get_best_SVO_SVW(offset, height))
			return 1;
		stack_if_changed(t.SVO, offset);
		if (t.SVW.get_value() != height) {
			_stack_long(&t.SVW, height);
			if (rule != 8 && t.fbl_follows_subarray())
				mark_fbl_due();
		}
		return 1;
	}
	case 3: {
		char text[4] = {};
		if (!t.get_best_SVA(offset, height, text, (int)sizeof(text)))
			return 1;
		return _submit_textlist(&t.SVA, text);
	}
	case 9: {
		const int r = _submit_long(&t.SVO, t.SVO.get_valuedefault());
		if (r < 0)
			return r;
		return _submit_long(&t.SVW, t.SVW.get_valuedefault());
	}
	case 11: {
		if (!t.is_enable_finite_SVO_SVW(offset, height))
			return 1;
		int r;
		if (height < t.SVW.get_cameravalue()) {
			r = _submit_long(&t.SVW, height);
			if (r >= 0)
				r = _submit_long(&t.SVO, offset);
		} else {
			r = _submit_long(&t.SVO, offset);
			if (r >= 0)
				r = _submit_long(&t.SVW, height);
		}
		return r;
	}
	case 12:
		if (t.AMD.is_same('L')) {
			if (t.get_best_SVO_SVW(offset, height)) {
				stack_if_changed(t.SVO, offset);
				stack_if_changed(t.SVW, height);
			}
			return 1;
		}
		return set_subarray_vert_split(offset, height);
	default:
		return 1;
	}
}

int viewtavo::set_subarray_vert_split(int offset, int height)
{
	TAVO_COMMAND &t = tavocmd;
	const int half = t.get_sensor_height() / 2;
	int first, second, size;
	zelo_property *views = work_property(ZELO_IDPROP_NUMBEROFVIEW);
	if (is_sensormode_splitview() && views != nullptr && (views->get_attribute() & ZPROP_ATTR_READABLE)) {
		first = second = t.split_from_centre ? half - (offset + height) : offset;
		size = height;
	} else if (half < offset) {
		first = 2 * half - height - offset;
		second = offset - half;
		size = height;
	} else if (offset + height < half) {
		first = offset;
		second = half - offset - height;
		size = height;
	} else {
		size = offset + height - half > height / 2 ? offset + height - half : half - offset;
		first = half - size;
		second = 0;
	}
	if (!t.SMD.is_same('W'))
		return 1;
	return _submit_SDHV(&t.SDV, first, second, size, size);
}

int viewtavo::set_subarray_splitvert(int offset1, int offset2, int height1, int height2)
{
	TAVO_COMMAND &t = tavocmd;
	if (t.horzrule == RULE_SENSORMODE || t.vertrule == RULE_PARTIAL || t.vertrule == RULE_LINEDATA)
		return 1;
	if (t.vertrule == RULE_NEEDS_SMD && t.rule14_needs_smd && t.SMD.is_same('N'))
		return 1;
	if (t.vertrule != 12)
		return 1;
	int a = offset1, b = offset2;
	if (t.split_from_centre) {
		const int half = t.get_sensor_height() / 2;
		a = half - (offset2 + height2);
		b = half - (offset1 + height1);
	}
	if (t.SMD.is_same('L'))
		return 1;
	return _submit_SDHV(&t.SDV, a, b, height1, height2);
}

int viewtavo::set_subarray_splithorz(int offset1, int offset2, int width1, int width2)
{
	TAVO_COMMAND &t = tavocmd;
	if (t.horzrule == RULE_SENSORMODE || t.vertrule == RULE_LINEDATA)
		return 1;
	if (t.horzrule == RULE_NEEDS_SMD && t.rule14_needs_smd && t.SMD.is_same('N'))
		return 1;
	if (t.horzrule != 13)
		return 1;
	const int W = t.sensorwidth;
	if (offset1 + width1 > W || offset2 + width2 > W)
		return ZELOERR_INVALIDSUBARRAY;
	const int width = round_up_to(width1, step_of(t.SDH, 2));
	if (offset1 + width > W)
		offset1 = W - width;
	if (offset2 + width > W)
		offset2 = W - width;
	if (t.SMD.is_same('L'))
		return 1;
	return _submit_SDHV(&t.SDH, offset1, offset2, width, width);
}

int viewtavo::set_partialarea_vert(int offset, int height)
{
	if (tavocmd.vertrule != RULE_PARTIAL)
		return ZELOERR_NOTSUPPORT;
	stack_if_changed(tavocmd.SVO, offset);
	stack_if_changed(tavocmd.SVW, height);
	return 1;
}
