/*
 * viewvexor: the system group (the camera's test pattern, stacked into TP
 * for the next capture; whether the camera answers; the detector's pixel
 * size) and the old interface's line-scan parameter block
 * ZELO_PARAM_QUENDRAL, whose request mask names the fields to read or
 * write and the camera actions to send, and whose done mask gets the bit of
 * each one handled.
 */
#include "viewvexor.h"

#include <string.h>

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// Refreshes, sets and inquires the system properties, and moves values between camera commands and
// a flat block of bytes at fixed offsets. Setting a pattern property sends nothing: it stores the
// value and flags TP, while a group refresh works out from the stored output intensity and kind
// which pattern properties are effective and what range the option has. The block methods share
// one scheme: the request mask at byte 8 selects the fields, and the done mask at byte 12 is read
// first and written back last. A null or short block is left untouched.
enum : int {
	PROP_OUTPUTINTENSITY = 0x00400410,
	PROP_TESTPATTERNKIND = 0x00400510,
	PROP_TESTPATTERNOPTION = 0x00400520,
	PROP_SYSTEMALIVE = 0x00FF0010,
	PROP_PIXELWIDTH = 0x00420810,
	PROP_PIXELHEIGHT = 0x00420820,
	GROUP_SYSTEM = 0x40000,
	/* The block's size and the byte offsets of its fields. */
	BLOCK_BYTES = 136,
};

/* A field of the block at a byte offset: the block is the caller's bytes,
 * read and written without alignment assumptions. */
template <typename T>
T field(const void *block, int offset)
{
	// No bounds check is made here: the callers compare the block's size with BLOCK_BYTES before
	// they use any offset.
	T v;
	memcpy(&v, static_cast<const char *>(block) + offset, sizeof v);
	return v;
}

// T is deduced from the argument, so the type of the variable passed sets how many bytes are
// written: an int32_t fills 4, a double 8. Changing a local's type changes the block's layout.
template <typename T>
void put_field(void *block, int offset, T v)
{
	memcpy(static_cast<char *>(block) + offset, &v, sizeof v);
}

} // namespace

// Converts millimetres to whole micrometres, rounding to the nearest by adding 0.5 before the cast
// cuts the fraction off: 0.0048 mm gives 4.8 + 0.5 = 5.3, so 5.
int viewvexor::get_pixelsize_um() const
{
	return (int)(VEXOR_COMMAND::get_pixelsize_mm(command.pixel_size_index) * 1000 + 0.5);
}

int viewvexor::update_properties_system(const VEXOR_COMMAND &cmd, int update, int init)
{
	const int p = get_pixelsize_um();
	if (init) {
		// Output intensity 2 is what makes the kind and the option effective; if that property
		// does not exist, both stay ineffective.
		bool on = false;
		if (zelo_property *o = vexor_property(PROP_OUTPUTINTENSITY)) {
			o->set_attribute(0x230000);
			o->set_attribute_readylocked();
			o->reset_support();
			o->support_mode(1);
			o->support_mode(2);
			on = (int)o->get_value(0) == 2;
		}
		if (zelo_property *k = vexor_property(PROP_TESTPATTERNKIND)) {
			k->set_attribute(0x230000);
			k->set_attribute_readylocked();
			k->reset_support();
			for (int kind = 2; kind <= 11; kind++)
				k->support_mode(kind);
			k->set_effective(on);
		}
		if (zelo_property *o = vexor_property(PROP_TESTPATTERNOPTION)) {
			o->set_attribute(0x230000);
			o->set_attribute_readylocked();
			int polarity = 0, pattern = -1;
			int32_t min = 0, max = 0, step = 0;
			// The option's range belongs to the selected kind, which is split into a polarity and
			// a pattern; the pattern alone picks the range. If either lookup fails, no new range
			// or default is set here.
			if (break_testpatternkind((int)property_value(PROP_TESTPATTERNKIND, 0), polarity, pattern) &&
			    cmd.TP->get_support_range_data(pattern, min, max, step)) {
				o->support_longrange(min, max, step);
				o->set_valuedefault(min);
			}
			o->set_effective(on);
		}
		// Set up once, while the camera is being opened; later refreshes leave these properties as
		// they are.
		if (m_opening) {
			int alive = 1;
			// Offered when either source can answer: the grabber, or the camera through RR. The
			// inquiry below tries the same two in the same order.
			if (m_grabber->get_systemalive(alive) >= 0 || present(cmd.RR)) {
				if (zelo_property *a = vexor_property(PROP_SYSTEMALIVE)) {
					a->set_attribute(0x94000);
					/* ERROR is not offered, yet a read shows
					 * it as the grabber answers it. */
					a->set_value_notclipped();
					a->reset_support();
					a->support_mode(1);
					a->support_mode(2);
					a->set_valuedefault(2);
				}
			}
			for (int id : { PROP_PIXELWIDTH, PROP_PIXELHEIGHT }) {
				if (zelo_property *s = vexor_property(id)) {
					s->set_attribute(0x14000);
					// Equal ends make this a range of one value, the pixel size itself.
					s->support_range(p, p, 0);
				}
			}
		}
	}
	if (update && m_opening) {
		store_property(PROP_PIXELWIDTH, p);
		store_property(PROP_PIXELHEIGHT, p);
	}
	return 1;
}

