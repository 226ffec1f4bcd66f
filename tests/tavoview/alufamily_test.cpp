// The TAVO view's ALU group refresh over the simulated K30910-10C-50: which
// processing-unit properties each camera family offers and when they count,
// the values they show, the camera reads of the group, the inhibit of the
// inter-frame processing, and the store that follows a calibration
// capture's last frame.
#include "tavoview.h"

#include <algorithm>

#include "property.h"
#include "viewtavo_capture.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

// A view whose opening flag, sensor mode, trigger source and calibration
// bookkeeping the test sets.
struct familyview : tavotest::probeview
{
	// The overrides below answer from these two fields, so a test changes the mode or the trigger
	// source without setting up the letters that would give them. A sensor mode other than 1 and 4
	// is neither area nor TDI.
	int sensormode = 1;	// 1 area, 4 TDI
	int internal = 1;
	int is_sensormode_area() override { return sensormode == 1; }
	int is_sensormode_tdi() override { return sensormode == 4; }
	int is_triggersource_internal() override { return internal; }
	// One refresh of the group, as the first one after opening or a later one.
	void refresh(bool opening, int values = 1, int capabilities = 1)
	{
		// The opening flag is up only for this one refresh and is cleared afterwards, so what a
		// test calls next is treated as happening after the opening.
		m_opening = opening ? 1 : 0;
		update_properties_alu(get_tavocmd(), values, capabilities);
		m_opening = 0;
	}
	// Writes the state word and the in-progress mark straight into the capture state, so a test
	// can start at the end of a calibration without running a capture.
	void probe_calibration(int32_t state, int inprogress)
	{
		m_cap.calibstate.store(state);
		m_cap.calibrating.store(inprogress);
	}
	// Marks a dark image as stored, which is what lets the store property count in the families
	// fixed at open.
	void probe_darkstored(int on) { m_cap.darkupdated.store(on); }
};

// A simulated K30910-10C-50 with an opened view on it. Tests then overwrite alu_type and single
// commands to stand for other families, and refresh again to see the effect.
struct familycamera : camera
{
	// Keeps the derived type at hand for the probe calls, while owner holds what make returned.
	// Being members, both go before the camera base, so the simulator outlives the view.
	familyview *view = nullptr;
	std::unique_ptr<viewtavo> owner;

	familycamera() : camera("K30910-10C-50")
	{
		view = new familyview;
		owner = make("K30910-10C-50", "1.10", 0, nullptr, view);
		// An ASSERT macro cannot be used in a constructor, since it returns from the function.
		// Each test therefore checks owner again before it touches the view.
		EXPECT_TRUE(owner != nullptr);
		// Opening talks to the camera. Dropping those lines lets the tests compare texts() with
		// exactly what their own steps sent.
		sim().clear_transcript();
	}

	TAVO_COMMAND &t() { return view->get_tavocmd(); }
	zelo_property *prop(int id) { return view->get_work_property(id); }
	// The values a property offers, from its lowest up to `upto`.
	std::vector<int> offered(int id, int upto = 8)
	{
		// Asks for every whole number from 0 to upto, so a mode above the limit would go
		// unnoticed. A missing property gives an empty list and not a crash.
		std::vector<int> out;
		zelo_property *p = prop(id);
		for (int v = 0; p != nullptr && v <= upto; v++) {
			if (p->is_support(v))
				out.push_back(v);
		}
		return out;
	}
	bool writable(int id)
	{
		zelo_property *p = prop(id);
		return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE) != 0;
	}
	// The EFFECTIVE attribute is what these tests mean by a property that counts. It is separate
	// from readable and writable: a property can be shown and still not count.
	bool counts(int id)
	{
		zelo_property *p = prop(id);
		return p != nullptr && (p->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0;
	}
};

// Pins what the tests below start from: family 7 with accumulation on offer in IPR. Tests that do
// not set alu_type rely on it.
TEST(tavoalufamily, the_setup_names_the_family)
{
	familycamera c;
	ASSERT_TRUE(c.owner);
	EXPECT_EQ(c.t().alu_type, 7);
	EXPECT_EQ(c.t().capture_scheme, 11);
	EXPECT_TRUE(c.t().IPR.is_support('I'));
}

