// The TAVO view's sensor-mode group over the simulated camera: the letters a
// SENSOR MODE write sends per model branch, the tail that follows it and the
// write's answer, the companion properties, and the modes and values the
// refresh shows.
#include "tavoview.h"

#include <algorithm>

#include "fakedevice.h"
#include "property.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

enum {
	AREA = 1, LINE = 3, TDI = 4, PARTIALAREA = 6, MULTILINE = 8, PROGRESSIVE = 12, SPLITVIEW = 14,
	INTERNAL = 1, EXTERNAL = 2, SOFTWARE = 3, NORMAL = 1, START = 6,
};

// A view whose refresh and stored sensor mode the test reaches.
struct smview : tavotest::probeview
{
	void opened() { m_opening = 0; }
	void storedmode(int m) { m_storedsensormode = m; }
	void speed(int v) { readoutspeed_value = v; }
	uint32_t marks(int word) { return m_groupupdate[word & 1].load(); }
	void clearmarks() { m_groupupdate[0] = m_groupupdate[1] = 0; }
	void capabilities() { update_properties_sensormode(get_tavocmd(), 0, 1); }
	void values() { update_properties_sensormode(get_tavocmd(), 1, 0); }
};

// A camera of a model file bound to a view of the model table's model and
// version, opened, with the properties the group reads made writable.
struct smcamera : camera
{
	smview *view = nullptr;
	std::unique_ptr<viewtavo> owner;

	smcamera(const std::string &file, const char *model, const char *version,
		 const std::function<void(viewtavo &)> &prepare = nullptr)
		: camera(file)
	{
		view = new smview;
		owner = make(model, version, 0, prepare, view);
		EXPECT_TRUE(owner != nullptr);
		if (!owner)
			return;
		view->opened();
		prop(ZELO_IDPROP_SENSORMODE, AREA, { 1, 3, 4, 6, 8, 10, 12, 14, 16 });
		prop(ZELO_IDPROP_TRIGGERSOURCE, INTERNAL, { 1, 2, 3, 4 });
		prop(ZELO_IDPROP_TRIGGERMODE, NORMAL, { 1, 6 });
		prop(ZELO_IDPROP_TRIGGERACTIVE, 1, { 1, 2, 3 });
		sim().clear_transcript();
		grabber->calls.clear();
		view->clearmarks();
	}

	TAVO_COMMAND &t() { return view->get_tavocmd(); }

	zelo_property *prop(int id, double value, std::vector<int> values = { 1, 2 })
	{
		return tavotest::offer_modes(*view, id, value, values);
	}
	zelo_property *rangeprop(int id, double value, double lo, double hi)
	{
		zelo_property *p = view->get_work_property(id);
		EXPECT_TRUE(p != nullptr) << std::hex << id;
		if (p == nullptr)
			return nullptr;
		p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
		p->support_range(lo, hi, 1);
		p->set_value(value);
		p->set_userset_lastvalue(value, 1);
		return p;
	}
	int set(int id, double value, int idbits = 0)
	{
		return view->set_propertyvalue_sensormode(view->get_work_property(id), id | idbits, value);
	}
	static void letters(cmd_char &c, const char *offered, char holds)
	{
		c.reset_support();
		c.support(offered);
		c.set_value(holds);
	}
	std::vector<int> offers(int id)
	{
		const zelo_property *p = view->get_work_property(id);
		return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
	}
	std::vector<std::string> fires()
	{
		std::vector<std::string> out;
		for (const std::string &s : grabber->calls)
			if (s.rfind("fire", 0) == 0)
				out.push_back(s);
		return out;
	}
};

// The K50289-504 (model 80).
struct partialcamera : smcamera
{
	partialcamera() : smcamera("K50289-504", "K50289-504", "1.00")
	{
		if (!owner)
			return;
		// The letters the camera holds after the bring-up.
		t().AMD.set_value('N');
		t().SMD.set_value('N');
		t().SPX.set_value(1);
	}
};

// A K4199-95-12NR: the generic branch.
struct genericcamera : smcamera
{
	genericcamera() : smcamera("K4199-95-12NR", "K4199-95-12NR", "1.20")
	{
		sim().set_baud(9600);
		sim().set_value("TMD", "I");
	}
};

} // namespace

/*
 * The entry.
 */

TEST(tavosensormode, entry_checks_and_stores_before_any_branch)
{
	struct row {
		const char *name;
		int id;
		double value;
		int result;
		double stored;
	} rows[] = {
		{ "the present mode", ZELO_IDPROP_SENSORMODE, AREA, 1, AREA },
		{ "a mode not offered", ZELO_IDPROP_SENSORMODE, 2, (int)ZELOERR_INVALIDPARAM, AREA },
		{ "framing height is kept, not sent", ZELO_IDPROP_SENSORMODEFRAMINGHEIGHT, 20, (int)ZELOERR_NOTSUPPORT,
		  20 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		genericcamera c;
		ASSERT_TRUE(c.owner);
		c.rangeprop(ZELO_IDPROP_SENSORMODEFRAMINGHEIGHT, 10, 1, 100);
		EXPECT_EQ(c.set(r.id, r.value), r.result);
		EXPECT_EQ(c.view->get_work_property(r.id)->get_value(0), r.stored);
		EXPECT_TRUE(c.sim().texts().empty()) << ::testing::PrintToString(c.sim().texts());
	}
}

/*
 * Branch of models 80-84.
 */

TEST(tavosensormode, partial_area_model_letters_and_line_interval_minimum)
{
	struct row {
		const char *name;
		int from, mode;
		const char *refused;	// a text the camera refuses (null: none)
		const char *smd;	// SMD's letters
		std::vector<std::string> texts;
		int hlnmin;
		bool ok;
	} rows[] = {
		{ "TDI", AREA, TDI, nullptr, "SNA", { "AMD T", "SMD S", "SPX 1" }, 575, true },
		{ "TDI, SMD without S", AREA, TDI, nullptr, "NA", { "AMD T" }, 575, true },
		{ "partial area", AREA, PARTIALAREA, nullptr, "SNA", { "SMD A" }, 575, true },
		// LINE's SMD 'B' is a letter this model's SMD lacks: refused
		// before the camera, the minimum still the line's.
		{ "line", AREA, LINE, nullptr, "SNA", { "AMD T" }, 1200, false },
		{ "area from TDI", TDI, AREA, nullptr, "SNA", { "AMD N", "SMD N" }, 575, true },
		{ "a refused AMD still re-registers HLN", AREA, TDI, "AMD T", "SNA",
		  { "AMD T", "AMD T", "AMD T" }, 575, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		partialcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		smcamera::letters(t.SMD, r.smd, 'N');
		if (r.from == TDI) {
			t.AMD.set_value('T');
			t.SMD.set_value('S');
			c.sim().set_value("AMD", "T");
			c.sim().set_value("SMD", "S");
		}
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(r.from);
		t.HLN.support_range(100, 65535, 1, 100);
		if (r.refused != nullptr)
			c.sim().add_script(r.refused, "E1|E1|E1|E1|E1|E1|E1|E1");
		const int result = c.set(ZELO_IDPROP_SENSORMODE, r.mode);
		EXPECT_EQ(result >= 0, r.ok) << result;
		EXPECT_EQ(c.sim().texts(), r.texts);
		int32_t lo = 0, hi = 0, step = 0;
		ASSERT_TRUE(t.HLN.get_support_range(lo, hi, step));
		EXPECT_EQ(lo, r.hlnmin);
		EXPECT_EQ(t.HLN.get_valuedefault(), r.hlnmin);
		EXPECT_EQ(hi, 65535);
	}
}

/*
 * The generic branch.
 */

TEST(tavosensormode, generic_model_letters)
{
	struct row {
		const char *name;
		const char *amd_offers;
		char amd;
		int source;
		int mode;
		std::vector<std::string> texts;
	} rows[] = {
		{ "area, internal, AMD without N", "ET", 'T', INTERNAL, AREA, { "AMD E" } },
		{ "area, internal", "NET", 'T', INTERNAL, AREA, { "AMD N" } },
		{ "area, external, AMD without E", "NT", 'T', EXTERNAL, AREA, { "AMD N" } },
		{ "TDI, external", "NET", 'N', EXTERNAL, TDI, { "AMD T", "TMD E" } },
		{ "TDI, internal", "NET", 'N', INTERNAL, TDI, { "AMD T", "TMD I" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		genericcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		smcamera::letters(t.AMD, r.amd_offers, r.amd);
		smcamera::letters(t.TMD, "EIS", 'X');
		c.prop(ZELO_IDPROP_TRIGGERSOURCE, r.source, { 1, 2, 3 });
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(r.mode == AREA ? TDI : AREA);
		c.set(ZELO_IDPROP_SENSORMODE, r.mode);
		EXPECT_EQ(c.sim().texts(), r.texts);
	}
}

TEST(tavosensormode, multi_line_sends_no_AMD_and_leaves_the_pattern_pending)
{
	genericcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.SPX.support_mode(1, 2, 4, 0);
	t.SPX.set_value(2);
	smcamera::letters(t.SMD, "NSM", 'N');
	c.prop(ZELO_IDPROP_BINNING, 2, { 1, 2, 4 });
	c.rangeprop(ZELO_IDPROP_NUMBEROFMULTILINE, 3, 1, 8);
	c.rangeprop(ZELO_IDPROP_SUBARRAYVSIZE, 1024, 1, 2048);
	EXPECT_GE(c.set(ZELO_IDPROP_SENSORMODE, MULTILINE), 0);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "SPX 1", "SMD M" }));
	EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_BINNING)->get_value(0), 1);
	EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_SUBARRAYVSIZE)->get_value(0), 3);
	EXPECT_TRUE(t.MBS.is_pending());
}

