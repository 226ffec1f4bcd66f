// The TAVO view's trigger group over the simulated camera: which sources,
// modes and actives a model's slots offer, the letters a trigger change
// sends and in which order, the refresh's corrective sends and queries, and
// gating with its delay and width.
#include "tavoview.h"

#include <math.h>

#include <algorithm>

#include "property.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

// The constants belong to three different properties, so the same number recurs: INTERNAL,
// EXTERNAL and SOFTWARE are trigger sources, NORMAL and START trigger modes, EDGE, LEVEL and
// SYNCREADOUT trigger actives. They are not the view's own source codes as `holds()` and
// `set_triggersource()` take them: there 1 is internal, 3 external and 4 software.
enum { INTERNAL = 1, EXTERNAL = 2, SOFTWARE = 3, NORMAL = 1, START = 6, EDGE = 1, LEVEL = 2, SYNCREADOUT = 3 };

// A view whose sync mode and sensor mode the test chooses.
struct trigview : tavotest::probeview
{
	int sync = 0;
	int get_syncmode() override { return sync; }
	void sensormode(int m)
	{
		// The mode is kept in two places, the view's stored member and the SENSOR MODE property,
		// and both must agree. The count 11 has to match the list written beside it. The temporary
		// vector lives until the end of the call, so its data stays valid while the property reads
		// it.
		m_storedsensormode = m;
		zelo_property *p = get_work_property(ZELO_IDPROP_SENSORMODE);
		if (p != nullptr) {
			p->add_attribute(ZPROP_ATTR_READABLE);
			p->support_modearray(std::vector<int>{ 1, 3, 4, 6, 7, 8, 9, 10, 12, 14, 16 }.data(), 11);
			p->set_value(m);
		}
	}
	// The trigger group's refresh, as the first after opening makes it
	// when `opening`.
	int refresh(int opening = 0)
	{
		// The opening state lasts for this one call only and is put back to 0 afterwards, so a
		// later property change in the same test does not run as if the view were still being
		// opened.
		m_opening = opening;
		const int r = update_properties_trigger(get_tavocmd(), 1, 1);
		m_opening = 0;
		return r;
	}
	// The grabber's trigger input takes negative polarity only (its
	// GRABSPEC record's fourth word says so).
	void negative_only() { m_grabspec.word[3] |= 0x02000000; }
	// As after the first refresh of an opened view.
	void opened() { m_opening = 0; }
};

// A K4199-95-12NR (the default slots, ESC map IB-IBD--) whose commands the
// test completes; the simulated camera echoes every set.
struct trigcamera : camera
{
	// `view` is the same object as `owner` under its test type, and `owner` deletes it. When
	// `make()` answers null, `view` must not be used, which is why the tests assert `owner` before
	// anything else.
	trigview *view = nullptr;
	std::unique_ptr<viewtavo> owner;

	explicit trigcamera(const std::string &keys = std::string(), const char *model = "K4199-95-12NR",
			    const char *version = "1.20")
		: camera(model, keys)
	{
		// `make()` binds the view without running the detection, so the test sets the simulated
		// camera's baud rate itself, before the view is made.
		sim().set_baud(9600);
		view = new trigview;
		owner = make(model, version, 0, nullptr, view);
		EXPECT_TRUE(owner != nullptr);
		if (owner) {
			// The common starting point of the tests: an opened view in sensor mode 1 with source
			// INTERNAL, mode NORMAL and active EDGE. Rows that expect no text for an unchanged
			// value, or a full set of letters for a change, count on this state.
			view->opened();
			view->sensormode(1);
			prop(ZELO_IDPROP_TRIGGERSOURCE, INTERNAL, { 1, 2, 3 });
			prop(ZELO_IDPROP_TRIGGERMODE, NORMAL, { 1, 6 });
			prop(ZELO_IDPROP_TRIGGERACTIVE, EDGE, { 1, 2, 3 });
		}
		// Whatever was sent while the view was being made is dropped, so a test's transcript
		// begins with its own actions.
		sim().clear_transcript();
	}

	TAVO_COMMAND &t() { return view->get_tavocmd(); }

	// A property readable and writable, offering `values`, holding `value`.
	zelo_property *prop(int id, double value, std::vector<int> values = { 1, 2 })
	{
		// Without a separate last value `offer_modes` also records `value` as the user's last
		// value. A test that needs the two to differ must call `set_userset_lastvalue` after this.
		return tavotest::offer_modes(*view, id, value, values);
	}
	zelo_property *realprop(int id, double value, double lo, double hi, double step)
	{
		zelo_property *p = view->get_work_property(id);
		EXPECT_TRUE(p != nullptr) << std::hex << id;
		if (p == nullptr)
			return nullptr;
		// Unlike `prop()`, this sets the current value only and leaves the user's last value
		// alone. A test whose code path reads the last value has to set it on the returned
		// pointer, as the split view test does.
		p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
		p->support_range(lo, hi, step);
		p->set_value(value);
		return p;
	}
	double value(int id) { return view->get_work_property(id)->get_value(0); }
	std::vector<int> offers(int id)
	{
		// The list is copied in the order the property holds it, and the tests compare whole
		// vectors, so a changed order of the offers fails a test just as a missing one does.
		const zelo_property *p = view->get_work_property(id);
		return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
	}
	uint32_t attribute(int id) { return view->get_work_property(id)->get_attribute(); }
	// The camera holds these letters now (AMD, EMD) and the view's source code.
	void holds(char amd, char emd, int code)
	{
		// Only the view's idea of the letters changes here. The simulated camera is not told, so a
		// test in which the view asks the camera also needs `sim().set_value()`.
		t().AMD.set_value(amd);
		t().EMD.set_value(emd);
		t().set_triggersource(code);
	}
};

} // namespace

/*
 * The source, mode and active model.
 */

TEST(tavotrigger, slots_become_offers)
{
	// `code` is what goes in and `shown_source` what the property must answer: code 1 shows as
	// INTERNAL, 3 as EXTERNAL and 4 as SOFTWARE. Codes 3 and 4 are tested with the same letters,
	// AMD 'E' and EMD 'E', so the letters alone do not tell an external from a software trigger.
	struct row {
		const char *name;
		char amd, emd;
		int code;		// the view's trigger source code
		bool bylevel;		// "enable.softwaretrigger.by.level"
		int cmosmode;		// CMOS MODE (0: the model has none)
		std::vector<int> sources, modes, actives;
		uint32_t modeattr;	// TRIGGER MODE's readable/writable bits
		int shown_source;
	} rows[] = {
		{ "internal", 'N', 'E', 1, false, 0, { 1, 2, 3 }, { 1 }, { 1, 2 }, ZPROP_ATTR_READABLE, INTERNAL },
		{ "external", 'E', 'E', 3, false, 0, { 1, 2, 3 }, { 1 }, { 1, 2 }, ZPROP_ATTR_READABLE, EXTERNAL },
		{ "software edge", 'E', 'E', 4, false, 0, { 1, 2, 3 }, { 1 }, { 1 }, ZPROP_ATTR_READABLE, SOFTWARE },
		{ "software by level", 'E', 'L', 4, true, 0, { 1, 2, 3 }, { 1 }, { 1, 2 }, ZPROP_ATTR_READABLE,
		  SOFTWARE },
		{ "non-destructive without sums", 'N', 'E', 1, false, 2, { 1 }, { 1 }, { 1, 2 }, ZPROP_ATTR_READABLE,
		  INTERNAL },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		// The view was already made from `c.regparam`, so the setting is written there and through
		// the view's own pointer as well. The view hands that record out as const, hence the cast.
		c.regparam.enable_softwaretrigger_by_level = r.bylevel;
		const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->enable_softwaretrigger_by_level = r.bylevel;
		// Zero leaves the CMOS MODE property untouched, as for a model without it. With 2 the last
		// row loses the external and software sources and offers source 1 alone, although its
		// letters are those of the first row.
		if (r.cmosmode != 0)
			c.prop(ZELO_IDPROP_CMOSMODE, r.cmosmode, { 1, 2 });
		c.holds(r.amd, r.emd, r.code);
		c.view->refresh();
		EXPECT_EQ(c.offers(ZELO_IDPROP_TRIGGERSOURCE), r.sources);
		EXPECT_EQ(c.offers(ZELO_IDPROP_TRIGGERMODE), r.modes);
		EXPECT_EQ(c.attribute(ZELO_IDPROP_TRIGGERMODE) & (ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE), r.modeattr);
		// The actives are compared for the external and software rows only. The lists given in the
		// rows with code 1 are not looked at.
		if (r.code != 1) {
			EXPECT_EQ(c.offers(ZELO_IDPROP_TRIGGERACTIVE), r.actives);
		}
		EXPECT_EQ(c.value(ZELO_IDPROP_TRIGGERSOURCE), r.shown_source);
	}
}