// The K4957 family over its own setups: the K4957-7A's setup restricts
// dark calibration in the dual scan (SMD D), so every refresh follows the
// scan; the K4957-69's leaves it, and its modes stay those of the opening.
TEST(tavoalufamily, only_the_restricted_k4957_drops_dark_calibration_in_the_dual_scan)
{
	struct row {
		const char *model;
		bool restricted;
	} rows[] = {
		{ "K4957-7A", true },
		{ "K4957-69", false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		camera c("K4957-7A");
		// Both rows run on the same simulated camera and differ only in the model it answers. It
		// has to be set before make, which opens the view under that same model name.
		c.sim().set_value("CAI T", r.model);
		auto *view = new familyview;
		std::unique_ptr<viewtavo> owner = c.make(r.model, "1.00", 0, nullptr, view);
		ASSERT_TRUE(owner != nullptr);
		TAVO_COMMAND &t = view->get_tavocmd();
		ASSERT_EQ(t.alu_type, 12);
		EXPECT_EQ(t.alu_dualscan_restriction(), r.restricted ? 1 : 0);
		const zelo_property *mode = view->get_work_property(ZELO_IDPROP_CAPTUREMODE);
		ASSERT_NE(mode, nullptr);
		// The scan goes from 'N' to 'D' and back, so the test also shows that the restriction is
		// lifted again by a later refresh and is not kept from the dual scan.
		t.SMD.set_value('N');
		view->refresh(true);
		EXPECT_TRUE(mode->is_support(CAPMODE_DARK));
		t.SMD.set_value('D');
		view->refresh(false);
		EXPECT_EQ(mode->is_support(CAPMODE_DARK) != 0, !r.restricted);
		t.SMD.set_value('N');
		view->refresh(false);
		EXPECT_TRUE(mode->is_support(CAPMODE_DARK));
	}
}

// The K8125-2x family takes its values at the opening refresh only: CAPTURE
// MODE NORMAL DATA, RECURSIVE FILTER FRAMES and SUBTRACT as the camera's
// commands hold them; a later refresh leaves what the properties show.
TEST(tavoalufamily, the_k8125_takes_its_values_at_the_opening_only)
{
	camera c("K4199-95-12HR");
	// The simulator loads another model's description and answers with the K8125-20 name, which
	// together with the name given to make selects family 1, as checked below.
	c.sim().set_value("CAI T", "K8125-20");
	auto *view = new familyview;
	std::unique_ptr<viewtavo> owner = c.make("K8125-20", "1.00", 0, nullptr, view);
	ASSERT_TRUE(owner != nullptr);
	TAVO_COMMAND &t = view->get_tavocmd();
	ASSERT_EQ(t.alu_type, 1);
	// Set after make has opened the view, so the values reach the properties only through a
	// refresh: 8 frames, and 'O' shown as SUBTRACT 2, where 'F' is shown as 1.
	t.RCN.set_value(8);
	t.BGC.set_value('O');
	view->refresh(true);
	auto value = [&](int id) { return view->get_work_property(id)->get_value(0); };
	EXPECT_EQ(value(ZELO_IDPROP_CAPTUREMODE), CAPMODE_NORMAL);
	EXPECT_TRUE(view->get_work_property(ZELO_IDPROP_CAPTUREMODE)->is_support(CAPMODE_DARK));
	EXPECT_EQ(value(ZELO_IDPROP_RECURSIVEFILTERFRAMES), 8);
	EXPECT_EQ(value(ZELO_IDPROP_SUBTRACT), 2);
	// New values on both commands tell the two kinds of refresh apart: after the later one the
	// properties still show 8 and 2, after the opening one 32 and 1.
	t.RCN.set_value(32);
	t.BGC.set_value('F');
	view->refresh(false);
	EXPECT_EQ(value(ZELO_IDPROP_RECURSIVEFILTERFRAMES), 8);
	EXPECT_EQ(value(ZELO_IDPROP_SUBTRACT), 2);
	view->refresh(true);
	EXPECT_EQ(value(ZELO_IDPROP_RECURSIVEFILTERFRAMES), 32);
	EXPECT_EQ(value(ZELO_IDPROP_SUBTRACT), 1);
}

TEST(tavoalufamily, capture_modes_follow_the_sampling_commands)
{
	// Modes 1, 2 and 3 are normal data, dark and shading calibration. The last row has the
	// parameterless forms writable, but family 13 looks only at the letter forms, so normal data
	// is all that is left. A list of one mode is not writable.
	struct row {
		const char *name;
		int alutype;
		bool bgs, shs;		// the parameterless forms writable
		bool letters;		// the letter forms writable instead
		std::vector<int> modes;
		bool writable;
	} rows[] = {
		{ "both", 7, true, true, false, { 1, 2, 3 }, true },
		{ "dark only", 7, true, false, false, { 1, 2 }, true },
		{ "neither", 7, false, false, false, { 1 }, false },
		{ "letter forms", 13, false, false, true, { 1, 2, 3 }, true },
		{ "letter forms without them", 13, true, true, false, { 1 }, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		familycamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.alu_type = r.alutype;
		t.BGS.set_support(r.bgs ? (uint32_t)COMMAND_SUPPORT_SETTABLE : 0u);
		t.SHS.set_support(r.shs ? (uint32_t)COMMAND_SUPPORT_SETTABLE : 0u);
		if (r.letters) {
			t.BGS_char.support("SA");
			t.SHS_char.support("SA");
		} else {
			// Clears any letter forms the opened camera may have brought along, so a row without
			// them really has none.
			t.BGS_char.set_support(0);
			t.SHS_char.set_support(0);
		}
		c.view->refresh(true);
		EXPECT_EQ(c.offered(ZELO_IDPROP_CAPTUREMODE), r.modes);
		EXPECT_EQ(c.writable(ZELO_IDPROP_CAPTUREMODE), r.writable);
		zelo_property *mode = c.prop(ZELO_IDPROP_CAPTUREMODE);
		ASSERT_TRUE(mode != nullptr);
		EXPECT_TRUE(mode->get_attribute() & ZPROP_ATTR_READABLE);
		EXPECT_FALSE(mode->get_attribute() & ZPROP_ATTR_ACCESSBUSY);
		EXPECT_EQ(mode->get_value(0), 1);
	}
}

TEST(tavoalufamily, families_without_a_builder_leave_the_properties_alone)
{
	for (int type : { 0, 10, 40 }) {
		SCOPED_TRACE(type);
		familycamera c;
		ASSERT_TRUE(c.owner);
		c.t().alu_type = type;
		const int ids[] = { ZELO_IDPROP_CAPTUREMODE, ZELO_IDPROP_SUBTRACT, ZELO_IDPROP_SUBTRACTOFFSET,
				    ZELO_IDPROP_SHADINGCORRECTION, ZELO_IDPROP_IMAGEOPMODE };
		// The attributes are compared with those the opening left, not with zero, because the
		// properties may already have been set up. A missing property is recorded as 0 and has to
		// stay missing.
		std::vector<uint32_t> before;
		for (int id : ids)
			before.push_back(c.prop(id) != nullptr ? c.prop(id)->get_attribute() : 0);
		c.view->refresh(true);
		for (size_t i = 0; i < before.size(); i++)
			EXPECT_EQ(c.prop(ids[i]) != nullptr ? c.prop(ids[i])->get_attribute() : 0, before[i]) << std::hex
													       << ids[i];
		// The refresh must not ask the camera for anything either.
		EXPECT_TRUE(c.sim().texts().empty());
	}
}

TEST(tavoalufamily, the_offset_is_shown_in_output_units_at_8_bits)
{
	// From 12 camera bits to 8 output bits the values are divided by 16: 4095 becomes 255, the
	// default 160 becomes 10 and the held 320 becomes 20. At 16 bits, and in family 7 at either
	// depth, they pass unchanged.
	struct row {
		int alutype;
		int bits;
		int max, valuedefault, value;
	} rows[] = {
		{ 3, 8, 255, 10, 20 },		// a camera range 0..4095, default 160, holding 320
		{ 3, 16, 4095, 160, 320 },
		{ 7, 8, 4095, 160, 320 },	// this family shows camera units
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::to_string(r.alutype) + " at " + std::to_string(r.bits));
		familycamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.alu_type = r.alutype;
		t.optflags24 |= 0x01;
		c.view->sensormode = 4;
		t.BGO.support_range(0, 4095, 1, 160);
		t.BGO.set_value(320);
		// The camera's own depth goes with the output depth: 12 bits behind the 8-bit output,
		// which gives the factor of 16, and 16 bits otherwise.
		t.ADS.set_value(r.bits == 8 ? 12 : 16);
		zelo_property *bits = c.prop(ZELO_IDPROP_BITPERCHANNEL);
		ASSERT_TRUE(bits != nullptr);
		const int depths[2] = { 8, 16 };
		// The depth property is made readable and given both depths before its value is set, so
		// that the refresh finds the row's depth on it.
		bits->add_attribute(ZPROP_ATTR_READABLE);
		bits->support_modearray(depths, 2);
		bits->set_value(r.bits);
		c.view->refresh(false);
		zelo_property *offset = c.prop(ZELO_IDPROP_SUBTRACTOFFSET);
		ASSERT_TRUE(offset != nullptr);
		EXPECT_EQ(offset->get_valuemin(), 0);
		EXPECT_EQ(offset->get_valuemax(), r.max);
		EXPECT_EQ(offset->get_valuedefault(), r.valuedefault);
		EXPECT_EQ(offset->get_value(0), r.value);
	}
}

// The offset is subtracted with the stored image: it counts while BGC is
// on, where the family's refresh follows the switch; a family whose
// lists are fixed at open (the dual scan's re-run aside) and the one whose
// offset always counts keep it counting.
TEST(tavoalufamily, the_offset_counts_while_the_subtraction_is_on)
{
	struct row {
		const char *name;
		int alutype;
		bool dualscanbit;	// the model's dual-scan restriction: every refresh re-runs
		char bgc;
		bool counts;
	} rows[] = {
		{ "the widest family, off", 7, false, 'F', false },
		{ "the widest family, on", 7, false, 'O', true },
		{ "restricted family, off", 3, false, 'F', false },
		{ "restricted family, on", 3, false, 'O', true },
		{ "no-area family, off", 4, false, 'F', false },
		{ "dual-scan family, off", 12, true, 'F', false },
		{ "dual-scan family, on", 12, true, 'O', true },
		{ "the same family fixed at open", 12, false, 'F', true },
		{ "switches fixed at open", 16, false, 'F', true },
		{ "offset that always counts", 11, false, 'F', true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		familycamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.alu_type = r.alutype;
		t.optflags24 |= 0x01;
		// This flag makes family 12 build its lists again at every refresh. The row without it
		// keeps the offset counting although BGC is off.
		if (r.dualscanbit)
			t.optflags22 |= OPTFLAGS22_ALU_DUALSCAN;
		t.BGC.set_value(r.bgc);
		c.view->refresh(true);
		// The offset has to be on show first. Otherwise a row that expects it not to count would
		// pass merely because the family does not offer it.
		ASSERT_TRUE(c.prop(ZELO_IDPROP_SUBTRACTOFFSET)->get_attribute() & ZPROP_ATTR_READABLE);
		EXPECT_EQ(c.counts(ZELO_IDPROP_SUBTRACTOFFSET), r.counts);
	}
	// Switched on later, the offset of a refreshed family counts.
	familycamera c;
	ASSERT_TRUE(c.owner);
	c.t().alu_type = 3;
	c.t().optflags24 |= 0x01;
	// The subtraction is off at the opening and on before the later refresh, so the offset can
	// count only if that refresh looks at BGC again.
	c.t().BGC.set_value('F');
	c.view->refresh(true);
	c.t().BGC.set_value('O');
	c.view->refresh(false);
	EXPECT_TRUE(c.counts(ZELO_IDPROP_SUBTRACTOFFSET));
}

// The families whose lists are fixed at open: the image a calibration
// stored can still be stored to the camera's memory afterwards.
TEST(tavoalufamily, the_store_counts_once_an_image_is_stored_in_the_families_fixed_at_open)
{
	for (int alutype : { 11, 12 }) {
		SCOPED_TRACE(alutype);
		familycamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.alu_type = alutype;
		// BGD is the command behind the store property. It is made usable before the opening
		// refresh, which is the one that builds the lists in these families.
		t.BGD.set_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
		c.view->refresh(true);
		ASSERT_TRUE(c.prop(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY)->get_attribute() & ZPROP_ATTR_READABLE);
		EXPECT_FALSE(c.counts(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY));
		// Only the stored mark changes between the two refreshes, so it alone makes the property
		// count, even though the lists themselves stay as they were at open.
		c.view->probe_darkstored(1);
		c.view->refresh(false);
		EXPECT_TRUE(c.counts(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY));
		c.sim().clear_transcript();
		// Setting the property to 1 runs the store: one BGD without a parameter and nothing else.
		EXPECT_EQ(c.view->set_propertyvalue_alu(c.prop(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY), 1), 1);
		EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "BGD" }));
	}
}