TEST(tavosensormode, leaving_TDI_flushes_through_the_interface_trigger)
{
	struct row {
		const char *name;
		char esc;
		std::vector<std::string> texts;
	} rows[] = {
		{ "connector switched and back", 'E', { "ESC I", "AMD N", "ESC E" } },
		{ "connector already at I", 'I', { "AMD N" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		genericcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.set_tdi_exit_trigger_flush(1);
		smcamera::letters(t.AMD, "NET", 'T');
		smcamera::letters(t.TMD, "EI", 'E');
		smcamera::letters(t.ESC, "IEB", r.esc);
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(TDI);
		c.clock.sleeps.clear();
		EXPECT_EQ(c.set(ZELO_IDPROP_SENSORMODE, AREA), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(c.fires(), std::vector<std::string>({ "fire 134217729", "fire 134217729" }));
		EXPECT_EQ(c.clock.sleeps, std::vector<int>({ 100, 100 }));
	}
}

TEST(tavosensormode, an_earlier_refusal_is_the_answer_after_the_whole_sequence)
{
	// The flush's ESC I is refused; AMD and the connector's return still
	// go out and succeed, and the write answers the refusal.
	genericcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.set_tdi_exit_trigger_flush(1);
	smcamera::letters(t.AMD, "NET", 'T');
	smcamera::letters(t.TMD, "EI", 'E');
	smcamera::letters(t.ESC, "IEB", 'E');
	c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(TDI);
	c.sim().add_script("ESC I", "E1|E1|E1|E1|E1|E1|E1|E1");
	const int result = c.set(ZELO_IDPROP_SENSORMODE, AREA);
	EXPECT_LT(result, 0);
	const std::vector<std::string> texts = c.sim().texts();
	ASSERT_FALSE(texts.empty());
	EXPECT_EQ(texts.back(), "AMD N") << ::testing::PrintToString(texts);
	EXPECT_EQ(t.AMD.get_value(), 'N');
	// The property keeps the new mode.
	EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->get_value(0), AREA);
}

// The K30910-22C of 3.2 (model 99) on its own model file, switched from
// AREA to the light sheet with the internal source: AMD 'L', then LSM 'I'.
// When the camera refuses LSM the sequence is not rolled back: AMD stays
// 'L' in the camera and the view, the property keeps the new mode, the
// write answers the refusal, and the follow-up that re-fits the line
// timing (OPH) is skipped. Taken, OPH follows the two letters.
TEST(tavosensormode, a_refused_light_sheet_letter_leaves_the_acquisition_letter_switched)
{
	const struct {
		const char *name;
		const char *refused;
	} rows[] = {
		{ "taken", nullptr },
		{ "LSM refused", "LSM I" },
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		smcamera c("K30910-22C-32", "K30910-22C", "3.2");
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		ASSERT_EQ(t.cameramodel, 99);
		ASSERT_TRUE(t.LSM.is_support('I'));
		// The area mode, the light-sheet letter last left at external.
		t.AMD.set_value('N');
		c.sim().set_value("AMD", "N");
		t.LSM.set_value('E');
		c.sim().set_value("LSM", "E");
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(AREA);
		if (r.refused != nullptr)
			c.sim().add_script(r.refused, "E1|E1|E1|E1|E1|E1|E1|E1");
		const int result = c.set(ZELO_IDPROP_SENSORMODE, 12);
		const std::vector<std::string> texts = c.sim().texts();
		const auto amd = std::find(texts.begin(), texts.end(), "AMD L");
		ASSERT_NE(amd, texts.end()) << ::testing::PrintToString(texts);
		const auto lsm = std::find(amd, texts.end(), "LSM I");
		ASSERT_NE(lsm, texts.end()) << ::testing::PrintToString(texts);
		EXPECT_EQ(c.sim().get_value("AMD"), "L");
		EXPECT_EQ(t.AMD.get_value(), 'L');
		EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->get_value(0), 12);
		bool undone = false, oph = false;
		for (auto it = lsm; it != texts.end(); ++it) {
			undone |= it->compare(0, 4, "AMD ") == 0;
			oph |= it->compare(0, 4, "OPH ") == 0;
		}
		EXPECT_FALSE(undone) << ::testing::PrintToString(texts);
		if (r.refused != nullptr) {
			EXPECT_LT(result, 0);
			EXPECT_EQ(c.sim().get_value("LSM"), "E");
			EXPECT_FALSE(oph) << ::testing::PrintToString(texts);
		} else {
			EXPECT_EQ(c.sim().get_value("LSM"), "I");
			EXPECT_EQ(t.LSM.get_value(), 'I');
			EXPECT_TRUE(oph) << ::testing::PrintToString(texts);
		}
	}
}

/*
 * The table-driven branches.
 */

namespace {

// A K17816 (model 115) on a simulated camera that takes the letters the
// test gives its commands.
struct k17816camera : smcamera
{
	k17816camera() : smcamera("K30910-22C-278", "K17816-20", "4.05")
	{
		if (!owner)
			return;
		TAVO_COMMAND &c = t();
		letters(c.AMD, "NESWLD", 'N');
		letters(c.EMD, "ELS", 'E');
		letters(c.ESC, "IB", 'B');
		letters(c.LSM, "EI", 'I');
		letters(c.WMD, "IES", 'I');
		for (const char *mne : { "AMD", "EMD", "ESC", "LSM", "WMD" })
			sim().set_value(mne, "X");
	}
};

} // namespace

TEST(tavosensormode, table_driven_model_takes_the_slot_letters)
{
	k17816camera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	ASSERT_EQ(t.cameramodel, 115);
	t.synccmd_splitview_softstart = &SYNCCMD_SPLITVIEW_SOFTSTART;
	c.prop(ZELO_IDPROP_TRIGGERSOURCE, SOFTWARE, { 1, 2, 3, 4 });
	c.prop(ZELO_IDPROP_TRIGGERMODE, START, { 1, 6 });
	c.set(ZELO_IDPROP_SENSORMODE, SPLITVIEW);
	const std::vector<std::string> texts = c.sim().texts();
	ASSERT_GE(texts.size(), 3u) << ::testing::PrintToString(texts);
	// AMD and WMD from the record, ESC the software input; EMD and LSM
	// (no letter in the record) stay.
	EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
		  std::vector<std::string>({ "AMD W", "ESC I", "WMD S" }));
	EXPECT_EQ(t.triggersource, 4);
	EXPECT_EQ(c.view->marks(0) & 0x201080b, 0x201080bu);
}

