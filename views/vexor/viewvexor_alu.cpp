/*
 * viewvexor: the processing and contrast-enhancement groups, a front panel
 * of the camera's own corrections: dark subtraction and shading with their
 * stored pages (CL, CS, CI), the calibration capture modes, the stability
 * criteria (CM, BS, JS), defect correction (stacked), the aligned output of
 * segmented sensors, and the per-tap gains (GA, GW, AI, GT).
 */
#include "viewvexor.h"

#include "property.h"
#include "zeloerr.h"

namespace {

// Offers the correction and tap-gain settings of the camera as properties and turns a new property
// value into the matching command. Each group has two methods: the update method derives
// attributes, ranges and defaults from the camera's command table, and the set method checks a
// value against them, then sends a command, marks one as stacked or just records the value. The
// ranges and defaults must be in place before the opening values are stored, because part of those
// values is read back from the properties. The groups share the dark correction flag: changes to
// calibration criteria and gains clear it, and the capture modes on offer follow it.
enum : int {
	PROP_CAPTUREMODE = 0x00380410,
	PROP_SUBTRACT = 0x00380210,
	PROP_SUBTRACTIMAGEMEMORY = 0x00380220,
	PROP_STORESUBTRACTIMAGE = 0x00380230,
	PROP_SHADINGCORRECTION = 0x00380310,
	PROP_SHADINGDATAMEMORY = 0x00380320,
	PROP_STORESHADINGDATA = 0x00380330,
	PROP_DARKCALIBTARGET = 0x003803E0,
	PROP_DARKCALIBSTABLEMAX = 0x00380250,
	PROP_SHADINGCALIBMETHOD = 0x00380340,
	PROP_SHADINGCALIBTARGET = 0x00380350,
	PROP_SHADINGCALIBSTABLEMIN = 0x00380360,
	PROP_SHADINGCALIBSTABLESAMPLES = 0x00380380,
	PROP_SHADINGCALIBSTABLEERROR = 0x00380390,
	PROP_SHADINGCALIBSAMPLES = 0x00380370,
	PROP_DEFECTCORRECTMODE = 0x00470010,
	PROP_NUMBEROFDEFECTCORRECT = 0x00470020,
	PROP_DEFECTCORRECTHPOS = 0x00471000,
	PROP_DEFECTCORRECTMETHOD = 0x00473000,
	PROP_OUTPUTDATAOPERATION = 0x00400440,
	PROP_SENSORMODE = 0x00400210,
	PROP_BINNING = 0x00401110,
	PROP_BINNINGINDEPENDENT = 0x00401120,
	PROP_BINNINGHORZ = 0x00401130,
	PROP_BINNINGVERT = 0x00401140,
	PROP_TAPGAINCALIBMETHOD = 0x00380F10,
	PROP_TAPCALIBBASEDATAMEMORY = 0x00380F20,
	PROP_STORETAPCALIBDATA = 0x00380F30,
	PROP_TAPCALIBDATAMEMORY = 0x00380F40,
	PROP_NUMBEROFTAPCALIB = 0x00380FF0,
	PROP_TAPCALIBGAIN = 0x00381000,
	ATTR_RW = 0x30000,
	GROUP_TRIGGER = 0x2,
	GROUP_READOUTAREA = 0x400,
	GROUP_ALU = 0x1000,
	GROUP_IMAGEINFORMATION = 0x20000,
	GROUP_CAMERASTATUS = 0x100000,
	/* The slots of an array property. */
	ARRAY_SLOTS = 256,
	DEFECT_MARKED = 10,
};

// Array properties place slot i at base + 16 * i. An id of base + 0x20 gives 2, while base + 0x08
// lies between slots and gives -1, as does base + 0x1000, the first id past slot 255. Callers rely
// on -1 to tell that an id belongs to another property.
int element(int id, int base)
{
	return id >= base && id < base + 16 * ARRAY_SLOTS && (id - base) % 16 == 0 ? (id - base) / 16 : -1;
}

/* 2^n for the samples of JS's third value; n for a power of two, else -1. */
int log2_of(int v)
{
	// Stopping at 30 keeps the shift inside a positive int. Zero, negative numbers and values such
	// as 12 match no power and end in -1, which makes the JS setter refuse the value before it
	// sends anything.
	for (int n = 0; n < 31; n++)
		if ((1 << n) == v)
			return n;
	return -1;
}

/* The defect command whose ranges the defect table takes: BP, else the
 * 3-value DP, else the 2-value DP; null without any. The ranges of its
 * entry index (first value) and pixel position (second value). */
struct defectcommand
{
	const xcommand *cmd = nullptr;
	// The high end of the first value's range, used as the number of table entries and limited to
	// 0..ARRAY_SLOTS.
	int32_t entries = 0;
	int32_t poslo = 0, poshi = 0, posstep = 0;
	// Set for the 3-value DP alone; offer_defects starts the pixel positions at 2 instead of 1 for
	// it.
	bool three = false;
};

// Tries the commands in a fixed order and reads both ranges from the first one present. Both
// offer_defects and default_corrections call it, so the entries that get defaults are the same
// ones that are offered.
defectcommand defect_command(const VEXOR_COMMAND &cmd)
{
	defectcommand d;
	int32_t lo, step;
	if (cmd.BP->is_present()) {
		d.cmd = cmd.BP;
		cmd.BP->get_support_range(0, lo, d.entries, step);
		cmd.BP->get_support_range(1, d.poslo, d.poshi, d.posstep);
	} else if (cmd.DP3->is_present()) {
		d.cmd = cmd.DP3;
		d.three = true;
		cmd.DP3->get_support_range(0, lo, d.entries, step);
		cmd.DP3->get_support_range(1, d.poslo, d.poshi, d.posstep);
	} else if (cmd.DP2->is_present()) {
		d.cmd = cmd.DP2;
		cmd.DP2->get_support_range(0, lo, d.entries, step);
		cmd.DP2->get_support_range(1, d.poslo, d.poshi, d.posstep);
	}
	if (d.entries < 0)
		d.entries = 0;
	// The callers form ids as base + 16 * i from this count. A camera range ending at 300 is cut
	// to 256, since slot 256 would already lie outside the ids that element() accepts.
	if (d.entries > ARRAY_SLOTS)
		d.entries = ARRAY_SLOTS;
	return d;
}

/* Modes lo, lo + step, ... hi (none for an empty range). */
void modes_of_range(zelo_property *p, int lo, int hi, int step)
{
	array_long list;
	p->reset_support();
	// A step of zero or less is taken as 1, so the list always advances. When make_modearray
	// reports nothing, the property stays with the emptied support left by the reset.
	if (viewvexor::make_modearray(list, lo, hi, step > 0 ? step : 1))
		p->support_modearray(list);
}

/* The stored correction pages (CL) and the pages to store into (CS). */
void offer_pages(viewvexor &v, const VEXOR_COMMAND &cmd)
{
	// The range starts out empty, with hi below lo, so a command that fills nothing in leads to no
	// modes rather than to a page 0 that the camera did not report.
	int32_t lo = 0, hi = -1, step = 0;
	cmd.CS->get_support_range(0, lo, hi, step);
	for (int id : { PROP_STORESUBTRACTIMAGE, PROP_STORESHADINGDATA }) {
		if (zelo_property *p = v.vexor_property(id)) {
			viewvexor::translate_attributes(p, cmd.CS);
			p->set_attribute2(0x1, 0);
			p->set_attribute_busylocked();
			modes_of_range(p, lo, hi, step);
			p->set_valuedefault(0);
		}
	}
	// Emptied again so that the range of CS cannot carry over to the pages of CL.
	lo = 0, hi = -1, step = 0;
	cmd.CL->get_support_range(0, lo, hi, step);
	for (int id : { PROP_SUBTRACTIMAGEMEMORY, PROP_SHADINGDATAMEMORY }) {
		if (zelo_property *p = v.vexor_property(id)) {
			viewvexor::translate_attributes(p, cmd.CL);
			p->set_attribute_busylocked();
			modes_of_range(p, lo, hi, step);
			p->set_valuedefault(0);
			p->set_resendcommand();
		}
	}
}

/* The shading calibration's method and target (CM). */
void offer_shading(viewvexor &v, const VEXOR_COMMAND &cmd)
{
	if (zelo_property *p = v.vexor_property(PROP_SHADINGCALIBMETHOD)) {
		p->set_attribute(ATTR_RW);
		p->set_attribute_busylocked();
		modes_of_range(p, 1, 3, 1);
		const int code = cmd.CM->get_mode();
		// Translates the camera's CM code into the property's method: code 2 is method 1, code 3
		// is method 3, and code 1 or another code is method 2. The setter holds the reverse
		// mapping, so the two must change together.
		p->set_valuedefault(code == 2 ? 1 : code == 3 ? 3 : 2);
	}
	if (zelo_property *p = v.vexor_property(PROP_SHADINGCALIBTARGET)) {
		int32_t lo = 0, hi = 0, step = 0;
		cmd.CM->get_support_value_range(lo, hi, step);
		viewvexor::translate_attributes(p, cmd.CM);
		p->set_attribute_busylocked();
		p->support_longrange(lo, hi, step > 0 ? step : 1);
		p->set_valuedefault(lo);
	}
}

/* Gives a property two independent channel values (once). */
void two_channels(zelo_property *p)
{
	p->set_attribute2(0x40000, 0);
	if (p->get_maxchannel() != 2)
		p->support_channel(2);
}

/* The stability criteria of the dark and shading calibrations (BS, JS),
 * all five alike: the attributes of their command, not busy-locked; with
 * the 4-value BS alone, both intensities for two channels. */
void offer_stability(viewvexor &v, const VEXOR_COMMAND &cmd)
{
	// The 2-value BS wins when both forms are present, and the setter prefers it in the same way.
	// In either form value 0 belongs to the dark maximum and value 1 to the shading minimum, which
	// is why k indexes both the ids and the command's values. With BS4 these two values supply the
	// range and default for both channels.
	const bool four = !cmd.BS2->is_present() && cmd.BS4->is_present();
	const int ids[2] = { PROP_DARKCALIBSTABLEMAX, PROP_SHADINGCALIBSTABLEMIN };
	for (int k = 0; k < 2; k++) {
		zelo_property *p = v.vexor_property(ids[k]);
		if (p == nullptr)
			continue;
		int32_t lo = 0, hi = 0, step = 0, def;
		if (four) {
			cmd.BS4->get_support_range(k, lo, hi, step);
			def = cmd.BS4->get_defaultvalue(k);
			viewvexor::translate_attributes(p, cmd.BS4);
		} else {
			cmd.BS2->get_support_range(k, lo, hi, step);
			def = cmd.BS2->get_defaultvalue(k);
			viewvexor::translate_attributes(p, cmd.BS2);
		}
		p->support_longrange(lo, hi, step > 0 ? step : 1);
		p->set_valuedefault(def);
		if (four)
			two_channels(p);
	}
	const int js[2] = { PROP_SHADINGCALIBSTABLESAMPLES, PROP_SHADINGCALIBSTABLEERROR };
	for (int k = 0; k < 2; k++) {
		zelo_property *p = v.vexor_property(js[k]);
		if (p == nullptr)
			continue;
		int32_t lo = 0, hi = -1, step = 0;
		cmd.JS->get_support_range(k, lo, hi, step);
		viewvexor::translate_attributes(p, cmd.JS);
		modes_of_range(p, lo, hi, step);
		p->set_valuedefault(cmd.JS->get_defaultvalue(k));
	}
	/* JS's third value is log2 of the calibration samples. */
	int32_t lo, hi, step;
	zelo_property *p = v.vexor_property(PROP_SHADINGCALIBSAMPLES);
	if (p != nullptr && cmd.JS->get_support_range(2, lo, hi, step)) {
		viewvexor::translate_attributes(p, cmd.JS);
		p->reset_support();
		// The camera counts in exponents while the property shows the number of samples: a range
		// of 0 to 4 with step 1 offers 1, 2, 4, 8 and 16. The limit of 31 keeps the shift within
		// an int, and a negative exponent is offered as 1.
		for (int n = lo; n <= hi && n < 31; n += step > 0 ? step : 1)
			p->support_mode(n >= 0 ? 1 << n : 1);
		// The mask keeps the exponent within 0..15, so a default of 3 gives 8 samples. The opening
		// values in update_properties_alu use the same expression and must stay equal to it.
		p->set_valuedefault(1 << (cmd.JS->get_defaultvalue(2) & 15));
	}
}

/* The defect table: its mode and count while the defaults are set up, its
 * entries and the effectiveness on every attribute pass. */
void offer_defects(viewvexor &v, const VEXOR_COMMAND &cmd, int full)
{
	const defectcommand d = defect_command(cmd);
	if (d.cmd == nullptr)
		return;
	if (full) {
		if (zelo_property *p = v.vexor_property(PROP_DEFECTCORRECTMODE)) {
			p->set_attribute(ATTR_RW);
			p->set_attribute_busylocked();
			modes_of_range(p, 1, 2, 1);
		}
		if (zelo_property *p = v.vexor_property(PROP_NUMBEROFDEFECTCORRECT)) {
			viewvexor::translate_attributes(p, d.cmd);
			p->set_attribute2(0x10000000, 0);
			p->set_attribute_busylocked();
			p->support_longrange(1, d.entries, 1);
			p->set_valuedefault(1);
		}
	}
	// Both values are read afresh on each attribute pass, because the effectiveness of every entry
	// hangs on them. With mode 2 and a count of 3, entries 0, 1 and 2 are effective and the rest
	// are not; with mode 1 none is.
	const bool on = (int)v.property_value(PROP_DEFECTCORRECTMODE, 1) == 2;
	const int count = (int)v.property_value(PROP_NUMBEROFDEFECTCORRECT, 0);
	if (zelo_property *p = v.vexor_property(PROP_NUMBEROFDEFECTCORRECT))
		p->set_effective(on);
	// The lowest position depends on the form of the command, 2 for the 3-value DP and 1
	// otherwise, and also serves as the entry's default.
	const int lower = d.three ? 2 : 1;
	for (int i = 0; i < d.entries; i++) {
		const int second = i == 0 ? 0x8000000 : 0x4000000;
		const bool effective = on && i < count;
		if (zelo_property *p = v.vexor_property(PROP_DEFECTCORRECTHPOS + 16 * i)) {
			viewvexor::translate_attributes(p, d.cmd);
			p->set_attribute2(second, 0);
			p->set_attribute_busylocked();
			p->support_longrange(lower, d.poshi, d.posstep > 0 ? d.posstep : 1);
			p->set_valuedefault(lower);
			p->set_effective(effective);
		}
		if (zelo_property *p = v.vexor_property(PROP_DEFECTCORRECTMETHOD + 16 * i)) {
			p->reset_support();
			// The methods follow from every defect command present, not just from the one whose
			// ranges the table takes. A camera with BP and the 3-value DP offers 3, 4 and 5 and
			// gets ATTR_RW; one with BP alone offers only 3 and gets 0x10000, as there is nothing
			// to choose.
			int methods = 0;
			if (cmd.BP->is_present())
				p->support_mode(3), methods++;
			if (cmd.DP2->is_present() || cmd.DP3->is_present())
				p->support_mode(4), methods++;
			if (cmd.DP3->is_present())
				p->support_mode(5), methods++;
			p->set_attribute(methods > 1 ? ATTR_RW : 0x10000);
			p->set_attribute2(second, 0);
			p->set_attribute_busylocked();
			p->set_effective(effective);
		}
	}
}

/* The values the default setup gives the defect table, the shading method
 * and target and the stability criteria. */
void default_corrections(viewvexor &v, const VEXOR_COMMAND &cmd)
{
	// No command is sent from here: the values are only stored in the properties. Mode 1 leaves
	// the table off, so the entries have no effect until the mode becomes 2.
	const defectcommand d = defect_command(cmd);
	if (d.cmd != nullptr) {
		v.store_property(PROP_DEFECTCORRECTMODE, 1);
		v.store_property(PROP_NUMBEROFDEFECTCORRECT, 1);
		/* With BP every entry offers CEILING; a camera with BP alone offers
		 * nothing else, and its entries must hold it to be sent. */
		if (d.cmd == cmd.BP) {
			for (int i = 0; i < d.entries; i++) {
				v.store_property(PROP_DEFECTCORRECTHPOS + 16 * i, 1);
				v.store_property(PROP_DEFECTCORRECTMETHOD + 16 * i, 3);
			}
		}
	}
	v.store_property(PROP_SHADINGCALIBMETHOD, 2);
	int32_t lo = 0, hi = 0, step = 0;
	cmd.CM->get_support_value_range(lo, hi, step);
	v.store_property(PROP_SHADINGCALIBTARGET, lo);
	for (int id : { PROP_DARKCALIBSTABLEMAX, PROP_SHADINGCALIBSTABLEMIN, PROP_SHADINGCALIBSTABLESAMPLES,
			PROP_SHADINGCALIBSTABLEERROR }) {
		zelo_property *p = v.vexor_property(id);
		if (p == nullptr)
			continue;
		// The default and the channel count come from the property itself, so offer_stability must
		// have run first. A two-channel criterion gets the default in channels 0, 1 and 2; the
		// setter for the 4-value BS reads channels 1 and 2 to fill in the values it is not
		// changing.
		const double def = p->get_valuedefault();
		v.store_property(id, def);
		for (int c = 1; c <= p->get_maxchannel(); c++)
			v.store_property(id, def, c);
	}
}

} // namespace