TEST(tavoalufamily, calibration_counts_only_where_the_family_allows_it)
{
	// Calibrating and correcting are separate rights. The no-area family in area mode shows the
	// difference: it may apply stored images there but not take new ones, so the switches count
	// while only normal data is offered.
	struct row {
		const char *name;
		int alutype;
		int sensormode;		// 1 area, 4 TDI
		int internal;
		bool calibrates;	// capture modes beyond NORMAL
		bool corrects;		// the switches and memories count
	} rows[] = {
		{ "TDI family in TDI", 5, 4, 1, true, true },
		{ "TDI family in area mode", 5, 1, 1, false, false },
		{ "restricted family in area mode, external", 3, 1, 0, false, false },
		{ "restricted family in area mode, internal", 3, 1, 1, true, true },
		{ "restricted family in TDI, external", 3, 4, 0, true, true },
		{ "no-area family in area mode", 4, 1, 1, false, true },
		{ "no-area family in TDI", 4, 4, 0, true, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		familycamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.alu_type = r.alutype;
		t.optflags24 |= 0x01;
		// Both calibration commands are on offer in every row, so a missing calibration mode can
		// come only from the family's rule on sensor mode and trigger source.
		t.BGS_char.support("SA");
		t.SHS_char.support("SA");
		c.view->sensormode = r.sensormode;
		c.view->internal = r.internal;
		c.view->refresh(true);
		EXPECT_EQ(c.offered(ZELO_IDPROP_CAPTUREMODE).size() > 1, r.calibrates);
		for (int id : { ZELO_IDPROP_SUBTRACT, ZELO_IDPROP_SHADINGCORRECTION }) {
			SCOPED_TRACE(id);
			EXPECT_EQ(c.counts(id), r.corrects);
			EXPECT_EQ(c.writable(id), r.corrects);
			if (!r.corrects) {
				// Off only, whatever the camera holds.
				EXPECT_EQ(c.offered(id), std::vector<int>({ 1 }));
				EXPECT_EQ(c.prop(id)->get_value(0), 1);
			}
		}
		// The image memory goes with the right to correct, not with the right to calibrate.
		EXPECT_EQ(c.counts(ZELO_IDPROP_SUBTRACTIMAGEMEMORY), r.corrects);
	}
}

TEST(tavoalufamily, the_restricted_case_holds_normal_data_and_gives_the_users_mode_back)
{
	familycamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.alu_type = 3;
	t.optflags24 |= 0x01;
	// TDI under an external trigger is a state in which family 3 may calibrate, so the user's
	// choice of mode 2 is valid when it is made.
	c.view->sensormode = 4;
	c.view->internal = 0;
	c.view->refresh(true);
	zelo_property *mode = c.prop(ZELO_IDPROP_CAPTUREMODE);
	ASSERT_TRUE(mode != nullptr);
	mode->set_value(2);
	// The choice is stored twice: as the current value, which the restricted case replaces with 1,
	// and as the user's last value, which survives it and from which mode 2 comes back.
	mode->set_userset_lastvalue(2, 1);
	// Area mode under an external trigger: no calibration, normal data.
	c.view->sensormode = 1;
	c.view->refresh(false);
	EXPECT_EQ(c.offered(ZELO_IDPROP_CAPTUREMODE), std::vector<int>({ 1 }));
	EXPECT_EQ(mode->get_value(0), 1);
	// Back in TDI the user's dark calibration returns.
	c.view->sensormode = 4;
	c.view->refresh(false);
	EXPECT_EQ(c.offered(ZELO_IDPROP_CAPTUREMODE), std::vector<int>({ 1, 2, 3 }));
	EXPECT_EQ(mode->get_value(0), 2);
}

TEST(tavoalufamily, accumulation_offers_only_the_switches_off_and_plain_frames)
{
	// Image operation 2 is plain frames and 6 is accumulation, the latter shown while IPR is 'I'.
	// Accumulation needs an internal trigger, no binning and normal data; if one is missing only 2
	// is left and the property is not writable.
	struct row {
		const char *name;
		char ipr;
		int internal, binning, capturemode;
		std::vector<int> subtract, imageop;
		bool imageop_writable;
	} rows[] = {
		{ "plain frames", 'F', 1, 1, 1, { 1, 2 }, { 2, 6 }, true },
		{ "accumulating", 'I', 1, 1, 1, { 1 }, { 2, 6 }, true },
		{ "external trigger", 'F', 0, 1, 1, { 1, 2 }, { 2 }, false },
		{ "binned", 'F', 1, 2, 1, { 1, 2 }, { 2 }, false },
		{ "dark calibration", 'F', 1, 1, 2, { 1, 2 }, { 2 }, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		familycamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.IPR.set_value(r.ipr);
		c.view->internal = r.internal;
		// The opening refresh comes first because it sets the capture mode to normal data. Binning
		// and capture mode are set after it, and the later refresh then works from them.
		c.view->refresh(true);
		zelo_property *binning = c.prop(ZELO_IDPROP_BINNING);
		ASSERT_TRUE(binning != nullptr);
		const int bins[2] = { 1, 2 };
		binning->add_attribute(ZPROP_ATTR_READABLE);
		binning->support_modearray(bins, 2);
		binning->set_value(r.binning);
		c.prop(ZELO_IDPROP_CAPTUREMODE)->set_value(r.capturemode);
		c.view->refresh(false);
		EXPECT_EQ(c.offered(ZELO_IDPROP_SUBTRACT), r.subtract);
		EXPECT_EQ(c.offered(ZELO_IDPROP_IMAGEOPMODE), r.imageop);
		EXPECT_EQ(c.writable(ZELO_IDPROP_IMAGEOPMODE), r.imageop_writable);
		EXPECT_EQ(c.prop(ZELO_IDPROP_IMAGEOPMODE)->get_value(0), r.ipr == 'I' ? 6 : 2);
		// The frame count matters only while accumulating, and the number of dark samples only
		// while dark calibration is the chosen mode.
		EXPECT_EQ(c.counts(ZELO_IDPROP_IMAGEOPFRAMES), r.ipr == 'I');
		EXPECT_EQ(c.counts(ZELO_IDPROP_DARKCALIBSAMPLES), r.capturemode == 2);
	}
}

TEST(tavoalufamily, the_open_refresh_takes_the_cameras_values)
{
	familycamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	// Dark and shading commands get different values, 'O' and 'F', 8 and 16, 3 and 2, so a
	// property filled from the wrong one of the two would show.
	t.BGC.set_value('O');
	t.SHC.set_value('F');
	t.BGN.set_value(8);
	t.SHN.set_value(16);
	t.BGP_long.set_value(3);
	t.SHP_long.set_value(2);
	t.PEC.set_value('F');
	t.IPR.set_value('F');
	c.view->refresh(true);
	// The switches show 'O' as 2 and 'F' as 1, but the image operation shows IPR 'F' as 2, plain
	// frames. The calibration status is 2 while no calibration has been done and changes to 1
	// after one.
	const struct {
		int id;
		double value;
	} expected[] = {
		{ ZELO_IDPROP_CAPTUREMODE, 1 },	{ ZELO_IDPROP_SUBTRACT, 2 },
		{ ZELO_IDPROP_SHADINGCORRECTION, 1 }, { ZELO_IDPROP_DARKCALIBSAMPLES, 8 },
		{ ZELO_IDPROP_SHADINGCALIBSAMPLES, 16 }, { ZELO_IDPROP_SUBTRACTIMAGEMEMORY, 3 },
		{ ZELO_IDPROP_SHADINGDATAMEMORY, 2 }, { ZELO_IDPROP_DEFECTCORRECTMODE, 1 },
		{ ZELO_IDPROP_IMAGEOPMODE, 2 },	{ ZELO_IDPROP_CAMERASTATUSCALIBRATION, 2 },
	};
	for (const auto &e : expected) {
		zelo_property *p = c.prop(e.id);
		ASSERT_TRUE(p != nullptr) << std::hex << e.id;
		EXPECT_TRUE(p->get_attribute() & ZPROP_ATTR_READABLE) << std::hex << e.id;
		EXPECT_EQ(p->get_value(0), e.value) << std::hex << e.id;
	}
	// What the camera runs is the user's starting choice.
	EXPECT_EQ(c.prop(ZELO_IDPROP_IMAGEOPMODE)->get_userset_lastvalue(), 2);
	EXPECT_TRUE(c.prop(ZELO_IDPROP_SUBTRACTIMAGEMEMORY)->get_attribute2() & ZPROP_ATTR2_RESENDCOMMAND);
}

TEST(tavoalufamily, the_last_calibration_frame_stores_the_image_and_the_store_counts)
{
	// In the state word the top digit tells dark (2) from shading (4), and the low part goes from
	// 0x02 or 0x10 to 0x04 once the image is stored. At 0x02 the image is not sampled yet, so the
	// sampling command BGS or SHS has to go out before BGM or SHM.
	struct row {
		const char *name;
		int capturemode;
		int32_t state;
		int inprogress;
		std::vector<std::string> texts;
		int32_t after;
	} rows[] = {
		{ "dark sampled", 2, 0x20000010, 0, { "BGM" }, 0x20000004 },
		{ "dark not yet sampled", 2, 0x20000002, 1, { "BGS", "BGM" }, 0x20000004 },
		{ "shading sampled", 3, 0x40000010, 0, { "SHM" }, 0x40000004 },
		{ "shading not yet sampled", 3, 0x40000002, 1, { "SHS", "SHM" }, 0x40000004 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		familycamera c;
		ASSERT_TRUE(c.owner);
		c.view->refresh(true);
		const int store = r.capturemode == 2 ? ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY
						     : ZELO_IDPROP_STORESHADINGDATATOMEMORY;
		EXPECT_FALSE(c.counts(store));
		// Set after the opening refresh, which would put normal data back. The mode decides which
		// pair of commands the step sends.
		c.prop(ZELO_IDPROP_CAPTUREMODE)->set_value(r.capturemode);
		c.view->probe_calibration(r.state, r.inprogress);
		c.view->do_make_delay(11);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(c.view->get_calibration_state(), r.after);
		// The refresh the step ran made the store count.
		EXPECT_TRUE(c.counts(store));
		zelo_property *status = c.prop(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
		ASSERT_TRUE(status != nullptr);
		// The status is worked out from the calibration state the step left behind; 1 replaces the
		// 2 shown after opening.
		EXPECT_EQ(c.view->inquire_propertyvalue_camerastatus(status), 1);
		EXPECT_EQ(status->get_value(0), 1);
	}
}

TEST(tavoalufamily, inhibiting_sends_the_letter_once_and_the_release_restores_the_wanted_one)
{
	familycamera c;
	ASSERT_TRUE(c.owner);
	cmd_char &ipr = c.t().IPR;
	ipr.support("AFRSI");
	// The wanted letter and the inhibit letter are held side by side. Inhibiting sends 'F' but
	// must leave 'A' remembered, or the release would have nothing to restore.
	ipr.set_value('A');
	ipr.set_inhibitvalue('F');
	c.sim().set_value("IPR", "A");
	EXPECT_EQ(c.view->update_inhibit_tavocmd(&ipr, 1), 1);
	// The second request also succeeds but sends nothing, because the command is already marked as
	// inhibited.
	EXPECT_EQ(c.view->update_inhibit_tavocmd(&ipr, 1), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "IPR F" }));
	EXPECT_TRUE(ipr.is_inhibit());
	EXPECT_EQ(c.view->update_inhibit_tavocmd(&ipr, 0), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "IPR F", "IPR A" }));
	EXPECT_FALSE(ipr.is_inhibit());
	// A refused inhibit letter leaves the mark clear and is answered.
	familycamera d;
	ASSERT_TRUE(d.owner);
	d.t().IPR.support("AFRSI");
	d.t().IPR.set_value('A');
	d.t().IPR.set_inhibitvalue('F');
	// A script answers before the camera does and is used up one reply at a time. Five refusals
	// keep a repeated send from being accepted by the camera's own answer.
	d.sim().add_script("IPR F", "E1|E1|E1|E1|E1");
	EXPECT_LT(d.view->update_inhibit_tavocmd(&d.t().IPR, 1), 0);
	EXPECT_FALSE(d.t().IPR.is_inhibit());
}

