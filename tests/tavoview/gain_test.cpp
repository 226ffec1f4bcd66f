// The TAVO view's light mode and colour balance (the white-balance bank),
// sensitivity with the direct EM gain, and contrast enhance over the
// simulated camera: the slot, gain and offset each write sends and what a
// refresh shows.
#include "gaincamera.h"

#include "tavogaintables.h"
#include "zeloapi4.h"

using tavotest::gaincamera;

namespace {

// The bank a camera with distinct gains at slot 8 would give, without
// the 3200 K entry: flat, 5000 K, four user presets.
void fill_bank(TAVO_COMMAND &t)
{
	// Each entry opens a block of four slots: the first for low light with vivid colour off, one
	// more for vivid colour and two more for high light. So 5000 K owns slots 4 to 7, and the last
	// preset, at 28, ends at 31.
	const TAVOCMD_WBLBANK bank[8] = {
		{ 0, TAVOCMD_WBLTYPE_FIXED, 0 },	  { 4, TAVOCMD_WBLTYPE_COLORTEMPERATURE, 5000 },
		{ 16, TAVOCMD_WBLTYPE_USERPRESET, 1 }, { 20, TAVOCMD_WBLTYPE_USERPRESET, 2 },
		{ 24, TAVOCMD_WBLTYPE_USERPRESET, 3 }, { 28, TAVOCMD_WBLTYPE_USERPRESET, 4 },
		{ -1, TAVOCMD_WBLTYPE_FREE, 0 },	  { -1, TAVOCMD_WBLTYPE_FREE, 0 },
	};
	for (int i = 0; i < 8; i++)
		t.wbl_banks[i] = bank[i];
}

// A colour camera (model 37) with the bank, light mode LOW, vivid colour
// off, white balance flat at slot 0.
struct colourcamera : gaincamera
{
	// The model, the bank, the letters and the slot range stand before the refreshes, because the
	// refreshes build the properties from them: the modes offered and the single temperature come
	// from the bank.
	colourcamera()
	{
		// The base class may have made no view. The constructor then leaves the camera half set
		// up, so a test has to assert on view before it uses anything else.
		if (view == nullptr)
			return;
		TAVO_COMMAND &tc = t();
		tc.cameramodel = 37;
		fill_bank(tc);
		cam_letters();
		// The range has to reach 31, the high-light, vivid slot of the last preset (28 + 2 + 1).
		ranged(tc.WBL_L, 0, 31, 0);
		view->refresh(&viewtavo::update_properties_lightmode, 1);
		view->refresh(&viewtavo::update_properties_colorbalance, 1);
		// The temperature and the preset as the application last set them.
		view->get_work_property(ZELO_IDPROP_WHITEBALANCETEMPERATURE)->set_value(5000, 0, 1);
		view->get_work_property(ZELO_IDPROP_WHITEBALANCEUSERPRESET)->set_value(1, 0, 1);
		// sent() answers the commands since its last call and forgets them, so this call keeps the
		// commands of the set-up out of a test's first comparison.
		sent();
	}
	// L and F are the letters that add nothing to a slot, so a test starts at the first slot of
	// each block.
	void cam_letters()
	{
		letters(t().LMD, "LH", 'L');
		letters(t().MTX, "FO", 'F');
	}
	zelo_property *p(int id) { return view->get_work_property(id); }
	// The slots WBL L was sent with since the last call.
	std::vector<std::string> slots()
	{
		std::vector<std::string> out;
		for (const std::string &s : sent())
			if (s.compare(0, 3, "WBL") == 0)
				out.push_back(s);
		return out;
	}
};

std::string wbl(int slot)
{
	return "WBL L," + std::to_string(slot);
}

} // namespace

