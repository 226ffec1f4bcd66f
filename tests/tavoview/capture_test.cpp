// The TAVO view's capture life cycle over the simulated camera: what the
// start and the stop of each start scheme send, the software trigger's
// checks, suspend and resume, the frame events of frame skipping and the
// camera-side calibration captures, and the output type the copy thread asks
// while a trigger source write changes it.
#include "tavoview.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "property.h"
#include "qMisc.h"
#include "syncEvent.h"
#include "timestamp.h"
#include "viewtavo_capture.h"
#include "zeloapi4.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

const char *const K4199 = "K4199-95-12HR";
const char *const K4199_VERSION = "1.03.60";

// An opened K4199 whose command set and simulated camera also have the
// capture commands the schemes send, with a clean transcript.
struct opened {
	camera c;
	fakedevice device;
	std::unique_ptr<viewtavo> view;

	// `keys` adds settings of the simulated grabber; `owner` (else
	// `device`) gets the view's reports.
	explicit opened(viewtavo *fresh = nullptr, const std::string &keys = std::string(),
			callback_fromview *owner = nullptr)
		: c(K4199, keys)
	{
		view = c.make(K4199, K4199_VERSION, 0, nullptr, fresh);
		if (!view || view->open(owner != nullptr ? owner : &device) != 1) {
			view.reset();
			return;
		}
		TAVO_COMMAND &t = view->get_tavocmd();
		t.rearm_scheme = 0;	// the cases choose their re-arm
		letters(t.ACT, "SIEM", 'S');
		letters(t.BGC, "OF", 'O');
		letters(t.SHC, "OF", 'O');
		t.ACN.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
		t.ACN.support_range(0, 1000, 1, 0);
		t.HLN.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
		t.HLN.support_range(8, 1024, 8, 64);
		t.HLN.set_value(64);
		for (cmd_noparam *cmd : { &t.MON, &t.CAN, &t.ACQ, &t.BGS, &t.SHS, &t.BGM })
			cmd->add_support(COMMAND_SUPPORT_SETTABLE);
		c.sim().set_value("ACT", "S");
		c.sim().set_value("ACN", "0");
		c.sim().set_value("HLN", "64");
		c.sim().set_value("BGC", "O");
		c.sim().set_value("SHC", "O");
		for (const char *name : { "MON", "CAN", "ACQ", "BGS", "SHS", "BGM" })
			c.sim().add_line(std::string("value ") + name);
		c.sim().clear_transcript();
		c.clock.sleeps.clear();
	}
	static void letters(cmd_char &cmd, const char *set, char value)
	{
		cmd.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
		cmd.support(set);
		cmd.set_value(value);
	}
	// A property the view's table has, made readable with this value.
	void property(int id, double value)
	{
		zelo_property *p = view->get_work_property(id);
		ASSERT_NE(p, nullptr);
		p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
		p->set_value_notclipped();
		p->set_value(value);
	}
	std::vector<std::string> texts() { return c.sim().texts(); }
};

using texts_t = std::vector<std::string>;

// The camera and the command set hold this acquisition count.
void camera_count(opened &o, int count)
{
	o.view->get_tavocmd().ACN.set_value(count);
	o.c.sim().set_value("ACN", std::to_string(count));
}

// AET as seconds with an idle default of 10 ms, holding `seconds`.
void exposure(opened &o, double seconds)
{
	cmd_time &aet = o.view->get_tavocmd().AET;
	aet.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	aet.support_range(0.00001, 10, 0.00001);
	aet.set_valuedefault(0.01);
	aet.set_value(seconds);
}

// A model that starts a capture on the internal trigger by a software
// fire: ESC, ATP, ATD and the fire command CC1 of its own.
void software_start(opened &o)
{
	TAVO_COMMAND &t = o.view->get_tavocmd();
	t.softwarestart = 1;
	t.AMD.support("NES");
	opened::letters(t.ESC, "IBS", 'B');
	opened::letters(t.ATP, "NP", 'P');
	t.ATD.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	t.ATD.support_range(0, 10, 0.000001);
	t.ATD.set_value(0.5);
	t.CC1.add_support(COMMAND_SUPPORT_SETTABLE);
	o.c.sim().set_value("ESC", "B");
	o.c.sim().set_value("ATP", "P");
	o.c.sim().set_value("ATD", "0.5");
	o.c.sim().add_line("value CC1");
}

