/*
 * viewvexor2cmd: the camera's intensity look-up table, a straight line from
 * an input range to an output range bent by a gamma (LT on or off, LG the
 * line and the gamma), set through INTENSITY LUT MODE and INTENSITY GAMMA
 * or a ZELODATA_LUT block of two points. After a new table the camera
 * reports status 40 while it builds it; the caller waits for that, at most
 * lutwaittimeout, on the view's clock.
 */
#include "viewvexor2cmd.h"

#include <string.h>

#include "property.h"
#include "zeloerr.h"

namespace {

// A point is two 32-bit integers, hence POINT_BYTES of 8; two of them fill the 16 bytes copied in
// devsetdata_lut.
enum : int {
	PROP_LUTMODE = 0x00380510,
	PROP_LUTPAGE = 0x00380520,
	PROP_GAMMA = 0x00380560,
	LUT_THROUGH = 1,
	LUT_PAGE = 2,
	LUTTYPE_LINEAR = 1,
	SR_BUILDING = 40,
	WAIT_STEP_MS = 200,
	POINT_BYTES = 8,
	QUERY_BYTES = 128,
};

} // namespace

// Checks the ranges, skips a table equal to the current one, then sends the text. The values kept
// in lg change after a successful send alone, so the next check_submit compares with what the
// camera took.
int viewvexor2cmd::_submit_LG(cmd2_xLG *lg, int inmin, int inmax, int outmin, int outmax, double gamma)
{
	if (!lg->is_support_lut(inmin, inmax, outmin, outmax) || !lg->is_support_gamma(gamma))
		return ZELOERR_WRONGPROPERTYVALUE;
	if (!lg->check_submit(inmin, inmax, outmin, outmax, gamma))
		return 1;
	char text[QUERY_BYTES];
	const int n = lg->get_submit_text(text, sizeof text, inmin, inmax, outmin, outmax, gamma);
	if (n < 0)
		return n;
	// The code starts at 1, which is returned as success unless the send changes it.
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, lg, text))
		lg->set_values(inmin, inmax, outmin, outmax, gamma);
	return err.code;
}

int viewvexor2cmd::set_and_wait_lutparam_setting(int inmin, int inmax, int outmin, int outmax, double gamma)
{
	cmd2_xLG *lg = command_table.LG;
	/* The same table again: the camera builds nothing, there is nothing to
	 * wait for. */
	const bool sends = lg->check_submit(inmin, inmax, outmin, outmax, gamma) != 0;
	const int r = _submit_LG(lg, inmin, inmax, outmin, outmax, gamma);
	if (r < 0 || !sends)
		return r;
	// A camera that has already finished, or did not need to build, costs no sleep at all.
	if (get_SR_value(0) != SR_BUILDING)
		return 1;
	const uint64_t start = m_clock->tick();
	const uint32_t limit = (uint32_t)command_table.lutwaittimeout;
	for (;;) {
		// The limit is tested before each sleep and the status after it, so a table finished
		// during the last sleep still counts. With a limit of 500 the sleeps end at about 200, 400
		// and 600 ms before the timeout is reported.
		if (m_clock->tick() - start >= limit)
			return ZELOERR_TIMEOUT;
		m_clock->sleep(WAIT_STEP_MS);
		if (get_SR_value(0) != SR_BUILDING)
			return 1;
	}
}

int viewvexor2cmd::set_propertyvalue_alu_intensitylut(zelo_property *prop, int value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDVALUE;
	const int id = prop->get_id() & ~0xF;
	// The page cannot be set and answers "not supported"; other ids are refused as unknown here.
	if (id != PROP_LUTMODE)
		return id == PROP_LUTPAGE ? ZELOERR_NOTSUPPORT : ZELOERR_INVALIDPROPERTYID;
	if (value != LUT_THROUGH && value != LUT_PAGE)
		return ZELOERR_INVALIDVALUE;
	// Mode 1 sends LT 0 and mode 2 sends LT 1. The property is stored after the camera accepts, so
	// a failure needs no rollback.
	const int r = _submit_long1(command_table.LT, value == LUT_PAGE ? 1 : 0);
	if (r < 0)
		return r;
	prop->set_value(value);
	return 1;
}