TEST(tavosensormode, a_mode_without_letters_is_refused_before_anything_is_sent)
{
	struct row {
		const char *name;
		int mode;
		bool emptyslot;
	} rows[] = {
		{ "no row for the mode", MULTILINE, false },
		{ "the chosen slot is empty", SPLITVIEW, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		k17816camera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.synccmd_splitview_internal = r.emptyslot ? nullptr : &SYNCCMD_SPLITVIEW_INTERNAL;
		EXPECT_EQ(c.set(ZELO_IDPROP_SENSORMODE, r.mode), (int)ZELOERR_NOTSUPPORT);
		EXPECT_TRUE(c.sim().texts().empty()) << ::testing::PrintToString(c.sim().texts());
		EXPECT_EQ(c.view->marks(0), 0u);
		EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->get_value(0), AREA);
	}
}

TEST(tavosensormode, single_snap_model_without_a_slot_is_refused)
{
	// The K30910-22C of 2.78 with software triggers made as single snaps:
	// an external START split view has neither the shifted-ROI burst nor
	// the split-view start slot.
	smcamera c("K30910-22C-278", "K30910-22C", "2.78");
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	ASSERT_EQ(t.cameramodel, 99);
	t.optflags16 |= OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL;
	smcamera::letters(t.AMD, "NESLW", 'N');
	t.synccmd_shiftroi_extburst = nullptr;
	t.synccmd_splitview_extstart = nullptr;
	c.prop(ZELO_IDPROP_TRIGGERSOURCE, EXTERNAL, { 1, 2, 3 });
	c.prop(ZELO_IDPROP_TRIGGERMODE, START, { 1, 6 });
	EXPECT_EQ(c.set(ZELO_IDPROP_SENSORMODE, SPLITVIEW), (int)ZELOERR_NOTSUPPORT);
	EXPECT_TRUE(c.sim().texts().empty()) << ::testing::PrintToString(c.sim().texts());
	// With the start slot the same write goes out.
	t.synccmd_splitview_extstart = &SYNCCMD_SPLITVIEW_EXTSTART;
	c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(AREA);
	c.set(ZELO_IDPROP_SENSORMODE, SPLITVIEW);
	ASSERT_FALSE(c.sim().texts().empty());
	EXPECT_EQ(c.sim().texts().front(), "AMD W");
}

/*
 * The tail.
 */

TEST(tavosensormode, trigger_times_move_between_their_two_commands)
{
	struct row {
		const char *name;
		int from, to;
		// The count goes back to the old mode's command; the new one's
		// value is shown and the trigger group then sends the count its
		// combination asks (1 under the internal trigger).
		std::vector<std::string> texts;
		double shown;
	} rows[] = {
		{ "area to TDI", AREA, TDI, { "ATN 5", "TDN 1" }, 7 },
		{ "TDI to area", TDI, AREA, { "TDN 5", "ATN 1" }, 3 },
		{ "TDI to TDI extended", TDI, 10, {}, 5 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		genericcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		smcamera::letters(t.AMD, "NETX", r.from == AREA ? 'N' : 'T');
		smcamera::letters(t.TMD, "EI", 'I');
		t.ATN.support_range(1, 100, 1, 1);
		t.ATN.set_value(3);
		t.TDN.support_range(1, 100, 1, 1);
		t.TDN.set_value(7);
		c.sim().set_value("ATN", "3");
		c.sim().set_value("TDN", "7");
		c.prop(ZELO_IDPROP_TRIGGERTIMES, 5, { 1, 3, 5, 7 });
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(r.from);
		c.set(ZELO_IDPROP_SENSORMODE, r.to);
		std::vector<std::string> times;
		for (const std::string &s : c.sim().texts())
			if (s.rfind("ATN", 0) == 0 || s.rfind("TDN", 0) == 0)
				times.push_back(s);
		EXPECT_EQ(times, r.texts);
		EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_TRIGGERTIMES)->get_value(0), r.shown);
	}
}

/*
 * The companion properties.
 */

TEST(tavosensormode, line_bundle_height_is_clamped_into_the_device_buffer)
{
	struct row {
		const char *name;
		const char *act;
		int value;
		std::vector<std::string> texts;
	} rows[] = {
		{ "device buffer: SVW's maximum", "SIM", 5000, { "SVW 4096" } },
		{ "device buffer: SVW's minimum", "SIM", 0, { "SVW 1" } },
		{ "no device buffer: nothing sent", "SI", 5000, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		partialcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		smcamera::letters(t.ACT, r.act, 'S');
		t.SVW.support_range(1, 4096, 1, 128);
		t.SVW.set_value(128);
		c.rangeprop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 128, 0, 65536);
		EXPECT_GE(c.set(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, r.value), 0);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(t.smode.line_bundle_height, r.value);
		EXPECT_EQ(c.view->marks(0) & 0x30400, 0x30400u);
	}
}