// Under trigger scheme 8 (the K4199-95-12HR) the camera is triggered from
// outside only while it bins lines: unbinned it offers the internal source
// alone.
TEST(tavotrigger, scheme_8_is_internal_only_without_vertical_binning)
{
	struct row {
		char smd;
		int spx;
		std::vector<int> sources;
	} rows[] = {
		{ 'S', 2, { 1, 2 } },
		{ 'S', 1, { 1 } },
		{ 'I', 2, { 1 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(1, r.smd) + " " + std::to_string(r.spx));
		trigcamera c(std::string(), "K4199-95-12HR", "1.03.60");
		ASSERT_TRUE(c.owner);
		// The rows are meaningful under scheme 8 only. If the model table gave this model another
		// scheme, the test stops here instead of failing on the offers.
		ASSERT_EQ(c.t().triggerscheme, 8);
		c.t().SMD.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
		c.t().SMD.support("NSIO");
		c.t().SMD.set_value(r.smd);
		c.t().SPX.set_value(r.spx);
		// The binning is checked before the refresh because SPX alone does not decide it. With SMD
		// 'S' the vertical binning is SPX, but with 'I' it is 1 even while SPX holds 2, so the
		// third row counts as unbinned and offers only the internal source.
		int h = 0, v = 0;
		c.t().get_binning(h, v);
		ASSERT_EQ(v, r.smd == 'I' ? 1 : r.spx);
		c.holds('N', 'E', 1);
		c.view->refresh();
		EXPECT_EQ(c.offers(ZELO_IDPROP_TRIGGERSOURCE), r.sources);
	}
}

TEST(tavotrigger, a_grabber_made_software_start_shows_as_start)
{
	struct row {
		const char *name;
		int sync;
		double lastsource, lastmode;
		int mode;
	} rows[] = {
		{ "sync mode and SOFTWARE START asked", 1, SOFTWARE, START, START },
		{ "no sync mode", 0, SOFTWARE, START, NORMAL },
		{ "sync mode, NORMAL asked", 1, SOFTWARE, NORMAL, NORMAL },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		c.view->sync = r.sync;
		// The constructor left INTERNAL and NORMAL as the user's last values, so both are
		// replaced. The current values of the properties stay as they were: the refresh has to
		// work from the last values and the letters.
		c.view->get_work_property(ZELO_IDPROP_TRIGGERSOURCE)->set_userset_lastvalue(r.lastsource, 1);
		c.view->get_work_property(ZELO_IDPROP_TRIGGERMODE)->set_userset_lastvalue(r.lastmode, 1);
		// A start made by the grabber and a plain software trigger hold the same letters and
		// source code here. What separates them is the sync mode together with the user's last
		// mode: START shows only when both speak for it, and either one missing gives NORMAL.
		c.holds('E', 'E', 4);
		c.view->refresh();
		EXPECT_EQ(c.value(ZELO_IDPROP_TRIGGERMODE), r.mode);
	}
}

TEST(tavotrigger, interface_trigger_follows_the_source)
{
	trigcamera c;
	ASSERT_TRUE(c.owner);
	c.grabber->calls.clear();
	// Each comparison is with the complete list of recorded calls, so a refresh that told the
	// grabber twice, or gave it another setting on the way, would fail too.
	c.holds('E', 'E', 4);
	c.view->refresh();
	EXPECT_EQ(c.grabber->calls, std::vector<std::string>({ "interfacetrigger 1" }));
	// Internal without emulation or software start leaves it alone.
	c.grabber->calls.clear();
	c.holds('N', 'E', 1);
	c.view->refresh();
	EXPECT_TRUE(c.grabber->calls.empty());
	// A model whose software start runs on the internal trigger (the
	// camera setting of model 97) has the grabber fire once per trigger.
	c.t().softwarestart = 1;
	// The letters and the source code are still those of the internal trigger from the step
	// before. The flag is the only change, so the call to the grabber can come from nothing else.
	c.view->refresh();
	EXPECT_EQ(c.grabber->calls, std::vector<std::string>({ "interfacetrigger 1" }));
}

TEST(tavotrigger, gating_support_and_the_tdi_extended_setting)
{
	trigcamera c;
	ASSERT_TRUE(c.owner);
	int kinds = 0;
	// With no trigger kinds in the model state the query is refused with ZELOERR_NOTSUPPORT. Once
	// the mask is set it is handed out unchanged, here 0x14.
	EXPECT_EQ(c.view->getvalue_gating_supporttrigger(kinds), ZELOERR_NOTSUPPORT);
	c.t().gating_supporttrigger = 0x14;
	EXPECT_EQ(c.view->getvalue_gating_supporttrigger(kinds), 1);
	EXPECT_EQ(kinds, 0x14);

	EXPECT_EQ(c.view->use_tdi_as_tdi_extend(), 0);
	// Two conditions are needed, the setting and a SENSOR MODE that offers 10. The list from
	// `sensormode()` contains 10, so the setting alone turns the answer to 1. Replacing the list
	// by 1 and 4 turns it back to 0 with the setting still on.
	const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->use_tdi_as_tdi_extended = 1;
	EXPECT_EQ(c.view->use_tdi_as_tdi_extend(), 1);	// SENSOR MODE offers 10
	c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->support_modearray(std::vector<int>{ 1, 4 }.data(), 2);
	EXPECT_EQ(c.view->use_tdi_as_tdi_extend(), 0);
}

TEST(tavotrigger, software_trigger_by_synchronous_readout)
{
	// Switching on needs a pulse pattern: without one nothing is sent and the reread flag stays 0,
	// yet the call still answers 1. Switching off returns EMD to 'E' and leaves AMD at 'E', so
	// only ESC and EMD are sent.
	struct row {
		const char *name;
		int on;
		char amd, emd;		// held before
		bool pulseslot;
		std::vector<std::string> texts;
		int reread, pulse;
	} rows[] = {
		{ "pulse pattern", 1, 'N', 'E', true, { "ESC I", "EMD S", "AMD E" }, 1, 0 },
		{ "already synchronous readout", 1, 'E', 'S', true, {}, 1, 0 },
		{ "without a pulse pattern", 1, 'N', 'E', false, {}, 0, 0 },
		{ "back to the edge pattern", 0, 'E', 'S', true, { "ESC I", "EMD E" }, 0, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		trigcamera::letters(t.EMD, "ELS", r.emd);
		t.AMD.set_value(r.amd);
		t.ESC.set_value('B');
		t.set_triggersource(4);
		t.synccmd_softpulse = r.pulseslot ? &SYNCCMD_SOFTPULSE : nullptr;
		// The flag starts as the camera's held state implies. The row that is already in
		// synchronous readout therefore begins with 1 and must keep it although no text is sent.
		t.set_reread_trigger_interval(r.on && r.emd == 'S');
		c.prop(ZELO_IDPROP_TRIGGERSOURCE, SOFTWARE, { 1, 2, 3 });
		EXPECT_EQ(c.view->switch_softtrigger_syncreadout(r.on), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(t.reread_trigger_interval(), r.reread);
		EXPECT_EQ(t.grabber_pulse_exposure(), r.pulse);
		EXPECT_EQ(c.view->is_support_triggeractivepulse_on_interface(), r.pulseslot ? 1 : 0);
	}
}

TEST(tavotrigger, old_interface_trigger_modes)
{
	// An `active` of -1 means that the view must answer whatever the base class answers. Only the
	// edge slot row expects a value of its own, 1.
	struct row {
		const char *name;
		int mode;
		bool tdiedge, tdiextended;
		int sensormode, active;
	} rows[] = {
		{ "TDI edge slot", 0x80, true, false, 4, 1 },
		{ "TDI without an edge slot", 0x80, false, false, 4, -1 },
		{ "TDI as TDI EXTENDED", 0x80, false, true, 10, -1 },
		{ "TDI internal", 0x100, false, true, 10, -1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		c.t().synccmd_tdiedge = r.tdiedge ? &SYNCCMD_TDIEDGE_NOTMD : nullptr;
		const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->use_tdi_as_tdi_extended = r.tdiextended;
		int sensormode = 0, source = 0, mode = 0, active = -1;
		// The base class is called by its qualified name first, to get the reference for the
		// return value and the active. The view's override is then run on the same mode, so the
		// test pins down just what the view adds: TDI mode 4 becomes 10 when the setting asks for
		// TDI EXTENDED.
		const int base = c.view->viewgrab::triggermode_to_triggerproperties(r.mode, sensormode, source, mode, active);
		const int baseactive = active;
		// `sensormode` and `active` are reset so that a value left by the base call cannot pass
		// for the override's answer. `source` and `mode` are not reset because they are not
		// compared.
		sensormode = 0;
		active = -1;
		EXPECT_EQ(c.view->triggermode_to_triggerproperties(r.mode, sensormode, source, mode, active), base);
		EXPECT_EQ(sensormode, r.sensormode);
		EXPECT_EQ(active, r.active < 0 ? baseactive : r.active);
	}
}

TEST(tavotrigger, a_grabber_start_in_sync_mode_ends_as_internal)
{
	trigcamera c;
	ASSERT_TRUE(c.owner);
	c.view->sync = 1;
	zelo_property *source = c.prop(ZELO_IDPROP_TRIGGERSOURCE, SOFTWARE, { 1, 2, 3 });
	c.prop(ZELO_IDPROP_TRIGGERMODE, START, { 1, 6 });
	// The volatile mark is set by hand so that its removal can be seen. In sync mode with SOFTWARE
	// and START, turning the interface trigger on must leave the source at INTERNAL and clear the
	// mark.
	source->add_attribute(PROPATTR_VOLATILE);
	c.grabber->calls.clear();
	EXPECT_EQ(c.view->use_interfacetrigger(1), 1);
	EXPECT_EQ(c.grabber->calls, std::vector<std::string>({ "interfacetrigger 1" }));
	EXPECT_EQ(source->get_value(0), INTERNAL);
	EXPECT_EQ(source->get_attribute() & PROPATTR_VOLATILE, 0u);
}

/*
 * Trigger setting.
 */

TEST(tavotrigger, combination_changes_send_their_letters_in_order)
{
	// The active and the trigger count are not passed to the call. They come from their
	// properties, while the call changes the source. A change sends ESC first, then EMD and AMD,
	// then ATN; `amdfirst` swaps EMD and AMD only.
	struct row {
		const char *name;
		int property;
		double value;
		double active, times;
		char emd;		// the letter EMD holds
		bool pulseslot, amdfirst, bylevel;
		int result;
		std::vector<std::string> texts;
		int timeseffective;	// -1: not looked at
	} rows[] = {
		{ "unchanged", ZELO_IDPROP_TRIGGERSOURCE, INTERNAL, EDGE, 1, 'S', false, false, false, 1, {}, -1 },
		{ "external edge", ZELO_IDPROP_TRIGGERSOURCE, EXTERNAL, EDGE, 1, 'S', false, false, false, 1,
		  { "ESC B", "EMD E", "AMD E", "ATN 1" }, 0 },
		{ "external syncreadout", ZELO_IDPROP_TRIGGERSOURCE, EXTERNAL, SYNCREADOUT, 3, 'E', true, false, false, 1,
		  { "ESC B", "EMD S", "AMD E", "ATN 3" }, 1 },
		{ "AMD first", ZELO_IDPROP_TRIGGERSOURCE, EXTERNAL, EDGE, 1, 'S', false, true, false, 1,
		  { "ESC B", "AMD E", "EMD E", "ATN 1" }, -1 },
		{ "software by level", ZELO_IDPROP_TRIGGERSOURCE, SOFTWARE, EDGE, 1, 'S', false, false, true, 1,
		  { "ESC I", "EMD L", "AMD E", "ATN 1" }, -1 },
		{ "software by edge", ZELO_IDPROP_TRIGGERSOURCE, SOFTWARE, EDGE, 1, 'S', false, false, false, 1,
		  { "ESC I", "EMD E", "AMD E", "ATN 1" }, -1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		trigcamera::letters(t.EMD, "ELS", r.emd);
		// The count starts at 2, in the view and in the camera, so that both 1 and 3 are real
		// changes and appear as an ATN text. The unchanged row shows the other side: its property
		// says 1 while ATN holds 2, and still nothing is sent.
		trigcamera::ranged(t.ATN, 1, 100, 2);
		c.sim().set_value("ATN", "2");
		if (r.pulseslot)
			t.synccmd_extpulse = &SYNCCMD_EXTPULSE;
		t.amd_first = r.amdfirst;
		const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->enable_softwaretrigger_by_level = r.bylevel;
		c.prop(ZELO_IDPROP_TRIGGERACTIVE, r.active, { 1, 2, 3 });
		c.prop(ZELO_IDPROP_TRIGGERTIMES, r.times, { 1, 2, 3 });
		zelo_property *p = c.view->get_work_property(r.property);
		c.sim().clear_transcript();
		EXPECT_EQ(c.view->set_propertyvalue_trigger(p, r.value), r.result);
		EXPECT_EQ(c.sim().texts(), r.texts);
		if (r.timeseffective >= 0) {
			EXPECT_EQ((c.attribute(ZELO_IDPROP_TRIGGERTIMES) & ZPROP_ATTR_EFFECTIVE) != 0, r.timeseffective == 1);
		}
		// Only a software trigger made by level leaves the exposure to the grabber's pulse. The
		// external rows and the edge-made software trigger must leave this flag at 0.
		EXPECT_EQ(t.grabber_pulse_exposure(), r.bylevel ? 1 : 0);
	}
}

TEST(tavotrigger, level_made_software_trigger_is_cleared_by_internal)
{
	trigcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->enable_softwaretrigger_by_level = 1;
	zelo_property *source = c.view->get_work_property(ZELO_IDPROP_TRIGGERSOURCE);
	ASSERT_EQ(c.view->set_propertyvalue_trigger(source, SOFTWARE), 1);
	EXPECT_EQ(source->get_value(0), SOFTWARE) << ::testing::PrintToString(c.sim().texts());
	EXPECT_EQ(t.grabber_pulse_exposure(), 1);
	EXPECT_EQ(t.triggersource, 4);
	c.sim().clear_transcript();
	ASSERT_EQ(c.view->set_propertyvalue_trigger(source, INTERNAL), 1);
	// One letter is enough on the way back. ESC and EMD stay as the software trigger left them,
	// but the pulse exposure flag and the source code must both be cleared, or the view would go
	// on treating the camera as software triggered.
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "AMD N" }));
	EXPECT_EQ(t.grabber_pulse_exposure(), 0);
	EXPECT_EQ(t.triggersource, 1);
}

TEST(tavotrigger, a_refused_letter_returns_its_code_and_keeps_the_old_value)
{
	trigcamera c;
	ASSERT_TRUE(c.owner);
	// The command layer sends a refused set again, so a single error answer could be followed by a
	// success. The script holds six refusals in a row to make the text fail for good.
	c.sim().add_script("EMD L", "E1|E1|E1|E1|E1|E1");
	const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->enable_softwaretrigger_by_level = 1;
	zelo_property *source = c.view->get_work_property(ZELO_IDPROP_TRIGGERSOURCE);
	const int r = c.view->set_propertyvalue_trigger(source, SOFTWARE);
	EXPECT_LT(r, 0);
	EXPECT_EQ(source->get_value(0), INTERNAL);
	// The letters stopped at the refusal: AMD stayed where it was.
	for (const std::string &text : c.sim().texts())
		EXPECT_NE(text, "AMD E");
	EXPECT_EQ(c.t().grabber_pulse_exposure(), 0);
}

TEST(tavotrigger, single_command_properties)
{
	// The threshold is sent in thousandths of the property's value: 2.5 becomes "ATT 2500". A
	// value of 6.0 would be 6000 and is clamped to the command's top of 5000, while the property
	// still reports the 6.0 that was asked.
	struct row {
		const char *name;
		int property;
		double value;
		int result;
		std::vector<std::string> texts;
	} rows[] = {
		{ "threshold 2.5 V", ZELO_IDPROP_TRIGGERTHRESHOLD, 2.5, 1, { "ATT 2500" } },
		{ "threshold clamped", ZELO_IDPROP_TRIGGERTHRESHOLD, 6.0, 1, { "ATT 5000" } },
		{ "connector SMA the model lacks", ZELO_IDPROP_TRIGGERCONNECTOR, 4, ZELOERR_INVALIDVALUE, {} },
		{ "connector BNC", ZELO_IDPROP_TRIGGERCONNECTOR, 2, 1, { "ESC B" } },
		{ "connector multi", ZELO_IDPROP_TRIGGERCONNECTOR, 3, 1, { "ESC D" } },
		{ "polarity", ZELO_IDPROP_TRIGGERPOLARITY, 2, 1, { "ATP P" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.ATT.support_range(0, 5000, 1, 0);
		c.sim().set_value("ATT", "0");
		// ESC starts at 'I' so that both 'B' and 'D' are changes and have to be sent.
		t.ESC.set_value('I');
		// The threshold property reaches to 10 while ATT stops at 5000, that is 5.0. The gap is
		// what lets 6.0 through to the command, where the clamping is tested.
		zelo_property *p = r.property == ZELO_IDPROP_TRIGGERTHRESHOLD
					   ? c.realprop(r.property, 0, 0, 10, 0.001)
					   : c.prop(r.property, 1, { 1, 2, 3, 4 });
		c.grabber->calls.clear();
		EXPECT_EQ(c.view->set_propertyvalue_trigger(p, r.value), r.result);
		EXPECT_EQ(c.sim().texts(), r.texts);
		if (r.result == 1) {
			EXPECT_EQ(p->get_value(0), r.value);
		}
		// The polarity concerns both ends of the trigger line. The camera gets "ATP P" and the
		// grabber gets its own number, counted from 0, so property value 2 arrives there as 1.
		if (r.property == ZELO_IDPROP_TRIGGERPOLARITY) {
			EXPECT_EQ(c.grabber->calls, std::vector<std::string>({ "polarity 1" }));
		}
	}
}

TEST(tavotrigger, multi_line_refuses_any_combination)
{
	// Sensor mode 8 refuses the change before the first letter goes out. The empty transcript
	// matters as much as the error code, since a partly sent combination would leave the camera in
	// a mixed state.
	trigcamera c;
	ASSERT_TRUE(c.owner);
	c.view->sensormode(8);
	zelo_property *source = c.view->get_work_property(ZELO_IDPROP_TRIGGERSOURCE);
	EXPECT_EQ(c.view->set_propertyvalue_trigger(source, EXTERNAL), ZELOERR_UNREACH);
	EXPECT_TRUE(c.sim().texts().empty());
}

TEST(tavotrigger, negative_only_grabbers_keep_their_polarity_for_software)
{
	trigcamera c;
	ASSERT_TRUE(c.owner);
	c.view->negative_only();
	zelo_property *polarity = c.prop(ZELO_IDPROP_TRIGGERPOLARITY, 1, { 1, 2 });
	// Internal: the value is kept, nothing goes to the camera.
	EXPECT_EQ(c.view->set_propertyvalue_trigger(polarity, 2), 1);
	EXPECT_TRUE(c.sim().texts().empty());
	EXPECT_EQ(polarity->get_value(0), 2);
}

/*
 * Refresh and queries.
 */

TEST(tavotrigger, delay_query_on_the_grid)
{
	// The top byte of `option` selects the search: 0x00 takes the first grid point not below the
	// value, 0x01 and 0xFF go one step up or down from it, 0x80 takes the nearest, 0x81 is "not
	// below" in single precision. For 0.0007 on a 0.0005 grid, 1.4 steps, "nearest" gives 0.0005
	// and "not below" gives 0.001. The casts are needed because these constants do not fit an int
	// and braces refuse the narrowing.
	struct row {
		const char *name;
		double lo, hi, step;
		double value;
		int option;
		int result;
		double expected;
	} rows[] = {
		{ "nearest below", 0, 0.001, 0.0005, 0.0007, (int)0x80000000, 1, 0.0005 },
		{ "nearest tie to the lower", 0, 0.001, 0.0005, 0.00025, (int)0x80000000, 1, 0 },
		{ "not below", 0, 0.001, 0.0005, 0.0007, 0, 1, 0.001 },
		{ "not below in single precision", 0, 0.001, 0.0005, 0.0005, (int)0x81000000, 1, 0.0005 },
		{ "above the top", 0, 0.001, 0.0005, 0.002, 0, 1, 0.001 },
		{ "one step up", 0, 0.001, 0.0005, 0.0005, 0x01000000, 1, 0.001 },
		{ "one step down", 0, 0.001, 0.0005, 0.0005, (int)0xFF000000, 1, 0 },
		{ "past the top", 0, 0.001, 0.0005, 0.001, 0x01000000, ZELOERR_OUTOFRANGE, 0.001 },
		{ "below the bottom", 0, 0.001, 0.0005, 0, (int)0xFF000000, ZELOERR_OUTOFRANGE, 0 },
		{ "zero step is one point", 0.002, 0.002, 0, 0.0007, 0, 1, 0.002 },
		{ "zero step nearest", 0.002, 0.002, 0, 0.005, (int)0x80000000, 1, 0.002 },
		{ "zero step cannot step", 0.002, 0.002, 0, 0.002, 0x01000000, ZELOERR_OUTOFRANGE, 0.002 },
		// Far beyond the range no grid index is made of the value.
		{ "far above the top", 0, 0.001, 0.0005, 1e300, 0, 1, 0.001 },
		{ "far below the bottom", 0, 0.001, 0.0005, -1e300, 0, 1, 0 },
		{ "a step down from far above", 0, 0.001, 0.0005, 1e300, (int)0xFF000000, 1, 0.001 },
		{ "a step up from far below", 0, 0.001, 0.0005, -1e300, 0x01000000, 1, 0.0005 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		c.t().ATD.support_range(r.lo, r.hi, r.step);
		double v = r.value;
		// The far ends are not mirror images. A step down from 1e300 lands on the top, 0.001,
		// while a step up from -1e300 lands on 0.0005, one step above the bottom.
		EXPECT_EQ(c.view->on_query_propertyvalue_triggerdelay(v, r.option), r.result);
		// The value is compared only after a success. The `expected` column of the
		// ZELOERR_OUTOFRANGE rows is not looked at.
		if (r.result == 1) {
			EXPECT_NEAR(v, r.expected, 1e-12);
		}
	}
}

// The whole-microsecond delay of the K30910 cameras: a value far beyond the
// range answers an end, where its count of microseconds overflowed an int.
TEST(tavotrigger, delay_query_in_whole_microseconds_far_beyond_the_range)
{
	const struct {
		double value;
		int option;
		int result;
		double expected;
	} rows[] = {
		{ 1e300, 0, 1, 1.0 },
		{ -1e300, 0, 1, 0 },
		{ 1e300, (int)0x80000000, 1, 1.0 },
		{ 1e300, 0x01000000, ZELOERR_OUTOFRANGE, 0 },
		{ -1e300, (int)0xFF000000, ZELOERR_OUTOFRANGE, 0 },
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(testing::Message() << r.value << " option " << std::hex << r.option);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		// Support for ATD is taken away so that the query has to use ATD_long, which counts whole
		// microseconds. Its top of 1000000 counts is the 1.0 second expected for 1e300.
		c.t().ATD.set_support(0);
		c.t().ATD_long.support();
		c.t().ATD_long.support_range(0, 1000000, 10, 0);
		double v = r.value;
		EXPECT_EQ(c.view->on_query_propertyvalue_triggerdelay(v, r.option), r.result);
		if (r.result == 1) {
			EXPECT_NEAR(v, r.expected, 1e-12);
		}
	}
}

TEST(tavotrigger, trigger_count_after_a_sensor_mode_change)
{
	// Both rows ask for four triggers while ATN holds 2. Synchronous readout sends the 4, but
	// under the edge trigger the count has no effect, so ATN is brought back to 1 and TRIGGER
	// TIMES loses its effective mark.
	struct row {
		const char *name;
		char emd;
		std::vector<std::string> texts;
		bool effective;
	} rows[] = {
		{ "synchronous readout", 'S', { "ATN 4" }, true },
		{ "edge", 'E', { "ATN 1" }, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		trigcamera::letters(c.t().EMD, "ELS", r.emd);
		c.t().AMD.set_value('E');
		c.t().ATN.support_range(1, 100, 1, 1);
		c.sim().set_value("ATN", "2");
		c.t().ATN.set_value(2);
		c.prop(ZELO_IDPROP_TRIGGERTIMES, 4, { 1, 2, 3, 4 });
		EXPECT_EQ(c.view->update_triggertimes_value(), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ((c.attribute(ZELO_IDPROP_TRIGGERTIMES) & ZPROP_ATTR_EFFECTIVE) != 0, r.effective);
	}
}

TEST(tavotrigger, the_camera_falls_back_to_internal)
{
	// The property shows SOFTWARE and the camera is asked for AMD. An answer of 'N' normally means
	// that the camera has gone back to internal. An armed software start also reads as 'N', so
	// `softstart_active` has to keep the source at SOFTWARE.
	struct row {
		const char *name;
		const char *amd;
		bool softstart;
		double shown;
	} rows[] = {
		{ "internal again", "N", false, INTERNAL },
		{ "software start still armed", "N", true, SOFTWARE },
		{ "still edge", "E", false, SOFTWARE },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		// With an interval of 0 the inquiry is not held back by the time since an earlier one.
		// Each row expects exactly one "?AMD".
		c.view->set_inquire_interval(0);
		c.sim().set_value("AMD", r.amd);
		c.t().softstart_active = r.softstart;
		zelo_property *source = c.prop(ZELO_IDPROP_TRIGGERSOURCE, SOFTWARE, { 1, 2, 3 });
		EXPECT_EQ(c.view->inquire_propertyvalue_trigger(source), 1);
		EXPECT_EQ(source->get_value(0), r.shown);
		EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "?AMD" }));
	}
	trigcamera c;
	ASSERT_TRUE(c.owner);
	// Of the two properties tried here only TRIGGER SOURCE can be inquired. TRIGGER MODE answers
	// ZELOERR_NOTIMPLEMENT.
	EXPECT_EQ(c.view->inquire_propertyvalue_trigger(c.view->get_work_property(ZELO_IDPROP_TRIGGERMODE)),
		  ZELOERR_NOTIMPLEMENT);
}

TEST(tavotrigger, light_sheet_delay_in_line_intervals)
{
	trigcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	// With a 1 MHz clock the 100 counts of HLN make a line of 100 us, and the delay is the
	// difference of the two OPH values in lines: 20 - 5 = 15 lines, 1.5 ms.
	t.baseclock = 1e6;
	t.HLN.support_range(1, 1000, 1, 100);
	t.HLN.set_value(100);	// 100 us a line
	t.OPH.support();
	// The two OPH values have different minimums, 2 for the first and 0 for the second. The
	// minimum that bounds the second value in the delay is the first one's: 20,1 counts as 20 - 2
	// = 18 lines although 1 is within the second value's own range.
	t.OPH.support_range(0, 2, 2047, 1, 9);
	t.OPH.support_range(1, 0, 2047, 1, 0);
	t.OPH.set_value(20, 5);
	c.sim().set_value("OPH", "20,5");
	double delay = 0;
	ASSERT_EQ(c.view->get_lightsheet_triggerdelay(delay), 1);
	EXPECT_NEAR(delay, 15 * 100e-6, 1e-12);
	// The second value below the minimum counts as the minimum.
	t.OPH.set_value(20, 1);
	ASSERT_EQ(c.view->get_lightsheet_triggerdelay(delay), 1);
	EXPECT_NEAR(delay, 18 * 100e-6, 1e-12);
	// Sending 0.35 ms: max(p1, m) + ceil(0.35 ms / line), p1.
	t.OPH.set_value(20, 5);
	c.sim().clear_transcript();
	// 0.35 ms is 3.5 lines and is rounded up to 4, so the first value becomes 5 + 4 = 9. The
	// second value is sent again unchanged because both travel in one text.
	EXPECT_EQ(c.view->send_lightsheet_triggerdelay(0.00035), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "OPH 9,5" }));
}

TEST(tavotrigger, global_exposure_not_effective_forces_atg_off)
{
	trigcamera c;
	ASSERT_TRUE(c.owner);
	// View and camera both hold 'O', so the refresh has something to correct. The property asks
	// for 4, but in sensor mode 4 the wish does not count and ATG is sent back to 'F'.
	trigcamera::letters(c.t().ATG, "FO", 'O');
	c.sim().set_value("ATG", "O");
	c.view->sensormode(4);	// TDI: global exposure has no effect
	c.prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE, 4, { 3, 4 });
	c.view->refresh();
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "ATG F" }));
}