int viewvexor2cmd::set_propertyvalue_alu_intensity_gamma(double gamma)
{
	zelo_property *prop = vexor2_property(PROP_GAMMA);
	if (prop == nullptr || !(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(gamma))
		return ZELOERR_INVALIDVALUE;
	int32_t inmin = 0, inmax = 0, outmin = 0, outmax = 0;
	// LG carries the line and the gamma together, so the present line is read back and sent again
	// with the new gamma. The property itself is refilled from LG in update_properties_lut.
	command_table.LG->get_lut_values(inmin, inmax, outmin, outmax);
	return set_and_wait_lutparam_setting(inmin, inmax, outmin, outmax, gamma);
}

int viewvexor2cmd::devsetdata_lut(void *rec, int bytes)
{
	const int checked = viewgrab::devsetdata_lut(rec, bytes);
	if (checked < 0)
		return checked;
	const ZELODATA_LUT *lut = (const ZELODATA_LUT *)rec;
	// Page 0 means the page now selected; whichever way it is found, it has to be 1.
	const int page = lut->page == 0 ? (int)property_value(PROP_LUTPAGE, 1) : lut->page;
	if (page != 1)
		return ZELOERR_INVALIDVALUE;
	if (lut->luttype != LUTTYPE_LINEAR)
		return lut->luttype == 2 ? ZELOERR_NOTSUPPORT : ZELOERR_INVALIDVALUE;
	// Whole points are counted, so 20 bytes make 2. Requiring at least two guarantees the 16 bytes
	// that memcpy reads.
	const int n = lut->datasize / POINT_BYTES;
	if (lut->datasize < 0 || n < 2 || n > getvalue_capability_lut_linearpointmax())
		return ZELOERR_INVALIDVALUE;
	/* Two points, each {input, output}, read within the caller's block. */
	int32_t points[4];
	memcpy(points, lut->data, sizeof points);
	// Inputs sit at 0 and 2, outputs at 1 and 3: points {0, 0} and {65535, 4095} map 0..65535 to
	// 0..4095. The gamma stays as it is, and each failure, a timeout included, becomes one error
	// code.
	if (set_and_wait_lutparam_setting(points[0], points[2], points[1], points[3], command_table.LG->get_gamma()) < 0)
		return ZELOERR_INVALIDPARAM;
	mark_pending(VEXOR2_GROUP_SYSTEM);
	return 1;
}

// Support lists and ranges are built on a full update; whether the gamma has an effect is worked
// out on each attribute update, because it follows the current mode.
void viewvexor2cmd::update_properties_lut(int values, int attributes)
{
	const VEXOR2_COMMAND &t = command_table;
	zelo_property *mode = vexor2_property(PROP_LUTMODE);
	zelo_property *page = vexor2_property(PROP_LUTPAGE);
	zelo_property *gamma = vexor2_property(PROP_GAMMA);
	if (mode == nullptr || page == nullptr || gamma == nullptr)
		return;
	const bool full = is_full_update() != 0;
	if (attributes) {
		if (full && present(t.LT)) {
			mode->set_attribute(0x30000);
			mode->reset_support();
			mode->support_mode(LUT_THROUGH);
			mode->support_mode(LUT_PAGE);
			mode->set_attribute_busylocked();
			mode->set_valuedefault(t.LT->get_valuedefault() == 1 ? LUT_PAGE : LUT_THROUGH);
			page->set_attribute(0x10000);
			page->reset_support();
			page->support_mode(1);
			page->set_valuedefault(1);
			page->set_attribute_busylocked();
		}
		if (present(t.LG)) {
			if (full) {
				double min = 0, max = 0, step = 0;
				t.LG->get_support_range_gamma(min, max, step);
				gamma->set_attribute(0x830000);
				gamma->support_range(min, max, step);
				gamma->set_attribute_busylocked();
				gamma->set_valuedefault(t.LG->get_gammadefault());
			}
			// The gamma is without effect just when the mode is readable and set to through; a
			// camera with no readable mode keeps it active.
			gamma->set_effective(!((mode->get_attribute() & ZPROP_ATTR_READABLE) && mode->get_value(0) == LUT_THROUGH));
		}
	}
	if (values) {
		// The readable flag stands in for a presence test here, as the code above grants the
		// attribute when LT is present.
		if (mode->get_attribute() & ZPROP_ATTR_READABLE)
			update_property_value(mode, 0, t.LT->get_value() == 1 ? LUT_PAGE : LUT_THROUGH);
		if (full && (page->get_attribute() & ZPROP_ATTR_READABLE))
			update_property_value(page, 0, 1);
		if (gamma->get_attribute() & ZPROP_ATTR_READABLE)
			update_property_value(gamma, 0, t.LG->get_gamma());
	}
}
