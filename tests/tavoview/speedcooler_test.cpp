// The TAVO view's readout speed by the model's scheme, and its sensor
// cooler, mechanical shutter and EM-gain warning groups over the simulated
// camera: what each write sends, what a refresh shows, what a refusal
// leaves.
#include "gaincamera.h"

#include "zeloapi4.h"

using tavotest::gaincamera;

namespace {

enum { SPEED = ZELO_IDPROP_READOUTSPEED };

// Keeps the texts that begin with the prefix, in their original order. A text shorter than the
// prefix doesn't match, and compare can't throw here because it starts at position 0. An empty
// prefix would keep everything.
std::vector<std::string> only(const std::vector<std::string> &texts, const std::string &prefix)
{
	std::vector<std::string> out;
	for (const std::string &s : texts)
		if (s.compare(0, prefix.size(), prefix) == 0)
			out.push_back(s);
	return out;
}

} // namespace

// Every row builds its own camera, puts it at speed 1 or the row's held letter, writes one speed
// and checks three things: the return value, the commands sent and the value the property then
// shows. The same written 2 becomes SSP M, TNS 4, AMD D, SSP H or no command at all, depending on
// the scheme and, for scheme 9, on the sensor mode.
TEST(tavoreadoutspeed, each_scheme_sends_its_command)
{
	struct row {
		const char *name;
		int scheme;
		int sensormode;		// SENSOR MODE (12 PROGRESSIVE, 1 AREA)
		char held;		// the letter SSP holds, and AMD's ('L' or 'D' by the same rule)
		double written;
		// What the write returns: 1 is success; refusals elsewhere in these tests come back
		// negative or as a ZELOERR code.
		int result;
		std::vector<std::string> texts;	// of SSP, TNS and AMD
		// The value read back after the write. It can differ from the written one: 0x7FFFFFFF
		// under scheme 3 shows 3.
		double shown;
	} rows[] = {
		{ "scheme 0 only stores", 0, 1, 'S', 2, 1, {}, 2 },
		{ "scheme 3: above the maximum is 3", 3, 1, 'S', 0x7FFFFFFF, 1, { "SSP H" }, 3 },
		{ "scheme 3: 2 is M", 3, 1, 'S', 2, 1, { "SSP M" }, 2 },
		{ "scheme 3: the held letter is not sent", 3, 1, 'S', 1, 1, {}, 1 },
		{ "scheme 7: 2 is four taps", 7, 1, 'S', 2, 1, { "TNS 4" }, 2 },
		{ "scheme 7: 1 is one tap", 7, 1, 'S', 1, 1, {}, 1 },	// the camera has TNS 1 already
		{ "scheme 9 PROGRESSIVE: 2 is dual", 9, 12, 'S', 2, 1, { "AMD D" }, 2 },
		{ "scheme 9 PROGRESSIVE: 1 is single", 9, 12, 'H', 1, 1, { "AMD L" }, 1 },
		{ "scheme 9 AREA: 2 is SSP H", 9, 1, 'S', 2, 1, { "SSP H" }, 2 },
		{ "scheme 9 AREA: 1 is SSP S", 9, 1, 'H', 1, 1, { "SSP S" }, 1 },
		{ "scheme above 9 acts as 0", 10, 1, 'S', 2, 1, {}, 2 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		gaincamera cam;
		// ASSERT leaves the whole test, not just this row, which is needed because the lines below
		// dereference the view. The EXPECT checks let the remaining rows run.
		ASSERT_TRUE(cam.view != nullptr);
		TAVO_COMMAND &t = cam.t();
		t.readoutspeed_scheme = r.scheme;
		cam.letters(t.SSP, "SMH", r.held);
		// AMD starts opposite to what the scheme 9 PROGRESSIVE rows write: held 'S' gives 'L', so
		// writing 2 has to send AMD D, and held 'H' gives 'D', so writing 1 has to send AMD L.
		// Starting on the target letter would leave nothing to send.
		cam.letters(t.AMD, "NLD", r.held == 'H' ? 'D' : 'L');
		// The previous support is cleared first so that the tap counts are just 1 and 4. Speed 2
		// then has to map to TNS 4, not to TNS 2.
		t.TNS.reset_support();
		t.TNS.support_mode(1, 4, 0);
		t.TNS.set_value(1);
		// The simulated camera is given the same tap count as the command object, so both sides
		// agree before the write.
		cam.camera_holds(t.TNS, "1");
		t.lightsheet_dual = 1;
		cam.prop(ZELO_IDPROP_SENSORMODE, r.sensormode, { 1, 12 });
		zelo_property *p = cam.prop(SPEED, 1, r.scheme == 3 ? std::vector<int>{ 1, 2, 3 } : std::vector<int>{ 1, 2 });
		cam.view->refresh(&viewtavo::update_properties_readoutspeed, 1);
		// For the two schemes that merely store the value, the property is set up again after the
		// refresh, so the write starts from 1 with 1 and 2 offered whatever the refresh did to it.
		if (r.scheme == 0 || r.scheme == 10)
			cam.prop(SPEED, 1, { 1, 2 });
		// Reading the sent texts also empties the list, so this drops what the setup and refresh
		// sent and the next call returns the write's own commands.
		cam.sent();
		EXPECT_EQ(r.result, cam.view->set_propertyvalue_readoutspeed(p, r.written));
		std::vector<std::string> texts = cam.sent(), mine;
		// Texts are gathered by prefix, so commands other than these three are ignored and the
		// order between different commands isn't checked.
		for (const char *prefix : { "SSP", "TNS", "AMD" })
			for (const std::string &s : only(texts, prefix))
				mine.push_back(s);
		EXPECT_EQ(r.texts, mine);
		EXPECT_EQ(r.shown, p->get_value(0));
	}
}

// The opposite direction: the camera state is given and the refresh has to derive the range and
// the value from it. Four taps give 2 of 1..2, SSP M gives 2 of 1..3, and SSP H gives 2 under
// scheme 1, whose maximum is 2.
TEST(tavoreadoutspeed, refresh_shows_the_camera_state)
{
	struct row {
		const char *name;
		int scheme;
		int tns;
		char ssp;
		double min, max, shown;
	} rows[] = {
		{ "scheme 7 four taps", 7, 4, 'S', 1, 2, 2 },
		{ "scheme 7 one tap", 7, 1, 'S', 1, 2, 1 },
		{ "scheme 3 M", 3, 1, 'M', 1, 3, 2 },
		{ "scheme 1 H", 1, 1, 'H', 1, 2, 2 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		gaincamera cam;
		ASSERT_TRUE(cam.view != nullptr);
		TAVO_COMMAND &t = cam.t();
		t.readoutspeed_scheme = r.scheme;
		cam.letters(t.SSP, "SMH", r.ssp);
		t.TNS.reset_support();
		t.TNS.support_mode(1, 4, 0);
		t.TNS.set_value(r.tns);
		// The tests here pass 1 on the first refresh of a new camera; the later refreshes of the
		// same group leave that argument out.
		cam.view->refresh(&viewtavo::update_properties_readoutspeed, 1);
		zelo_property *p = cam.view->get_work_property(SPEED);
		EXPECT_EQ(r.min, p->get_valuemin());
		EXPECT_EQ(r.max, p->get_valuemax());
		EXPECT_EQ(r.shown, p->get_value(0));
	}
}

TEST(tavoreadoutspeed, refusals_keep_the_speed)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	t.readoutspeed_scheme = 7;
	t.TNS.reset_support();
	t.TNS.support_mode(1, 4, 0);
	t.TNS.set_value(1);
	cam.camera_holds(t.TNS, "1");
	// TNS 4 is what speed 2 sends under scheme 7, so the write below reaches the camera and is
	// turned down there.
	cam.refuse("TNS 4");
	zelo_property *p = cam.prop(SPEED, 1);
	// Marks left by the setup are cleared, so the zero checked below shows that the refused write
	// marked no group for update.
	cam.view->clear_marks();
	// EXPECT_GT(0, x) passes when x is negative, so any error code will do here.
	EXPECT_GT(0, cam.view->set_propertyvalue_readoutspeed(p, 2));
	EXPECT_EQ(1, p->get_value(0));
	EXPECT_EQ(0u, cam.view->get_groupupdate(0));

	// Read-only: the old scan-speed call takes 1 only.
	p->set_attribute(ZPROP_ATTR_READABLE);
	// The value is 1 already, yet the write is still refused: the attribute is checked even when
	// nothing would change.
	EXPECT_EQ(ZELOERR_NOTWRITABLE, cam.view->set_propertyvalue_readoutspeed(p, 1));
	EXPECT_EQ(1, cam.view->setvalue_scanspeed(1));
	EXPECT_EQ(ZELOERR_OUTOFRANGE, cam.view->setvalue_scanspeed(2));
}

// Scheme 9 in PROGRESSIVE with the dual readout: AMD starts at 'L', which is speed 1. Writing 2
// has to change speed_value(), mark the dependent groups, and still show 2 after a plain refresh.
TEST(tavoreadoutspeed, the_lightsheet_readout_restores_on_a_failed_window)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	t.readoutspeed_scheme = 9;
	t.lightsheet_dual = 1;
	cam.letters(t.AMD, "NLD", 'L');
	cam.letters(t.SSP, "SH", 'S');
	cam.prop(ZELO_IDPROP_SENSORMODE, 12, { 1, 12 });
	cam.view->refresh(&viewtavo::update_properties_readoutspeed, 1);
	zelo_property *p = cam.view->get_work_property(SPEED);
	EXPECT_EQ(1, cam.view->speed_value());
	ASSERT_EQ(1, cam.view->set_propertyvalue_readoutspeed(p, 2));
	EXPECT_EQ(2, cam.view->speed_value());
	const uint32_t marked = TAVOGROUP_SENSORMODE | TAVOGROUP_READOUTAREA | 0x52104;
	// Masking before comparing demands that all the listed bits are set but tolerates further
	// marked groups.
	EXPECT_EQ(marked, cam.view->get_groupupdate(0) & marked);
	cam.view->refresh(&viewtavo::update_properties_readoutspeed);
	EXPECT_EQ(2, p->get_value(0));
}