// The steps of a row run on one camera and build on each other, while each row gets a fresh one. A
// write of the mode, the preset, the light mode or vivid colour is checked by the slot it leads
// to.
TEST(tavocolour, white_balance_selects_the_bank_slot)
{
	// The texts are the step's whole transcript in order, not just its WBL command: a light mode
	// write has to send LMD before the slot that follows from it.
	struct step {
		int id;
		double value;
		int result;
		std::vector<std::string> texts;
	};
	// In the high light row the block stays at 4 while the slot moves: LMD H gives 4 + 2 = 6, then
	// MTX O gives 6 + 1 = 7. In the preset row the number 3 is merely stored while the mode is
	// flat; the later switch to mode 4 looks it up in the bank and sends slot 24.
	struct row {
		const char *name;
		std::vector<step> steps;
	} rows[] = {
		{ "flat", { { ZELO_IDPROP_WHITEBALANCEMODE, 3, 1, { wbl(4) } }, { ZELO_IDPROP_WHITEBALANCEMODE, 1, 1, { wbl(0) } } } },
		{ "temperature", { { ZELO_IDPROP_WHITEBALANCEMODE, 3, 1, { wbl(4) } } } },
		{ "preset 3", { { ZELO_IDPROP_WHITEBALANCEUSERPRESET, 3, 1, {} },
				{ ZELO_IDPROP_WHITEBALANCEMODE, 4, 1, { wbl(24) } } } },
		{ "high light moves inside the block",
		  { { ZELO_IDPROP_WHITEBALANCEMODE, 3, 1, { wbl(4) } },
		    { ZELO_IDPROP_LIGHTMODE, 2, 1, { "LMD H", wbl(6) } },
		    { ZELO_IDPROP_VIVIDCOLOR, 2, 1, { "MTX O", wbl(7) } } } },
		{ "auto is refused", { { ZELO_IDPROP_WHITEBALANCEMODE, 2, ZELOERR_INVALIDVALUE, {} } } },
		{ "a preset the bank lacks sends nothing",
		  { { ZELO_IDPROP_WHITEBALANCEMODE, 4, 1, { wbl(16) } },
		    { ZELO_IDPROP_WHITEBALANCEUSERPRESET, 5, ZELOERR_INVALIDVALUE, {} } } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		colourcamera cam;
		ASSERT_TRUE(cam.view != nullptr);
		// The refresh offers modes 1, 3 and 4 for this bank. Mode 2 and preset 5 are added here so
		// that the refused steps write values the properties themselves support, and the refusal
		// has to come from the setter.
		cam.p(ZELO_IDPROP_WHITEBALANCEMODE)->support_modearray(std::vector<int>{ 1, 2, 3, 4 }.data(), 4);
		cam.p(ZELO_IDPROP_WHITEBALANCEUSERPRESET)->support_longrange(1, 5, 1);
		for (const step &s : r.steps) {
			zelo_property *p = cam.p(s.id);
			// Read before the write, since a refused step must leave the property at its earlier
			// value.
			const double before = p->get_value(0);
			// The light mode has a setter of its own, so the property's group picks the function
			// to call.
			const int result = p->get_group() == (int)TAVOGROUP_LIGHTMODE
						   ? cam.view->set_propertyvalue_lightmode(p, s.value)
						   : cam.view->set_propertyvalue_colorbalance(p, s.value);
			EXPECT_EQ(s.result, result) << std::hex << s.id;
			std::vector<std::string> texts = cam.sent();
			EXPECT_EQ(s.texts, texts) << std::hex << s.id;
			EXPECT_EQ(s.result == 1 ? s.value : before, p->get_value(0));
		}
	}
}

// The opposite direction to a write: values placed in the command objects become property values.
// Slot 7 lies in the block of 4 to 7, whose bank entry is the 5000 K one, so the mode is 3
// although 7 itself is not in the bank.
TEST(tavocolour, refresh_reads_the_block_of_the_slot)
{
	colourcamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	EXPECT_EQ((std::vector<int>{ 1, 3, 4 }), cam.offered(ZELO_IDPROP_WHITEBALANCEMODE));
	// One temperature: read-only at 5000.
	EXPECT_EQ(ZPROP_ATTR_READABLE, cam.p(ZELO_IDPROP_WHITEBALANCETEMPERATURE)->get_attribute() &
					       (ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
	t.WBL_L.set_value(7);
	t.MTX.set_value('O');
	cam.view->refresh(&viewtavo::update_properties_colorbalance);
	EXPECT_EQ(3, cam.value(ZELO_IDPROP_WHITEBALANCEMODE));
	EXPECT_EQ(5000, cam.value(ZELO_IDPROP_WHITEBALANCETEMPERATURE));
	EXPECT_EQ(2, cam.value(ZELO_IDPROP_VIVIDCOLOR));
	// The same value again sends nothing.
	EXPECT_EQ(1, cam.view->set_propertyvalue_colorbalance(cam.p(ZELO_IDPROP_WHITEBALANCEMODE), 3));
	// The transcript was not emptied after the refresh, so this also shows that the refresh sent
	// nothing.
	EXPECT_TRUE(cam.sent().empty());
}

// The inquiry takes the camera's answer and not the value kept in the command: after the second
// camera_holds only the simulated camera has changed, and a letter with no light mode gives
// ZELOERR_UNREACH.
TEST(tavolightmode, inquiry_maps_the_letter)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	cam.letters(t.LMD, "LH", 'H');
	zelo_property *p = cam.view->get_work_property(ZELO_IDPROP_LIGHTMODE);
	EXPECT_EQ(1, cam.view->inquire_propertyvalue_lightmode(p));
	EXPECT_EQ(2, p->get_value(0));
	cam.camera_holds(t.LMD, "X");
	EXPECT_EQ(ZELOERR_UNREACH, cam.view->inquire_propertyvalue_lightmode(p));
}

/*
 * Sensitivity.
 */

namespace {

// A complete table of the direct EM gain: 4.0, 4.1, 4.2, ...
struct syntheticgains {
	// The index is the EMG count and the entry is the gain shown for it. EMG runs from 0 to 255
	// here, so the highest gain is 4.0 + 0.1 * 255 = 29.5.
	double v[TAVOGAINTABLE_COUNT];
	syntheticgains()
	{
		for (int i = 0; i < TAVOGAINTABLE_COUNT; i++)
			v[i] = 4.0 + 0.1 * i;
	}
};

// The EM gain (sensitivity kind 4) of a K1369 EM-CCD under ASL `asl`.
struct emcamera : gaincamera
{
	// A member is built before the constructor's body runs, so the table is complete when the body
	// hands its address to the view.
	syntheticgains gains;
	explicit emcamera(char asl, bool table = true)
	{
		if (view == nullptr)
			return;
		TAVO_COMMAND &tc = t();
		// The first number chooses how SENSITIVITY MODE works, the second which command carries
		// SENSITIVITY. Both must be set before the refresh, which lays out the properties by them.
		tc.sensitivity_scheme[0] = 2;
		tc.sensitivity_scheme[1] = 4;
		ranged(tc.EMG, 0, 255, 0);
		letters(tc.EMC, "FO", 'F');
		letters(tc.ASL, "GN", asl);
		if (table)
			view->set_gains(gains.v, TAVOGAINTABLE_COUNT);
		view->refresh(&viewtavo::update_properties_sensitivity, 1);
		sent();
	}
	zelo_property *p(int id) { return view->get_work_property(id); }
};

} // namespace

// With the direct gain on, SENSITIVITY is written as a gain and sent as a table index. The first
// entry not below the written gain is taken: 4.15 lies between 4.1 (index 1) and 4.2 (index 2), so
// EMG 2 goes out and the property shows 4.2 rather than 4.15.
TEST(tavosensitivity, direct_gain_writes_the_table_index)
{
	struct row {
		const char *name;
		bool direct;
		double written;
		std::vector<std::string> texts;
		double stored;
	} rows[] = {
		{ "a gain between two rounds up", true, 4.15, { "EMG 2" }, 4.2 },
		{ "the first gain", true, 4.0, {}, 4.0 },	// the camera holds EMG 0
		{ "counts without direct gain", false, 100, { "EMG 100" }, 100 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		emcamera cam('G');
		ASSERT_TRUE(cam.view != nullptr);
		zelo_property *mode = cam.p(ZELO_IDPROP_DIRECTEMGAINMODE);
		EXPECT_EQ((std::vector<int>{ 1, 2 }), cam.offered(ZELO_IDPROP_DIRECTEMGAINMODE));
		if (r.direct) {
			EXPECT_EQ(1, cam.view->set_propertyvalue_sensitivity(mode, 2));
		}
		EXPECT_TRUE(cam.sent().empty());	// the mode itself sends nothing
		zelo_property *s = cam.p(ZELO_IDPROP_SENSITIVITY);
		// The write of the mode has already changed the limits of SENSITIVITY, with no refresh by
		// the test: from counts of 0 to 255 to the table's first and last gain.
		EXPECT_EQ(r.direct ? 4.0 : 0, s->get_valuemin());
		EXPECT_EQ(r.direct ? 4.0 + 25.5 : 255, s->get_valuemax());
		EXPECT_EQ(1, cam.view->set_propertyvalue_sensitivity(s, r.written));
		EXPECT_EQ(r.texts, cam.sent());
		EXPECT_DOUBLE_EQ(r.stored, s->get_value(0));
	}
}

// Under ASL N the write succeeds but stays pending on EMG, and the next refresh shows SENSITIVITY
// as not effective. A result of 1 therefore does not mean that the camera has the value.
TEST(tavosensitivity, em_gain_waits_outside_asl_g)
{
	emcamera cam('N');
	ASSERT_TRUE(cam.view != nullptr);
	zelo_property *s = cam.p(ZELO_IDPROP_SENSITIVITY);
	EXPECT_EQ(1, cam.view->set_propertyvalue_sensitivity(s, 30));
	EXPECT_TRUE(cam.sent().empty());
	EXPECT_TRUE(cam.t().EMG.is_pending());
	cam.view->refresh(&viewtavo::update_properties_sensitivity);
	EXPECT_EQ(0u, s->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	// Mode kind 2: SENSITIVITY MODE is ON, read-only, not asked.
	EXPECT_EQ(ZELOERR_NOTSUPPORT,
		  cam.view->inquire_propertyvalue_sensitivity(cam.p(ZELO_IDPROP_SENSITIVITYMODE)));
}

TEST(tavosensitivity, a_partly_known_table_gives_no_direct_gain)
{
	// Every table of the models is known only at its ends.
	for (const TAVOGAINTABLE *table : { &tavogaintable_sensitive_k1369_02, &tavogaintable_sensitive_k1369_13,
					    &tavogaintable_sensitive_k1369_14, &tavogaintable_contrastgain_k30910_10C })
		EXPECT_EQ(nullptr, tavogaintable_values(*table)) << table->name;
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	// The same rule seen through the view: with a table known only at its ends, SENSITIVITY has no
	// value map to give.
	cam.view->use_gaintables(&tavogaintable_sensitive_k1369_13, &tavogaintable_contrastgain_k30910_10C);
	int count = 0, bytes = 0;
	const void *map = nullptr;
	EXPECT_NE(1, cam.view->getvaluemap(ZELO_IDPROP_SENSITIVITY, count, map, bytes));
}

/*
 * Contrast enhance.
 */

TEST(tavocontrast, offset_gain_pairs_and_colour_ratios)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	zelo_property *offset = cam.view->get_work_property(ZELO_IDPROP_CONTRASTOFFSET);
	zelo_property *gain = cam.view->get_work_property(ZELO_IDPROP_CONTRASTGAIN);

	// The offset that runs the other way.
	t.set_inverted_offset(1);
	// An inverted offset is mirrored in the command's range: a written 10 goes out as 255 - 10 =
	// 245, and the property still shows 10.
	cam.ranged(t.CEO, 0, 255, 0);
	cam.view->refresh(&viewtavo::update_properties_contrastenhance, 1);
	cam.sent();
	EXPECT_EQ(1, cam.view->set_propertyvalue_contrastenhance(offset, 0, 10));
	EXPECT_EQ(std::vector<std::string>{ "CEO 245" }, cam.sent());
	EXPECT_EQ(10, offset->get_value(0));
	cam.camera_holds(t.CEO, "245");
	// Cleared first, so that the 10 checked below can only come from mirroring the camera's 245
	// back.
	offset->set_value(0);
	EXPECT_EQ(1, cam.view->inquire_propertyvalue_contrastenhance(offset));
	EXPECT_EQ(10, offset->get_value(0));

	// The tap pair: the larger is the gain; a channel write keeps the other.
	cam.unsupported(t.CEG);
	// With the single gain commands out of the way, the gain comes from the pair CEG_A and CEG_B.
	// Index 0 of the property is the larger of the two (5 of 3 and 5), index 1 is A and index 2 is
	// B.
	cam.unsupported(t.CEG2);
	cam.unsupported(t.MCG);
	cam.ranged(t.CEG_A, 0, 10, 3);
	cam.ranged(t.CEG_B, 0, 10, 5);
	cam.view->refresh(&viewtavo::update_properties_contrastenhance);
	EXPECT_EQ(5, gain->get_value(0));
	EXPECT_EQ(3, gain->get_value(1));
	EXPECT_EQ(5, gain->get_value(2));
	cam.sent();
	// Index 1 addresses A alone, so one command goes out and B keeps its 5.
	EXPECT_EQ(1, cam.view->set_propertyvalue_contrastenhance(gain, 1, 4));
	EXPECT_EQ(std::vector<std::string>{ "CEG 4/A" }, cam.sent());
	EXPECT_EQ(4, t.CEG_A.get_value());
	EXPECT_EQ(5, t.CEG_B.get_value());
	EXPECT_EQ(4, gain->get_value(1));
}

// One gain drives three channels. MCG carries them in one command, each being the gain times that
// channel's ratio, rounded: with ratios 1, 0.5 and 0.25 a gain of 10 gives 10, 5 and 2.5, sent as
// 3.
TEST(tavocontrast, colour_gains_follow_the_ratios)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	cam.unsupported(t.SAG);
	t.CEG.support_range(0, 255, 1, 0);
	t.MCG.support_range(0, 255, 1);
	t.MCG.set_value(1, 1, 1);
	cam.camera_holds(t.MCG, "1,1,1");
	cam.view->refresh(&viewtavo::update_properties_contrastenhance, 1);
	zelo_property *gain = cam.view->get_work_property(ZELO_IDPROP_CONTRASTGAIN);
	ASSERT_NE(0u, gain->get_attribute() & ZPROP_ATTR_HASRATIO);
	// The top bit of the index makes the value a ratio instead of a gain, and the low digits name
	// the channel. A negative ratio is refused and leaves channel 1 at its ratio of 1.
	EXPECT_EQ(1, cam.view->set_propertyvalue_contrastenhance(gain, (int)0x80000002, 0.5));
	EXPECT_EQ(1, cam.view->set_propertyvalue_contrastenhance(gain, (int)0x80000003, 0.25));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, cam.view->set_propertyvalue_contrastenhance(gain, (int)0x80000001, -1));
	cam.sent();
	EXPECT_EQ(1, cam.view->set_propertyvalue_contrastenhance(gain, 0, 10));
	EXPECT_EQ(std::vector<std::string>{ "MCG 10,5,3" }, cam.sent());
	EXPECT_EQ(10, gain->get_value(0));
}

TEST(tavocontrast, direct_gain_shows_the_table)
{
	// A model whose plain CEG carries the direct gain, with a complete
	// table 1.00, 1.01, ... (step 0.01 from 1.0).
	static double table[TAVOGAINTABLE_COUNT];
	// Index 255, the top of the CEG range set below, holds 1.0 + 2.55 = 3.55, which is the maximum
	// expected in direct mode.
	for (int i = 0; i < TAVOGAINTABLE_COUNT; i++)
		table[i] = 1.0 + 0.01 * i;
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	t.cameramodel = 97;
	cam.unsupported(t.SAG);
	cam.unsupported(t.MCG);
	cam.unsupported(t.CEG2);
	cam.ranged(t.CEG, 0, 255, 10);
	cam.view->set_model_flags2(0x8);
	cam.view->set_contrastgains(table, TAVOGAINTABLE_COUNT);
	cam.view->refresh(&viewtavo::update_properties_contrastenhance, 1);
	zelo_property *gain = cam.view->get_work_property(ZELO_IDPROP_CONTRASTGAIN);
	zelo_property *direct = cam.view->get_work_property(ZELO_IDPROP_DIRECTGAINMODE);
	EXPECT_EQ(10, gain->get_value(0));
	EXPECT_EQ(255, gain->get_valuemax());
	cam.sent();

	// Switching the mode sends nothing: it changes how the same CEG count is shown. Count 10
	// becomes 1.0 + 0.10 = 1.1, and the property turns from a whole number into a real one with
	// the table's limits and step.
	ASSERT_EQ(1, cam.view->set_propertyvalue_contrastenhance(direct, 0, 2));
	EXPECT_TRUE(cam.sent().empty());
	EXPECT_EQ((uint32_t)ZPROP_TYPE_REAL, gain->get_attribute() & ZPROP_TYPE_MASK);
	EXPECT_DOUBLE_EQ(1.0, gain->get_valuemin());
	EXPECT_DOUBLE_EQ(3.55, gain->get_valuemax());
	EXPECT_DOUBLE_EQ(0.01, gain->get_valuestep());
	EXPECT_DOUBLE_EQ(1.1, gain->get_value(0));
	// 1.205 lies between index 20 (1.20) and index 21 (1.21), and the higher one is taken.
	EXPECT_EQ(1, cam.view->set_propertyvalue_contrastenhance(gain, 0, 1.205));
	EXPECT_EQ(std::vector<std::string>{ "CEG 21" }, cam.sent());
	EXPECT_DOUBLE_EQ(1.21, gain->get_value(0));

	// Back in counts the property shows 21, the index chosen by the direct write, so the camera's
	// setting outlives the change of mode.
	ASSERT_EQ(1, cam.view->set_propertyvalue_contrastenhance(direct, 0, 1));
	EXPECT_EQ((uint32_t)ZPROP_TYPE_LONG, gain->get_attribute() & ZPROP_TYPE_MASK);
	EXPECT_EQ(255, gain->get_valuemax());
	EXPECT_EQ(21, gain->get_value(0));
}

TEST(tavocontrast, per_tap_gains_and_offsets)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	// The other gain and offset commands are switched off so that the properties have to come from
	// the per-tap commands.
	for (command *c : std::initializer_list<command *>{ &t.SAG, &t.MCG, &t.CEG, &t.CEG2, &t.CEG_A, &t.CEO })
		cam.unsupported(*c);
	for (cmd_long_ch *c : { &t.CEG_ch, &t.CEO_ch }) {
		c->set_channel_count(2);
		c->support_range(0, 100, 1, 0);
		for (int tap = 1; tap <= 2; tap++) {
			// The target channel has to be chosen first, because set_value and camera_holds then
			// act on that tap. Taps count from 1 and get 10 and 20.
			c->set_target_channel(tap);
			c->set_value(10 * tap);
			cam.camera_holds(*c, std::to_string(10 * tap));
		}
	}
	cam.view->refresh(&viewtavo::update_properties_contrastenhance, 1);
	EXPECT_EQ(2, cam.value(ZELO_IDPROP_NUMBEROFTAPCALIB));
	// Array elements count from 0 and taps from 1, so element 1 is tap 2: it shows 20 and its
	// write goes out as CEG 7/2. Neighbouring elements have ids 0x10 apart.
	zelo_property *gain1 = cam.view->array_property(0x381000, 1);
	zelo_property *offset0 = cam.view->array_property(0x382000, 0);
	ASSERT_TRUE(gain1 != nullptr && offset0 != nullptr);
	EXPECT_EQ(0x381010, gain1->get_id());
	EXPECT_EQ(20, gain1->get_value(0));
	EXPECT_EQ(10, offset0->get_value(0));
	// The arrays are marked for the application: their count property,
	// each array's first element and the elements after it.
	EXPECT_EQ(0x10000000u, cam.view->get_work_property(ZELO_IDPROP_NUMBEROFTAPCALIB)->get_attribute2() & 0x1C000000u);
	EXPECT_EQ(0x8000000u, offset0->get_attribute2() & 0x1C000000u);
	EXPECT_EQ(0x4000000u, gain1->get_attribute2() & 0x1C000000u);
	EXPECT_EQ(0x8000000u, cam.view->array_property(0x381000, 0)->get_attribute2() & 0x1C000000u);
	cam.sent();
	EXPECT_EQ(1, cam.view->set_propertyvalue_contrastenhance(gain1, 0, 7));
	EXPECT_EQ(std::vector<std::string>{ "CEG 7/2" }, cam.sent());
	EXPECT_EQ(7, gain1->get_value(0));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, cam.view->set_propertyvalue_contrastenhance(gain1, 0, 101));
	// A tap the camera does not have.
	zelo_property *offset2 = cam.view->array_property(0x382000, 2);
	// Element 2 would be tap 3 of a camera with two. It is made writable and given a range by
	// hand, so that the refusal comes from the missing tap and not from the property's attributes
	// or limits.
	ASSERT_TRUE(offset2 != nullptr);
	offset2->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	offset2->support_longrange(0, 100, 1);
	EXPECT_EQ(ZELOERR_INVALIDPROPERTYID, cam.view->set_propertyvalue_contrastenhance(offset2, 0, 5));
	EXPECT_TRUE(cam.sent().empty());
}