TEST(tavoalufamily, the_capture_mode_inhibits_the_inter_frame_processing)
{
	familycamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.alu_type = 14;	// never inhibited
	t.IPR.support("AFRSI");
	t.IPR.set_value('A');
	t.IPR.set_inhibitvalue('F');
	zelo_property *mode = c.prop(ZELO_IDPROP_CAPTUREMODE);
	const int modes[3] = { 1, 2, 3 };
	// The mode list is set up by hand because no refresh runs in this test. Mode 2, dark
	// calibration, is the one that calls for the inhibit.
	mode->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	mode->support_modearray(modes, 3);
	mode->set_value(2);
	EXPECT_EQ(c.view->update_inhibit_properties_alu(), 0);
	EXPECT_TRUE(c.sim().texts().empty());
	// Only the family changes, with mode 2 still chosen, so the letter sent now is due to the
	// family alone. The return value tells whether the inhibit is on, not whether something was
	// sent.
	t.alu_type = 7;
	EXPECT_EQ(c.view->update_inhibit_properties_alu(), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "IPR F" }));
	// Back to normal data the inhibit is released: the answer is 0 and the remembered 'A' goes out
	// again.
	mode->set_value(1);
	EXPECT_EQ(c.view->update_inhibit_properties_alu(), 0);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "IPR F", "IPR A" }));
}