// The attribute half runs before the value half, since default_corrections reads defaults and
// channel counts that the attribute half sets. The fixed ranges and the default values are handled
// only while the view opens; later passes refresh just what can change with the camera's state.
int viewvexor::update_properties_alu(const VEXOR_COMMAND &cmd, int values, int attributes)
{
	const int full = m_opening;
	if (attributes) {
		if (zelo_property *p = vexor_property(PROP_CAPTUREMODE)) {
			// The list is rebuilt on each pass because it depends on state. In area mode only mode
			// 1 remains. Otherwise mode 2 is added, mode 3 while the dark correction flag is set,
			// and mode 4 with a GA command. The setter tests a new value against this list, so a
			// mode left out here cannot be chosen.
			p->reset_support();
			p->support_mode(1);
			int modes = 1;
			if (!is_areamode()) {
				p->support_mode(2), modes++;
				if (darkcorrect_flag)
					p->support_mode(3), modes++;
				if (present(cmd.GA2) || present(cmd.GA3))
					p->support_mode(4), modes++;
			}
			p->set_attribute(modes > 1 ? ATTR_RW : 0x10000);
			p->set_attribute_busylocked();
		}
		if (full) {
			for (int id : { PROP_SUBTRACT, PROP_SHADINGCORRECTION }) {
				if (zelo_property *p = vexor_property(id)) {
					p->set_attribute(ATTR_RW);
					p->set_attribute_busylocked();
					p->reset_support();
					p->support_mode(1);
					p->support_mode(2);
				}
			}
			// Target 2 makes the start of a dark calibration send AA instead of DB, so the choice
			// is offered only where AA has a range.
			if (cmd.AA->flags & XCMD_RANGED) {
				if (zelo_property *p = vexor_property(PROP_DARKCALIBTARGET)) {
					p->set_attribute(ATTR_RW);
					p->reset_support();
					p->support_mode(1);
					p->support_mode(2);
				}
			}
			if (is_support_zigzagcorrect()) {
				if (zelo_property *p = vexor_property(PROP_OUTPUTDATAOPERATION)) {
					p->set_attribute(ATTR_RW);
					p->set_attribute_busylocked();
					p->set_attribute_readylocked();
					p->reset_support();
					p->support_mode(1);
					p->support_mode(2);
				}
			}
			offer_pages(*this, cmd);
			offer_shading(*this, cmd);
			offer_stability(*this, cmd);
		}
		if (zelo_property *p = vexor_property(PROP_OUTPUTDATAOPERATION))
			if (is_support_zigzagcorrect())
				p->set_effective(sensormode() == 4);
		offer_defects(*this, cmd, full);
		// The target counts only with method 3; the setter follows the same rule and merely
		// records a target set under another method.
		if (zelo_property *p = vexor_property(PROP_SHADINGCALIBTARGET))
			p->set_effective((int)property_value(PROP_SHADINGCALIBMETHOD, 2) == 3);
	}
	if (values) {
		if (full) {
			store_property(PROP_CAPTUREMODE, 1);
			store_property(PROP_SUBTRACT, 1);
			store_property(PROP_SHADINGCORRECTION, 1);
			if (cmd.AA->flags & XCMD_RANGED)
				store_property(PROP_DARKCALIBTARGET, 1);
			default_corrections(*this, cmd);
			if (is_support_zigzagcorrect())
				store_property(PROP_OUTPUTDATAOPERATION, disable_zigzagcorrection ? 1 : 2);
			int32_t lo, hi, step;
			if (cmd.JS->get_support_range(2, lo, hi, step))
				store_property(PROP_SHADINGCALIBSAMPLES, 1 << (cmd.JS->get_defaultvalue(2) & 15));
		} else if ((int)property_value(PROP_CAPTUREMODE, 1) == 3 && darkcorrect_flag == 0) {
			// Mode 3 is no longer offered once the dark correction flag is gone, so a property
			// still holding it goes back to normal capture.
			store_property(PROP_CAPTUREMODE, 1);
		}
	}
	return 1;
}