int viewvexor::set_propertyvalue_system(zelo_property *prop, double value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	switch (prop->get_id()) {
	case PROP_OUTPUTINTENSITY:
		// The refresh is needed because the intensity decides whether kind and option are
		// effective, and the kind decides the option's range. The option marks nothing, as no
		// other property in the group is derived from it.
		mark_groupupdate(GROUP_SYSTEM);
		break;
	case PROP_TESTPATTERNKIND:
		m_groupupdate[1] |= GROUP_SYSTEM;
		break;
	case PROP_TESTPATTERNOPTION:
		break;
	default:
		return 1;
	}
	/* Only recorded: the camera takes the pattern before the next capture. */
	update_property_value(prop, 0, value);
	// Flagged even if the value equals the stored one, so setting the same pattern again stacks it
	// again.
	command.TP->flags2 |= XCMD2_STACKED;
	return 1;
}

int viewvexor::inquire_propertyvalue_system(zelo_property *prop)
{
	if (prop == nullptr || prop->get_id() != PROP_SYSTEMALIVE)
		return ZELOERR_NOTSUPPORT;
	int alive = 1;
	if (m_grabber->get_systemalive(alive) >= 0) {
		update_property_value(prop, 0, alive);
		return 1;
	}
	// The grabber could not tell, so the camera is asked: an answer to RR counts as 2, none as 1.
	// A silent camera is therefore a value and not an error, and the method still returns 1.
	VEXOR_VIEWERR err = { 1 };
	update_property_value(prop, 0, inquire_vexorcmd(err, command.RR) ? 2 : 1);
	return 1;
}

/* The parameter block. */

void viewvexor::getparam_Vexor(_ZELO_HDR_PARAM *block, int size)
{
	// The one size check for the fixed offsets below; the furthest field is the four bytes at 124,
	// which end at 128.
	if (block == nullptr || size < BLOCK_BYTES)
		return;
	const uint32_t request = field<uint32_t>(block, 8);
	// Starts from the caller's mask and not from zero, so new bits are added to those already
	// there.
	uint32_t done = field<uint32_t>(block, 12);
	int32_t a, b, c, starts[4], ends[4];
	double x;
	// These three bits are answered without a camera command and fill neighbouring fields: 0x10
	// goes to byte 16, 0x20 to 20, 0x40 to 24.
	for (uint32_t bit : { 0x10u, 0x20u, 0x40u }) {
		if (request & bit) {
			getex(a, done, bit);
			put_field(block, bit == 0x10 ? 16 : bit == 0x20 ? 20 : 24, a);
		}
	}
	if (request & 0x200) {
		getex_LS(command.LS, a, x, request, done, 0x200);
		put_field(block, 28, a);
		put_field(block, 32, x);
	}
	if (request & 0x400) {
		getex(command.BS2, a, b, request, done, 0x400);
		put_field(block, 40, a);
		put_field(block, 44, b);
	}
	if (request & 0x800) {
		getex(command.JS, a, b, c, request, done, 0x800);
		put_field(block, 48, a);
		put_field(block, 52, b);
		put_field(block, 56, c);
	}
	if (request & 0x1000) {
		// Cleared first, so an entry that the getter does not fill reaches the caller as 0.
		memset(starts, 0, sizeof starts);
		memset(ends, 0, sizeof ends);
		getex(command.ES, a, starts, ends, request, done, 0x1000);
		put_field(block, 60, a);
		// Four starts followed by four ends, each 4 bytes: for i = 2 the start lies at 72 and the
		// end at 88.
		for (int i = 0; i < 4; i++) {
			put_field(block, 64 + 4 * i, starts[i]);
			put_field(block, 80 + 4 * i, ends[i]);
		}
	}
	if (request & 0x2000) {
		getex_CM(command.CM, a, b, request, done, 0x2000);
		put_field(block, 96, a);
		put_field(block, 100, b);
	}
	if (request & 0x4000) {
		getex(command.BM, a, request, done, 0x4000);
		put_field(block, 104, a);
	}
	if (request & 0x40000000u) {
		/* A failed inquiry leaves the field and its bit alone. */
		if (getex_SR(command.SR, a, request, done, 0x40000000u) >= 0 && (done & 0x40000000u))
			put_field(block, 120, a);
	}
	if (request & 0x20000000u) {
		getex(command.AI, a, request, done, 0x20000000u);
		put_field(block, 116, a);
	}
	if (request & 0x80000000u) {
		getex(a, done, 0x80000000u);
		put_field(block, 124, a);
	}
	put_field(block, 12, done);
}

