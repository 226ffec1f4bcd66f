// What open and the bring-up give the grabber beside the camera's
// commands: the CC2 pulse, the trigger interval from the line clock, the
// internal-emulation trigger mode, the trigger polarity, the host-side
// correction data and the high-contrast emulation's kernels.
#include "tavoview.h"

#include <algorithm>

#include "zeloerr.h"

using tavotest::camera;
using tavotest::probeview;

namespace {

const char *const MODEL = "K30910-22C";
const char *const VERSION = "2.99";

bool called(const camera &c, const std::string &text)
{
	const auto &calls = c.grabber->calls;
	return std::find(calls.begin(), calls.end(), text) != calls.end();
}

TEST(tavobringup, grabber_lines_and_trigger_timing)
{
	struct row {
		const char *what;
		uint8_t grabberoptions, emulation;
		double lineclock;
		bool pulse;
		const char *interval;	// null: none set
	} rows[] = {
		{ "CC2 pulse", 0x4, 0, 0, true, nullptr },
		{ "line clock", 0, 0x2, 1000, false, "interval 0.001000" },
		{ "line clock unknown", 0, 0x2, 0, false, nullptr },
		{ "neither", 0, 0, 1000, false, nullptr },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c(MODEL);
		std::unique_ptr<viewtavo> view = c.make(MODEL, VERSION, 0, [&](viewtavo &v) {
			v.get_tavocmd().grabber_options = r.grabberoptions;
			v.get_tavocmd().emulation_options = r.emulation;
			v.get_tavocmd().lineclock = r.lineclock;
		});
		ASSERT_TRUE(view);
		c.grabber->calls.clear();
		c.clock.sleeps.clear();
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		const auto &calls = c.grabber->calls;
		const auto on = std::find(calls.begin(), calls.end(), "cc2 1");
		const auto off = std::find(calls.begin(), calls.end(), "cc2 0");
		EXPECT_EQ(on != calls.end(), r.pulse);
		if (r.pulse) {
			ASSERT_NE(off, calls.end());
			EXPECT_LT(on, off);
			EXPECT_NE(std::find(c.clock.sleeps.begin(), c.clock.sleeps.end(), 100), c.clock.sleeps.end());
		}
		/* The line clock's interval reaches the grabber only where the
		 * line clock gives it (the synchronous-timing refresh may hand
		 * the grabber the camera's frame interval besides). */
		EXPECT_EQ(called(c, "interval 0.001000"), r.interval != nullptr);
		if (r.interval != nullptr) {
			EXPECT_TRUE(called(c, r.interval));
		}
		// The grabber's trigger input takes the camera's polarity.
		EXPECT_TRUE(called(c, "polarity 0"));
		view->close(0);
	}
}

TEST(tavobringup, internal_emulation_sets_its_trigger_mode)
{
	struct row {
		int setting;
		uint8_t allowed;
		std::vector<int> modes;
	} rows[] = {
		{ 1, 0x1, { 0x20, 1 } },
		{ 1, 0, {} },	// the model does not allow it
		{ 0, 0x1, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::to_string(r.setting) + "/" + std::to_string(r.allowed));
		camera c(MODEL);
		c.regparam.internal_emulation = r.setting;
		probeview *probe = new probeview;
		std::unique_ptr<viewtavo> view = c.make(MODEL, VERSION, 0,
							[&](viewtavo &v) { v.get_tavocmd().emulation_options = r.allowed; },
							probe);
		ASSERT_TRUE(view);
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		EXPECT_EQ(probe->triggermodes, r.modes);
		view->close(0);
	}
}

TEST(tavobringup, single_snap_as_software_trigger_at_open)
{
	for (int setting = 0; setting < 2; setting++) {
		camera c(MODEL);
		c.regparam.force_use_singlesnap_as_softwaretrigger = setting;
		std::unique_ptr<viewtavo> view = c.make(MODEL, VERSION);
		ASSERT_TRUE(view);
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		EXPECT_EQ(view->get_singlesnap_as_softtrigger(), view->get_tavocmd().is_softtrigger_as_internal());
		if (!setting) {
			EXPECT_EQ(view->get_singlesnap_as_softtrigger(), 0);
		}
		view->close(0);
	}
}

TEST(tavobringup, correction_data_cameras_open)
{
	// An ALU type 10 camera opens; without calibration files its host
	// corrections are off.
	camera c(MODEL);
	std::unique_ptr<viewtavo> view = c.make(MODEL, VERSION);
	ASSERT_TRUE(view);
	view->get_tavocmd().alu_type = 10;
	fakedevice device;
	ASSERT_EQ(view->open(&device), 1);
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(view->get_cmos_switch(i), 0);
	EXPECT_EQ(view->close(0), 1);
	EXPECT_EQ(c.grabber->opens, 1);
}

TEST(tavobringup, high_contrast_emulation_kernels)
{
	struct row {
		int emulate, filtertype;
		double a0, a4;	// slot A's first and middle weights; -1: no kernel
		double b24;	// slot B's last weight
	} rows[] = {
		{ 1, 256, 0.25, 1.0, 0.08 },	// "no type": smoothing
		{ 1, 1, 0.25, 1.0, 0.08 },
		{ 1, 2, 1, 1, 0 },		// drift binning
		{ 1, 3, -1, -1, -1 },		// unknown type
		{ 0, 0, -1, -1, -1 },		// emulation off
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::to_string(r.emulate) + "/" + std::to_string(r.filtertype));
		camera c(MODEL);
		c.regparam.emulate_highcontrastmode = r.emulate;
		c.regparam.emulate_highcontrastmode_filtertype = r.filtertype;
		std::unique_ptr<viewtavo> view = c.make(MODEL, VERSION);
		ASSERT_TRUE(view);
		view->get_tavocmd().set_emulation_filter(1);
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		const double *a = nullptr, *b = nullptr;
		int asize = 0, bsize = 0;
		const int hasa = view->get_emulation_filter(0, a, asize);
		const int hasb = view->get_emulation_filter(1, b, bsize);
		EXPECT_EQ(hasa != 0, r.a0 >= 0);
		EXPECT_EQ(hasb != 0, r.a0 >= 0);
		if (hasa && hasb) {
			EXPECT_EQ(asize, 3);
			EXPECT_EQ(bsize, 5);
			EXPECT_EQ(a[0], r.a0);
			EXPECT_EQ(a[4], r.a4);
			EXPECT_EQ(b[24], r.b24);
		}
		view->close(0);
	}
}

} // namespace