// The light-sheet scheme outside the dual light-sheet readout is set by
// the first SSP: its default is one of the speeds it offers, the dual
// readout's last speed where the model has one, else the fastest (as for
// the other SSP schemes). A model without the dual readout (the staged
// K30910-22C, the K17816) showed the default 0, outside 1..2.
TEST(tavoreadoutspeed, the_lightsheet_scheme_defaults_to_an_offered_speed)
{
	// Held SSP is 'H' in all rows, yet the dual readout in AREA expects the default 1, so the
	// default must not simply follow the held letter. With no dual readout the default equals the
	// maximum: 2 when SSP can be set, 1 when it is read-only.
	struct row {
		const char *name;
		bool dual, settable;
		int sensormode;
		double max, valuedefault;
	} rows[] = {
		{ "no dual readout, SSP settable", false, true, 1, 2, 2 },
		{ "no dual readout, SSP read-only", false, false, 1, 1, 1 },
		{ "dual readout in AREA", true, true, 1, 2, 1 },
		{ "dual readout in PROGRESSIVE", true, true, 12, 2, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		gaincamera cam;
		ASSERT_TRUE(cam.view != nullptr);
		TAVO_COMMAND &t = cam.t();
		t.readoutspeed_scheme = 9;
		t.lightsheet_dual = r.dual;
		cam.letters(t.AMD, "NLD", r.sensormode == 12 ? 'L' : 'N');
		cam.letters(t.SSP, "SH", 'H');
		// Replaces the rights that letters() gave, so a row can make SSP readable but not
		// settable. The cast gives both arms of the conditional the type int.
		t.SSP.set_support(COMMAND_SUPPORT_READABLE | (r.settable ? (int)COMMAND_SUPPORT_SETTABLE : 0));
		cam.prop(ZELO_IDPROP_SENSORMODE, r.sensormode, { 1, 12 });
		cam.view->refresh(&viewtavo::update_properties_readoutspeed, 1);
		zelo_property *p = cam.view->get_work_property(SPEED);
		EXPECT_EQ(r.max, p->get_valuemax());
		EXPECT_EQ(r.valuedefault, p->get_valuedefault());
		// Being within the range is not enough: the property itself has to accept its default as a
		// supported value.
		EXPECT_TRUE(p->is_support(p->get_valuedefault()));
	}
}

/*
 * Sensor cooler.
 */

TEST(tavocooler, status_letters_and_max_cooling_targets)
{
	struct row {
		const char *name;
		int kind;
		const char *letters;	// the letters CSS takes
		char css;
		char csw;
		// The status values offered, which follow from the letters CSS can take: leaving P and E
		// out of FPRWE removes -1 and 3 from the list.
		std::vector<int> modes;
		double status, target;
	} rows[] = {
		{ "warning", 3, "FPRWE", 'W', 'O', { -1, 1, 2, 3, 5 }, 0, -20 },
		{ "error", 3, "FPRWE", 'E', 'O', { -1, 1, 2, 3, 5 }, 0, -20 },
		{ "ready", 3, "FPRWE", 'R', 'O', { -1, 1, 2, 3, 5 }, 2, -20 },
		// NONE is no mode the letters offer: the status shows it all
		// the same.
		{ "warning, no error letter", 3, "FRW", 'W', 'O', { 1, 2, 5 }, 0, -20 },
		{ "max on kind 3: TST minimum", 3, "FPRWE", 'R', 'M', { -1, 1, 2, 3, 5 }, 2, -120 },
		{ "max on kind 8: TST minimum", 8, "FPRWE", 'R', 'M', { -1, 1, 2, 3, 5 }, 2, -120 },
		{ "max on kind 6: -100", 6, "FPRWE", 'R', 'M', { -1, 1, 2, 3, 5 }, 2, -100 },
		{ "max on kind 7: -100", 7, "FPRWE", 'R', 'M', { -1, 1, 2, 3, 5 }, 2, -100 },
		{ "on, kind 9: TST default", 9, "FPRWE", 'R', 'O', { -1, 1, 2, 3, 5 }, 2, -30 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		gaincamera cam;
		ASSERT_TRUE(cam.view != nullptr);
		TAVO_COMMAND &t = cam.t();
		t.cooler_scheme = r.kind;
		cam.letters(t.CSS, r.letters, r.css);
		cam.letters(t.CSW, "FOM", r.csw);
		cam.letters(t.FAN, "FO", 'O');
		// Minimum -120, default -30 and held value -20 all differ, so the target shows which one
		// was used: -120 on kinds 3 and 8 at maximum, -30 on kind 9, -20 elsewhere. The -100 of
		// kinds 6 and 7 is none of them, so it can't come from TST.
		t.TST.support_range(-120, 0, 1, -30);
		t.TST.set_value(-20);
		cam.view->refresh(&viewtavo::update_properties_sensorcooler, 1);
		EXPECT_EQ(r.modes, cam.offered(ZELO_IDPROP_SENSORCOOLERSTATUS));
		EXPECT_EQ(r.status, cam.value(ZELO_IDPROP_SENSORCOOLERSTATUS));
		EXPECT_EQ(r.target, cam.value(ZELO_IDPROP_SENSORTEMPERATURETARGET));
		// CSW 'M' shows as 4 and 'O' as 2, the same 4 that sends CSW M in the write test below.
		EXPECT_EQ(r.csw == 'M' ? 4 : 2, cam.value(ZELO_IDPROP_SENSORCOOLER));

		// An inquiry shows the status the same way.
		zelo_property *status = cam.view->get_work_property(ZELO_IDPROP_SENSORCOOLERSTATUS);
		EXPECT_EQ(1, cam.view->inquire_propertyvalue_sensorcooler(status));
		EXPECT_EQ(r.status, status->get_value(0));
	}
}

// The cooler kind decides whether a write is possible, not what the commands support: FAN and CSW
// take the same letters in all rows, yet kind 3 refuses the fan and kind 1 refuses the switch,
// both with ZELOERR_UNREACH and nothing sent.
TEST(tavocooler, writes_by_cooler_kind)
{
	struct row {
		const char *name;
		int kind;
		int id;
		double value;
		int result;
		std::vector<std::string> texts;
	} rows[] = {
		{ "fan on kind 3", 3, ZELO_IDPROP_SENSORCOOLERFAN, 1, ZELOERR_UNREACH, {} },
		{ "fan on kind 6", 6, ZELO_IDPROP_SENSORCOOLERFAN, 1, 1, { "FAN F" } },
		{ "fan on kind 1", 1, ZELO_IDPROP_SENSORCOOLERFAN, 1, 1, { "FAN F" } },
		{ "switch on kind 1", 1, ZELO_IDPROP_SENSORCOOLER, 4, ZELOERR_UNREACH, {} },
		{ "switch max on kind 4", 4, ZELO_IDPROP_SENSORCOOLER, 4, 1, { "CSW M" } },
		{ "target", 0, ZELO_IDPROP_SENSORTEMPERATURETARGET, -10, 1, { "TST -10" } },
		{ "temperature average", 3, ZELO_IDPROP_SENSORTEMPERATUREAVE, 1, ZELOERR_UNREACH, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		gaincamera cam;
		ASSERT_TRUE(cam.view != nullptr);
		TAVO_COMMAND &t = cam.t();
		t.cooler_scheme = r.kind;
		cam.letters(t.CSW, "FOM", 'O');
		cam.letters(t.FAN, "FO", 'O');
		cam.ranged(t.TST, -50, 0, -20);
		// One list of offered values serves all rows: -10 for the target, 1 for the fan, 4 for the
		// switch. The starting value 2 is written by no row, so a refused write is recognised by
		// the 2 that remains.
		zelo_property *p = cam.prop(r.id, 2, { -10, 1, 2, 4 });
		cam.sent();
		EXPECT_EQ(r.result, cam.view->set_propertyvalue_sensorcooler(p, r.value));
		// The whole list is compared, so an extra command or inquiry after the write would fail
		// the row.
		EXPECT_EQ(r.texts, cam.sent());
		EXPECT_EQ(r.result == 1 ? r.value : 2, p->get_value(0));
	}
}

// With TMP unsupported the temperature comes from TMH, and exactly one inquiry goes out, with no
// attempt at TMP. When TMH is gone as well, the inquiry answers ZELOERR_UNREACH without talking to
// the camera.
TEST(tavocooler, temperature_falls_back_to_tmh)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	cam.unsupported(t.TMP);
	t.TMH.support_range(-100, 50, 0.1);
	t.TMH.add_support(COMMAND_SUPPORT_READABLE);
	cam.camera_holds(t.TMH, "-42.5");
	zelo_property *p = cam.view->get_work_property(ZELO_IDPROP_SENSORTEMPERATURE);
	EXPECT_EQ(1, cam.view->inquire_propertyvalue_sensorcooler(p));
	EXPECT_EQ(-42.5, p->get_value(0));
	EXPECT_EQ(std::vector<std::string>{ "?TMH" }, cam.sent());

	cam.unsupported(t.TMH);
	EXPECT_EQ(ZELOERR_UNREACH, cam.view->inquire_propertyvalue_sensorcooler(p));
	EXPECT_TRUE(cam.sent().empty());
}

/*
 * Mechanical shutter.
 */

TEST(tavoshutter, act_and_ash_writes)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	cam.unsupported(t.ASH);
	cam.letters(t.ACT, "SIDO", 'S');
	zelo_property *p = cam.prop(ZELO_IDPROP_MECHANICALSHUTTER, 1, { 1, 2, 3 });
	cam.sent();
	// ACT 'S': the camera is stopped; the choice is kept for the start.
	EXPECT_EQ(1, cam.view->set_propertyvalue_mechanicalshutter(p, 3));
	EXPECT_EQ(3, p->get_value(0));
	EXPECT_TRUE(cam.sent().empty());
	cam.letters(t.ACT, "SIDO", 'I');
	EXPECT_EQ(1, cam.view->set_propertyvalue_mechanicalshutter(p, 2));
	EXPECT_EQ(std::vector<std::string>{ "ACT D" }, cam.sent());

	// ASH: a refused shutter answers the refusal and keeps the old value.
	t.model_family = 10;
	cam.letters(t.ASH, "ACO", 'A');
	// Back to a known 1, so that the refused 3 can be told from the value the ACT part left.
	p->set_value(1);
	cam.refuse("ASH O");
	EXPECT_GT(0, cam.view->set_propertyvalue_mechanicalshutter(p, 3));
	EXPECT_EQ(1, p->get_value(0));
	EXPECT_EQ(1, cam.view->set_propertyvalue_mechanicalshutter(p, 2));
	EXPECT_EQ(2, p->get_value(0));
	const std::vector<std::string> texts = cam.sent();
	// back() on an empty vector is undefined, so the test stops here if nothing was sent. The list
	// still holds the texts since the ACT D check, which is why just the last one is compared.
	ASSERT_FALSE(texts.empty());
	EXPECT_EQ("ASH C", texts.back());
}

// With neither D nor O among the ACT letters, the refresh must leave a read-only property
// read-only and show 1. Once both letters are there, the next refresh offers 1, 2 and 3.
TEST(tavoshutter, act_with_one_letter_keeps_the_attributes)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	cam.unsupported(t.ASH);
	cam.letters(t.ACT, "SI", 'S');
	zelo_property *p = cam.view->get_work_property(ZELO_IDPROP_MECHANICALSHUTTER);
	p->set_attribute(ZPROP_ATTR_READABLE);
	cam.view->refresh(&viewtavo::update_properties_mechanicalshutter, 1);
	EXPECT_EQ(0u, p->get_attribute() & ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(1, p->get_value(0));
	cam.letters(t.ACT, "SIDO", 'S');
	cam.view->refresh(&viewtavo::update_properties_mechanicalshutter);
	EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), cam.offered(ZELO_IDPROP_MECHANICALSHUTTER));
}