// A K1369-13 whose second contrast gain was left at the bring-up (the EM
// amplifier was in effect): the switch to the normal CCD amplifier sends
// its default, once.
TEST(tavosensormode, normal_ccd_mode_sends_the_second_contrast_gains_default_once)
{
	smcamera c("K1369-13-20", "K1369-13", "2.0");
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	ASSERT_TRUE(t.CEG2.is_readable());
	smcamera::letters(t.ASL, "GN", 'G');
	c.sim().set_value("ASL", "G");
	t.CEG2.add_textbits(COMMAND_TEXT_VIEWMARK);
	c.prop(ZELO_IDPROP_CCDMODE, 2, { 1, 2 });
	EXPECT_GE(c.set(ZELO_IDPROP_CCDMODE, 1), 0);
	// CEG 1: the second gain's default (its text is the plain gain's).
	EXPECT_EQ((std::vector<std::string>{ "ASL N", "CEG 1" }), c.sim().texts());
	EXPECT_EQ(0u, t.CEG2.get_textbits() & COMMAND_TEXT_VIEWMARK);

	c.sim().clear_transcript();
	EXPECT_GE(c.set(ZELO_IDPROP_CCDMODE, 2), 0);
	EXPECT_GE(c.set(ZELO_IDPROP_CCDMODE, 1), 0);
	EXPECT_EQ((std::vector<std::string>{ "ASL G", "ASL N" }), c.sim().texts());
}

TEST(tavosensormode, cmos_non_destructive_switches_the_acquisition_mode_first)
{
	struct row {
		const char *name;
		int viaamd;
		int value;
		std::vector<std::string> texts;	// then the exposure: the range's least, or the user's
	} rows[] = {
		{ "through AMD", 1, 2, { "AMD N", "SMD D", "SHE F", "AET" } },
		{ "SMD alone", 0, 2, { "SMD D", "SHE F", "AET" } },
		{ "back to normal", 1, 1, { "SMD N", "SHE O", "AET" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		genericcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.smode.cmosmode_via_amd = r.viaamd;
		smcamera::letters(t.AMD, "NE", 'E');
		smcamera::letters(t.SMD, "ND", r.value == 2 ? 'N' : 'D');
		smcamera::letters(t.SHE_char, "OF", r.value == 2 ? 'O' : 'F');
		t.AET.support_range(0.000001, 10, 0.000001);
		c.sim().set_value("SHE", "O");
		c.sim().set_value("AET", "0.01");
		c.prop(ZELO_IDPROP_CMOSMODE, r.value == 2 ? 1 : 2, { 1, 2 });
		c.rangeprop(ZELO_IDPROP_EXPOSURETIME, 0.05, 0.001, 10);
		c.set(ZELO_IDPROP_CMOSMODE, r.value);
		std::vector<std::string> texts = c.sim().texts();
		ASSERT_FALSE(texts.empty());
		// The exposure's text is the command's own form; its number is checked.
		EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.end() - 1),
			  std::vector<std::string>(r.texts.begin(), r.texts.end() - 1));
		EXPECT_EQ(texts.back().substr(0, 4), "AET ");
	}
}

/*
 * The refresh.
 */

namespace {

void clear_slots(TAVO_COMMAND &t)
{
	for (const TAVOCMD_SYNCSLOT &slot : tavocmd_syncslots)
		t.*(slot.member) = nullptr;
}

} // namespace

TEST(tavosensormode, offered_modes_follow_the_filled_slots)
{
	struct row {
		const char *name;
		const char *amd;
		bool splitslot, areaslot, tdislot;
		bool normal_as_split;
		std::vector<int> offered;
		bool writable;
	} rows[] = {
		{ "split view and area", "NW", true, true, false, false, { 1, 14 }, true },
		{ "split view, AMD without N", "W", true, true, false, false, { 14 }, false },
		{ "normal reads out as split view", "NW", true, true, false, true, { 1 }, false },
		{ "area and TDI", "NT", false, true, true, false, { 1, 4 }, true },
		{ "area alone", "N", false, true, false, false, { 1 }, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		genericcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		clear_slots(t);
		smcamera::letters(t.AMD, r.amd, r.amd[0]);
		smcamera::letters(t.SMD, "NS", 'N');
		if (r.splitslot)
			t.synccmd_splitview_internal = &SYNCCMD_SPLITVIEW_INTERNAL;
		if (r.areaslot)
			t.synccmd_internal = &SYNCCMD_INTERNAL;
		if (r.tdislot)
			t.synccmd_tdiinternal = &SYNCCMD_TDIINTERNAL_NOTMD;
		if (r.normal_as_split)
			t.splitviewflags |= SPLITVIEWFLAGS_NORMAL_AS_SPLIT;
		c.view->capabilities();
		EXPECT_EQ(c.offers(ZELO_IDPROP_SENSORMODE), r.offered);
		const uint32_t attr = c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->get_attribute();
		EXPECT_NE(attr & ZPROP_ATTR_READABLE, 0u);
		EXPECT_EQ((attr & ZPROP_ATTR_WRITABLE) != 0, r.writable);
	}
}

TEST(tavosensormode, line_bundle_default_lands_on_the_step)
{
	partialcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.linesensor_params[0] = 1;
	t.linesensor_params[1] = 65536;
	t.linesensor_params[2] = 64;
	t.linesensor_params[3] = 1000;
	zelo_property *bundle = c.view->get_work_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	ASSERT_NE(bundle, nullptr);
	c.view->capabilities();
	EXPECT_EQ(bundle->get_valuedefault(), 1024);
	EXPECT_EQ(bundle->get_valuemin(), 1);
	EXPECT_EQ(bundle->get_valuestep(), 64);
	EXPECT_EQ(t.smode.line_bundle_height, 1024);
}

TEST(tavosensormode, letters_read_back_as_mode_and_readout_unit)
{
	struct row {
		const char *name;
		bool partial;	// the K50289-504 (model 80), else a generic model
		char amd, smd, tmd;
		int mode, unit;
	} rows[] = {
		{ "model 80, TDI", true, 'T', 'N', 'I', TDI, 3 },
		{ "model 80, partial area", true, 'N', 'A', 'I', PARTIALAREA, 2 },
		{ "model 80, area", true, 'N', 'N', 'I', AREA, 2 },
		{ "generic, TDI extended", false, 'X', 'N', 'I', 10, 3 },
		{ "generic, split view", false, 'W', 'N', 'I', SPLITVIEW, 2 },
		{ "generic, multi-line", false, 'N', 'M', 'I', MULTILINE, 2 },
		{ "generic, progressive", false, 'L', 'N', 'I', PROGRESSIVE, 2 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		std::unique_ptr<smcamera> c(r.partial ? (smcamera *)new partialcamera : new genericcamera);
		ASSERT_TRUE(c->owner);
		TAVO_COMMAND &t = c->t();
		smcamera::letters(t.AMD, "NTXWL", r.amd);
		smcamera::letters(t.SMD, "NSAM", r.smd);
		smcamera::letters(t.TMD, "EI", r.tmd);
		c->prop(ZELO_IDPROP_READOUTUNIT, 0, { 2, 3 });
		c->view->values();
		EXPECT_EQ(c->view->get_work_property(ZELO_IDPROP_SENSORMODE)->get_value(0), r.mode);
		EXPECT_EQ(c->view->get_work_property(ZELO_IDPROP_READOUTUNIT)->get_value(0), r.unit);
	}
}

/*
 * The split view's readout directions.
 */

namespace {

// The K30910-22C of 2.78 (model 99) in split view, its per-view copies made.
struct twoviewcamera : smcamera
{
	twoviewcamera() : smcamera("K30910-22C-278", "K30910-22C", "2.78")
	{
		if (!owner)
			return;
		view->on_init_multiprop();
		letters(t().AMD, "NESLW", 'W');
		letters(t().FRD, "FB", 'F');
		letters(t().WRD, "FBDC", 'F');
		prop(ZELO_IDPROP_READOUTDIRECTION, 1, { 1, 2 });
		for (int k = 0; k < 4; k++) {
			zelo_property *copy = view->get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, k);
			if (copy == nullptr)
				continue;
			copy->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
			const int offered[2] = { 1, 2 };
			copy->support_modearray(offered, 2);
			copy->set_value(1);
		}
		sim().clear_transcript();
	}
	zelo_property *copy(int k) { return view->get_viewcopy(ZELO_IDPROP_READOUTDIRECTION, k); }
};

} // namespace

TEST(tavosensormode, one_views_direction_becomes_the_split_letter)
{
	twoviewcamera c;
	ASSERT_TRUE(c.owner);
	ASSERT_EQ(c.view->count_viewcopies(ZELO_IDPROP_READOUTDIRECTION), 4);
	EXPECT_EQ(c.set(ZELO_IDPROP_READOUTDIRECTION, 2, 2 << 24), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "WRD C" }));
	EXPECT_EQ(c.copy(1)->get_value(0), 1);
	EXPECT_TRUE(c.copy(1)->is_multiprop_viewindependent());
	// View 2's own copy holds the write; view 1's keeps FORWARD.
	EXPECT_EQ(c.copy(3)->get_value(0), 2);
	EXPECT_EQ(c.copy(2)->get_value(0), 1);
}