TEST(tavocapture, starts_and_stops_of_the_schemes)
{
	struct row {
		const char *what;
		int scheme;
		int source;	// TRIGGER SOURCE
		int count;
		int start;
		texts_t started;
		texts_t stopped;
		std::function<void(opened &)> setup = nullptr;	// the model and camera state of the case
		int stoparg = 0;				// the stop's "frames still wanted" hint
		int slept = 0;					// a pause the start makes (ms)
	} rows[] = {
		{ "scheme 0 sends nothing", 0, 1, 1, 1, {}, {} },
		{ "scheme 4 continuous internal: MON, CAN", 4, 1, -1, 1, { "MON" }, { "CAN" } },
		{ "scheme 4 counted: ACN then ACQ", 4, 1, 5, 1, { "ACN 5", "ACQ" }, { "CAN" } },
		{ "scheme 4 under SOFTWARE sends nothing", 4, 3, 5, 1, {}, { "CAN" } },
		{ "scheme 13: ACN and ACT I, ACT S", 13, 1, 7, 1, { "ACN 7", "ACT I" }, { "ACT S" } },
		{ "a negative count is continuous", 13, 1, -1, 1, { "ACT I" }, { "ACT S" } },
		{ "a count past ACN's maximum is continuous", 13, 1, 5000, 1, { "ACT I" }, { "ACT S" } },
		{ "scheme 14 under internal trigger: MON, CAN", 14, 1, 1, 1, { "MON" }, { "CAN" } },
		{ "scheme 21: generic start, ACT S", 21, 1, 3, 1, { "ACN 3", "ACT I" }, { "ACT S" } },
		// The camera holds another count, so the continuous count shows.
		{ "generic start: a negative count sends ACN 0", 21, 1, -1, 1, { "ACN 0", "ACT I" }, { "ACT S" },
		  [](opened &o) { camera_count(o, 5); } },
		{ "generic start: a count past ACN's maximum sends ACN 0", 21, 1, 1001, 1, { "ACN 0", "ACT I" },
		  { "ACT S" }, [](opened &o) { camera_count(o, 5); } },
		{ "a software NORMAL trigger fired by ACT: one frame, ACT idle", 21, 3, 7, 1, { "ACN 1" }, {},
		  [](opened &o) {
			  o.view->get_tavocmd().act_on_softnormal = 1;
			  o.property(ZELO_IDPROP_TRIGGERMODE, 1);
		  } },
		{ "the pulse generator runs while ESC is P", 21, 1, 2, 1, { "ACN 2", "ACT I", "PGO O" }, { "ACT S", "PGO F" },
		  [](opened &o) {
			  TAVO_COMMAND &t = o.view->get_tavocmd();
			  opened::letters(t.ESC, "IBP", 'P');
			  opened::letters(t.PGO, "OF", 'F');
			  o.c.sim().set_value("ESC", "P");
			  o.c.sim().set_value("PGO", "F");
		  } },
		{ "re-arm 3: the exposure re-sent though unchanged", 21, 1, 2, 1, { "ACN 2", "ACT I", "AET 20MS" }, { "ACT S" },
		  [](opened &o) {
			  o.view->get_tavocmd().rearm_scheme = 3;
			  exposure(o, 0.02);
		  } },
		{ "re-arm 2 with NMD N: NMD S then N", 21, 1, 2, 1, { "ACN 2", "ACT I", "NMD S", "NMD N" }, { "ACT S" },
		  [](opened &o) {
			  TAVO_COMMAND &t = o.view->get_tavocmd();
			  t.rearm_scheme = 2;
			  opened::letters(t.NMD, "NSF", 'N');
			  o.c.sim().set_value("NMD", "N");
		  } },
		{ "re-arm 6: ESC to the software letter, AMD E for the start, AMD N forced", 21, 1, 2, 1,
		  { "ACN 2", "ESC S", "AMD E", "ACT I", "AMD N" }, { "ACT S" },
		  [](opened &o) {
			  TAVO_COMMAND &t = o.view->get_tavocmd();
			  t.rearm_scheme = 6;
			  t.esc_software_letter = 'S';
			  opened::letters(t.ESC, "IBS", 'I');
			  o.c.sim().set_value("ESC", "I");
		  } },
		{ "software start on the internal trigger: S for one fire", 11, 1, 2, 1,
		  { "ESC I", "ATP N", "ATD 0US", "AMD S", "ACN 2", "ACT I", "CC1" }, { "ACT S" },
		  [](opened &o) { software_start(o); } },
		{ "a finite area capture stops by itself", 3, 1, 5, 1, { "ACN 5", "ACT I" }, {},
		  [](opened &o) { o.property(ZELO_IDPROP_SENSORMODE, 1); }, 1 },
		{ "a finite split-view capture still stops", 3, 1, 5, 1, { "ACN 5", "ACT I" }, { "ACT S" },
		  [](opened &o) {
			  TAVO_COMMAND &t = o.view->get_tavocmd();
			  o.property(ZELO_IDPROP_SENSORMODE, 1);
			  t.splitview_stop = 1;
			  t.AMD.support("NEW");
			  t.AMD.set_value('W');
			  o.c.sim().set_value("AMD", "W");
			  opened::letters(t.SRM, "ONF", 'O');
			  o.c.sim().set_value("SRM", "O");
		  },
		  1 },
		// Out of its idle Z the camera is given its post-start time.
		{ "scheme 3 of an AMD Z camera: E for the capture, then the post-start pause", 3, 1, 5, 1,
		  { "ACN 5", "ACT I", "AMD E" }, { "ACT S", "AMD Z" },
		  [](opened &o) {
			  TAVO_COMMAND &t = o.view->get_tavocmd();
			  t.AMD.support("NEZ");
			  t.AMD.set_valuedefault('E');
			  t.AMD.support_AMD_Z();
			  t.acquire_delay = 2.05;
			  o.c.sim().set_value("AMD", "Z");
		  },
		  0, 2050 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		opened o;
		ASSERT_TRUE(o.view);
		o.view->get_tavocmd().capture_scheme = r.scheme;
		o.property(ZELO_IDPROP_TRIGGERSOURCE, r.source);
		if (r.setup) {
			r.setup(o);
			o.c.sim().clear_transcript();
		}
		o.c.clock.sleeps.clear();
		EXPECT_EQ(o.view->on_start_capture(r.count), r.start);
		EXPECT_EQ(o.texts(), r.started);
		if (r.slept != 0) {
			EXPECT_NE(std::find(o.c.clock.sleeps.begin(), o.c.clock.sleeps.end(), r.slept),
				  o.c.clock.sleeps.end());
		}
		o.c.sim().clear_transcript();
		EXPECT_EQ(o.view->on_stop_capture(r.stoparg), 1);
		EXPECT_EQ(o.texts(), r.stopped);
	}
}

TEST(tavocapture, idle_during_a_calibration_under_external_frames)
{
	struct row {
		const char *what;
		int scheme;
		bool pagedload;		// the memory page is loaded by number (else plain)
		texts_t idled;
	} rows[] = {
		// The line pipeline is emptied and the chosen page loaded again
		// (this start leaves the corrections as they were).
		{ "scheme 9 flushes the lines", 9, true, { "HLN 8", "TMD I", "TMD N", "HLN 64", "BGP 3" } },
		// The corrections the start switched off come back on.
		{ "another scheme stops", 13, false, { "ACT S", "BGP", "BGC O", "SHC O" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		opened o;
		ASSERT_TRUE(o.view);
		TAVO_COMMAND &t = o.view->get_tavocmd();
		t.capture_scheme = r.scheme;
		t.calibration_external_frames = 1;
		opened::letters(t.TMD, "NI", 'N');
		o.c.sim().set_value("TMD", "N");
		o.c.sim().add_line(r.pagedload ? "value BGP 0" : "value BGP");
		t.BGP.set_support(r.pagedload ? 0u : (uint32_t)COMMAND_SUPPORT_SETTABLE);
		t.BGP_long.support_range(0, 3, 1, 0);
		t.BGP_long.set_value(3);	// the camera's page; a reload is sent anyway
		t.BGM.set_support(0);
		o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
		o.property(ZELO_IDPROP_TRIGGERSOURCE, 2);
		o.property(ZELO_IDPROP_SUBTRACTIMAGEMEMORY, 3);
		o.view->get_work_property(ZELO_IDPROP_SUBTRACTIMAGEMEMORY)->set_userset_lastvalue(3, 1);
		int count = 4;
		ASSERT_EQ(o.view->on_prepare_captureex(count), 1);
		ASSERT_GE(o.view->on_start_capture(count), 0);
		ASSERT_EQ(o.view->get_calibration_inprogress(), 1);
		o.c.sim().clear_transcript();
		o.c.clock.sleeps.clear();
		o.view->idle();
		EXPECT_EQ(o.texts(), r.idled);
		EXPECT_EQ(o.view->get_calibration_state(), 0x20000008);
		EXPECT_EQ(o.view->get_calibration_inprogress(), 0);
		if (r.scheme == 9) {
			EXPECT_EQ(o.c.clock.sleeps, std::vector<int>({ 100 }));
		}
	}
}

TEST(tavocapture, the_line_pipeline_flush_of_the_line_bundle_stop)
{
	opened o;
	ASSERT_TRUE(o.view);
	TAVO_COMMAND &t = o.view->get_tavocmd();
	t.capture_scheme = 18;
	t.lineclock = 20000;
	o.property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 100);
	ASSERT_TRUE(t.AMD.is_support('E'));
	t.AMD.set_value('E');
	o.c.sim().set_value("AMD", "E");
	EXPECT_EQ(o.view->on_stop_capture(0), 1);
	// B x h / clock: 100 x 8 lines at 20000 lines/s is 40 ms, plus 100.
	EXPECT_EQ(o.texts(), (texts_t{ "AMD N", "HLN 8", "ACT I", "ACT S", "AMD E", "HLN 64" }));
	EXPECT_NE(std::find(o.c.clock.sleeps.begin(), o.c.clock.sleeps.end(), 140), o.c.clock.sleeps.end());
}

// The line bundle's stop waits for the grabber's idle inside the stop,
// and the device's stop waits for it again after: the grabber's capture is
// aborted once all the same, by the idle.
TEST(tavocapture, the_line_flush_stop_aborts_the_grabbers_capture_once)
{
	opened o;
	ASSERT_TRUE(o.view);
	TAVO_COMMAND &t = o.view->get_tavocmd();
	t.capture_scheme = 18;
	t.lineclock = 20000;
	o.property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 100);
	GRABAREA area = {};
	area.width = 8;
	area.height = 2;
	ASSERT_EQ(o.c.grabber->allocbuffer(area, 2, nullptr), 1);
	ASSERT_EQ(o.c.grabber->captureex(-1), 1);
	// The device's stop: idle and the stop texts, then the wait.
	EXPECT_GE(o.view->idle(), 0);
	EXPECT_EQ(o.view->on_stop_capture(0), 1);
	EXPECT_EQ(o.view->wait_idle(-1), 1);
	EXPECT_EQ(o.c.grabber->aborts, 1);
	// The flush ran, its wait among the stop's texts.
	EXPECT_EQ(o.texts(), (texts_t{ "HLN 8", "ACT I", "ACT S", "HLN 64" }));
	EXPECT_EQ(o.c.grabber->releasebuffer(), 1);
}

// AMD's letter across a stop and the next preparation, on the models'
// own setups: the K7629 firmwares with the pulse trigger (EMD S) stop an
// AMD E camera with AMD N and keep E pending for the next preparation;
// the multigate cameras send a pending AMD letter at every preparation.
TEST(tavocapture, the_models_that_send_amd_back_at_the_next_preparation)
{
	struct row {
		const char *sim, *model, *version;
		bool stopsends;		// the stop with AMD E and EMD S sends AMD N
		bool prepares;		// a pending AMD letter goes out at the preparation
	} rows[] = {
		{ "K7629-124A-06R212", "K7629-502", "1.04", true, true },
		{ "K7629-124A-06R212", "K7629-502", "1.03", false, false },
		{ "K4199-98-22ER", "K4199-98-22ER", "1.00", false, true },
		{ "K4199-98-24KA", "K4199-98-24KA", "1.00", false, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.model) + " " + r.version);
		camera c(r.sim);
		std::unique_ptr<viewtavo> view = c.make(r.model, r.version);
		ASSERT_TRUE(view);
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		TAVO_COMMAND &t = view->get_tavocmd();
		t.AMD.set_value('E');
		t.EMD.set_value('S');
		c.sim().set_value("AMD", "E");
		c.sim().clear_transcript();
		if (t.capture_scheme == 1) {
			EXPECT_GE(view->on_stop_capture(0), 0);
			const texts_t texts = c.sim().texts();
			EXPECT_EQ(std::count(texts.begin(), texts.end(), "AMD N"), r.stopsends ? 1 : 0);
		}
		if (!t.AMD.is_pending())
			t.AMD.set_stackvalue(t.AMD.get_value() == 'E' ? 'N' : 'E');
		const std::string expected = std::string("AMD ") + t.AMD.get_stackvalue();
		c.sim().clear_transcript();
		int count = 1;
		EXPECT_GE(view->on_prepare_captureex(count), 0);
		const texts_t texts = c.sim().texts();
		EXPECT_EQ(std::count(texts.begin(), texts.end(), expected), r.prepares ? 1 : 0);
	}
}

TEST(tavocapture, refusals_before_anything_is_sent)
{
	{
		opened o;
		ASSERT_TRUE(o.view);
		o.property(ZELO_IDPROP_TRIGGERSOURCE, 3);
		EXPECT_EQ(o.view->firetrigger(0, 1), ZELOERR_INVALIDPARAM);
		EXPECT_EQ(o.view->firetrigger(0, -1), 1);
		// Type 0 under an internal trigger is the application's mistake.
		o.property(ZELO_IDPROP_TRIGGERSOURCE, 1);
		EXPECT_EQ(o.view->firetrigger(0, 0), ZELOERR_NOTSUPPORT);
		EXPECT_TRUE(o.texts().empty());
	}
	{
		tavotest::probeview *probe = new tavotest::probeview;
		opened o(probe);
		ASSERT_TRUE(o.view);
		probe->busy = 1;
		EXPECT_EQ(o.view->preparecapture(0, 1), ZELOERR_BUSY);
		EXPECT_TRUE(o.texts().empty());
	}
}