/*
 * Gating.
 */

namespace {

// The old interface's gating records as the device hands them over.
struct gatingvalue {
	// The view reads and writes this record through a pointer, so the order and sizes of the
	// members must not change. `flags` goes both ways: on entry it says what is asked, on return
	// what was done. Bit 0x1 stands for the mode, 0x4 for the delay and 0x8 for the width.
	int32_t flags, mode, zero, pad;
	double interval, delay, width;
};

void multigate(trigcamera &c, int limit, int delay, int width, int usomax = 1499)
{
	TAVO_COMMAND &t = c.t();
	// One count is 1e-7 s and both bases are 0, so a test's counts times 1e-7 are the seconds it
	// passes. `limit` bounds the sum of delay and width, and 0 means there is no bound.
	t.gatekind = 2;
	t.us_unit = 1e-7;
	t.uso_base = 0;
	t.usw_base = 0;
	t.usousw_limit = limit;
	t.USO.support_range(0, usomax, 1, 0);
	t.USW.support_range(1, 1500, 1, 100);
	t.USO.set_value(delay);
	t.USW.set_value(width);
	c.sim().set_value("USO", std::to_string(delay));
	c.sim().set_value("USW", std::to_string(width));
	t.multigate_delay = delay;	// nothing pending
	t.multigate_width = width;
	trigcamera::letters(t.EMD, "ELU", 'U');
}

} // namespace