TEST(tavoalufamily, camera_reads_of_the_group)
{
	// One REC letter carries two switches in family 1: 'S' sets the spot noise reducer to 2 and
	// the recursive filter to 1, and 'O' does the reverse. Family 3 takes only the recursive
	// filter from it, so the other property stays at 0.
	struct row {
		const char *name;
		int alutype;
		int id;
		const char *reply;	// the camera's answer to the query
		int result;
		double recursive, spotnoise;	// the two REC properties after
	} rows[] = {
		{ "REC S answers both", 1, ZELO_IDPROP_SPOTNOISEREDUCER, "REC S", 1, 1, 2 },
		{ "REC O answers both", 1, ZELO_IDPROP_RECURSIVEFILTER, "REC O", 1, 2, 1 },
		{ "REC O of another family", 3, ZELO_IDPROP_RECURSIVEFILTER, "REC O", 1, 2, 0 },
		{ "a letter of no meaning", 3, ZELO_IDPROP_RECURSIVEFILTER, "REC X", ZELOERR_UNREACH, 0, 0 },
		{ "not served", 3, ZELO_IDPROP_HIGHCONTRASTMODE, nullptr, ZELOERR_NOTSUPPORT, 0, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		familycamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.alu_type = r.alutype;
		t.IPR.set_support(0);
		// 'X' is on offer as well, so the row that answers it tests a letter without a meaning and
		// not one the command does not know.
		t.REC.support("OFSX");
		t.REC.set_value('F');
		c.sim().set_value("REC", "F");
		if (r.reply != nullptr)
			c.sim().add_script("?REC", r.reply);
		for (int id : { ZELO_IDPROP_RECURSIVEFILTER, ZELO_IDPROP_SPOTNOISEREDUCER, ZELO_IDPROP_HIGHCONTRASTMODE }) {
			zelo_property *p = c.prop(id);
			ASSERT_TRUE(p != nullptr);
			p->add_attribute(ZPROP_ATTR_READABLE);
			// Mode 0 is added so that the properties can start at a value no REC reply gives; a 0
			// afterwards means the read left the property alone.
			const int modes[3] = { 0, 1, 2 };
			p->support_modearray(modes, 3);
			p->set_value(0);
		}
		// Only the row's property is asked for, yet both are checked afterwards, because one reply
		// may have to update the two of them.
		EXPECT_EQ(c.view->inquire_propertyvalue_alu(c.prop(r.id)), r.result);
		EXPECT_EQ(c.prop(ZELO_IDPROP_RECURSIVEFILTER)->get_value(0), r.recursive);
		EXPECT_EQ(c.prop(ZELO_IDPROP_SPOTNOISEREDUCER)->get_value(0), r.spotnoise);
	}
	// A property the user cannot read is not asked for.
	familycamera c;
	ASSERT_TRUE(c.owner);
	zelo_property *p = c.prop(ZELO_IDPROP_SUBTRACTOFFSET);
	p->remove_attribute(ZPROP_ATTR_READABLE);
	EXPECT_EQ(c.view->inquire_propertyvalue_alu(p), ZELOERR_NOTREADABLE);
	EXPECT_TRUE(c.sim().texts().empty());
}

// A calibration data set names the camera's model by a pattern and its
// serial text; both must fit (the K30910-10C-50 with serial 000050).
TEST(tavoalufamily, calibration_data_fits_the_model_and_the_serial)
{
	// For the camera's name the ## takes 10 and the * takes C-50. The pattern has to cover the
	// whole name, so K30910 alone does not fit. A null pattern or serial leaves that part
	// unchecked, but an empty serial is compared and fails.
	struct row {
		const char *pattern, *serial;
		int fits;
	} rows[] = {
		{ "K30910-##*", "000050", 1 },
		{ "K30910-10C-50", "000050", 1 },
		{ "K30910-##*", "000051", 0 },
		{ "K30910", "000050", 0 },
		{ nullptr, "000050", 1 },
		{ "K30910-1?C-*", nullptr, 1 },
		{ nullptr, "", 0 },
	};
	familycamera c;
	ASSERT_TRUE(c.owner);
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.pattern ? r.pattern : "(any)") + " " + (r.serial ? r.serial : "(any)"));
		EXPECT_EQ(c.view->is_fit_calibdata(r.pattern, nullptr, r.serial), r.fits);
	}
}