TEST(tavosensormode, a_refused_split_letter_puts_every_copy_back)
{
	twoviewcamera c;
	ASSERT_TRUE(c.owner);
	c.sim().add_script("WRD B", "E1|E1|E1|E1|E1|E1|E1|E1");
	EXPECT_LT(c.set(ZELO_IDPROP_READOUTDIRECTION, 2), 0);
	for (int k = 0; k < 4; k++)
		EXPECT_EQ(c.copy(k)->get_value(0), 1) << k;
	EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_READOUTDIRECTION)->get_value(0), 1);
}

/*
 * The re-fits after a change.
 */

TEST(tavosensormode, split_view_sends_each_views_offset)
{
	// Model 99: the vertical window of the two views is copy 2's and copy
	// 3's offsets with copy 1's height.
	twoviewcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	smcamera::letters(t.AMD, "NESLW", 'N');
	smcamera::letters(t.WMD, "IELRU", 'I');
	c.prop(ZELO_IDPROP_NUMBEROFVIEW, 2, { 1, 2 });
	const struct {
		int id, copy;
		double value;
	} window[] = {
		{ ZELO_IDPROP_SUBARRAYVPOS, 2, 16 }, { ZELO_IDPROP_SUBARRAYVPOS, 3, 32 },
		{ ZELO_IDPROP_SUBARRAYVSIZE, 1, 256 },
	};
	for (const auto &w : window) {
		zelo_property *p = c.view->get_viewcopy(w.id, w.copy);
		ASSERT_NE(p, nullptr);
		p->set_value(w.value);
		p->set_userset_lastvalue(w.value, 1);
		p->set_valuedefault(1);
	}
	c.set(ZELO_IDPROP_SENSORMODE, SPLITVIEW);
	std::vector<std::string> sdv;
	for (const std::string &s : c.sim().texts())
		if (s.rfind("SDV", 0) == 0)
			sdv.push_back(s);
	EXPECT_EQ(sdv, std::vector<std::string>({ "SDV 16,32,256" })) << ::testing::PrintToString(c.sim().texts());
}

TEST(tavosensormode, model_102_drops_a_window_past_the_sensor)
{
	struct row {
		const char *name;
		int hsize;
		double mode;
		bool smd;	// SMD 'N' sent
	} rows[] = {
		{ "window within the sensor", 1024, 2, false },
		{ "window past the sensor width", 4096, 1, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		smcamera c("K30910-22C-278", "K30910-22C-63", "2.78");
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		ASSERT_EQ(t.cameramodel, 102);
		smcamera::letters(t.AMD, "NES", 'E');
		smcamera::letters(t.SMD, "NSW", 'W');
		c.sim().set_value("SMD", "W");
		c.prop(ZELO_IDPROP_SUBARRAYMODE, 2, { 1, 2 });
		c.prop(ZELO_IDPROP_BINNING, 1, { 1, 2 });
		c.rangeprop(ZELO_IDPROP_SUBARRAYHPOS, 0, 0, 8192);
		c.rangeprop(ZELO_IDPROP_SUBARRAYHSIZE, r.hsize, 1, 8192);
		c.rangeprop(ZELO_IDPROP_SUBARRAYVPOS, 0, 0, 2048);
		c.rangeprop(ZELO_IDPROP_SUBARRAYVSIZE, 512, 1, 2048);
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(PROGRESSIVE);
		c.set(ZELO_IDPROP_SENSORMODE, AREA);
		const std::vector<std::string> texts = c.sim().texts();
		EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_SUBARRAYMODE)->get_value(0), r.mode)
			<< t.sensorwidth << ::testing::PrintToString(texts);
		EXPECT_EQ(std::count(texts.begin(), texts.end(), "SMD N") == 1, r.smd) << ::testing::PrintToString(texts);
	}
}