// A case that breaks goes through the common end: a negative result is returned with the property
// unchanged, otherwise the value is recorded in channel 0. A case that returns 1 itself has
// already recorded what it needs.
int viewvexor::set_propertyvalue_alu(zelo_property *prop, int channel, double value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int id = prop->get_id();
	const int v = (int)value;
	int r = 1;
	int i;
	switch (id) {
	// Nothing is sent for these two; captureex and on_start_capture read them when a capture
	// begins.
	case PROP_CAPTUREMODE:
	case PROP_DARKCALIBTARGET:
		break;
	case PROP_SUBTRACT:
	case PROP_SHADINGCORRECTION: {
		const bool dark = id == PROP_SUBTRACT;
		if (v == 2) {
			// The page chosen earlier is loaded at this point, since choosing a page while the
			// correction is off only records it. Page 3 chosen with subtraction off sends nothing;
			// switching subtraction on then sends CL with 3 and 1.
			const int page = (int)property_value(dark ? PROP_SUBTRACTIMAGEMEMORY : PROP_SHADINGDATAMEMORY, 0);
			r = _submit_long2(command.CL, page, dark ? 1 : 2);
			if (r >= 0 && dark) {
				update_property_value(prop, 0, value);
				set_darkcorrect_flag(1);
				// Clearing the mark makes the next switch-off send CI again instead of being taken
				// for the second half of an earlier one.
				correction_running = 0;
			}
			break;
		}
		if (correction_running) {
			/* The correction the first switch-off started still runs:
			 * the second only clears its mark. */
			correction_running = 0;
			update_property_value(prop, 0, value);
			if (!dark)
				return 1;
		} else {
			// One CI serves both corrections, so the other property is stored as off too and the
			// mark remembers that CI went out. With both on, switching subtraction off sends CI;
			// switching shading off afterwards finds the mark, clears it and sends nothing. If CI
			// fails, neither the properties nor the mark have been touched.
			r = _submit_noparam(command.CI);
			if (r < 0)
				return r;
			update_property_value(prop, 0, value);
			store_property(dark ? PROP_SHADINGCORRECTION : PROP_SUBTRACT, 1);
			correction_running = 1;
		}
		set_darkcorrect_flag(0);
		// The capture modes on offer depend on the flag just cleared, so the group has to be
		// brought up to date.
		m_groupupdate[1] |= GROUP_ALU;
		mark_valueupdate(GROUP_CAMERASTATUS | GROUP_ALU);
		return 1;
	}
	case PROP_SUBTRACTIMAGEMEMORY:
		// A new page reaches the camera at once only while its correction is on; otherwise it
		// waits in the property for the switch-on.
		if ((int)property_value(PROP_SUBTRACT, 1) == 2)
			r = _submit_long2(command.CL, v, 1);
		break;
	case PROP_SHADINGDATAMEMORY:
		if ((int)property_value(PROP_SHADINGCORRECTION, 1) == 2)
			r = _submit_long2(command.CL, v, 2);
		break;
	case PROP_STORESUBTRACTIMAGE:
		r = _submit_long2(command.CS, v, 1);
		break;
	case PROP_STORESHADINGDATA:
		r = _submit_long2(command.CS, v, 2);
		break;
	case PROP_DEFECTCORRECTMODE:
	case PROP_NUMBEROFDEFECTCORRECT:
		mark_defect_pending();
		mark_groupupdate(GROUP_ALU);
		break;
	case PROP_SHADINGCALIBMETHOD:
	case PROP_SHADINGCALIBTARGET: {
		// CM carries method and target together, so the one not being set is taken from its
		// property. Method 1 is sent as code 2, method 2 as code 1 and method 3 as code 3, the
		// reverse of the mapping in offer_shading.
		const int method = id == PROP_SHADINGCALIBMETHOD ? v : (int)property_value(PROP_SHADINGCALIBMETHOD, 2);
		const int target = id == PROP_SHADINGCALIBTARGET ? v : (int)property_value(PROP_SHADINGCALIBTARGET, 0);
		if (id == PROP_SHADINGCALIBTARGET && method != 3)
			break;
		const int code = method == 1 ? 2 : method == 2 ? 1 : 3;
		r = _submit_CM(command.CM, code, target);
		if (r >= 0) {
			set_darkcorrect_flag(0);
			m_groupupdate[1] |= GROUP_ALU;
		}
		break;
	}
	case PROP_DARKCALIBSTABLEMAX:
	case PROP_SHADINGCALIBSTABLEMIN: {
		const bool max = id == PROP_DARKCALIBSTABLEMAX;
		if (present(command.BS2)) {
			// Both criteria travel in one command: the one being set comes from the new value, the
			// other from its property.
			const int a = max ? v : (int)property_value(PROP_DARKCALIBSTABLEMAX, 0);
			const int b = max ? (int)property_value(PROP_SHADINGCALIBSTABLEMIN, 0) : v;
			r = _submit_long2(command.BS2, a, b);
		} else {
			zelo_property *pmax = vexor_property(PROP_DARKCALIBSTABLEMAX);
			zelo_property *pmin = vexor_property(PROP_SHADINGCALIBSTABLEMIN);
			// The order is maximum and minimum of channel 1, then maximum and minimum of channel
			// 2. A minimum set for channel 2 lands at index (2 - 1) * 2 + 1 = 3, and the other
			// three keep their current values. Channel 0 replaces the entry in both channels.
			int w[4] = { pmax ? (int)pmax->get_value(1) : 0, pmin ? (int)pmin->get_value(1) : 0,
				     pmax ? (int)pmax->get_value(2) : 0, pmin ? (int)pmin->get_value(2) : 0 };
			for (int c = 1; c <= 2; c++)
				if (channel == 0 || channel == c)
					w[(c - 1) * 2 + (max ? 0 : 1)] = v;
			r = _submit_long4(command.BS4, w[0], w[1], w[2], w[3]);
			if (r >= 0) {
				for (int c = 1; c <= 2; c++)
					if (channel == 0 || channel == c)
						update_property_value(prop, c, value);
			}
		}
		if (r >= 0)
			set_darkcorrect_flag(0);
		// With the 4-value command the single channel was recorded above; leaving here keeps the
		// common end from overwriting channel 0 with it.
		if (r >= 0 && channel != 0 && present(command.BS4))
			return r;
		break;
	}
	case PROP_SHADINGCALIBSTABLESAMPLES:
	case PROP_SHADINGCALIBSTABLEERROR:
	case PROP_SHADINGCALIBSAMPLES: {
		const int samples = id == PROP_SHADINGCALIBSTABLESAMPLES ? v : (int)property_value(PROP_SHADINGCALIBSTABLESAMPLES, 0);
		const int error = id == PROP_SHADINGCALIBSTABLEERROR ? v : (int)property_value(PROP_SHADINGCALIBSTABLEERROR, 0);
		// The three JS values go out together, with the sample count turned back into its
		// exponent: 8 samples are sent as 3. A count that is not a power of two is refused before
		// sending.
		const int n = log2_of(id == PROP_SHADINGCALIBSAMPLES ? v : (int)property_value(PROP_SHADINGCALIBSAMPLES, 1));
		if (n < 0)
			return ZELOERR_INVALIDPARAM;
		r = _submit_long3(command.JS, samples, error, n);
		if (r >= 0)
			set_darkcorrect_flag(0);
		break;
	}
	case PROP_OUTPUTDATAOPERATION:
		// This case returns without the common end, so it records the value itself.
		update_property_value(prop, 0, value);
		if (command.CAI->get_binning_mask() & 0x2) {
			int h, vb;
			// Operation 2 without the option bit needs binning 1 by 1; otherwise the binning the
			// user last set applies, independent or common. With a user binning of 2, switching to
			// operation 2 sends BG with 1 and 1, and switching back sends 2 and 2. Reading the
			// last user-set value is what makes that return possible.
			if (v == 2 && !(command.option_flags & 0x1)) {
				h = vb = 1;
			} else if (is_property_readable(PROP_BINNINGINDEPENDENT) &&
				   (int)vexor_property(PROP_BINNINGINDEPENDENT)->get_userset_lastvalue() == 2) {
				h = (int)vexor_property(PROP_BINNINGHORZ)->get_userset_lastvalue();
				vb = (int)vexor_property(PROP_BINNINGVERT)->get_userset_lastvalue();
			} else {
				zelo_property *b = vexor_property(PROP_BINNING);
				h = vb = b != nullptr ? (int)b->get_userset_lastvalue() : 1;
			}
			if (h < 1)
				h = 1;
			if (vb < 1)
				vb = 1;
			// BG is sent only when it would change the camera's current pair.
			if (h != command.BG->get_value(0) || vb != command.BG->get_value(1))
				_submit_long2(command.BG, h, vb);
			set_darkcorrect_flag(alu_pending);
			if (!is_areamode())
				update_ExposureCommandRange();
		}
		mark_groupupdate(GROUP_IMAGEINFORMATION | GROUP_READOUTAREA | GROUP_TRIGGER);
		return 1;
	default:
		if ((i = element(id, PROP_DEFECTCORRECTHPOS)) >= 0 || (i = element(id, PROP_DEFECTCORRECTMETHOD)) >= 0) {
			// Entries 0 to 9 mark the defect commands for sending; from entry 10 on the value is
			// only recorded here.
			if (i < DEFECT_MARKED)
				mark_defect_pending();
			break;
		}
		return ZELOERR_INVALIDPROPERTYID;
	}
	if (r < 0)
		return r;
	update_property_value(prop, 0, value);
	return 1;
}