void viewvexor::setparam_Vexor(_ZELO_HDR_PARAM *block, int size)
{
	if (block == nullptr || size < BLOCK_BYTES)
		return;
	const uint32_t request = field<uint32_t>(block, 8);
	uint32_t done = field<uint32_t>(block, 12);
	if (request & 0x200) {
		// The bit is set here by hand, and only on success, since set_exposuretime does not take
		// the done mask as the setex calls do.
		if (set_exposuretime(3, field<int32_t>(block, 28), field<double>(block, 32)) >= 0)
			done |= 0x200;
	}
	if (request & 0x400) {
		setex(command.BS2, field<int32_t>(block, 40), field<int32_t>(block, 44), request, done, 0x400);
		// The flag is cleared whether or not the command succeeded. BS2, JS and CM do this; ES and
		// BM leave the flag as it is.
		set_darkcorrect_flag(0);
	}
	if (request & 0x800) {
		setex(command.JS, field<int32_t>(block, 48), field<int32_t>(block, 52), field<int32_t>(block, 56), request,
		      done, 0x800);
		set_darkcorrect_flag(0);
	}
	if (request & 0x1000) {
		int32_t starts[4], ends[4];
		for (int i = 0; i < 4; i++) {
			starts[i] = field<int32_t>(block, 64 + 4 * i);
			ends[i] = field<int32_t>(block, 80 + 4 * i);
		}
		setex(command.ES, field<int32_t>(block, 60), starts, ends, request, done, 0x1000);
	}
	if (request & 0x2000) {
		setex_CM(command.CM, field<int32_t>(block, 96), field<int32_t>(block, 100), request, done, 0x2000);
		set_darkcorrect_flag(0);
	}
	if (request & 0x4000)
		setex(command.BM, field<int32_t>(block, 104), request, done, 0x4000);
	// The actions go out in table order and after the settings above, so one request can change
	// settings and then act on them.
	const struct {
		uint32_t bit;
		cmd_xnoparam *cmd;
	} actions[] = { { 0x1000000, command.ST }, { 0x2000000, command.SP }, { 0x4000000, command.DB },
			{ 0x8000000, command.BA }, { 0x10000000, command.DB } };
	for (const auto &act : actions)
		setex(act.cmd, request, done, act.bit);
	if (request & 0x20000000u)
		setex(command.AI, field<int32_t>(block, 116), request, done, 0x20000000u);
	if (request & 0x80000000u) {
		/* The bundle height is a sensor-mode setting: only while no
		 * capture is prepared or runs. */
		int status = 0;
		// The conditions run left to right, so the height is set only once the status has been
		// read and is neither 1 nor 2. If a step fails, the done bit is not added.
		zelo_property *p = vexor_property(0x00400250);
		if (p != nullptr && getvalue_status(status, 0) >= 0 && status != 1 && status != 2 &&
		    set_propertyvalue(0x00400250, field<int32_t>(block, 124), 0, 0) >= 0)
			done |= 0x80000000u;
	}
	put_field(block, 12, done);
}