TEST(tavocapture, fires_admitted_by_their_type)
{
	struct row {
		const char *what;
		int type;
		int ccu;			// fires are required for the CCU
		std::vector<int> interface;	// what the view gave the grabber's interface trigger
		int result;
		int recorded;			// the fire was recorded (a frame start awaited)
		int grabberfired;
	} rows[] = {
		{ "a notification without the CCU or the interface trigger", 4, 0, { 0 }, ZELOERR_NOTSUPPORT, 0, 0 },
		{ "a notification while the interface trigger pulses once a call", 4, 0, { 1 }, 1, 1, 0 },
		{ "a notification while the interface trigger repeats", 4, 0, { 2 }, 1, 1, 0 },
		{ "a suspended interface trigger is still on", 4, 0, { 1, 0x100 }, 1, 1, 0 },
		{ "an interface trigger switched off again", 4, 0, { 2, 0 }, ZELOERR_NOTSUPPORT, 0, 0 },
		{ "a notification under the CCU", 4, 1, { 0 }, 1, 1, 0 },
		{ "the start sequence's own fire", 3, 0, { 0 }, 1, 1, 1 },
		{ "the start sequence's fire under the CCU", 3, 1, { 0 }, ZELOERR_NOTSUPPORT, 0, 0 },
		{ "an emulated external fire under the CCU", 5, 1, { 1 }, ZELOERR_NOTSUPPORT, 0, 0 },
		{ "an automatic fire under the CCU is not recorded", 1, 1, { 0 }, 1, 0, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		opened o;
		ASSERT_TRUE(o.view);
		TAVO_COMMAND &t = o.view->get_tavocmd();
		t.capture_scheme = 0;
		o.property(ZELO_IDPROP_TRIGGERSOURCE, 1);
		for (int kind : r.interface) {
			const int given = o.view->use_interfacetrigger(kind);
			if (kind != 0x100) {	// this grabber cannot suspend its trigger
				ASSERT_GE(given, 0);
			}
		}
		o.view->require_firetrigger_for_ccu(r.ccu);
		t.reset_wating_next_vvalidbegin();
		o.c.grabber->calls.clear();
		EXPECT_EQ(o.view->firetrigger(r.type, 0), r.result);
		EXPECT_EQ(t.is_waiting_next_vvalidbegin(), r.recorded);
		const texts_t &calls = o.c.grabber->calls;
		EXPECT_EQ((int)std::count_if(calls.begin(), calls.end(),
					     [](const std::string &c) { return c.rfind("fire", 0) == 0; }),
			  r.grabberfired);
		EXPECT_TRUE(o.texts().empty());
	}
}

// A model-97 camera's calibration started by a software fire takes no
// other fire until the capture stops; other models and normal captures
// never hold fires off.
TEST(tavocapture, a_calibration_started_by_a_fire_holds_off_further_fires_on_model_97)
{
	struct row {
		const char *what;
		int model;
		int capturemode;
		int fired;	// the fire's answer
		int held;
	} rows[] = {
		{ "model 97 dark calibration", 97, CAPMODE_DARK, 3, 1 },
		{ "model 97 shading calibration", 97, CAPMODE_SHADING, 3, 1 },
		{ "model 97 normal capture", 97, CAPMODE_NORMAL, 1, 0 },
		{ "another model's calibration", 96, CAPMODE_DARK, 3, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		opened o;
		ASSERT_TRUE(o.view);
		TAVO_COMMAND &t = o.view->get_tavocmd();
		t.capture_scheme = 11;
		t.cameramodel = r.model;
		t.CC1.add_support(COMMAND_SUPPORT_SETTABLE);
		o.c.sim().add_line("value CC1");
		o.property(ZELO_IDPROP_TRIGGERSOURCE, 3);
		o.property(ZELO_IDPROP_CAPTUREMODE, r.capturemode);
		EXPECT_EQ(o.view->is_capturing_calibration_with_softtrg_start(), 0);
		EXPECT_EQ(o.view->firetrigger(0, 0), r.fired);
		EXPECT_EQ(o.texts(), (texts_t{ "CC1" }));
		EXPECT_EQ(o.view->is_capturing_calibration_with_softtrg_start(), r.held);
		o.view->on_stop_capture(0);
		EXPECT_EQ(o.view->is_capturing_calibration_with_softtrg_start(), 0);
	}
}

TEST(tavocapture, a_suspend_that_sent_CAN_makes_every_resume_send_MON)
{
	opened o;
	ASSERT_TRUE(o.view);
	o.property(ZELO_IDPROP_TRIGGERSOURCE, 1);
	EXPECT_EQ(o.view->suspend_capture(1), 1);
	EXPECT_EQ(o.texts(), (texts_t{ "CAN" }));
	for (int i = 0; i < 2; i++) {
		o.c.sim().clear_transcript();
		EXPECT_EQ(o.view->resume_capture(), 1);
		EXPECT_EQ(o.texts(), (texts_t{ "MON" }));
	}
}

TEST(tavocapture, a_failed_stop_text_still_stops_and_clears_the_readout_mark)
{
	opened o;
	ASSERT_TRUE(o.view);
	o.view->get_tavocmd().capture_scheme = 13;
	o.view->get_tavocmd().ACT.set_value('I');
	o.c.sim().add_script("ACT S", "E1|E1|E1|E1|E1|E1");
	o.view->get_tavocmd().capturing.store(1);
	o.view->on_vvalidbegin(0);
	ASSERT_EQ(o.view->is_frame_in_readout(), 1);
	EXPECT_LT(o.view->on_stop_capture(0), 0);
	EXPECT_EQ(o.view->is_frame_in_readout(), 0);
}

TEST(tavocapture, idle_does_not_wait_for_ever_for_a_frame_that_never_ends)
{
	opened o;
	ASSERT_TRUE(o.view);
	o.view->get_tavocmd().capturing.store(1);
	o.view->on_vvalidbegin(0);
	o.c.clock.record = false;
	EXPECT_GE(o.view->idle(), 0);
	EXPECT_EQ(o.view->is_frame_in_readout(), 1);
}

// A view whose frame stamps the test reads.
class stampview : public viewtavo
{
public:
	timestamp *stamps() { return m_timestamp; }
};

// The host clock, in microseconds.
long long host_usec()
{
	unsigned sec = 0, usec = 0;
	qMisc::gettimeofday(sec, usec);
	return (long long)sec * 1000000 + usec;
}

// A frame is stamped by the host at the V-valid edge its stamp timing
// names, not when its buffer arrives.
TEST(tavoframes, host_stamps_are_taken_at_the_frames_vvalid_edge)
{
	struct row {
		const char *what;
		unsigned timing;
		bool atbegin;	// else at the V-valid end
	} rows[] = {
		{ "stamped at the frame's start", 8, true },
		{ "stamped at the frame's end", 1, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		stampview *view = new stampview;
		opened o(view);
		ASSERT_TRUE(o.view);
		timestamp *stamps = view->stamps();
		ASSERT_NE(stamps, nullptr);
		ASSERT_EQ(stamps->alloc(timestamp::TYPE_HOST, 4), 1);
		stamps->set_stamp_timing(r.timing);
		// The pauses only part the edges from the arrival.
		const long long begin0 = host_usec();
		view->on_vvalidbegin(0);
		const long long begin1 = host_usec();
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
		const long long end0 = host_usec();
		view->on_vvalidend(0);
		const long long end1 = host_usec();
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
		view->stamp_filled_buffer();
		unsigned sec = 0;
		int usec = 0;
		ASSERT_EQ(stamps->get_stamp(stamps->get_last_frame(), sec, usec), 1);
		const long long stamp = (long long)sec * 1000000 + usec;
		EXPECT_GE(stamp, r.atbegin ? begin0 : end0);
		EXPECT_LE(stamp, r.atbegin ? begin1 : end1);
	}
}

TEST(tavoframes, frame_skipping_lets_one_frame_of_each_group_through)
{
	opened o;
	ASSERT_TRUE(o.view);
	o.view->arm_frameskip(3);
	std::vector<int> begins, ends, copies;
	for (int frame = 1; frame <= 9; frame++) {
		if (o.view->on_vvalidbegin(frame))
			begins.push_back(frame);
		if (o.view->on_vvalidend(frame) == 1)
			ends.push_back(frame);
		const int copied = o.view->process_copied_frame(nullptr);
		if (copied == 1)
			copies.push_back(frame);
		else
			EXPECT_EQ(copied, FRAME_SWALLOWED);
	}
	EXPECT_EQ(begins, (std::vector<int>{ 1, 4, 7 }));
	EXPECT_EQ(ends, (std::vector<int>{ 3, 6, 9 }));
	EXPECT_EQ(copies, (std::vector<int>{ 3, 6, 9 }));
}

TEST(tavoframes, calibration_captures_count_their_frame_ends)
{
	{
		// Scheme 11 dark with 8 samples: seven ends swallowed, the eighth ends it.
		opened o;
		ASSERT_TRUE(o.view);
		o.view->get_tavocmd().capture_scheme = 11;
		o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
		o.property(ZELO_IDPROP_DARKCALIBSAMPLES, 8);
		int count = 1;
		ASSERT_EQ(o.view->on_prepare_captureex(count), 1);
		EXPECT_EQ(count, 8);
		ASSERT_EQ(o.view->on_start_capture(count), 1);
		EXPECT_EQ(o.view->is_busy(), 1);
		for (int i = 0; i < 7; i++)
			EXPECT_EQ(o.view->on_vvalidend(i), FRAME_SWALLOWED);
		EXPECT_EQ(o.view->on_vvalidend(7), FRAME_CALIBEND);
		EXPECT_EQ(o.view->get_calibration_state(), 0x20000010);
		EXPECT_EQ(o.view->get_calibration_inprogress(), 0);
	}
	{
		// Scheme 8 shading: every end is a frame, nothing ends by counting.
		opened o;
		ASSERT_TRUE(o.view);
		o.view->get_tavocmd().capture_scheme = 8;
		opened::letters(o.view->get_tavocmd().SHS_char, "SA", 'A');
		o.c.sim().set_value("SHS", "A");
		o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_SHADING);
		int count = 1;
		ASSERT_EQ(o.view->on_prepare_captureex(count), 1);
		ASSERT_EQ(o.view->on_start_capture(count), 1);
		for (int i = 0; i < 20; i++)
			EXPECT_EQ(o.view->on_vvalidend(i), 1);
		EXPECT_EQ(o.view->get_calibration_inprogress(), 1);
		o.view->idle();
	}
}

TEST(tavoframes, the_frame_hooks_go_by_the_capture_kind_latched_at_the_start)
{
	// Scheme 11 dark samples on the camera: its begins do not reach the
	// device while the capture the start latched runs.
	opened o;
	ASSERT_TRUE(o.view);
	o.view->get_tavocmd().capture_scheme = 11;
	o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
	o.property(ZELO_IDPROP_DARKCALIBSAMPLES, 2);
	o.view->latch_capture_settings(1);
	zelo_property *mode = o.view->get_work_property(ZELO_IDPROP_CAPTUREMODE);
	mode->set_value(CAPMODE_NORMAL);
	EXPECT_EQ(o.view->on_vvalidbegin(0), 0);
	EXPECT_EQ(o.view->on_vvalidend(0), FRAME_SWALLOWED) << "the end of a dark capture that no start armed";
	// Once the stop dropped it, the property is read again.
	o.view->latch_capture_settings(0);
	EXPECT_EQ(o.view->on_vvalidbegin(1), 1);
	EXPECT_EQ(o.view->on_vvalidend(1), FRAME_DELIVERED);
	mode->set_value(CAPMODE_DARK);
	EXPECT_EQ(o.view->on_vvalidbegin(2), 0);
}

// The delay thread stores a dark calibration's image after its last frame
// while the application's property calls refresh the readout time its
// exchange's time-out is made of (ThreadSanitizer reports a finish outside
// the property lock).
TEST(tavocalib, the_delay_threads_finish_beside_a_refresh)
{
	opened o;
	ASSERT_TRUE(o.view);
	o.view->get_tavocmd().capture_scheme = 11;
	o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
	o.property(ZELO_IDPROP_DARKCALIBSAMPLES, 1);
	const int rounds = 10;
	for (int i = 0; i < rounds; i++) {
		int count = 1;
		ASSERT_EQ(o.view->on_prepare_captureex(count), 1);
		ASSERT_EQ(o.view->on_start_capture(count), 1);
		ASSERT_EQ(o.view->on_vvalidend(0), FRAME_CALIBEND);
		ASSERT_EQ(o.view->get_calibration_state(), CALIBSTATE_DARK | CALIB_TOSTORE);
		std::thread delay([&] { o.view->do_make_delay(11); });
		for (int j = 0; j < 20; j++) {
			o.view->mark_groupupdate(TAVOGROUP_SYNCHRONOUSTIMING);
			o.view->update_properties();
		}
		delay.join();
		EXPECT_EQ(o.view->get_calibration_state(), CALIBSTATE_DARK | CALIB_DONE);
		o.view->idle();
	}
	const std::vector<std::string> sent = o.texts();
	EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("BGM")), rounds);
}