TEST(tavogating, delay_and_width_in_the_order_the_limit_needs)
{
	// The sum must stay within the limit after every single text. From 100 and 800 under a limit
	// of 1000, a delay of 400 leaves room for a width of 600, so the width is cut before the delay
	// rises. A delay of 1200 would leave -200, and the width stops at USW's minimum of 1.
	struct row {
		const char *name;
		int limit, usomax;
		int delay, width;		// held by the camera
		int newdelay, newwidth;
		int asked;			// flags of the record
		std::vector<std::string> texts;
		int reported;
	} rows[] = {
		{ "rising delay cuts the width first", 1000, 1499, 100, 800, 400, 800, 0xC, { "USW 600", "USO 400" }, 0xC },
		{ "a lower delay alone", 1000, 1499, 100, 800, 50, 800, 0xC, { "USO 50" }, 0x4 },
		{ "falling delay goes first", 0, 1499, 400, 800, 100, 900, 0xC, { "USO 100", "USW 900" }, 0xC },
		{ "width alone", 0, 1499, 100, 800, 100, 900, 0x8, { "USW 900" }, 0x8 },
		{ "a delay past the limit keeps the width in USW's range", 1000, 2000, 100, 800, 1200, 100, 0xC,
		  { "USW 1", "USO 1200" }, 0xC },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		multigate(c, r.limit, r.delay, r.width, r.usomax);
		gatingvalue v = { r.asked, 0, 0, 0, 0, r.newdelay * 1e-7, r.newwidth * 1e-7 };
		EXPECT_EQ(c.view->set_gatingvalue(&v), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
		// Only what was actually sent is reported. The second row asks for both with 0xC, but its
		// width is the one already held, so just the delay's 0x4 comes back.
		EXPECT_EQ(v.flags, r.reported);
	}
}

TEST(tavogating, only_accepted_sends_are_reported)
{
	trigcamera c;
	ASSERT_TRUE(c.owner);
	multigate(c, 1000, 100, 800);
	c.sim().add_script("USO 400", "E1|E1|E1|E1|E1|E1");
	gatingvalue v = { 0xC, 0, 0, 0, 0, 400e-7, 800e-7 };
	// The call answers 1 although the delay was refused. A caller learns of the refusal only from
	// the missing 0x4 in the flags.
	EXPECT_EQ(c.view->set_gatingvalue(&v), 1);
	EXPECT_EQ(v.flags, 0x8) << ::testing::PrintToString(c.sim().texts());	// USW 600 went through, USO was refused
}

TEST(tavogating, trigger_mode_switch_and_reads)
{
	// A mode already in force sends nothing and is still reported as done. A mode the view does
	// not switch to, here 2, also sends nothing, but its flag comes back as 0 while the call
	// answers 1.
	struct row {
		const char *name;
		int mode;
		std::vector<std::string> texts;
		int reported;
	} rows[] = {
		{ "multigate", 4, {}, 0x1 },		// EMD already holds U
		{ "normal gating", 1, { "EMD E" }, 0x1 },
		{ "another mode", 2, {}, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		multigate(c, 1000, 100, 800);
		gatingvalue v = { 0x1, r.mode, 0, 0, 0, 0, 0 };
		EXPECT_EQ(c.view->set_gatingvalue(&v), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(v.flags, r.reported);
	}
	// Reads: the mode from EMD, delay and width in seconds; no gate, no flags.
	trigcamera c;
	ASSERT_TRUE(c.owner);
	multigate(c, 1000, 100, 800);
	gatingvalue v = { 0xD, 0, 0, 0, 0, 0, 0 };
	EXPECT_EQ(c.view->get_gatingvalue(&v), 1);
	EXPECT_EQ(v.flags, 0xD);
	EXPECT_EQ(v.mode, 4);
	EXPECT_NEAR(v.delay, 100e-7, 1e-15);
	EXPECT_NEAR(v.width, 800e-7, 1e-15);
	// With the gate gone and no 'U' in EMD the read still succeeds. The cleared flags are the only
	// sign that mode, delay and width in the record mean nothing.
	c.t().gatekind = 0;
	trigcamera::letters(c.t().EMD, "EL", 'E');
	v = { 0xD, 0, 0, 0, 0, 0, 0 };
	EXPECT_EQ(c.view->get_gatingvalue(&v), 1);
	EXPECT_EQ(v.flags, 0);
}

TEST(tavogating, the_ultra_shutter_camera)
{
	// A K4199-98-22ER answers "CAI O" with M: its setup gives the gate
	// (USO, USW, their sum at most 1500), multigate by EMD U and its slot.
	camera c("K4199-98-22ER");
	// This test sets no gate numbers by hand as `multigate()` does. The model's own setup has to
	// supply them, which is the point of the test.
	auto *view = new trigview;
	std::unique_ptr<viewtavo> owner = c.make("K4199-98-22ER", "1.00", 0, nullptr, view);
	ASSERT_TRUE(owner != nullptr);
	TAVO_COMMAND &t = view->get_tavocmd();
	EXPECT_EQ(t.gatekind, 2);
	EXPECT_TRUE(t.EMD.is_support('U'));
	EXPECT_TRUE(t.synccmd_extmultigate != nullptr);
	// Under EXTERNAL the mode offers MULTIGATE.
	view->sensormode(1);
	t.AMD.set_value('E');
	t.EMD.set_value('E');
	t.set_triggersource(3);
	view->refresh();
	const zelo_property *mode = view->get_work_property(ZELO_IDPROP_TRIGGERMODE);
	EXPECT_EQ(std::vector<int>(mode->get_supportlist(), mode->get_supportlist() + mode->get_supportcount()),
		  std::vector<int>({ 1, 7 }));
	// Delay 1000 and width 800 counts pass the limit: the width gives way
	// first, then the delay rises.
	c.sim().clear_transcript();
	// On this camera a USO count of 0 already stands for a delay of 1.14e-5 s, so the base is
	// added to get exactly 1000 counts. With a limit of 1500 the width of 800 has to shrink to
	// 1500 - 1000 = 500.
	gatingvalue v = { 0xC, 0, 0, 0, 0, 1.14e-5 + 1000e-7, 800e-7 };
	EXPECT_EQ(view->set_gatingvalue(&v), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "USW 500", "USO 1000" }));
	EXPECT_EQ(v.flags, 0xC);
}

/*
 * Combinations through the pulse generator, out of a running TDI pulse
 * combination, on the camera whose AMD is linked to IPR, and the split
 * view's halves sent again afterwards.
 */

namespace {

// This is the property's value for the master pulse. The view's own source code for it is 5, as
// the combination test below checks.
enum { MASTERPULSE = 4 };

// The texts with a refused text's repeats (the command layer tries a set
// the camera refuses again) counted once.
std::vector<std::string> once(std::vector<std::string> texts)
{
	// `std::unique` drops only equal neighbours. A text that comes back later, after another one,
	// is kept, so the order of the sends is still tested.
	texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
	return texts;
}

// The pulse generator behind ESC 'P': PMD, PSC, PGI in counts of a 1 MHz
// clock, PGN and PGO, the master-pulse slots of the area family.
void pulsegenerator(trigcamera &c, char pgo)
{
	TAVO_COMMAND &t = c.t();
	// The entries of `esc_letters` used in these tests are 0 for the software input and 2 for the
	// pulse generator. Tests that route the software trigger through the generator overwrite entry
	// 0 with 'P'.
	t.esc_letters[2] = 'P';
	trigcamera::letters(t.ESC, "IBDP", 'B');
	trigcamera::letters(t.PMD, "NSB", 'N');
	trigcamera::letters(t.PSC, "IBMP", 'M');
	trigcamera::letters(t.PGO, "OF", pgo);
	t.baseclock = 1e6;
	t.lineclock = 0;	// the line-clock trigger interval is another clock
	trigcamera::ranged(t.PGI2, 1, 10000000, 1);
	trigcamera::ranged(t.PGN, 1, 1000, 1);
	for (const char *line : { "value PMD N", "value PSC M", "value PGO F", "value PGI 1", "value PGN 1" })
		c.sim().add_line(line);
	// This replaces the "PGO F" added just above, so that the camera and the view's command agree
	// on whether the generator is running.
	c.sim().set_value("PGO", std::string(1, pgo));
	t.masterpulse_supported = 1;
	t.optflags26 |= OPTFLAGS26_MASTERPULSE_BY_ESC;
	t.synccmd_masterpulse_edge = &SYNCCMD_MASTERPULSE_EDGE;
	t.synccmd_masterpulse_pulse = &SYNCCMD_MASTERPULSE_PULSE;
	// With these values a master pulse combination sends "PGI 1000", 0.001 s in counts of 1 MHz,
	// and "PGN 3" for the burst. Trigger source 2 starts the generator by software and 1 from
	// outside.
	c.prop(ZELO_IDPROP_TRIGGERSOURCE, INTERNAL, { 1, 2, 3, 4 });
	c.prop(ZELO_IDPROP_MASTERPULSEMODE, 2, { 1, 2, 3 });
	c.prop(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE, 2, { 1, 2 });
	c.realprop(ZELO_IDPROP_MASTERPULSEINTERVAL, 0.001, 1e-6, 10, 1e-6);
	c.prop(ZELO_IDPROP_MASTERPULSEBURSTTIMES, 3, { 1, 2, 3 });
}

} // namespace

TEST(tavotrigger, pulse_generator_combinations)
{
	// A running generator, PGO 'O', is stopped before its settings change. It is started again at
	// the end only if it is still the input and a capture is running, which is why the last row
	// has no closing "PGO O".
	struct row {
		const char *name;
		double source;
		double mpsource;	// MASTER PULSE TRIGGER SOURCE
		char pgo;		// PGO before
		int capturing;
		char softletter;	// the software input's ESC letter
		std::vector<std::string> texts;
	} rows[] = {
		{ "master pulse started by software", MASTERPULSE, 2, 'F', 0, 'I',
		  { "PMD S", "PSC I", "PGI 1000", "PGN 3", "ESC P", "AMD E" } },
		{ "master pulse started from outside", MASTERPULSE, 1, 'F', 0, 'I',
		  { "PMD S", "PSC B", "PGI 1000", "PGN 3", "ESC P", "AMD E" } },
		{ "the running generator pauses while capturing", MASTERPULSE, 2, 'O', 1, 'I',
		  { "PGO F", "PMD S", "PSC I", "PGI 1000", "PGN 3", "ESC P", "AMD E", "PGO O" } },
		{ "another input stops the generator", SOFTWARE, 2, 'O', 0, 'I', { "PGO F", "ESC I", "AMD E" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		pulsegenerator(c, r.pgo);
		TAVO_COMMAND &t = c.t();
		t.esc_letters[0] = r.softletter;
		t.EMD.set_value('E');
		c.prop(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE, r.mpsource, { 1, 2 });
		t.capturing = r.capturing;
		// Cleared again after the properties and letters of the row are in place, so only the
		// combination change is compared.
		c.sim().clear_transcript();
		zelo_property *source = c.view->get_work_property(ZELO_IDPROP_TRIGGERSOURCE);
		EXPECT_EQ(c.view->set_propertyvalue_trigger(source, r.source), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(source->get_value(0), r.source);
		EXPECT_EQ(t.triggersource, r.source == MASTERPULSE ? 5 : 4);
	}
}

TEST(tavotrigger, a_software_trigger_through_the_pulse_generator_is_paced_by_it)
{
	trigcamera c;
	ASSERT_TRUE(c.owner);
	pulsegenerator(c, 'F');
	TAVO_COMMAND &t = c.t();
	t.esc_letters[0] = 'P';	// the software input is the pulse generator
	t.EMD.set_value('E');
	zelo_property *source = c.view->get_work_property(ZELO_IDPROP_TRIGGERSOURCE);
	EXPECT_EQ(c.view->set_propertyvalue_trigger(source, SOFTWARE), 1);
	// The generator runs at the shortest trigger interval of the camera's
	// new letters, taken before the view's source code follows.
	t.set_triggersource(1);
	double interval = 0;
	ASSERT_TRUE(t.get_minimum_trigger_interval(interval));
	// The expected count is computed from the view's own minimum interval instead of being written
	// down as a number. It is rounded up, since a count rounded down would pace the camera faster
	// than it can be triggered.
	const std::string pgi = "PGI " + std::to_string((int)ceil(interval * 1e6));
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "PMD S", "PSC P", "ESC P", "AMD E", pgi }));
	EXPECT_EQ(t.pulse_generator_routed, 1);
}

TEST(tavotrigger, leaving_the_running_tdi_pulse_flushes_it_with_two_triggers)
{
	// The flush is framed by "ACT S" and "ACT I", with the input moved to ESC 'I' in between so
	// that the grabber can fire. Going to internal, ESC returns to 'B'. A grabber limited to
	// negative polarity cannot fire at 'P', so ATP goes to 'N' for the two triggers and back to
	// 'P' afterwards.
	struct row {
		const char *name;
		bool flushing;		// the model's flag
		char atp;
		bool negativeonly;
		double source;
		std::vector<std::string> texts;
		int fires;
	} rows[] = {
		{ "to software start", true, 'N', false, SOFTWARE, { "ACT S", "ESC I", "TMD S", "TMD S", "ACT I" }, 2 },
		{ "to internal, the input comes back", true, 'N', false, INTERNAL, { "ACT S", "ESC I", "ESC B", "ACT I" },
		  2 },
		{ "a negative-only grabber fires at negative polarity", true, 'P', true, INTERNAL,
		  { "ACT S", "ESC I", "ATP N", "ATP P", "ESC B", "ACT I" }, 2 },
		{ "a model without the flush", false, 'N', false, INTERNAL, {}, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		c.view->sensormode(4);
		t.set_tdi_exit_trigger_flush(r.flushing);
		// AMD 'T' with TMD 'E' in sensor mode 4 and an external source is the running TDI pulse
		// combination that the change has to leave.
		trigcamera::letters(t.AMD, "NET", 'T');
		trigcamera::letters(t.TMD, "IES", 'E');
		trigcamera::letters(t.ACT, "SI", 'I');
		trigcamera::letters(t.ATP, "NP", r.atp);
		t.ESC.set_value('B');
		for (const char *line : { "value TMD E", "value ACT I", "value AMD T" })
			c.sim().add_line(line);
		c.sim().set_value("ATP", std::string(1, r.atp));
		if (r.negativeonly)
			c.view->negative_only();
		t.synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_NOTMD;
		t.synccmd_tdipulse = &SYNCCMD_TDIPULSE_NOTMD;
		t.synccmd_tdisoftstart = &SYNCCMD_TDISOFTSTART;
		c.prop(ZELO_IDPROP_TRIGGERSOURCE, EXTERNAL, { 1, 2, 3 });
		c.grabber->calls.clear();
		c.sim().clear_transcript();
		zelo_property *source = c.view->get_work_property(ZELO_IDPROP_TRIGGERSOURCE);
		EXPECT_EQ(c.view->set_propertyvalue_trigger(source, r.source), 1);
		// Up to the idle state coming back (the tail's sends are not looked at).
		std::vector<std::string> texts = c.sim().texts();
		const auto idle = std::find(texts.begin(), texts.end(), "ACT I");
		if (idle != texts.end())
			texts.erase(idle + 1, texts.end());
		// Without the flush the other letters of the change are free. The test only forbids the
		// two ACT texts that would frame a flush, and `fires` of 0 rules out the triggers
		// themselves.
		if (!r.flushing) {
			for (const std::string &text : texts)
				EXPECT_TRUE(text != "ACT S" && text != "ACT I") << text;
		} else {
			EXPECT_EQ(texts, r.texts);
		}
		EXPECT_EQ(std::count(c.grabber->calls.begin(), c.grabber->calls.end(), "fire 134217729"), r.fires);
	}
}

TEST(tavotrigger, the_camera_linking_amd_to_ipr)
{
	// IPR and an external AMD exclude each other on this camera. Going external, "IPR F" is sent
	// before any trigger letter. Going internal with IMAGEOP MODE 6, the other functions are
	// switched off first and "IPR I" comes last, after "AMD N".
	struct row {
		const char *name;
		char ipr;
		double source;
		double subtract, imageop;	// the user's last SUBTRACT and IMAGEOP MODE
		std::vector<std::string> texts;	// up to the standard letters
	} rows[] = {
		{ "external leaves the image processing", 'I', EXTERNAL, 1, 1, { "IPR F", "ESC B", "EMD E", "AMD E" } },
		{ "and brings its subtraction back", 'I', EXTERNAL, 2, 1,
		  { "IPR F", "BGC O", "ESC B", "EMD E", "AMD E" } },
		{ "internal with the image operation returns to it", 'F', INTERNAL, 1, 6,
		  { "SMD N", "BGC F", "SHC F", "ACN 0", "AMD N", "IPR I" } },
		{ "internal without it stays out", 'F', INTERNAL, 1, 1, { "AMD N" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.cameramodel = 97;
		trigcamera::letters(t.IPR, "IF", r.ipr);
		// The start state follows the row: while IPR is on, subtraction and shading are off, and
		// the other way round. Thus "BGC O" in the second row can only come from the user's last
		// SUBTRACT of 2.
		trigcamera::letters(t.BGC, "OF", r.ipr == 'I' ? 'F' : 'O');
		trigcamera::letters(t.SHC, "OF", r.ipr == 'I' ? 'F' : 'O');
		trigcamera::letters(t.SMD, "NA", 'A');
		trigcamera::ranged(t.ACN, 0, 100, 1);
		trigcamera::letters(t.EMD, "ELS", 'S');
		// AMD starts at the opposite of the source asked for, so that its letter is always a
		// change and has to be sent.
		t.AMD.set_value(r.source == INTERNAL ? 'E' : 'N');
		for (const char *line : { "value IPR I", "value BGC F", "value SHC F", "value SMD A", "value ACN 1" })
			c.sim().add_line(line);
		c.prop(ZELO_IDPROP_TRIGGERSOURCE, r.source == INTERNAL ? EXTERNAL : INTERNAL, { 1, 2, 3 });
		c.prop(ZELO_IDPROP_SUBTRACT, r.subtract, { 1, 2 });
		c.prop(ZELO_IDPROP_IMAGEOPMODE, r.imageop, { 1, 6 });
		c.prop(ZELO_IDPROP_BINNING, 1, { 1, 2 });
		c.sim().clear_transcript();
		zelo_property *source = c.view->get_work_property(ZELO_IDPROP_TRIGGERSOURCE);
		EXPECT_EQ(c.view->set_propertyvalue_trigger(source, r.source), 1);
		std::vector<std::string> texts = c.sim().texts();
		// Checked with ASSERT because the next line builds a range of that length. With fewer
		// texts it would run past the end of the vector. Texts beyond the expected ones are
		// allowed and not compared.
		ASSERT_GE(texts.size(), r.texts.size()) << ::testing::PrintToString(texts);
		EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + r.texts.size()), r.texts)
			<< ::testing::PrintToString(texts);
	}
}

TEST(tavotrigger, split_view_sends_its_halves_again)
{
	// With handling 1 both halves get the common 0.02 s. With 7 each half gets its own, 0.01 s for
	// the top and 0.03 s for the bottom, and `swapped` exchanges the two letters. If the first
	// half is refused, the second is not sent, yet the property change still answers 1.
	struct row {
		const char *name;
		double handling;	// INTERNAL TRIGGER HANDLING asked
		bool swapped;
		bool toprefused;
		std::vector<std::string> texts;
	} rows[] = {
		{ "one exposure for both", 1, false, false, { "WET 20MS/T", "WET 20MS/B" } },
		{ "each view its own", 7, false, false, { "WET 10MS/T", "WET 30MS/B" } },
		{ "halves swapped", 7, true, false, { "WET 30MS/T", "WET 10MS/B" } },
		{ "a refused top half ends it", 7, false, true, { "WET 10MS/T" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.cameramodel = 115;
		t.channel_count = 0;
		trigcamera::letters(t.AMD, "NEW", 'W');
		trigcamera::letters(t.WMD, "IE", 'I');
		t.individual_exposure_supported = 1;
		t.expo.wet_halves_swapped = r.swapped;
		t.synccmd_splitview_internal = &SYNCCMD_SPLITVIEW_INTERNAL;
		for (cmd_time *half : { &t.WET_T, &t.WET_B }) {
			// Both halves start at 5 ms, a value that no row asks for, so every expected WET text
			// is a real change.
			half->support_range(1e-3, 1, 1e-6);
			half->set_value(0.005);
		}
		for (const char *line : { "value AMD W", "value WMD I", "value WET 5MS" })
			c.sim().add_line(line);
		if (r.toprefused)
			c.sim().add_script("WET 10MS/T", "E1|E1|E1|E1|E1|E1");
		c.view->on_init_multiprop();
		c.view->sensormode(14);
		c.prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING, 1, { 1, 7 });
		// The last value is set explicitly since `realprop()` does not do it. Copies 2 and 3 of
		// the property hold the exposures of the two views.
		c.realprop(ZELO_IDPROP_EXPOSURETIME, 0.02, 1e-3, 1, 1e-6)->set_userset_lastvalue(0.02, 1);
		c.view->get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 2)->set_userset_lastvalue(0.01, 1);
		c.view->get_viewcopy(ZELO_IDPROP_EXPOSURETIME, 3)->set_userset_lastvalue(0.03, 1);
		c.sim().clear_transcript();
		zelo_property *handling = c.view->get_work_property(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
		// INTERNAL TRIGGER HANDLING already holds 1, so setting it to 1 would change nothing. That
		// row goes from EXTERNAL to INTERNAL instead, and the halves must be sent again all the
		// same.
		if (r.handling != 1) {
			EXPECT_EQ(c.view->set_propertyvalue_trigger(handling, r.handling), 1);
		} else {
			// Another combination change in split view.
			c.prop(ZELO_IDPROP_TRIGGERSOURCE, EXTERNAL, { 1, 2, 3 });
			EXPECT_EQ(c.view->set_propertyvalue_trigger(c.view->get_work_property(ZELO_IDPROP_TRIGGERSOURCE),
								    INTERNAL),
				  1);
		}
		std::vector<std::string> wet;
		for (const std::string &text : once(c.sim().texts()))
			if (text.rfind("WET", 0) == 0)
				wet.push_back(text);
		EXPECT_EQ(wet, r.texts);
		EXPECT_EQ(t.individual_exposure_on, r.handling == 7 ? 1 : 0);
	}
}

TEST(tavotrigger, trigger_enable_by_dem_or_csc)
{
	// By DEM the burst count in DEN goes out before "DEM E", 0 for a start and the burst times for
	// a burst. If DEM is then refused, DEN gets its old 7 back. By CSC one letter carries both
	// answers: 'S' for always, 'B' for source 5 and 'O' for source 6.
	struct row {
		const char *name;
		bool dem;		// DEM and DEN; else CSC
		int property;
		double value;
		double source, enablesource, burst;
		char before;		// DEM's letter before
		bool refused;		// the camera refuses DEM / CSC
		int result;
		std::vector<std::string> texts;
	} rows[] = {
		{ "always", true, ZELO_IDPROP_TRIGGERENABLEACTIVE, 2, EXTERNAL, 5, 4, 'E', false, 1, { "DEM N" } },
		{ "start", true, ZELO_IDPROP_TRIGGERENABLEACTIVE, 4, EXTERNAL, 5, 4, 'N', false, 1, { "DEN 0", "DEM E" } },
		{ "burst", true, ZELO_IDPROP_TRIGGERENABLEACTIVE, 6, EXTERNAL, 5, 4, 'N', false, 1, { "DEN 4", "DEM E" } },
		{ "a refused DEM puts DEN back", true, ZELO_IDPROP_TRIGGERENABLEACTIVE, 4, EXTERNAL, 5, 4, 'N', true, -1,
		  { "DEN 0", "DEM E", "DEN 7" } },
		{ "burst times under burst", true, ZELO_IDPROP_TRIGGERENABLEBURSTTIMES, 9, EXTERNAL, 5, 6, 'E', false, 1,
		  { "DEN 9" } },
		{ "always by CSC", false, ZELO_IDPROP_TRIGGERENABLEACTIVE, 2, EXTERNAL, 5, 0, 0, false, 1, { "CSC S" } },
		{ "start from the optical input", false, ZELO_IDPROP_TRIGGERENABLEACTIVE, 4, EXTERNAL, 6, 0, 0, false, 1,
		  { "CSC O" } },
		{ "nothing under the internal trigger", false, ZELO_IDPROP_TRIGGERENABLEACTIVE, 4, INTERNAL, 6, 0, 0, false,
		  1, {} },
		{ "the source by CSC", false, ZELO_IDPROP_TRIGGERENABLESOURCE, 6, EXTERNAL, 5, 0, 0, false, 1, { "CSC O" } },
		{ "a refused CSC", false, ZELO_IDPROP_TRIGGERENABLESOURCE, 6, EXTERNAL, 5, 0, 0, true, -1, { "CSC O" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		if (r.dem) {
			trigcamera::letters(t.DEM, "NE", r.before);
			trigcamera::ranged(t.DEN, 0, 100, 7);
			c.sim().add_line(std::string("value DEM ") + r.before);
			c.sim().add_line("value DEN 7");
		} else {
			trigcamera::letters(t.CSC, "SBO", 'B');
			c.sim().add_line("value CSC B");
		}
		if (r.refused)
			c.sim().add_script(r.dem ? "DEM E" : "CSC O", "E1|E1|E1|E1|E1|E1");
		c.prop(ZELO_IDPROP_TRIGGERSOURCE, r.source, { 1, 2, 3 });
		// The property under test starts at 1, a value that no row asks for. In the burst times
		// rows it holds `burst` instead, because DEN is sent only while the active is 6.
		c.prop(ZELO_IDPROP_TRIGGERENABLEACTIVE, r.property == ZELO_IDPROP_TRIGGERENABLEACTIVE ? 1 : r.burst,
		       { 1, 2, 4, 6 });
		c.prop(ZELO_IDPROP_TRIGGERENABLESOURCE, r.enablesource, { 5, 6 });
		// A positive `burst` sets the burst times to 4, which is where "DEN 4" comes from. DEN
		// itself starts at 7, so the value put back after a refusal cannot be mistaken for either
		// 0 or 4.
		c.prop(ZELO_IDPROP_TRIGGERENABLEBURSTTIMES, r.burst > 0 ? 4 : 1, { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
		zelo_property *p = c.view->get_work_property(r.property);
		if (r.property == ZELO_IDPROP_TRIGGERENABLESOURCE)
			p->set_value(5);
		// Kept to prove that a refused letter leaves the property where it was. Under the internal
		// trigger it is the other way round: nothing is sent, but the new value is stored.
		const double before = p->get_value(0);
		c.sim().clear_transcript();
		const int result = c.view->set_propertyvalue_trigger(p, r.value);
		if (r.result < 0) {
			EXPECT_LT(result, 0);
			EXPECT_EQ(p->get_value(0), before);
		} else {
			EXPECT_EQ(result, r.result);
			EXPECT_EQ(p->get_value(0), r.value);
		}
		EXPECT_EQ(once(c.sim().texts()), r.texts);
	}
}

TEST(tavotrigger, internal_trigger_handling)
{
	struct row {
		const char *name;
		bool emulationhandling;
		double value;
		std::vector<std::string> texts;
		int emulation;
	} rows[] = {
		{ "emulated by software edges", true, 1, { "ESC I", "AMD E" }, 1 },
		{ "the camera's own", true, 2, { "AMD N" }, 0 },
		{ "a model that does not switch the emulation", false, 1, {}, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.internal_emulation_handling = r.emulationhandling;
		t.synccmd_cmdsoftedge = &SYNCCMD_SOFTEDGE;
		t.EMD.set_value('E');
		// Each row starts from the opposite state. To return to the camera's own trigger, the
		// emulation is on and AMD is at 'E'; otherwise AMD is at 'N'. The model that does not
		// switch the emulation still accepts the value and stores it without sending anything.
		if (r.value == 2) {
			t.AMD.set_value('E');
			c.view->set_internalemulation_mode(1);
		} else {
			t.AMD.set_value('N');
		}
		zelo_property *handling = c.prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING, r.value == 1 ? 2 : 1, { 1, 2 });
		c.sim().clear_transcript();
		EXPECT_EQ(c.view->set_propertyvalue_trigger(handling, r.value), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(c.view->get_internalemulation_mode(), r.emulation);
		EXPECT_EQ(handling->get_value(0), r.value);
	}
}

TEST(tavotrigger, a_started_pulse_generator_on_esc_reads_as_internal)
{
	// The camera answers AMD 'E' in all rows. It shows as INTERNAL only if the master pulse is
	// selected by ESC, PMD is 'S' and no trigger is routed through the generator. Any one of these
	// missing leaves the source at EXTERNAL.
	struct row {
		const char *name;
		bool onesc;		// the setups' flag bit
		char pmd;
		int routed;
		double shown;
	} rows[] = {
		{ "the pulse generator paces the camera", true, 'S', 0, INTERNAL },
		{ "an external trigger routed through it", true, 'S', 1, EXTERNAL },
		{ "a free-running generator", true, 'N', 0, EXTERNAL },
		{ "a model without it on ESC", false, 'S', 0, EXTERNAL },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		c.view->set_inquire_interval(0);
		c.sim().set_value("AMD", "E");
		// Assigned, not or-ed in as `pulsegenerator()` does, so the row without the bit is sure to
		// have it clear.
		t.optflags26 = r.onesc ? OPTFLAGS26_MASTERPULSE_BY_ESC : 0;
		trigcamera::letters(t.PMD, "NSB", r.pmd);
		t.pulse_generator_routed = r.routed;
		zelo_property *source = c.prop(ZELO_IDPROP_TRIGGERSOURCE, EXTERNAL, { 1, 2, 3 });
		EXPECT_EQ(c.view->inquire_propertyvalue_trigger(source), 1);
		EXPECT_EQ(source->get_value(0), r.shown);
	}
}

TEST(tavotrigger, global_exposure_offers_follow_the_models_kind)
{
	// Value 3 is offered by every kind. Kind 1 adds 4 and kind 2 adds 5.
	struct row {
		const char *name;
		int kind;
		std::vector<int> offered;
	} rows[] = {
		{ "delayed only", 0, { 3 } },
		{ "emulated", 1, { 3, 4 } },
		{ "global reset", 2, { 3, 5 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		trigcamera::letters(c.t().ATG, "FO", 'F');
		c.sim().set_value("ATG", "F");
		c.t().expo.globalexposure_kind = r.kind;
		// The offers are checked after a refresh run as the first one after opening, since the
		// argument sets the opening state.
		c.view->refresh(1);
		EXPECT_EQ(c.offers(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE), r.offered);
	}
}

TEST(tavotrigger, trigger_enable_shown_from_dem_or_csc)
{
	// Under DEM the letter decides first: 'N' shows always, whatever DEN holds. With 'E' a DEN of
	// 0 shows start and a count above 0 shows burst. Under CSC there is no burst to offer, and 'O'
	// shows source 6 only while the trigger is external.
	struct row {
		const char *name;
		bool dem;
		char letter;		// DEM's or CSC's
		int den;
		double source;
		std::vector<int> actives;
		double active, enablesource;	// shown (-1: not looked at)
	} rows[] = {
		{ "burst", true, 'E', 5, EXTERNAL, { 2, 4, 6 }, 6, -1 },
		{ "start", true, 'E', 0, EXTERNAL, { 2, 4, 6 }, 4, -1 },
		{ "always", true, 'N', 5, EXTERNAL, { 2, 4, 6 }, 2, -1 },
		{ "from the BNC input", false, 'B', 0, EXTERNAL, { 2, 4 }, 4, 5 },
		{ "from the optical input", false, 'O', 0, EXTERNAL, { 2, 4 }, 4, 6 },
		{ "always by CSC", false, 'S', 0, EXTERNAL, { 2, 4 }, 2, 5 },
		{ "the internal trigger keeps what was asked", false, 'O', 0, INTERNAL, { 2, 4 }, 4, 5 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		if (r.dem) {
			trigcamera::letters(t.DEM, "NE", r.letter);
			trigcamera::ranged(t.DEN, 0, 100, r.den);
		} else {
			trigcamera::letters(t.CSC, "SBO", r.letter);
		}
		c.prop(ZELO_IDPROP_TRIGGERSOURCE, r.source, { 1, 2, 3 });
		// Property, source code and AMD letter are set together, because the refresh is to see a
		// consistent trigger state. The code for external is 3, not the property's 2.
		t.set_triggersource(r.source == INTERNAL ? 1 : 3);
		t.AMD.set_value(r.source == INTERNAL ? 'N' : 'E');
		c.view->refresh(1);
		EXPECT_EQ(c.offers(ZELO_IDPROP_TRIGGERENABLEACTIVE), r.actives);
		EXPECT_EQ(c.value(ZELO_IDPROP_TRIGGERENABLEACTIVE), r.active);
		if (r.enablesource >= 0) {
			EXPECT_EQ(c.offers(ZELO_IDPROP_TRIGGERENABLESOURCE), std::vector<int>({ 5, 6 }));
			EXPECT_EQ(c.value(ZELO_IDPROP_TRIGGERENABLESOURCE), r.enablesource);
		} else {
			// The burst count starts at one even where DEN takes 0.
			EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_TRIGGERENABLEBURSTTIMES)->get_valuemin(), 1);
		}
	}
}

TEST(tavotrigger, internal_trigger_handling_offers)
{
	// The property is writable only when there is a choice. A model with individual exposure
	// offers 7 in sensor mode 14; in mode 1 the single value 1 is left and the property can only
	// be read.
	struct row {
		const char *name;
		bool emulationhandling, individual;
		int sensormode;
		std::vector<int> offered;
		bool writable;
		double shown;
	} rows[] = {
		{ "the emulation switch", true, false, 1, { 1, 2 }, true, 2 },
		{ "individual exposure in split view", false, true, 14, { 1, 7 }, true, 1 },
		{ "individual exposure outside it", false, true, 1, { 1 }, false, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.internal_emulation_handling = r.emulationhandling;
		t.individual_exposure_supported = r.individual;
		c.view->sensormode(r.sensormode);
		c.view->refresh(1);
		EXPECT_EQ(c.offers(ZELO_IDPROP_INTERNALTRIGGERHANDLING), r.offered);
		EXPECT_EQ((c.attribute(ZELO_IDPROP_INTERNALTRIGGERHANDLING) & ZPROP_ATTR_WRITABLE) != 0, r.writable);
		EXPECT_EQ(c.value(ZELO_IDPROP_INTERNALTRIGGERHANDLING), r.shown);
	}
}

TEST(tavotrigger, the_master_pulse_interval_is_counted_as_its_own_property_counts_it)
{
	// Both forms round up, but the microsecond form must ignore the error of the multiplication:
	// 0.0079 s gives 7900.000000000001 in doubles, and a plain ceiling would send 7901. A true
	// excess still counts, so 1000.1 us becomes 1001.
	struct row {
		const char *name;
		bool clockform;
		double interval;
		std::string pgi;
	} rows[] = {
		{ "clock counts rounded up", true, 0.0010004, "PGI 1001" },
		{ "whole microseconds stay whole", false, 0.0079, "PGI 7900" },	// 7900.000000000001 in doubles
		{ "a tenth of a microsecond more is one more", false, 0.0010001, "PGI 1001" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		trigcamera c;
		ASSERT_TRUE(c.owner);
		pulsegenerator(c, 'F');
		TAVO_COMMAND &t = c.t();
		if (!r.clockform) {
			// Without PGI2 the view falls back to PGI. Both go out under the name PGI, so the
			// expected text looks alike in the two forms.
			t.PGI2.set_support(0);
			trigcamera::ranged(t.PGI, 1, 10000000, 1);
		}
		t.EMD.set_value('E');
		c.view->get_work_property(ZELO_IDPROP_MASTERPULSEINTERVAL)->set_value(r.interval);
		EXPECT_EQ(c.view->set_propertyvalue_trigger(c.view->get_work_property(ZELO_IDPROP_TRIGGERSOURCE), MASTERPULSE),
			  1);
		// Only the PGI texts are collected, and exactly one is expected. An interval sent twice,
		// or first with another count, fails the test.
		std::vector<std::string> pgi;
		for (const std::string &text : c.sim().texts())
			if (text.rfind("PGI", 0) == 0)
				pgi.push_back(text);
		EXPECT_EQ(pgi, std::vector<std::string>({ r.pgi }));
	}
}