TEST(tavosensitivity, each_kind_writes_its_command)
{
	// modekind and kind are the two numbers of sensitivity_scheme. Rows that write SENSITIVITY
	// test the second, rows that write SENSITIVITY MODE the first, which sends HVC for 1 and
	// refuses the write for 2.
	struct row {
		const char *name;
		int modekind, kind;
		int id;
		double value;
		int result;
		std::vector<std::string> texts;
	} rows[] = {
		{ "high voltage", 1, 2, ZELO_IDPROP_SENSITIVITY, 50, 1, { "HVN 50" } },
		{ "intensifier", 1, 1, ZELO_IDPROP_SENSITIVITY, 5, 1, { "IIG 5" } },
		{ "EM gain without a table", 1, 3, ZELO_IDPROP_SENSITIVITY, 100, 1, { "EMG 100" } },
		{ "no sensitivity", 1, 0, ZELO_IDPROP_SENSITIVITY, 5, ZELOERR_UNREACH, {} },
		{ "mode by HVC", 1, 2, ZELO_IDPROP_SENSITIVITYMODE, 2, 1, { "HVC O" } },
		{ "fixed mode", 2, 2, ZELO_IDPROP_SENSITIVITYMODE, 2, ZELOERR_UNREACH, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		gaincamera cam;
		ASSERT_TRUE(cam.view != nullptr);
		TAVO_COMMAND &t = cam.t();
		t.sensitivity_scheme[0] = r.modekind;
		t.sensitivity_scheme[1] = r.kind;
		// With ASL supported, an EM gain may have to wait, as it does under ASL N. Without ASL the
		// EMG row goes out at once.
		cam.unsupported(t.ASL);
		// All three commands are usable in each row, so the kind alone decides which one is sent.
		cam.ranged(t.HVN, 0, 255, 0);
		cam.ranged(t.IIG, 0, 255, 0);
		cam.ranged(t.EMG, 0, 255, 0);
		cam.letters(t.HVC, "FO", 'F');
		// The property starts at 1 and supports the values written in the rows, so a refused write
		// can be told by the 1 that remains.
		zelo_property *p = cam.prop(r.id, 1, { 1, 2, 5, 50, 100 });
		cam.sent();
		EXPECT_EQ(r.result, cam.view->set_propertyvalue_sensitivity(p, r.value));
		EXPECT_EQ(r.texts, cam.sent());
		EXPECT_EQ(r.result == 1 ? r.value : 1, p->get_value(0));
	}
}

// Count 0 of CEG stands for the high dynamic range, so it is taken out of the gain's own range,
// which then starts at 1. The camera starts at 0 here, and the refresh therefore shows the mode as
// on (2) and the gain as not effective.
TEST(tavocontrast, gain_zero_is_the_high_dynamic_range)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	cam.unsupported(t.SAG);
	cam.unsupported(t.MCG);
	cam.unsupported(t.CEG2);
	cam.unsupported(t.ASL);
	t.gain_zero_is_hdr = 1;
	cam.ranged(t.CEG, 0, 5, 0);
	cam.view->refresh(&viewtavo::update_properties_contrastenhance, 1);
	zelo_property *gain = cam.view->get_work_property(ZELO_IDPROP_CONTRASTGAIN);
	zelo_property *hdr = cam.view->get_work_property(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	EXPECT_EQ(2, hdr->get_value(0));
	EXPECT_EQ(0u, gain->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	EXPECT_EQ(1, gain->get_valuemin());
	cam.sent();
	// Under HDR a gain is only kept; leaving HDR sends it.
	EXPECT_EQ(1, cam.view->set_propertyvalue_contrastenhance(gain, 0, 3));
	EXPECT_TRUE(cam.sent().empty());
	EXPECT_EQ(1, cam.view->set_propertyvalue_contrastenhance(hdr, 0, 1));
	EXPECT_EQ(std::vector<std::string>{ "CEG 3" }, cam.sent());
	// Turning the mode on again overwrites the camera's gain of 3 with 0, the one count that means
	// high dynamic range.
	EXPECT_EQ(1, cam.view->set_propertyvalue_contrastenhance(hdr, 0, 2));
	EXPECT_EQ(std::vector<std::string>{ "CEG 0" }, cam.sent());
}

TEST(tavocontrast, gain_per_view)
{
	// The two-view K41876-01: CEG per view (CEG/1, CEG/2) with view copies
	// of CONTRAST GAIN.
	tavotest::camera cam("K4199-95-12HR");
	cam.sim().set_baud(9600);
	tavotest::gainview *view = new tavotest::gainview;
	std::unique_ptr<viewtavo> owner = cam.make("K41876-01", "1.00", 0, nullptr, view);
	ASSERT_TRUE(owner != nullptr);
	TAVO_COMMAND &t = view->get_tavocmd();
	view->on_init_multiprop();
	ASSERT_EQ(4, view->count_viewcopies(ZELO_IDPROP_CONTRASTGAIN));
	ASSERT_TRUE(t.CEG2_ch.is_supported());
	// Support for CEG2_ch was asserted just above; with the others off, including the per-tap
	// CEG_ch, the gain can only come from the per-view command.
	for (command *c : std::initializer_list<command *>{ &t.SAG, &t.MCG, &t.CEG, &t.CEG2, &t.CEG_A, &t.CEG_ch })
		c->set_support(0);
	// Views count from 1. The command object and the simulated camera are given the same values,
	// 10 for view 1 and 20 for view 2.
	for (int v = 1; v <= 2; v++) {
		t.CEG2_ch.set_target_channel(v);
		t.CEG2_ch.set_value(10 * v);
		cam.sim().set_value("CEG/" + std::to_string(v), std::to_string(10 * v));
	}
	view->refresh(&viewtavo::update_properties_contrastenhance, 1);
	zelo_property *gain = view->get_work_property(ZELO_IDPROP_CONTRASTGAIN);
	// Copies 2 and 3 belong to views 1 and 2. While the two differ, copy 0 is marked view
	// independent and the work property shows 20, the larger of them.
	EXPECT_EQ(10, view->get_viewcopy(ZELO_IDPROP_CONTRASTGAIN, 2)->get_value(0));
	EXPECT_EQ(20, view->get_viewcopy(ZELO_IDPROP_CONTRASTGAIN, 3)->get_value(0));
	EXPECT_EQ(20, gain->get_value(0));
	EXPECT_TRUE(view->get_viewcopy(ZELO_IDPROP_CONTRASTGAIN, 0)->is_multiprop_viewindependent());

	// View 1 takes 20: both agree.
	cam.sim().clear_transcript();
	// The top byte of the index names the view, so 0x01000000 writes view 1 and leaves view 2
	// alone. Once both hold 20 the view independent mark on copy 0 goes away.
	EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(gain, 0x01000000, 20));
	EXPECT_EQ(std::vector<std::string>{ "CEG 20/1" }, cam.sim().texts());
	EXPECT_EQ(20, view->get_viewcopy(ZELO_IDPROP_CONTRASTGAIN, 2)->get_value(0));
	EXPECT_FALSE(view->get_viewcopy(ZELO_IDPROP_CONTRASTGAIN, 0)->is_multiprop_viewindependent());
	EXPECT_EQ(20, gain->get_value(0));
}