// The grabber runs while the start exchanges the calibration's sampling
// text, and a frame may end then: that end is no end of the calibration. A
// dark calibration ended by it (the end of a running one without its
// capture flag, which the BGS-in-dark start waits for) had its counted
// frames and its store cut off, and its status read done at once.
TEST(tavocalib, a_frame_ending_during_the_starts_sampling_text_ends_no_calibration)
{
	const struct {
		int scheme;
		int frames;	// the frame ends that end it after the start
	} schemes[] = {
		{ 11, 2 },	// generic: BGS within the calibration block, two samples counted
		{ 10, 1 },	// the K50289 start, the camera counting
		{ 9, 1 },	// the jig start
		{ 12, 1 },	// BGS in dark: the first end after BGS ends it
	};
	for (const auto &row : schemes) {
		SCOPED_TRACE("scheme " + std::to_string(row.scheme));
		opened o;
		ASSERT_TRUE(o.view);
		TAVO_COMMAND &t = o.view->get_tavocmd();
		t.capture_scheme = row.scheme;
		o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
		o.property(ZELO_IDPROP_DARKCALIBSAMPLES, 2);
		int during = -1;
		o.c.grabber->after_text = [&](const std::string &text) {
			if (text.rfind("BGS", 0) == 0 && during == -1)
				during = o.view->on_vvalidend(0);
		};
		int count = 1;
		ASSERT_EQ(o.view->on_prepare_captureex(count), 1);
		ASSERT_EQ(o.view->on_start_capture(count), 1);
		o.c.grabber->after_text = nullptr;
		ASSERT_NE(during, -1) << "the start sent no BGS";
		EXPECT_EQ(during, FRAME_SWALLOWED);
		EXPECT_EQ(o.view->get_calibration_state(), CALIBSTATE_DARK | CALIB_RUNNING);
		double status = -1;
		zelo_property *p = o.view->get_work_property(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
		if (p != nullptr && o.view->inquire_propertyvalue_camerastatus(p) == 1) {
			status = p->get_value();
			EXPECT_NE(status, 1) << "the status reads done";
		}
		for (int i = 1; i < row.frames; i++)
			EXPECT_EQ(o.view->on_vvalidend(i), FRAME_SWALLOWED) << "end " << i;
		const int end = o.view->on_vvalidend(row.frames);
		EXPECT_NE(end, FRAME_SWALLOWED);
		if (end == FRAME_CALIBEND) {
			o.view->do_make_delay(11);
			EXPECT_EQ(o.view->get_calibration_state(), CALIBSTATE_DARK | CALIB_DONE);
			const texts_t sent = o.texts();
			EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("BGM")), 1);
		} else {
			EXPECT_EQ(o.view->get_calibration_state(), CALIBSTATE_DARK | CALIB_DONE);
		}
		o.view->idle();
	}
}

// The same for a calibration whose sampling the delay thread starts after
// the captured frames (BGS there lets the capture flag go): a frame that
// ends right after it leaves the image to store.
TEST(tavocalib, a_frame_ending_right_after_the_delay_threads_sampling_text_leaves_the_store)
{
	class frameafterbgs : public viewtavo
	{
	public:
		int after = -1;
		int fire_tavo_bgs() override
		{
			const int r = viewtavo::fire_tavo_bgs();
			if (after == -1)
				after = on_vvalidend(99);
			return r;
		}
	};
	frameafterbgs *view = new frameafterbgs;
	opened o(view);
	ASSERT_TRUE(o.view);
	TAVO_COMMAND &t = o.view->get_tavocmd();
	t.capture_scheme = 10;
	t.calibration_captures_frames = 1;
	o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
	int count = 1;
	ASSERT_EQ(o.view->on_prepare_captureex(count), 1);
	ASSERT_EQ(o.view->on_start_capture(count), 1);
	ASSERT_EQ(o.view->get_calibration_state(), CALIBSTATE_DARK | CALIB_RUNNING);
	EXPECT_EQ(o.view->on_vvalidend(0), FRAME_SWALLOWED);
	ASSERT_EQ(o.view->on_vvalidend(1), FRAME_CALIBEND);
	o.view->do_make_delay(11);
	ASSERT_NE(view->after, -1) << "the delay thread sent no BGS";
	EXPECT_EQ(view->after, FRAME_SWALLOWED);
	EXPECT_EQ(o.view->get_calibration_state(), CALIBSTATE_DARK | CALIB_DONE);
	const texts_t sent = o.texts();
	EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("BGS")), 1);
	EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("BGM")), 1);
	o.view->idle();
}

// A refresh rewrites the capture mode's attribute and range words, and the
// bundle properties', under the property lock while the grabber's thread
// runs the frame hooks and asks for the bundle (ThreadSanitizer reports a
// hook that reads the properties).
TEST(tavoframes, frame_hooks_beside_a_refresh_of_the_properties_they_depend_on)
{
	opened o;
	ASSERT_TRUE(o.view);
	o.view->get_tavocmd().capture_scheme = 11;
	o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
	o.property(ZELO_IDPROP_FRAMEBUNDLEMODE, 1);
	o.property(ZELO_IDPROP_FRAMEBUNDLENUMBER, 4);
	o.view->latch_capture_settings(1);
	zelo_property *mode = o.view->get_work_property(ZELO_IDPROP_CAPTUREMODE);
	zelo_property *bundle = o.view->get_work_property(ZELO_IDPROP_FRAMEBUNDLEMODE);
	zelo_property *number = o.view->get_work_property(ZELO_IDPROP_FRAMEBUNDLENUMBER);
	const int rounds = 300;
	int sampled = 0, emulated = 0, numbers = 0;
	std::thread frames([&] {
		for (int i = 0; i < rounds; i++) {
			sampled += o.view->on_vvalidbegin(i) == 0;
			emulated += o.view->is_framebundle_emulation();
			numbers += o.view->get_framebundle_number();
		}
	});
	const int modes[3] = { CAPMODE_NORMAL, CAPMODE_DARK, CAPMODE_SHADING };
	const int onoff[2] = { 1, 2 };
	for (int i = 0; i < rounds; i++) {
		o.view->lock_update_properties();
		mode->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
		mode->set_attribute_busylocked();
		mode->support_modearray(modes, 3);
		bundle->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
		bundle->set_attribute_readylocked();
		bundle->support_modearray(onoff, 2);
		number->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
		number->set_attribute_readylocked();
		number->support_range(1, 16, 1);
		o.view->unlock_update_properties();
	}
	frames.join();
	o.view->latch_capture_settings(0);
	EXPECT_EQ(sampled, rounds);
	EXPECT_EQ(emulated, 0);
	EXPECT_EQ(numbers, 4 * rounds);
}

} // namespace