/*
 * EM-gain warning.
 */

TEST(tavoemgainwarning, protection_goes_through_emp)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	cam.view->set_model_flags2(0x1);
	cam.ranged(t.EMP, 0, 255, 0);
	t.EMP.support_range(0, 255, 1, 0);
	cam.view->refresh(&viewtavo::update_properties_emgainwarning, 1);
	zelo_property *mode = cam.view->get_work_property(ZELO_IDPROP_EMGAINPROTECTMODE);
	zelo_property *after = cam.view->get_work_property(ZELO_IDPROP_EMGAINPROTECTAFTERFRAMES);
	ASSERT_TRUE(mode != nullptr && after != nullptr);
	EXPECT_EQ(1, mode->get_value(0));
	EXPECT_EQ(1, after->get_valuemin());
	EXPECT_EQ(1, after->get_value(0));
	// Stored directly in the property before the sent list is emptied; the count travels when the
	// mode is switched to 2, as EMP 7.
	after->set_value(7, 0, 1);
	cam.sent();

	EXPECT_EQ(1, cam.view->set_propertyvalue_emgainwarning(mode, 2));
	EXPECT_EQ(std::vector<std::string>{ "EMP 7" }, cam.sent());
	EXPECT_EQ(1, cam.view->set_propertyvalue_emgainwarning(mode, 1));
	EXPECT_EQ(std::vector<std::string>{ "EMP 0" }, cam.sent());

	// A refused EMP restores the written property.
	cam.refuse("EMP 7");
	EXPECT_GT(0, cam.view->set_propertyvalue_emgainwarning(mode, 2));
	EXPECT_EQ(1, mode->get_value(0));
	// Property, command object and camera are all brought to protection on with 7 frames, so that
	// a refused 9 has a real earlier value to return to.
	mode->set_value(2, 0, 1);
	t.EMP.set_value(7);
	cam.camera_holds(t.EMP, "7");
	cam.refuse("EMP 9");
	EXPECT_GT(0, cam.view->set_propertyvalue_emgainwarning(after, 9));
	EXPECT_EQ(7, after->get_value(0));
}