TEST(tavosensormode, tdi_stage_waits_for_a_line_mode_where_it_is_deferred)
{
	struct row {
		const char *name;
		int deferred;
		int mode;
		std::vector<std::string> texts;
	} rows[] = {
		{ "deferred, in area", 1, AREA, {} },
		{ "deferred, in TDI", 1, TDI, { "LVW 64" } },
		{ "sent at once", 0, AREA, { "LVW 64" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		partialcamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.smode.tdi_stage_deferred = r.deferred;
		t.LVW.support_range(1, 128, 1, 128);
		t.LVW.set_value(128);
		c.sim().set_value("LVW", "128");
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(r.mode);
		c.rangeprop(ZELO_IDPROP_SENSORMODETDISTAGE, 128, 1, 128);
		EXPECT_EQ(c.set(ZELO_IDPROP_SENSORMODETDISTAGE, 64), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
	}
}

/*
 * Branches of the slit and line models, of the TDI cameras whose trigger
 * input is switched by ESC alone, and of the K30910-22C of variant 63.
 */

namespace {

// The texts of `texts` whose command is one of `names`, in their order.
std::vector<std::string> only(const std::vector<std::string> &texts, std::initializer_list<const char *> names)
{
	std::vector<std::string> out;
	for (const std::string &s : texts)
		for (const char *n : names)
			if (s.rfind(std::string(n) + " ", 0) == 0)
				out.push_back(s);
	return out;
}

// Detects the camera's view and opens it on `device` with its default
// settings, shown by a refresh. The caller wraps it in
// ASSERT_NO_FATAL_FAILURE.
void open_with_defaults(camera &c, fakedevice &device, std::unique_ptr<viewtavo> &view)
{
	view = c.detect();
	ASSERT_TRUE(view);
	ASSERT_EQ(view->open(&device), 1);
	view->setup_default_propertyvalues();
	view->update_properties();
}

// The camera's external and software letters of ESC.
struct escletters
{
	char ext, soft;
};

// Offers ESC the camera's external and software letters and a third one,
// which ESC holds: `spare`, or `second` where `spare` is one of the two.
escletters offer_esc(smcamera &c, char spare, char second)
{
	const char ext = c.view->get_esc_letter(1), soft = c.view->get_esc_letter(0);
	const char other = ext != spare && soft != spare ? spare : second;
	std::string escs = { ext, soft, other };
	smcamera::letters(c.t().ESC, escs.c_str(), other);
	return { ext, soft };
}

// The trigger's source, mode and activation, each among the values its
// branch tells apart.
void offer_trigger(smcamera &c, int source, int trigmode, int active)
{
	c.prop(ZELO_IDPROP_TRIGGERSOURCE, source, { 1, 2, 3 });
	c.prop(ZELO_IDPROP_TRIGGERMODE, trigmode, { 1, 6 });
	c.prop(ZELO_IDPROP_TRIGGERACTIVE, active, { 1, 2, 3 });
}

// Expects the first of the camera's texts whose command is one of `names`
// to be `texts`, where "ESC E" and "ESC S" stand for the camera's external
// and software letters: the branch's letters come first, the tail may send
// the mode-dependent ones again after them. The caller wraps it in
// ASSERT_NO_FATAL_FAILURE.
void expect_first_letters(smcamera &c, const std::vector<std::string> &texts, escletters esc,
			  std::initializer_list<const char *> names)
{
	std::vector<std::string> expected;
	for (std::string s : texts) {
		if (s == "ESC E")
			s = std::string("ESC ") + esc.ext;
		else if (s == "ESC S")
			s = std::string("ESC ") + esc.soft;
		expected.push_back(s);
	}
	std::vector<std::string> sent = only(c.sim().texts(), names);
	ASSERT_GE(sent.size(), expected.size()) << ::testing::PrintToString(c.sim().texts());
	sent.resize(expected.size());
	EXPECT_EQ(expected, sent) << ::testing::PrintToString(c.sim().texts());
}

} // namespace

// Models 89 and 90 read a slit or a line by SMD alone: 'B' in the one mode
// that is theirs (LINE for the K50289-401 of 0.90, SLIT LINE for the
// K50289-506), 'N' in every other; a letter the camera holds is not sent
// again, and SUBARRAY VSIZE becomes the line bundle's height.
TEST(tavosensormode, slit_and_line_models_switch_by_the_scan_letter)
{
	enum { SLITLINE = 9 };
	struct row {
		const char *model, *version;
		int code;
		int mode;
		char holds;
		std::vector<std::string> smd;
	} rows[] = {
		{ "K50289-401", "0.90", 89, LINE, 'N', { "SMD B" } },
		{ "K50289-401", "0.90", 89, TDI, 'B', { "SMD N" } },
		{ "K50289-401", "0.90", 89, SLITLINE, 'N', {} },
		{ "K50289-506", "1.20", 90, SLITLINE, 'N', { "SMD B" } },
		{ "K50289-506", "1.20", 90, LINE, 'B', { "SMD N" } },
		{ "K50289-506", "1.20", 90, AREA, 'N', {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.model) + " " + std::to_string(r.mode));
		smcamera c("K50289-504", r.model, r.version);
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		ASSERT_EQ(r.code, t.cameramodel);
		smcamera::letters(t.SMD, "NB", r.holds);
		c.prop(ZELO_IDPROP_SENSORMODE, r.mode == AREA ? LINE : AREA, { AREA, LINE, TDI, SLITLINE });
		zelo_property *vsize = c.rangeprop(ZELO_IDPROP_SUBARRAYVSIZE, 1, 1, 65536);
		c.set(ZELO_IDPROP_SENSORMODE, r.mode);
		EXPECT_EQ(r.smd, only(c.sim().texts(), { "SMD", "AMD" })) << ::testing::PrintToString(c.sim().texts());
		EXPECT_EQ(t.linesensor_params[1], vsize->get_value(0));
	}
}

// A TDI camera whose trigger input is switched by ESC alone: TDI is AMD
// 'T' with the software letter of ESC for an internal source and the
// external letter otherwise; the other modes are AMD 'E' with the
// source's ESC letter, or AMD 'N' with ESC left as it is for an internal
// source. The trigger source the command set keeps follows.
TEST(tavosensormode, tdi_by_acquisition_letter_with_the_trigger_input_by_ESC)
{
	struct row {
		const char *name;
		int mode, source;
		char amd;
		int esc; // 0 none, 1 the external letter, 2 the software letter
		int code;
	} rows[] = {
		{ "TDI, internal", TDI, INTERNAL, 'T', 2, 1 },
		{ "TDI, external", TDI, EXTERNAL, 'T', 1, 3 },
		{ "TDI, software", TDI, SOFTWARE, 'T', 1, 3 },
		{ "area, external", AREA, EXTERNAL, 'E', 1, 3 },
		{ "area, software", AREA, SOFTWARE, 'E', 2, 4 },
		{ "area, internal", AREA, INTERNAL, 'N', 0, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		smcamera c("K1369-13-20", "K1369-23", "1.00");
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		ASSERT_TRUE(t.esc_switched_tdi());
		const escletters esc = offer_esc(c, 'I', 'X');
		const char ext = esc.ext, soft = esc.soft;
		ASSERT_NE(0, ext);
		ASSERT_NE(0, soft);
		smcamera::letters(t.AMD, "NETS", r.mode == TDI ? 'N' : 'T');
		c.prop(ZELO_IDPROP_TRIGGERSOURCE, r.source, { 1, 2, 3 });
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(r.mode == TDI ? AREA : TDI);
		c.set(ZELO_IDPROP_SENSORMODE, r.mode);
		std::vector<std::string> expected = { std::string("AMD ") + r.amd };
		if (r.esc != 0)
			expected.push_back(std::string("ESC ") + (r.esc == 1 ? ext : soft));
		EXPECT_EQ(expected, only(c.sim().texts(), { "AMD", "ESC" })) << ::testing::PrintToString(c.sim().texts());
		EXPECT_EQ(r.code, t.triggersource);
	}
}

// The K30910-22C of variant 63 (model 102) computes its letters: split
// view by WMD (the trigger's edge, level or start), the light sheet by LSM,
// the area by AMD; the trigger input by ESC for an external or software
// source, in that order. No EMD goes out.
TEST(tavosensormode, model_102_letters_by_mode_and_source)
{
	struct row {
		const char *name;
		int mode, source, trigmode, active;
		std::vector<std::string> texts; // AMD, ESC, EMD, LSM, WMD as sent; E and S stand for the ESC letters
	} rows[] = {
		{ "split view, external edge", SPLITVIEW, EXTERNAL, NORMAL, 1, { "AMD W", "ESC E", "WMD E" } },
		{ "split view, external level", SPLITVIEW, EXTERNAL, NORMAL, 2, { "AMD W", "ESC E", "WMD L" } },
		{ "split view, software start", SPLITVIEW, SOFTWARE, START, 1, { "AMD W", "ESC S", "WMD S" } },
		{ "split view, internal", SPLITVIEW, INTERNAL, NORMAL, 1, { "AMD W", "WMD I" } },
		{ "light sheet, external", PROGRESSIVE, EXTERNAL, NORMAL, 1, { "AMD L", "ESC E", "LSM E" } },
		{ "light sheet, internal", PROGRESSIVE, INTERNAL, NORMAL, 1, { "AMD L", "LSM I" } },
		{ "area, external start", AREA, EXTERNAL, START, 1, { "AMD S", "ESC E" } },
		{ "area, software", AREA, SOFTWARE, NORMAL, 1, { "AMD E", "ESC S" } },
		{ "area, internal", AREA, INTERNAL, NORMAL, 1, { "AMD N" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		smcamera c("K30910-22C-278", "K30910-22C-63", "2.78");
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		ASSERT_EQ(102, t.cameramodel);
		smcamera::letters(t.AMD, "NESLW", r.mode == AREA ? 'W' : 'N');
		const escletters esc = offer_esc(c, 'I', 'X');
		smcamera::letters(t.WMD, "IELS", 'X');
		smcamera::letters(t.LSM, "IE", 'X');
		offer_trigger(c, r.source, r.trigmode, r.active);
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(r.mode == AREA ? SPLITVIEW : AREA);
		c.set(ZELO_IDPROP_SENSORMODE, r.mode);
		ASSERT_NO_FATAL_FAILURE(expect_first_letters(c, r.texts, esc, { "AMD", "ESC", "EMD", "LSM", "WMD" }));
		// No EMD goes out.
		EXPECT_TRUE(only(c.sim().texts(), { "EMD" }).empty());
	}
}

// A camera opened at its own size holds the full sensor height as the
// views' height (copy 1 of SUBARRAY VSIZE, the user's last value of AREA):
// the first SPLIT VIEW fits each view into the split window (SDV's offset
// and height ranges, half the sensor) instead of asking SDV for the full
// height, which SDV refused (0x80000808) and left the views' window unsent.
TEST(tavosensormode, split_view_after_opening_fits_the_views_into_the_split_window)
{
	struct row {
		const char *file;
		int code;
	} rows[] = {
		{ "K30910-22C-278", 99 },
		{ "K17816-20C", 115 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.file);
		camera c(r.file, "frame.width 2048\nframe.height 2048\n", 0x200000);
		fakedevice device;
		std::unique_ptr<viewtavo> view;
		ASSERT_NO_FATAL_FAILURE(open_with_defaults(c, device, view));
		TAVO_COMMAND &t = view->get_tavocmd();
		ASSERT_EQ(r.code, t.cameramodel);
		int32_t lo = 0, hi = 0, step = 0;
		ASSERT_TRUE(t.SDV.get_support_range(2, lo, hi, step));
		ASSERT_LT(hi, 2048);
		// The camera's split window elsewhere, so that the fitted one goes out.
		c.sim().set_value("SDV", "0,0,512");
		t.SDV.set_value(0, 0, 512, 512);
		c.sim().clear_transcript();
		EXPECT_EQ(1, view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, 14, 0, 0));
		EXPECT_EQ(std::vector<std::string>({ "SDV 0,0," + std::to_string(hi) }), only(c.sim().texts(), { "SDV" }))
			<< ::testing::PrintToString(c.sim().texts());
		EXPECT_EQ(14, view->get_work_property(ZELO_IDPROP_SENSORMODE)->get_value(0));
		view->close(0);
	}
}

// Back in AREA from SPLIT VIEW the K30910-22C of 2.78 keeps its window:
// the re-fit rounds the window onto the steps of the split command that
// carries it and no longer clamps it into that command's range, which is
// a single view's (half the sensor). SUBARRAY VSIZE showed 1024 of the
// 2048 lines, and with the sub-array on the image lost half its lines.
TEST(tavosensormode, leaving_split_view_keeps_the_area_window)
{
	for (int subarray : { 1, 2 }) {
		SCOPED_TRACE(subarray);
		camera c("K30910-22C-278", "frame.width 2048\nframe.height 2048\n", 0x200000);
		fakedevice device;
		std::unique_ptr<viewtavo> view;
		ASSERT_NO_FATAL_FAILURE(open_with_defaults(c, device, view));
		ASSERT_EQ(99, view->get_tavocmd().cameramodel);
		ASSERT_EQ(1, view->set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, subarray, 0, 0));
		view->update_properties();
		ASSERT_EQ(1, view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, 14, 0, 0));
		view->update_properties();
		ASSERT_EQ(1, view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, 1, 0, 0));
		view->update_properties();
		EXPECT_EQ(2048, view->get_work_property(ZELO_IDPROP_SUBARRAYVSIZE)->get_value(0));
		EXPECT_EQ(2048, view->get_work_property(ZELO_IDPROP_IMAGEHEIGHT)->get_value(0));
		view->close(0);
	}
}

// The staged K30910-22C of 3.2 under an external trigger with a trigger
// delay of 1 ms, switched between AREA and PROGRESSIVE again and again:
// the light sheet counts the delay in lines (103 lines of 9.74 us, OPH
// 9 + 103) and the area gives ATD the delay the user wrote. The re-fits
// took the delay the light sheet showed (whole lines) for the user's, so
// each round trip added a line and an ATD step (1.01 ms, 1.02 ms, ...).
TEST(tavosensormode, round_trips_through_the_light_sheet_keep_the_trigger_delay)
{
	camera c("K30910-22C-32", "frame.width 2048\nframe.height 2048\n", 0x200000);
	fakedevice device;
	std::unique_ptr<viewtavo> view;
	ASSERT_NO_FATAL_FAILURE(open_with_defaults(c, device, view));
	ASSERT_EQ(1, view->set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, EXTERNAL, 0, 0));
	view->update_properties();
	ASSERT_EQ(1, view->set_propertyvalue(ZELO_IDPROP_TRIGGERDELAY, 0.001, 0, 0));
	view->update_properties();
	for (int trip = 0; trip < 3; trip++) {
		SCOPED_TRACE(trip);
		ASSERT_EQ(1, view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, PROGRESSIVE, 0, 0));
		view->update_properties();
		EXPECT_EQ(112, view->get_tavocmd().OPH.get_value(0));
		ASSERT_EQ(1, view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, AREA, 0, 0));
		view->update_properties();
		EXPECT_NEAR(0.001, view->get_tavocmd().ATD.get_value(), 1e-12);
		EXPECT_NEAR(0.001, view->get_work_property(ZELO_IDPROP_TRIGGERDELAY)->get_value(0), 1e-12);
	}
	view->close(0);
}