TEST(tavoalufamily, closing_the_host_corrected_camera_switches_its_corrections_off)
{
	struct row {
		const char *name;
		bool uninit;		// the close's release (else the open's set-up)
		uint8_t calibfiles;	// the model's calibration-file flag
		bool corrects;		// the frame path still corrects after
	} rows[] = {
		{ "close", true, 0x2, false },
		{ "open without calibration files", false, 0, false },
		{ "open with calibration files", false, 0x2, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		familycamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		// Family 10 has no builder, so a refresh would not set up SUBTRACT. That is why the test
		// gives the property its attributes and modes itself further down.
		t.alu_type = 10;
		t.host_cmos_correction = 1;
		t.calibfile_flags = r.calibfiles;
		// The view hands out its registration parameters as const; the test writes the option in
		// place, on this view's own set.
		const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->option_k60487 = 1;
		zelo_property *subtract = c.prop(ZELO_IDPROP_SUBTRACT);
		const int onoff[2] = { 1, 2 };
		subtract->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
		subtract->support_modearray(onoff, 2);
		ASSERT_EQ(c.view->set_propvalue_tavo_bgc(2), 1);
		tavocmosdata &data = c.view->get_cmosdata(0);
		// The dark image must have width times height values: 2 x 2 needs the 4 given here.
		data.width = data.height = 2;
		data.set_dark(std::vector<uint16_t>(4, 10));
		// The correction has to be running before the step, so that finding it off afterwards says
		// something about the step.
		ASSERT_TRUE(c.view->is_need_cmos_correct());
		if (r.uninit)
			c.view->uninit_calibration_data();
		else
			EXPECT_EQ(c.view->init_calibration_data(), 1);
		EXPECT_EQ(c.view->is_need_cmos_correct() != 0, r.corrects);
		// Only the close drops the dark image. Opening without calibration files switches the
		// correction off but leaves the data in place.
		EXPECT_EQ(c.view->get_cmosdata(0).dark().empty(), r.uninit);
		// These corrections run on the host, so switching them off sends nothing to the camera.
		EXPECT_TRUE(c.sim().texts().empty());
	}
}

} // namespace