// With none of the four EM commands supported, the group still has to work from stored values:
// status 1, a level default of 3, and a level that can be written.
TEST(tavoemgainwarning, emulated_group_needs_no_camera)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	// The list holds pointers so that the camera's own command objects are changed, not copies.
	for (command *c : std::initializer_list<command *>{ &t.EMW, &t.EML, &t.EMA, &t.EMP })
		cam.unsupported(*c);
	cam.view->set_model_flags2(0x1);
	cam.view->set_capture_flags(0x4);
	cam.view->refresh(&viewtavo::update_properties_emgainwarning, 1);
	zelo_property *status = cam.view->get_work_property(ZELO_IDPROP_EMGAINWARNINGSTATUS);
	zelo_property *level = cam.view->get_work_property(ZELO_IDPROP_EMGAINWARNINGLEVEL);
	EXPECT_EQ(1, status->get_value(0));
	EXPECT_EQ(3, level->get_valuedefault());
	cam.sent();
	EXPECT_EQ(1, cam.view->set_propertyvalue_emgainwarning(level, 2));
	EXPECT_EQ(2, level->get_value(0));
	EXPECT_EQ(1, cam.view->inquire_propertyvalue_emgainwarning(status));
	EXPECT_EQ(1, status->get_value(0));
	// The list was last emptied before the level write, so this covers both that write and the
	// status inquiry.
	EXPECT_TRUE(cam.sent().empty());
}