// The line cameras that take their readout direction again after every
// mode change: the direction the user last chose in a line type, FORWARD
// in an area type, as TRD's text; a model of the family without TRD's
// text sends none.
TEST(tavosensormode, line_cameras_send_the_readout_direction_again)
{
	struct row {
		const char *model;
		int mode;
		double direction;	// the user's last READOUT DIRECTION
		std::vector<std::string> texts;
	} rows[] = {
		{ "K50289-701", TDI, 3, { "TRD M" } },
		{ "K50289-701", AREA, 3, { "TRD F" } },
		{ "K50289-401", TDI, 2, { "TRD R" } },
		{ "K50289-801", TDI, 1, { "TRD F" } },
		{ "K50289-527", TDI, 2, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.model) + " " + std::to_string(r.mode));
		smcamera c("K50289-504", r.model, "1.00");
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		c.sim().set_value("TRD", "X");
		c.prop(ZELO_IDPROP_READOUTDIRECTION, 1, { 1, 2, 3 })->set_userset_lastvalue(r.direction, 1);
		t.AMD.set_value(r.mode == TDI ? 'N' : 'T');
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(r.mode == TDI ? AREA : TDI);
		c.view->clearmarks();
		c.set(ZELO_IDPROP_SENSORMODE, r.mode);
		EXPECT_EQ(r.texts, only(c.sim().texts(), { "TRD" })) << ::testing::PrintToString(c.sim().texts());
		EXPECT_NE(0u, c.view->marks(0) & TAVOGROUP_SENSORMODE);
	}
}