namespace {

// A model whose trigger input 'I' is the grabber's interface trigger has it
// flushed at the bring-up with two fires, under ESC 'I', the camera's
// letter given back after them.
TEST(tavobringup, the_interface_trigger_input_is_flushed_with_two_fires)
{
	struct row {
		char esc;
		std::vector<std::string> sent;	// the ESC texts after the bring-up's query
	} rows[] = {
		{ 'I', {} },
		{ 'B', { "ESC I", "ESC B" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.esc);
		camera c("K5006-01");
		std::unique_ptr<viewtavo> view = c.make("K5006-01", "1.00");
		ASSERT_TRUE(view);
		TAVO_COMMAND &t = view->get_tavocmd();
		t.set_tdi_exit_trigger_flush(1);
		t.ESC.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
		t.ESC.support("IB");
		t.ESC.set_valuedefault(r.esc);
		c.sim().set_value("ESC", std::string(1, r.esc));
		c.sim().clear_transcript();
		c.grabber->calls.clear();
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		std::vector<std::string> sent;
		for (const std::string &text : c.sim().texts())
			if (text.rfind("ESC ", 0) == 0)
				sent.push_back(text);
		EXPECT_EQ(sent, r.sent);
		const auto &calls = c.grabber->calls;
		EXPECT_EQ(std::count(calls.begin(), calls.end(), "fire 0"), 2);
		view->close(0);
	}
}

// A view whose legacy change masks the test reads.
class maskview : public viewtavo
{
public:
	std::vector<int> masks() const
	{
		return { m_updatemask_readoutspeed, m_updatemask_binning, m_updatemask_hsubarray, m_updatemask_vsubarray,
			 m_updatemask_sensormode };
	}
};

// Which legacy parameters a change of the readout speed, the binning and
// the sub-array marks as changed, by the model's readout-speed scheme and
// sensor kind.
TEST(tavobringup, legacy_change_masks_by_the_readout_speed_scheme)
{
	struct row {
		int scheme, sensorkind;
		std::vector<int> masks;	// readout speed, binning, horizontal, vertical sub-array, sensor mode
	} rows[] = {
		{ 0, 0, { 0, 0, 0, 0, 0x93 } },
		{ 1, 0, { 0x10, 0x10, 0x10, 0x10, 0x93 } },
		{ 3, 0, { 0x10, 0, 0, 0, 0x93 } },
		{ 4, 0, { 0x10, 0x10, 0, 0x10, 0x93 } },
		{ 5, 0, { 0x10, 0x10, 0, 0x10, 0x93 } },
		{ 9, 0, { 0x10, 0, 0, 0, 0x93 } },
		{ 10, 0, { 0, 0, 0, 0, 0x93 } },
		{ 0, 33, { 0, 0, 0, 0x10, 0x93 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.scheme);
		camera c(MODEL);
		maskview *view = new maskview;
		std::unique_ptr<viewtavo> owner = c.make(MODEL, VERSION, 0, nullptr, view);
		ASSERT_TRUE(owner);
		view->get_tavocmd().readoutspeed_scheme = r.scheme;
		view->get_tavocmd().sensorkind = r.sensorkind;
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		EXPECT_EQ(view->masks(), r.masks);
		view->close(0);
	}
}

} // namespace