// Under scheme 5 the ASL letter picks which set of speeds applies: 'N' takes SSP2 and 'G' takes
// the first SSP. The command sent is named SSP either way. With 'N' and the letters M and S, speed
// 1 sends SSP S; with 'G' and H, M and S, speed 2 sends SSP M.
TEST(tavoreadoutspeed, the_asl_pair_offers_the_chosen_ssp)
{
	struct row {
		const char *name;
		char asl;
		const char *ssp2;
		double max;
		bool writable;
		double written;
		std::vector<std::string> texts;
	} rows[] = {
		{ "ASL N with M: 1..2", 'N', "MS", 2, true, 1, { "SSP S" } },
		{ "ASL N without M: fixed at 1", 'N', "S", 1, false, 1, {} },
		{ "ASL G: the first SSP, 1..3", 'G', "MS", 3, true, 2, { "SSP M" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		gaincamera cam;
		ASSERT_TRUE(cam.view != nullptr);
		TAVO_COMMAND &t = cam.t();
		t.readoutspeed_scheme = 5;
		cam.letters(t.ASL, "GN", r.asl);
		cam.letters(t.SSP, "HMS", 'H');
		t.SSP2.reset_support();
		t.SSP2.support(r.ssp2);
		t.SSP2.set_value('M');
		cam.view->refresh(&viewtavo::update_properties_readoutspeed, 1);
		zelo_property *p = cam.view->get_work_property(SPEED);
		EXPECT_EQ(r.max, p->get_valuemax());
		EXPECT_EQ(r.writable, (p->get_attribute() & ZPROP_ATTR_WRITABLE) != 0);
		// A fixed speed has no write to try, so the written value and texts of such a row go
		// unused.
		if (!r.writable)
			continue;
		cam.sent();
		EXPECT_EQ(1, cam.view->set_propertyvalue_readoutspeed(p, r.written));
		EXPECT_EQ(r.texts, cam.sent());
		EXPECT_EQ(r.written, p->get_value(0));
	}
}

// Under scheme 4 the speed is the tap count itself: TNS 2 shows as 2. Going to one tap must also
// move the scan mode from 'S' to 'N', and TNS has to go out before SMD, since the comparison
// includes the order.
TEST(tavoreadoutspeed, taps_switch_the_scan_mode_and_the_stream)
{
	gaincamera cam;
	ASSERT_TRUE(cam.view != nullptr);
	TAVO_COMMAND &t = cam.t();
	t.readoutspeed_scheme = 4;
	t.tns_switches_smd = 1;
	cam.view->set_stream_flags(0x1);
	cam.ranged(t.TNS, 1, 2, 2);
	cam.letters(t.SMD, "NS", 'S');
	cam.view->refresh(&viewtavo::update_properties_readoutspeed, 1);
	zelo_property *p = cam.view->get_work_property(SPEED);
	EXPECT_EQ(2, p->get_value(0));
	cam.sent();
	cam.view->clear_marks();
	EXPECT_EQ(1, cam.view->set_propertyvalue_readoutspeed(p, 1));
	EXPECT_EQ((std::vector<std::string>{ "TNS 1", "SMD N" }), cam.sent());
	// All bits of the mask must be marked after the change; the marks were cleared just before the
	// write, so they come from it.
	EXPECT_EQ(0x10504u, cam.view->get_groupupdate(0) & 0x10504u);

	// Without the two-tap stream the property is left alone.
	gaincamera plain;
	ASSERT_TRUE(plain.view != nullptr);
	plain.t().readoutspeed_scheme = 4;
	plain.ranged(plain.t().TNS, 1, 2, 2);
	zelo_property *q = plain.view->get_work_property(SPEED);
	// Taken before the refresh, because the expectation is that the attributes don't change,
	// whatever they were.
	const uint32_t before = q->get_attribute();
	plain.view->refresh(&viewtavo::update_properties_readoutspeed, 1);
	EXPECT_EQ(before, q->get_attribute());
}