namespace {

// A dark calibration of the letter-form start (scheme 8) whose status
// thread reads the scripted BGQ letters.
struct calibrating : opened {
	explicit calibrating(const std::string &letters, callback_fromview *owner = nullptr)
		: opened(nullptr, std::string(), owner)
	{
		if (!view)
			return;
		TAVO_COMMAND &t = view->get_tavocmd();
		t.capture_scheme = 8;
		letters_of(t.BGS_char, "SA", 'A');
		letters_of(t.BGQ, "FOSPDBAE", 'F');
		c.sim().set_value("BGS", "A");
		c.sim().set_value("BGQ", "S");
		if (!letters.empty())
			c.sim().add_script("?BGQ", letters);
		property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
	}
	static void letters_of(cmd_char &cmd, const char *set, char value) { opened::letters(cmd, set, value); }
	void wait_thread()
	{
		while (view->is_calibstatus_running())
			std::this_thread::yield();
	}
};

// More unanswered reads than any retry makes.
std::string silent_answers()
{
	std::string answers = "!silent";
	for (int i = 0; i < 50; i++)
		answers += "|!silent";
	return answers;
}

TEST(tavocalib, the_status_thread_polls_until_the_camera_is_done)
{
	struct row {
		const char *what;
		std::string letters;
		int state;
		int inprogress;
		uint32_t polled_ms;
	} rows[] = {
		{ "S and B keep polling, F succeeds", "BGQ S|BGQ B|BGQ F", 0x20000004, 0, 300 },
		{ "another letter fails", "BGQ S|BGQ A", 0x20000008, 0, 200 },
		{ "a failed read ends silently", silent_answers(), 0x20000002, 1, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		calibrating o(r.letters);
		ASSERT_TRUE(o.view);
		o.c.clock.record = false;
		const uint64_t before = o.c.clock.now.load();
		ASSERT_EQ(o.view->on_start_capture(1), 1);
		o.wait_thread();
		EXPECT_EQ(o.view->get_calibration_state(), r.state);
		EXPECT_EQ(o.view->get_calibration_inprogress(), r.inprogress);
		if (r.polled_ms != 0) {
			EXPECT_EQ(o.c.clock.now.load() - before, r.polled_ms);
		}
		// BGC and SHC come back on once the camera is done.
		const texts_t texts = o.texts();
		EXPECT_EQ(std::count(texts.begin(), texts.end(), "BGC O") == 1, r.inprogress == 0);
	}
}

TEST(tavocalib, destroying_the_view_ends_the_thread_without_a_finish)
{
	calibrating o("");
	ASSERT_TRUE(o.view);
	o.c.clock.record = false;
	ASSERT_EQ(o.view->on_start_capture(1), 1);
	// The camera keeps answering S: the thread polls until the view goes.
	while (o.c.sim().texts().size() < 8)
		std::this_thread::yield();
	o.view.reset();
	const texts_t texts = o.c.sim().texts();
	EXPECT_EQ(std::count(texts.begin(), texts.end(), "BGC O"), 0);
}

// The test's clock whose sleeps on any other thread (the status thread's
// pauses) wait until the test lets one through; a destroy of that thread
// ends it there, as it would end a real pause.
struct gateclock : testclock {
	const std::thread::id owner = std::this_thread::get_id();
	std::atomic<bool> armed{ true };
	std::atomic<int> parks{ 0 };	// pauses begun on another thread
	syncEvent pass;
	gateclock()
	{
		record = false;
		pass.create();
	}
	void sleep(int ms) override
	{
		testclock::sleep(ms);
		if (std::this_thread::get_id() == owner || !armed.load())
			return;
		parks.fetch_add(1);
		pass.wait(-1);
	}
	// Waits until the n-th pause on another thread has begun and blocks.
	bool parked(int n)
	{
		for (int i = 0; i < 600000; i++) {
			if (parks.load() >= n && pass.count_waiters() == 1)
				return true;
			std::this_thread::sleep_for(std::chrono::microseconds(100));
		}
		return false;
	}
};

TEST(tavocalib, a_new_calibration_is_finished_by_its_own_status_thread)
{
	// The camera takes the cancel but goes on reporting S past the stop's
	// wait, then reports the cancel (A) while the thread pauses; the next
	// calibration, which the camera finishes (F), starts in that pause.
	gateclock gate;	// outlives the view and its thread
	calibrating o("");
	ASSERT_TRUE(o.view);
	o.view->get_tavocmd().set_clock(&gate);
	ASSERT_EQ(o.view->on_start_capture(1), 1);
	ASSERT_TRUE(gate.parked(1));
	o.view->idle();
	EXPECT_EQ(o.view->get_calibration_inprogress(), 0);
	ASSERT_TRUE(o.view->is_calibstatus_running());
	o.c.sim().set_value("BGQ", "A");
	gate.pass.setevent();
	ASSERT_TRUE(gate.parked(2));

	o.c.sim().set_value("BGQ", "F");
	ASSERT_EQ(o.view->on_start_capture(1), 1);
	EXPECT_EQ(o.view->get_calibration_inprogress(), 1);
	gate.armed.store(false);
	gate.pass.setevent();
	o.wait_thread();
	// The cancelled calibration's A is not this one's outcome.
	EXPECT_EQ(o.view->get_calibration_state(), 0x20000004);
	EXPECT_EQ(o.view->get_calibration_inprogress(), 0);
}

// A device that looks at the view when the calibration's end reaches it.
struct enddevice : fakedevice
{
	std::function<void()> on_end;
	void do_callback(int code) override
	{
		if (code == 10 && on_end)
			on_end();
		fakedevice::do_callback(code);
	}
};

// The K50289-C01 over its own model file: its calibrations start with the
// letter forms, the camera's status letters run over the status thread's
// polls, and the finish stops the acquisition and marks the data new before
// the end reaches the device.
TEST(tavocalib, a_letter_form_camera_samples_until_its_status_reads_done)
{
	struct row {
		const char *what;
		int mode;
		const char *line;	// over the model's status process
		texts_t texts;	// from the start on
		int state;
	} rows[] = {
		{ "dark", CAPMODE_DARK, "", { "ACT I", "BGS S", "?BGQ", "?BGQ", "?BGQ", "ACT S" }, 0x20000004 },
		{ "shading", CAPMODE_SHADING, "", { "ACT I", "SHS S", "?SHQ", "?SHQ", "?SHQ", "ACT S" }, 0x40000004 },
		{ "dark, the camera reports an error", CAPMODE_DARK, "process BGQ BGS SE 5",
		  { "ACT I", "BGS S", "?BGQ", "?BGQ", "ACT S" }, 0x20000008 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c("K50289-C01");
		if (*r.line != 0) {
			ASSERT_EQ(c.sim().add_line(r.line), "");
		}
		enddevice device;
		std::unique_ptr<viewtavo> view = c.make("K50289-C01", "1.00");
		ASSERT_TRUE(view);
		ASSERT_EQ(view->open(&device), 1);
		ASSERT_EQ(view->get_tavocmd().capture_scheme, 8);
		c.clock.record = false;
		// The camera calibrates in TDI only: its letters are TDI's (the
		// property shows them as the sensor-mode group would).
		ASSERT_EQ(view->get_tavocmd().get_sensortriggertype(0), 28);
		zelo_property *sensormode = view->get_work_property(ZELO_IDPROP_SENSORMODE);
		ASSERT_NE(sensormode, nullptr);
		sensormode->add_attribute(ZPROP_ATTR_READABLE);
		sensormode->set_value(4);
		view->mark_groupupdate(0x1000);
		view->update_properties();
		double v = r.mode;
		ASSERT_EQ(view->query_propertyvalue(ZELO_IDPROP_CAPTUREMODE, v, 0, 0), 1);
		ASSERT_EQ(view->set_propertyvalue(ZELO_IDPROP_CAPTUREMODE, r.mode, 0, 0), 1);
		view->update_properties();
		c.sim().clear_transcript();
		int count = 1;
		ASSERT_EQ(view->on_prepare_captureex(count), 1);
		c.sim().clear_transcript();
		int32_t state_at_end = 0;
		texts_t texts_at_end;
		device.on_end = [&]() {
			state_at_end = view->get_calibration_state();
			texts_at_end = c.sim().texts();
		};
		ASSERT_EQ(view->on_start_capture(count), 1);
		while (view->is_calibstatus_running())
			std::this_thread::yield();
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(view->get_calibration_state(), r.state);
		EXPECT_EQ(texts_at_end, r.texts);
		EXPECT_EQ(state_at_end, r.state);
		EXPECT_EQ(view->get_calibration_inprogress(), 0);
		// The capture goes on until it is stopped; its frames leave the
		// outcome as the camera reported it.
		EXPECT_EQ(view->on_vvalidend(0), 1);
		EXPECT_EQ(view->get_calibration_state(), r.state);
	}
}

TEST(tavocalib, the_finish_switches_the_corrections_back_on_forced)
{
	opened o;
	ASSERT_TRUE(o.view);
	// A dark start switches both corrections off; the finish is the shading one's.
	o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
	o.view->get_tavocmd().capture_scheme = 11;
	int count = 1;
	ASSERT_EQ(o.view->on_prepare_captureex(count), 1);
	ASSERT_EQ(o.view->on_start_capture(count), 1);
	o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_SHADING);
	// Forced: sent although the camera holds 'O' again.
	o.view->get_tavocmd().BGC.set_value('O');
	o.view->get_tavocmd().SHC.set_value('O');
	o.c.sim().clear_transcript();
	EXPECT_EQ(o.view->process_correction_finish(1), 1);
	const texts_t texts = o.texts();
	EXPECT_NE(std::find(texts.begin(), texts.end(), "BGC O"), texts.end());
	EXPECT_NE(std::find(texts.begin(), texts.end(), "SHC O"), texts.end());
	EXPECT_EQ(o.view->get_calibration_state(), 0x40000004);
	// A second finish has nothing to finish.
	EXPECT_EQ(o.view->process_correction_finish(1), 0);
}

// A device that keeps the events the view reports, from any thread.
struct eventsdevice : fakedevice
{
	void do_callback(int code) override
	{
		std::lock_guard<std::mutex> l(m_lock);
		m_events.push_back(code);
	}
	std::vector<int> events()
	{
		std::lock_guard<std::mutex> l(m_lock);
		return m_events;
	}
	size_t captureends()
	{
		const std::vector<int> e = events();
		return (size_t)std::count(e.begin(), e.end(), 10);
	}

private:
	std::mutex m_lock;
	std::vector<int> m_events;
};

// The test's clock for a start that meets a calibration's finish: the
// status thread's first pause after it took the calibrating flag (the
// retry of its ACT S) waits until the test lets it go, in a wait of the
// library, so that a destroy ends the thread there; a pause of the starting
// thread (its status read waiting for the finish) is counted and lasts
// until the finish is over, or until a minute after the first such pause
// (a safety net: the pauses then pass at once).
struct finishclock : testclock {
	std::function<bool()> calibrating;
	std::function<bool()> finished;
	std::atomic<std::thread::id> starter{};
	std::atomic<int> starterpauses{ 0 };
	std::atomic<bool> holding{ false };	// the status thread waits for pass
	syncEvent pass;
	finishclock()
	{
		record = false;
		pass.create();
	}
	void sleep(int ms) override
	{
		testclock::sleep(ms);
		if (qThread::in_qthread()) {
			if (!calibrating() && !m_held.exchange(true)) {
				holding.store(true);
				pass.wait(60000);
			}
			return;
		}
		if (std::this_thread::get_id() != starter.load())
			return;
		if (starterpauses.fetch_add(1) == 0)
			m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (!finished() && std::chrono::steady_clock::now() < m_deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}

private:
	std::atomic<bool> m_held{ false };
	std::chrono::steady_clock::time_point m_deadline;
};

// What a start as the device makes it found: the device reads the view's
// status and starts only when it is not busy.
struct startseen {
	int status = -1;
	int started = 0;
	size_t captureends = 0;		// the device had when the hooks began
	std::string bgc, shc;		// the camera's corrections then
};

startseen start_after_status(calibrating &o, eventsdevice &device)
{
	startseen s;
	int status = 0;
	if (o.view->getvalue_status(status, 0) < 0)
		return s;
	s.status = status;
	if (status == ZELOCAP_STATUS_BUSY)
		return s;
	s.captureends = device.captureends();
	s.bgc = o.c.sim().get_value("BGC");
	s.shc = o.c.sim().get_value("SHC");
	s.started = o.view->on_start_capture(1);
	return s;
}

TEST(tavocalib, a_start_during_a_finish_comes_after_the_whole_finish)
{
	// The finish takes the calibrating flag before its steps (ACT S, BGC
	// and SHC back on, the capture end); here it waits to send ACT S again.
	// A start made then, as the device makes it, waits in its status read
	// until the finish is over: before, the status read ready at once and
	// the start ended the thread as a stale one, in the middle of the
	// finish: the next calibration began with the camera's corrections
	// still off while the properties said on, its ACT I was taken for
	// sent already, and the first calibration's capture end never came.
	eventsdevice device;
	finishclock clock;	// outlives the view and its thread
	calibrating o("BGQ F|BGQ F", &device);	// each calibration's first poll finds it done
	ASSERT_TRUE(o.view);
	clock.calibrating = [&] { return o.view->get_calibration_inprogress() != 0; };
	clock.finished = [&] { return !o.view->is_calibstatus_running(); };
	o.view->get_tavocmd().set_clock(&clock);
	o.c.sim().add_script("ACT S", "!fault:83001002");
	ASSERT_EQ(start_after_status(o, device).started, 1);
	// Until the finish waits to send ACT S again (bounded as a safety net).
	auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (!clock.holding.load() && std::chrono::steady_clock::now() < until)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	ASSERT_TRUE(clock.holding.load());

	std::atomic<bool> done{ false };
	startseen second;
	std::thread starter([&] {
		clock.starter = std::this_thread::get_id();
		second = start_after_status(o, device);
		done = true;
	});
	// Until the start waits for the finish, or has gone past it; then
	// until the thread of the calibration started last is over (both
	// bounded as a safety net).
	until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (!done && clock.starterpauses.load() == 0 && std::chrono::steady_clock::now() < until)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	clock.pass.setevent();
	starter.join();
	until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (o.view->is_calibstatus_running() && std::chrono::steady_clock::now() < until)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	ASSERT_FALSE(o.view->is_calibstatus_running());

	EXPECT_NE(second.status, ZELOCAP_STATUS_BUSY);
	EXPECT_EQ(second.started, 1);
	EXPECT_EQ(second.captureends, 1u) << "the start came before the last calibration's capture end";
	EXPECT_EQ(second.bgc, "O");
	EXPECT_EQ(second.shc, "O");
	EXPECT_EQ(device.captureends(), 2u);
	// Each start switched the corrections off and each finish on again,
	// once; the first finish's ACT S went out twice (once unanswered).
	const texts_t texts = o.texts();
	for (const auto &sent : std::vector<std::pair<std::string, int>>{
		     { "ACT I", 2 }, { "ACT S", 3 }, { "BGC F", 2 }, { "SHC F", 2 }, { "BGC O", 2 }, { "SHC O", 2 } }) {
		EXPECT_EQ(std::count(texts.begin(), texts.end(), sent.first), sent.second) << sent.first;
	}
	// The camera's corrections and the view's properties agree: on.
	EXPECT_EQ(o.c.sim().get_value("BGC"), "O");
	EXPECT_EQ(o.c.sim().get_value("SHC"), "O");
	int bgc = 0, shc = 0;
	EXPECT_EQ(o.view->get_propvalue_tavo_bgc(bgc), 1);
	EXPECT_EQ(o.view->get_propvalue_tavo_shc(shc), 1);
	EXPECT_EQ(bgc, 2);
	EXPECT_EQ(shc, 2);
	EXPECT_EQ(o.view->get_calibration_state(), 0x20000004);
	EXPECT_EQ(o.view->get_calibration_inprogress(), 0);
}

} // namespace

namespace {

TEST(tavocapture, arming_refuses_what_the_camera_cannot_capture)
{
	struct row {
		const char *what;
		std::function<void(opened &)> setup;
		int expected;
	} rows[] = {
		{ "a bundle under a software edge trigger",
		  [](opened &o) {
			  o.view->get_tavocmd().framebundle_scheme = 1;
			  o.property(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
			  o.property(ZELO_IDPROP_TRIGGERSOURCE, 3);
			  o.property(ZELO_IDPROP_TRIGGERMODE, 1);
			  o.property(ZELO_IDPROP_TRIGGERACTIVE, 1);
		  },
		  ZELOERR_FRAMEBUNDLESHOULDBEOFF },
		{ "a bundle in a calibration capture",
		  [](opened &o) {
			  o.view->get_tavocmd().framebundle_scheme = 2;
			  o.property(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
			  o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
		  },
		  ZELOERR_FRAMEBUNDLESHOULDBEOFF },
		{ "an analysis region the camera cannot hold",
		  [](opened &o) {
			  cmd_long4 &unq = o.view->get_tavocmd().UNQ_50;
			  unq.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
			  for (int i = 0; i < 4; i++)
				  unq.support_range(i, 0, 100, 1, 0);
			  o.property(ZELO_IDPROP_ANALYSISREGIONHSIZE, 500);
		  },
		  ZELOERR_WRONGPROPERTYVALUE },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		opened o;
		ASSERT_TRUE(o.view);
		r.setup(o);
		int count = 3;
		EXPECT_EQ(o.view->on_prepare_captureex(count), r.expected);
		EXPECT_TRUE(o.texts().empty());
	}
}

TEST(tavoframes, the_calibration_wait_of_a_copied_frame_ends_at_idle)
{
	opened o;
	ASSERT_TRUE(o.view);
	o.view->get_tavocmd().capture_scheme = 11;
	o.property(ZELO_IDPROP_CAPTUREMODE, CAPMODE_DARK);
	o.property(ZELO_IDPROP_DARKCALIBSAMPLES, 1);
	int count = 1;
	ASSERT_EQ(o.view->on_prepare_captureex(count), 1);
	ASSERT_EQ(o.view->on_start_capture(count), 1);
	EXPECT_EQ(o.view->on_vvalidend(0), FRAME_CALIBEND);
	o.c.clock.record = false;
	// The camera never reports the data stored: only the stop ends the wait.
	int copied = 0;
	std::thread copy([&] { copied = o.view->process_copied_frame(nullptr); });
	o.view->idle();
	copy.join();
	EXPECT_EQ(copied, FRAME_SWALLOWED);
}

TEST(tavoframes, the_external_point_marker_is_read_at_the_frame_pixel_size)
{
	struct row {
		const char *what;
		int bits;
		int model;
		bool marked;
	} rows[] = {
		{ "8-bit frame marked", 8, 90, true },
		{ "16-bit frame marked", 16, 90, true },
		{ "another model cannot mark", 16, 91, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		opened o;
		ASSERT_TRUE(o.view);
		o.view->get_tavocmd().cameramodel = r.model;
		o.property(ZELO_IDPROP_IMAGEWIDTH, 4);
		o.property(ZELO_IDPROP_IMAGEHEIGHT, 2);
		o.property(ZELO_IDPROP_BITPERCHANNEL, r.bits);
		o.property(ZELO_IDPROP_IMAGEFRAMEBYTES, r.bits > 8 ? 16 : 8);
		// Exactly the frame's bytes, so that a wider read leaves them.
		std::vector<uint8_t> narrow(8, 0);
		std::vector<uint16_t> wide(8, 0);
		void *frame = r.bits > 8 ? (void *)wide.data() : (void *)narrow.data();
		EXPECT_EQ(o.view->process_externalpoint_trigger(frame), 0);
		if (r.bits > 8)
			wide[4] = 1;
		else
			narrow[4] = 1;
		// A marked frame and the frame after it are delivered.
		EXPECT_EQ(o.view->process_externalpoint_trigger(frame), r.marked ? 1 : 0);
		if (r.bits > 8)
			wide[4] = 0;
		else
			narrow[4] = 0;
		EXPECT_EQ(o.view->process_externalpoint_trigger(frame), r.marked ? 1 : 0);
		EXPECT_EQ(o.view->process_externalpoint_trigger(frame), 0);
	}
}

} // namespace

namespace {

// The AET texts of the transcript since it was last cleared.
texts_t aet_texts(opened &o)
{
	texts_t out;
	for (const std::string &t : o.texts())
		if (t.compare(0, 4, "AET ") == 0)
			out.push_back(t);
	return out;
}

TEST(tavocapture, an_area_idle_camera_waits_with_the_default_exposure)
{
	opened o;
	ASSERT_TRUE(o.view);
	TAVO_COMMAND &t = o.view->get_tavocmd();
	t.capture_scheme = 2;
	o.property(ZELO_IDPROP_SENSORMODE, 1);
	t.AMD.support("NES");
	t.AMD.use_AMD_N_on_areaidle();
	exposure(o, 0.05);
	o.c.sim().set_value("AET", "0.05");
	o.c.sim().clear_transcript();
	struct step {
		const char *what;
		std::function<int()> run;
		texts_t sent;
	} steps[] = {
		{ "the stop sends the default", [&] { return o.view->on_stop_capture(0); }, { "AET 10MS" } },
		{ "a time set between captures is only kept", [&] { return o.view->_submit_real(&t.AET, 0.03); }, {} },
		{ "the start sends the kept time", [&] { return o.view->on_start_capture(1); }, { "AET 30MS" } },
		{ "a time set while capturing goes out", [&] { return o.view->_submit_real(&t.AET, 0.2); }, { "AET 200MS" } },
		{ "the next stop sends the default again", [&] { return o.view->on_stop_capture(0); }, { "AET 10MS" } },
		// The time of this capture comes back, not the one kept before.
		{ "the next start sends the time last set", [&] { return o.view->on_start_capture(1); }, { "AET 200MS" } },
	};
	for (const step &s : steps) {
		SCOPED_TRACE(s.what);
		o.c.sim().clear_transcript();
		EXPECT_GE(s.run(), 0);
		EXPECT_EQ(aet_texts(o), s.sent);
	}
}

TEST(tavocapture, a_cds_camera_fires_one_counted_cycle_and_restarts_it_at_stop)
{
	opened o;
	ASSERT_TRUE(o.view);
	TAVO_COMMAND &t = o.view->get_tavocmd();
	t.capture_scheme = 14;
	opened::letters(t.SMD, "ND", 'D');
	o.property(ZELO_IDPROP_TRIGGERSOURCE, 3);
	o.property(ZELO_IDPROP_CMOSMODE, 2);
	t.ndr_viewstate3 = 3;	// frames per cycle
	t.ndr_viewstate2 = 2;	// frames skipped before each cycle
	struct row {
		const char *what;
		int mode;
		texts_t fired;
	} rows[] = {
		{ "CDS by sums: the cycle and its skipped frames", 1, { "ACN 5", "ACQ" } },
		{ "reference subtraction: nothing sent", 2, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		t.ndr_mode = r.mode;
		o.c.sim().clear_transcript();
		EXPECT_EQ(o.view->firetrigger(0, 0), 1);
		EXPECT_EQ(o.texts(), r.fired);
	}
	t.ndr_mode = 1;
	ASSERT_EQ(t.update_nondestructive_cds_buffer(2, 1, 16, 1), 1);
	t.cds_sum1[0] = 7;
	t.ndr_viewstate1 = 2;	// inside a cycle
	o.c.sim().clear_transcript();
	EXPECT_EQ(o.view->on_stop_capture(0), 1);
	EXPECT_EQ(o.texts(), (texts_t{ "CAN" }));
	EXPECT_EQ(t.ndr_viewstate1, -2);
	EXPECT_EQ(t.cds_sum1[0], 0);
}

// A K4199 reading non-destructively with CDS by sums over 4 x 2 frames of
// 16 bits, one frame per cycle after one skipped.
struct cdsreading : opened {
	std::vector<uint16_t> frame = std::vector<uint16_t>(8, 10);
	cdsreading()
	{
		if (!view)
			return;
		TAVO_COMMAND &t = view->get_tavocmd();
		letters(t.SMD, "ND", 'D');
		t.ndr_mode = 1;
		t.ndr_viewstate3 = 1;
		t.ndr_viewstate2 = 1;
		t.ndr_reset_time = 0.1;
		property(ZELO_IDPROP_IMAGEWIDTH, 4);
		property(ZELO_IDPROP_IMAGEHEIGHT, 2);
		property(ZELO_IDPROP_BITPERCHANNEL, 16);
		property(ZELO_IDPROP_IMAGEFRAMEBYTES, 16);
		property(ZELO_IDPROP_TRIGGERSOURCE, 1);
		t.update_nondestructive_cds_buffer(4, 2, 16, 1);
		c.grabber->calls.clear();
	}
};

TEST(tavoprocess, a_finished_cds_cycle_restarts_the_camera)
{
	cdsreading o;
	ASSERT_TRUE(o.view);
	EXPECT_EQ(o.view->process_non_destructive_readout(o.frame.data()), 1);
	EXPECT_EQ(o.frame[3], 40);
	EXPECT_EQ(o.texts(), (texts_t{ "CAN", "MON" }));
	// The grabber waits while the camera is stopped and restarted.
	EXPECT_EQ(o.c.grabber->calls, (texts_t{ "suspend 0", "suspend 1", "resume" }));
	EXPECT_NE(std::find(o.c.clock.sleeps.begin(), o.c.clock.sleeps.end(), 100), o.c.clock.sleeps.end());
	// The skipped frame, then the next cycle's.
	o.c.sim().clear_transcript();
	EXPECT_EQ(o.view->process_non_destructive_readout(o.frame.data()), 0);
	EXPECT_TRUE(o.texts().empty());
	std::fill(o.frame.begin(), o.frame.end(), 3);
	EXPECT_EQ(o.view->process_non_destructive_readout(o.frame.data()), 1);
	EXPECT_EQ(o.frame[0], 12);
}

TEST(tavoprocess, a_refused_restart_leaves_the_grabber_held)
{
	cdsreading o;
	ASSERT_TRUE(o.view);
	o.c.sim().add_script("CAN", "E1|E1|E1|E1|E1|E1");
	EXPECT_LT(o.view->reset_non_destructive(), 0);
	EXPECT_EQ(o.c.grabber->calls, (texts_t{ "suspend 0" }));
	const texts_t texts = o.texts();
	EXPECT_EQ(std::count(texts.begin(), texts.end(), "MON"), 0);
}

// The camera's restart after a CDS cycle waits on the copy thread (the
// reset time) while the application may stop the capture: the stop's CAN
// comes after the cycle's MON, never before it (the camera would be left
// reading), and the stop's fresh cycle is not undone by that frame.
TEST(tavoprocess, a_stop_during_a_cycles_restart_comes_after_it)
{
	// A clock whose sleeps hold their thread until the test lets go.
	struct holdingclock : tavoclock {
		std::mutex lock;
		std::condition_variable changed;
		bool asleep = false, letgo = false;
		void sleep(int) override
		{
			std::unique_lock<std::mutex> l(lock);
			asleep = true;
			changed.notify_all();
			changed.wait(l, [&] { return letgo; });
		}
	} clock;
	cdsreading o;
	ASSERT_TRUE(o.view);
	TAVO_COMMAND &t = o.view->get_tavocmd();
	t.capture_scheme = 14;
	t.clocksource = &clock;
	o.c.sim().clear_transcript();
	std::thread copy([&] { EXPECT_EQ(o.view->process_copied_frame(o.frame.data()), 2); });
	{
		std::unique_lock<std::mutex> l(clock.lock);
		ASSERT_TRUE(clock.changed.wait_for(l, std::chrono::seconds(30), [&] { return clock.asleep; }));
	}
	std::atomic<int> stopped{ 0 };
	std::thread stop([&] {
		EXPECT_EQ(o.view->on_stop_capture(0), 1);
		std::lock_guard<std::mutex> l(clock.lock);
		stopped = 1;
		clock.changed.notify_all();
	});
	{
		// The stop is left time to overtake the restart (it cannot).
		std::unique_lock<std::mutex> l(clock.lock);
		clock.changed.wait_for(l, std::chrono::milliseconds(500), [&] { return stopped.load() == 1; });
		clock.letgo = true;
		clock.changed.notify_all();
	}
	copy.join();
	stop.join();
	EXPECT_EQ(o.texts(), (texts_t{ "CAN", "MON", "CAN" }));
	EXPECT_EQ(t.ndr_viewstate1, -1);
}

// A grabber that notes the frame counts of the captures it is asked to
// run (and runs none).
class countinggrabber : public tavotest::testgrabber
{
public:
	using testgrabber::testgrabber;
	std::vector<int> captures;
	int captureex(int count) override
	{
		captures.push_back(count);
		return 1;
	}
};

// Whether a capture start runs the grabber, and for how many frames: a
// line camera's calibration brings its lines to the host only where the
// model passes them through (else the camera samples them itself), and a
// calibration whose frames the view samples runs until the camera has
// stored them.
TEST(tavobuffers, the_grabber_runs_a_calibration_only_where_its_frames_reach_the_host)
{
	struct row {
		const char *what;
		const char *camera, *model, *version;
		int scheme, mode, source;
		int frames, external;	// the model's calibration flags
		std::vector<int> captures;
	} rows[] = {
		{ "a line camera's normal capture", "K50289-C01", "K50289-C01", "1.00", 8, 1, 1, 0, 0, { 5 } },
		{ "a line camera that samples its dark lines itself", "K50289-C01", "K50289-C01", "1.00", 8, 2, 1, 0, 0,
		  {} },
		{ "scheme 7 under the internal trigger", "K50289-C01", "K50289-C01", "1.00", 7, 2, 1, 0, 1, {} },
		{ "scheme 7 passing its frames through the host", "K50289-C01", "K50289-C01", "1.00", 7, 3, 1, 1, 0, { 5 } },
		{ "scheme 10 under an external trigger that passes frames", "K50289-C01", "K50289-C01", "1.00", 10, 2, 2, 0,
		  1, { 5 } },
		{ "scheme 9 into its temporary buffers", "K50289-C01", "K50289-C01", "1.00", 9, 2, 1, 0, 0, { 5 } },
		{ "an area camera's normal capture", "K30910-10C-50", "K30910-10C-50", "1.00", 11, 1, 1, 0, 0, { 5 } },
		{ "an area camera's sampled dark frames", "K30910-10C-50", "K30910-10C-50", "1.00", 11, 2, 1, 0, 0, { -1 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c(r.camera);
		countinggrabber *grabber = new countinggrabber(c.settings.get(), 0, c.tree.etc() + "modules/");
		c.grabber.reset(grabber);
		std::unique_ptr<viewtavo> view = c.make(r.model, r.version);
		ASSERT_TRUE(view);
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		TAVO_COMMAND &t = view->get_tavocmd();
		ASSERT_EQ(t.is_linedataoutmode() != 0, std::string(r.camera) == "K50289-C01");
		t.capture_scheme = r.scheme;
		t.calibration_captures_frames = r.frames;
		t.calibration_external_frames = r.external;
		for (const std::pair<int, int> &v : { std::make_pair((int)ZELO_IDPROP_CAPTUREMODE, r.mode),
						       std::make_pair((int)ZELO_IDPROP_TRIGGERSOURCE, r.source) }) {
			zelo_property *p = view->get_work_property(v.first);
			ASSERT_NE(p, nullptr);
			p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
			p->set_value_notclipped();
			p->set_value(v.second);
		}
		EXPECT_EQ(view->captureex(5), 1);
		EXPECT_EQ(grabber->captures, r.captures);
		view->idle();
	}
}

TEST(tavobuffers, calibrations_that_capture_into_temporary_buffers)
{
	struct row {
		const char *what;
		int scheme, mode, source;
		int frames, external;	// the model's calibration flags
		int expected;
	} rows[] = {
		{ "a normal capture never", 9, 1, 1, 1, 1, 0 },
		{ "scheme 9 dark", 9, 2, 1, 0, 0, 1 },
		{ "scheme 17 shading", 17, 3, 1, 0, 0, 1 },
		{ "scheme 6 passing frames through the host", 6, 2, 1, 1, 0, 1 },
		{ "scheme 7 under an external trigger that captures frames", 7, 2, 2, 0, 1, 1 },
		{ "scheme 7 under the internal trigger", 7, 2, 1, 0, 1, 0 },
		{ "scheme 11 has no line bundle", 11, 2, 1, 1, 1, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		opened o;
		ASSERT_TRUE(o.view);
		TAVO_COMMAND &t = o.view->get_tavocmd();
		t.capture_scheme = r.scheme;
		t.calibration_captures_frames = r.frames;
		t.calibration_external_frames = r.external;
		o.property(ZELO_IDPROP_CAPTUREMODE, r.mode);
		o.property(ZELO_IDPROP_TRIGGERSOURCE, r.source);
		EXPECT_EQ(o.view->is_necessary_to_capture_to_tempbuf(), r.expected);
	}
}

TEST(tavobuffers, the_calibration_bundle_height_and_the_users_again)
{
	opened o;
	ASSERT_TRUE(o.view);
	TAVO_COMMAND &t = o.view->get_tavocmd();
	t.calib_bundleheight = 16;
	o.property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 128);
	zelo_property *bundle = o.view->get_work_property(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	bundle->set_userset_lastvalue(128, 1);
	t.capture_scheme = 11;
	EXPECT_EQ(o.view->prepare_temporary_buffer(), 0);
	EXPECT_EQ(bundle->get_value(), 128);
	t.capture_scheme = 9;
	EXPECT_EQ(o.view->prepare_temporary_buffer(), 1);
	EXPECT_EQ(bundle->get_value(), 16);
	EXPECT_EQ(o.view->restore_original_buffer(), 1);
	EXPECT_EQ(bundle->get_value(), 128);
}

} // namespace

namespace {

TEST(tavobuffers, frames_written_straight_into_the_modules_buffers)
{
	struct row {
		const char *what;
		int model;
		bool attach;		// the grabber takes attached buffers
		int captureoption;	// 0x02: the application attached its own frames
		int extraprimary;
		int rec;
		int direct, marker, markerbytes;
	} rows[] = {
		{ "a camera that writes directly, a copy", 99, true, 0, 0, 0, 1, 0, 0 },
		{ "a recording needs the marker", 115, true, 0, 0, 1, 1, 1, 8 },
		{ "another camera", 98, true, 0, 0, 1, 0, 0, 0 },
		{ "a grabber without attached buffers", 101, false, 0, 0, 1, 0, 0, 0 },
		{ "the application's own frames", 102, true, 0x02, 0, 1, 0, 0, 0 },
		{ "an extra primary buffer without a recording", 99, true, 0, 1, 0, 0, 0, 0 },
		{ "an extra primary buffer asked for a recording", 99, true, 0, 1, 1, 1, 1, 8 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		opened o(nullptr, r.attach ? "grabber.attachbuffer 1\n" : "");
		ASSERT_TRUE(o.view);
		TAVO_COMMAND &t = o.view->get_tavocmd();
		t.cameramodel = r.model;
		t.extra_primary_buffer = r.extraprimary;
		o.view->m_captureoption = (uint8_t)r.captureoption;
		EXPECT_EQ(o.view->is_necessary_alloc_direct(r.rec), r.direct);
		EXPECT_EQ(o.view->is_necessary_replace_marker(r.rec), r.marker);
		EXPECT_EQ(o.view->get_replace_markersize(r.rec), r.markerbytes);
		if (!r.direct) {
			EXPECT_EQ(o.view->get_firstwrite_bufferoffset(), 0);
		}
	}
}

// The frames the module's set holds for the grabber: one spare frame
// more for a model with a point trigger (the external point of the area
// modes; the lines' point trigger counts the same, no setup fills it yet).
TEST(tavobuffers, a_point_trigger_model_keeps_a_spare_frame_more)
{
	struct row {
		const char *sim, *model, *version;
		int extra;
	} rows[] = {
		{ "K50289-504", "K50289-506", "1.1", 1 },
		{ "K50289-504", "K50289-504", "1.00", 0 },
		{ K4199, K4199, K4199_VERSION, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		camera c(r.sim);
		std::unique_ptr<viewtavo> view = c.make(r.model, r.version);
		ASSERT_TRUE(view);
		EXPECT_EQ(view->getcount_extraframe(), r.extra);
		if (r.extra == 0) {
			view->get_tavocmd().synccmd_linepoint2 = &SYNCCMD_LINEEDGE;
			EXPECT_EQ(view->getcount_extraframe(), 1);
		}
	}
}

// Direct primary buffers take the camera's lines as they come: a line
// output of two taps, whose lines the copy puts in pixel order, gets none.
TEST(tavobuffers, a_two_tap_line_output_gets_no_direct_primary_buffers)
{
	struct row {
		const char *what;
		char omd;
		int taps, primarymode;
		int local;
	} rows[] = {
		{ "two taps of line output", 'L', 2, 2, 0 },
		{ "one tap of line output", 'L', 1, 2, 1 },
		{ "two taps of area output", 'A', 2, 2, 1 },
		{ "no direct primary buffers asked for", 'L', 1, 1, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c("K7629-124A-06R212");
		std::unique_ptr<viewtavo> view = c.make("K7629-210", "1.04");
		ASSERT_TRUE(view);
		TAVO_COMMAND &t = view->get_tavocmd();
		t.OMD.set_value(r.omd);
		t.TNS.set_value(r.taps);
		tavotest::offer_modes(*view, ZELO_IDPROP_PRIMARYBUFFERMODE, r.primarymode, { 1, 2 });
		EXPECT_EQ(view->is_support_localprimarybuffer(), r.local);
	}
}

// A view whose camera output type and maker's format the test chooses,
// over frames of a chosen raw size.
class directview : public viewtavo
{
public:
	int32_t output = -1;	// the camera output's stream type word (negative: the view's own)
	int qvt = 0;
	int get_cameraoutput_type(streamtype &st, int frameindex) override
	{
		if (output < 0)
			return viewtavo::get_cameraoutput_type(st, frameindex);
		st = streamtype(output);
		return 1;
	}
	int is_cameraoutput_qvtformat() override { return qvt; }
	void raw_bytes(int32_t frame, int32_t row)
	{
		m_dimension.raw_framebytes = frame;
		m_dimension.raw_rowbytes = row;
	}
};

// Where the grabber's first write lands when it writes straight into the
// module's buffers: after the maker's header, or past the part of the
// frame that the unpacking of a narrower grabber output still needs.
TEST(tavobuffers, the_first_write_offset_of_direct_buffers)
{
	const int32_t frame = 40960, row = 1024;
	struct row_t {
		const char *what;
		int model;
		int qvt;
		int32_t camera, grabber;	// the stream type words
		int32_t frame;
		int offset;
	} rows[] = {
		{ "the maker's format: after its header", 99, 1, 0x0000000C, 0x0000000C, frame, 4 },
		{ "the same stream on both sides", 101, 0, 0x0000000C, 0x0000000C, frame, 0 },
		{ "another pixel family: half the frame less a row", 102, 0, 0x1000000C, 0x0000000C, frame,
		  frame / 2 - row },
		{ "another container: the frame less a row", 115, 0, 0x0100000C, 0x0000000C, frame, frame - row },
		{ "both differ: the pixel family decides", 99, 0, 0x1300000C, 0x0000000C, frame, frame / 2 - row },
		{ "bits outside both fields change nothing", 99, 0, 0x0080000C, 0x0000000C, frame, 0 },
		{ "a frame of one row has no room before it", 99, 0, 0x1000000C, 0x0000000C, row, 0 },
		{ "a camera that never writes directly", 98, 1, 0x1000000C, 0x0000000C, frame, 0 },
	};
	for (const row_t &r : rows) {
		SCOPED_TRACE(r.what);
		directview *view = new directview;
		opened o(view, "grabber.attachbuffer 1\n");
		ASSERT_TRUE(o.view);
		o.view->get_tavocmd().cameramodel = r.model;
		view->output = r.camera;
		view->qvt = r.qvt;
		view->raw_bytes(r.frame, row);
		ASSERT_GE(o.c.grabber->set_streamtype(streamtype(r.grabber)), 0);
		EXPECT_EQ(o.view->get_firstwrite_bufferoffset(), r.offset);
	}
}

} // namespace

namespace {

// A camera reading its two halves at once (vertical rule 12, AMD 'D') takes
// only a sub-array centred on the sensor: the preparation refuses any other;
// another readout or the sub-array off takes any. (The capture areas of the
// view are taken as given here: the rule alone decides.)
TEST(tavocapture, the_dual_readout_prepares_only_a_centred_sub_array)
{
	struct anyarea : viewtavo {
		int get_grabarea(const GRABAREAUNIT &, GRABAREA &, GRABAREA &) override { return 1; }
	};
	struct row {
		const char *what;
		char amd;
		int mode, vpos, vsize;
		bool refused;
	} rows[] = {
		{ "centred", 'D', 2, 800, 1024, false },
		{ "at the top", 'D', 2, 0, 1024, true },
		{ "one line off the centre", 'D', 2, 801, 1024, true },
		{ "the sub-array off", 'D', 1, 0, 1024, false },
		{ "the normal readout", 'N', 2, 0, 1024, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		opened o(new anyarea);
		ASSERT_TRUE(o.view);
		TAVO_COMMAND &t = o.view->get_tavocmd();
		ASSERT_EQ(t.get_sensor_height(), 2624);
		t.vertrule = 12;
		opened::letters(t.AMD, "ND", r.amd);
		o.c.sim().set_value("AMD", std::string(1, r.amd));
		// An external trigger: the internal one of this model reads out
		// normally (AMD 'N').
		o.property(ZELO_IDPROP_TRIGGERSOURCE, 2);
		o.property(ZELO_IDPROP_SUBARRAYMODE, r.mode);
		o.property(ZELO_IDPROP_SUBARRAYVPOS, r.vpos);
		o.property(ZELO_IDPROP_SUBARRAYVSIZE, r.vsize);
		const int answer = o.view->preparecapture(0, 1);
		EXPECT_EQ(t.AMD.get_value(), r.amd);
		if (r.refused) {
			EXPECT_EQ(answer, ZELOERR_INVALIDSUBARRAY);
		} else {
			EXPECT_GE(answer, 0);
			o.view->idle();
		}
	}
}

TEST(tavocapture, the_preparation_sends_what_waits_before_the_capture)
{
	opened o;
	ASSERT_TRUE(o.view);
	TAVO_COMMAND &t = o.view->get_tavocmd();
	int32_t min = 0, max = 0, step = 0;
	ASSERT_TRUE(t.SHO.get_support_range(min, max, step));
	o.c.sim().set_value("SHO", "0");
	o.view->_stack_long(&t.SHO, step);
	EXPECT_TRUE(o.texts().empty());
	EXPECT_GE(o.view->preparecapture(0, 1), 0);
	const texts_t texts = o.texts();
	EXPECT_EQ(std::count(texts.begin(), texts.end(), "SHO " + std::to_string(step)), 1);
	EXPECT_FALSE(t.SHO.is_pending());
	o.view->idle();
}

} // namespace

namespace {

// A calibration's end marks the ALU group from the status thread while the
// application's thread refreshes (run under TSan too).
TEST(tavocapture, groups_marked_by_another_thread_while_refreshing)
{
	opened o;
	ASSERT_TRUE(o.view);
	const uint32_t alu = 0x1000;
	std::thread marker([&] {
		for (int i = 0; i < 300; i++)
			o.view->mark_groupupdate(alu);
	});
	for (int i = 0; i < 300; i++)
		o.view->update_properties();
	marker.join();
	o.view->mark_groupupdate(alu);
	EXPECT_EQ(o.view->get_groupupdate(0) & alu, alu);
	o.view->update_properties();
	EXPECT_EQ(o.view->get_groupupdate(0) & alu, 0u);
}

} // namespace

namespace {

// The copy thread asks for the camera output type and the footer's place of
// every frame while the application's thread writes the trigger source, a
// write that resubmits the acquire mode the output type comes from (under
// the property lock, as the device writes properties). Bounded in rounds;
// unguarded, a data race ThreadSanitizer reports. The K30910-10C-50 gives
// another output type for each acquire mode: each answer is one of the two.
TEST(tavocapture, output_type_asked_while_the_trigger_source_is_written)
{
	camera c("K30910-10C-50");
	fakedevice device;
	std::unique_ptr<viewtavo> owner = c.detect();
	ASSERT_TRUE(owner);
	viewtavo &view = *owner;
	ASSERT_EQ(view.open(&device), 1);
	zelo_property *trigger = tavotest::offer_modes(view, ZELO_IDPROP_TRIGGERSOURCE, 1, { 1, 2, 3 });
	ASSERT_NE(trigger, nullptr);
	auto write_source = [&](int source) {
		view.lock_update_properties();
		const int r = view.set_propertyvalue_trigger(trigger, source);
		view.unlock_update_properties();
		return r;
	};
	auto output = [&] {
		streamtype st;
		EXPECT_EQ(view.get_cameraoutput_type(st, 0), 1);
		return (int32_t)st.value;
	};
	int bytes = 0, offset = 0;
	const int footer = view.get_append_footerinfo(bytes, offset);
	const int footerbytes = bytes, footeroffset = offset;
	ASSERT_EQ(write_source(1), 1);
	const int32_t internal = output();
	ASSERT_EQ(write_source(2), 1);
	const int32_t external = output();
	ASSERT_NE(internal, external) << "the acquire mode decides the output type";

	const int rounds = 200;
	std::atomic<int> wrong{ 0 }, footerwrong{ 0 };
	std::thread copy([&] {
		for (int i = 0; i < rounds; i++) {
			const int32_t v = output();
			if (v != internal && v != external)
				wrong++;
			int b = -1, f = -1;
			if (view.get_append_footerinfo(b, f) != footer || b != footerbytes || f != footeroffset)
				footerwrong++;
		}
	});
	for (int i = 0; i < rounds; i++)
		EXPECT_EQ(write_source(i % 2 == 0 ? 1 : 2), 1);
	copy.join();
	EXPECT_EQ(wrong.load(), 0);
	EXPECT_EQ(footerwrong.load(), 0);
}

} // namespace