void viewvexor::mark_defect_pending()
{
	// Sends nothing: it flags each defect command that is present, and the capture preparation
	// calls flush_stackedcmd. The methods on offer span BP and both forms of DP, so the commands
	// are marked together rather than one being picked by method.
	for (xcommand *c : { (xcommand *)command.BP, (xcommand *)command.DP2, (xcommand *)command.DP3 })
		if (present(c))
			c->flags2 |= XCMD2_STACKED;
}

// The gain slots come first because they are a range of ids that the switch cannot list. The other
// properties pass through two switches: the first turns away foreign ids before attributes are
// looked at, the second acts.
int viewvexor::set_propertyvalue_contrastenhance(zelo_property *prop, int channel, double value)
{
	const int id = prop->get_id();
	const int i = element(id, PROP_TAPCALIBGAIN);
	if (i >= 0) {
		/* Only the 256 gain slots, and only while the slot is offered. */
		if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
			return ZELOERR_INVALIDPROPERTYID;
		if (!prop->is_support(value))
			return ZELOERR_INVALIDPARAM;
		int r;
		if (present(command.GT2)) {
			r = _submit_long2(command.GT2, i, (int)value);
		} else {
			// GT3 always carries the gains of both channels. Setting channel 2 to 5 while channel
			// 1 holds 3 sends 3 and 5 for the slot; channel 0 sets both to the new value.
			int g1 = (int)prop->get_value(1), g2 = (int)prop->get_value(2);
			if (channel == 0 || channel == 1)
				g1 = (int)value;
			if (channel == 0 || channel == 2)
				g2 = (int)value;
			r = _submit_long3(command.GT3, i, g1, g2);
		}
		if (r < 0)
			return r;
		set_darkcorrect_flag(0);
		// Channel 0 stands for both channels here, so 1 and 2 are recorded as well; a later change
		// to one of them reads the other from the property.
		if (channel == 0 && !present(command.GT2)) {
			update_property_value(prop, 1, value);
			update_property_value(prop, 2, value);
		}
		update_property_value(prop, channel, value);
		return 1;
	}
	switch (id) {
	case PROP_TAPGAINCALIBMETHOD:
	case PROP_TAPCALIBBASEDATAMEMORY:
	case PROP_STORETAPCALIBDATA:
	case PROP_TAPCALIBDATAMEMORY:
	case PROP_NUMBEROFTAPCALIB:
		break;
	default:
		/* A gain past the 256 slots or another group's property. */
		return ZELOERR_INVALIDPROPERTYID;
	}
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	int r = 1;
	switch (id) {
	case PROP_TAPGAINCALIBMETHOD:
		(present(command.GA2) ? (xcommand *)command.GA2 : (xcommand *)command.GA3)->flags2 |= XCMD2_STACKED;
		break;
	case PROP_TAPCALIBBASEDATAMEMORY:
		(present(command.GA3) ? (xcommand *)command.GA3 : (xcommand *)command.GA2)->flags2 |= XCMD2_STACKED;
		// Recorded in the channel given, and returned before the common end would write channel 0.
		// The start of the gain calibration reads channel 0 for GA2, but channels 1 and 2 for GA3.
		update_property_value(prop, channel, value);
		return 1;
	case PROP_STORETAPCALIBDATA:
		r = _submit_long1(command.GW, (int)value);
		break;
	case PROP_TAPCALIBDATAMEMORY:
		r = _submit_long1(command.AI, (int)value);
		break;
	case PROP_NUMBEROFTAPCALIB:
		return 1;
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
	if (r < 0)
		return r;
	update_property_value(prop, 0, value);
	return 1;
}

int viewvexor::update_properties_contrastenhance(const VEXOR_COMMAND &cmd, int values, int attributes)
{
	// These are shared by the queries below and start unset, so each use must stay behind a
	// get_support_range call that reported success.
	int32_t lo, hi, st;
	auto modes = [](zelo_property *p, int lo, int hi, int st) {
		p->reset_support();
		for (int v = lo; v <= hi; v += st > 0 ? st : 1)
			p->support_mode(v);
	};
	const bool ga = present(cmd.GA2) || present(cmd.GA3);
	if (attributes) {
		if (ga) {
			if (zelo_property *p = vexor_property(PROP_TAPGAINCALIBMETHOD)) {
				p->set_attribute(0x230000);
				p->set_attribute_readylocked();
				modes(p, 1, 3, 1);
			}
			const bool two = present(cmd.GA2);
			if (zelo_property *p = vexor_property(PROP_TAPCALIBBASEDATAMEMORY)) {
				p->set_attribute(0x230000);
				p->set_attribute_readylocked();
				if (two ? cmd.GA2->get_support_range(0, lo, hi, st) : cmd.GA3->get_support_range(0, lo, hi, st))
					modes(p, lo, hi, st);
			}
		}
		if (present(cmd.GW) && cmd.GW->get_support_range(lo, hi, st)) {
			if (zelo_property *p = vexor_property(PROP_STORETAPCALIBDATA)) {
				p->set_attribute(0x230000);
				p->set_attribute2(0x1, 0);
				p->set_attribute_readylocked();
				modes(p, lo, hi, st);
			}
		}
		if (present(cmd.AI) && cmd.AI->get_support_range(lo, hi, st)) {
			if (zelo_property *p = vexor_property(PROP_TAPCALIBDATAMEMORY)) {
				p->set_attribute(0x220000);
				p->set_attribute_readylocked();
				modes(p, lo, hi, st);
			}
		}
		// GT2 is preferred over GT3, as in the setter; both places must choose alike, or a gain
		// would be offered with one command's range and sent with the other.
		xcommand *gt = present(cmd.GT2) ? (xcommand *)cmd.GT2 : present(cmd.GT3) ? (xcommand *)cmd.GT3 : nullptr;
		if (gt != nullptr) {
			const bool two = gt == cmd.GT2;
			if (zelo_property *p = vexor_property(PROP_NUMBEROFTAPCALIB)) {
				p->set_attribute(0x10000);
				p->set_attribute2(0x10000000, 0);
				p->set_attribute_readylocked();
				if (two ? cmd.GT2->get_support_range(0, lo, hi, st) : cmd.GT3->get_support_range(0, lo, hi, st))
					p->support_longrange(lo, hi, st > 0 ? st : 1);
			}
			/* The camera's tap count, never past the 256 gain slots. */
			const int taps = cmd.gain_tap_count < ARRAY_SLOTS ? cmd.gain_tap_count : ARRAY_SLOTS;
			const bool range = two ? cmd.GT2->get_support_range(1, lo, hi, st) != 0
					       : cmd.GT3->get_support_range(1, lo, hi, st) != 0;
			// The count is limited to 256 slots, matching the ids the setter accepts through
			// element(). Slots without a property are skipped.
			for (int i = 0; i < taps; i++) {
				zelo_property *p = vexor_property(PROP_TAPCALIBGAIN + 16 * i);
				if (p == nullptr)
					continue;
				p->set_attribute(0x230000);
				p->set_attribute2(i == 0 ? 0x8000000 : 0x4000000, 0);
				p->set_attribute_readylocked();
				if (range)
					p->support_longrange(lo, hi, st > 0 ? st : 1);
				/* Two gain table entries a tap: one in each channel. */
				if (!two || present(cmd.GL2))
					two_channels(p);
			}
		}
	}
	if (values && m_opening) {
		if (ga) {
			const bool two = present(cmd.GA2);
			// The camera numbers the methods from 0 and the property from 1, so a stored 1 becomes
			// method 2; on_start_capture turns it back. The method is the last value of each
			// command: index 1 in GA2, index 2 in GA3.
			store_property(PROP_TAPGAINCALIBMETHOD, (two ? cmd.GA2->get_value(1) : cmd.GA3->get_value(2)) + 1);
			store_property(PROP_TAPCALIBBASEDATAMEMORY, two ? cmd.GA2->get_value(0) : cmd.GA3->get_value(0));
		}
		if (present(cmd.GW))
			store_property(PROP_STORETAPCALIBDATA, cmd.GW->get_value());
		if (present(cmd.AI))
			store_property(PROP_TAPCALIBDATAMEMORY, cmd.AI->get_value());
	}
	return 1;
}