// The K30910-22C (model 99, the staged camera's) computes its letters: the
// area by AMD (with EMD 'E' for a software trigger), the light sheet by
// LSM (AMD 'D' for the dual readout at speed 2), the split view by WMD,
// the trigger input by ESC; AMD first, then ESC, EMD, LSM and WMD, with
// FRD held at 'F' around a change away from the light sheet on a model
// that asks for it; AREA run as the light sheet changes AMD alone.
TEST(tavosensormode, model_99_letters_by_mode_and_source)
{
	enum { PROGRESSIVE_AREA = 1, FRD_RULE = 2, DUAL = 4 };
	struct row {
		const char *name;
		int from, mode, source, trigmode, active, flags;
		std::vector<std::string> texts; // E and S stand for the ESC letters
	} rows[] = {
		{ "area, external edge", PROGRESSIVE, AREA, EXTERNAL, NORMAL, 1, 0, { "AMD E", "ESC E" } },
		{ "area, external start", PROGRESSIVE, AREA, EXTERNAL, START, 1, 0, { "AMD S", "ESC E" } },
		{ "area, software", PROGRESSIVE, AREA, SOFTWARE, NORMAL, 1, 0, { "AMD E", "ESC S", "EMD E" } },
		{ "area, internal", PROGRESSIVE, AREA, INTERNAL, NORMAL, 1, 0, { "AMD N" } },
		{ "area, FRD forward around the change", PROGRESSIVE, AREA, EXTERNAL, NORMAL, 1, FRD_RULE,
		  { "FRD F", "AMD E", "ESC E", "FRD B" } },
		{ "area run as the light sheet", SPLITVIEW, AREA, EXTERNAL, NORMAL, 1, PROGRESSIVE_AREA, { "AMD L" } },
		{ "light sheet, external", AREA, PROGRESSIVE, EXTERNAL, NORMAL, 1, 0, { "AMD L", "ESC E", "LSM E" } },
		{ "light sheet, software", AREA, PROGRESSIVE, SOFTWARE, NORMAL, 1, 0, { "AMD L", "ESC S", "LSM E" } },
		{ "dual light sheet, internal", AREA, PROGRESSIVE, INTERNAL, NORMAL, 1, DUAL, { "AMD D", "LSM I" } },
		{ "split view, external level", AREA, SPLITVIEW, EXTERNAL, NORMAL, 2, 0, { "AMD W", "ESC E", "WMD L" } },
		{ "split view, software start", AREA, SPLITVIEW, SOFTWARE, START, 1, 0, { "AMD W", "ESC S", "WMD S" } },
		{ "split view, internal", AREA, SPLITVIEW, INTERNAL, NORMAL, 1, 0, { "AMD W", "WMD I" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		smcamera c("K30910-22C-32", "K30910-22C", "3.2");
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		ASSERT_EQ(99, t.cameramodel);
		smcamera::letters(t.AMD, "NESLWD", r.from == PROGRESSIVE ? 'L' : r.from == SPLITVIEW ? 'W' : 'N');
		const escletters esc = offer_esc(c, 'X', 'Y');
		smcamera::letters(t.EMD, "ELS", 'L');
		smcamera::letters(t.LSM, "IES", 'S');
		smcamera::letters(t.WMD, "IELSR", 'R');
		smcamera::letters(t.FRD, "FB", 'B');
		for (const char *mne : { "AMD", "EMD", "ESC", "LSM", "WMD", "FRD" })
			c.sim().set_value(mne, "X");
		if (r.flags & PROGRESSIVE_AREA)
			t.optflags18 |= 0x04;
		t.smode.frd_forward_during_switch = (r.flags & FRD_RULE) != 0;
		if (r.flags & DUAL) {
			t.lightsheet_dual = 1;
			c.view->speed(2);
		}
		offer_trigger(c, r.source, r.trigmode, r.active);
		c.view->get_work_property(ZELO_IDPROP_SENSORMODE)->set_value(r.from);
		c.set(ZELO_IDPROP_SENSORMODE, r.mode);
		ASSERT_NO_FATAL_FAILURE(
			expect_first_letters(c, r.texts, esc, { "AMD", "ESC", "EMD", "LSM", "WMD", "FRD" }));
		EXPECT_EQ(0x1080bu, c.view->marks(0) & 0x1080bu);
	}
}

// READOUT DIRECTION of the K30910-22C of 2.78 (FRD and WRD, with per-view
// copies) in each mode: the single direction of the light sheet (FRD's
// letters), the views' directions in split view, DIVERGE alone and fixed
// in the area. Its copies were left without the attributes the refresh
// gave, so the property, which shows a copy, was never readable.
TEST(tavosensormode, readout_direction_of_a_two_view_camera_in_each_mode)
{
	struct row {
		int mode;
		std::vector<int> offered;
		bool writable;
		double value;
	} rows[] = {
		{ AREA, { 5 }, false, 5 },
		{ PROGRESSIVE, { 1, 2 }, true, 1 },
		{ SPLITVIEW, { 1, 2 }, true, 1 },
	};
	camera c("K30910-22C-278", "frame.width 2048\nframe.height 2048\n", 0x200000);
	c.sim().set_value("LSM", "I");	// the light sheet of this firmware's setup
	c.sim().set_value("OPH", "9,0");
	fakedevice device;
	std::unique_ptr<viewtavo> view;
	ASSERT_NO_FATAL_FAILURE(open_with_defaults(c, device, view));
	ASSERT_EQ(4, view->count_viewcopies(ZELO_IDPROP_READOUTDIRECTION));
	for (const row &r : rows) {
		SCOPED_TRACE(r.mode);
		if (r.mode != AREA) {
			ASSERT_EQ(1, view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, r.mode, 0, 0));
			view->update_properties();
		}
		const zelo_property *p = view->get_work_property(ZELO_IDPROP_READOUTDIRECTION);
		ASSERT_TRUE(p->get_attribute() & ZPROP_ATTR_READABLE);
		EXPECT_EQ(r.writable, (p->get_attribute() & ZPROP_ATTR_WRITABLE) != 0);
		EXPECT_EQ(r.offered, std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount()));
		EXPECT_EQ(r.value, p->get_value(0));
	}
	view->close(0);
}
