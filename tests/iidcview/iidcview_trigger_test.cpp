// Trigger control of the IIDC view: the trigger properties to the grabber's
// code and the user's type, the lists the refresh offers from the grabber's
// support word, the writes (delay follow-up, sequential set-up, roll-back),
// the software fire, the old interface's answers and gating, and the pulse
// interval.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <thread>

#include "iidcviewtest.h"

using namespace iidcviewtest;

namespace {

const uint32_t CSR = 0xF0F00000u;

// A USB view opened on a simulated K30910-52U with every trigger mode
// offered, so that the user's last values are taken as they stand. The
// sequential mode only where asked: it needs the sequential registers.
struct triggerrig : rig
{
	explicit triggerrig(bool sequentialmode = false) : rig(camera_of("K30910-52U", "2.00"))
	{
		if (viewok <= 0 || open() < 0)
			return;
		view->opt_internal_on_areaidle = 0;
		view->internal_uses_softstart = 0;
		view->softstart_emulation = 0;
		static const int modes[] = { 1, 3, 6, 7, 8, 9 };
		p(ZELO_IDPROP_TRIGGERMODE)->support_modearray(modes, sequentialmode ? 6 : 5);
		ready = true;
	}
	bool ready = false;
};

std::vector<int> supported(zelo_property *p)
{
	return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
}

TEST(IidcViewTrigger, PropertiesToCodeAndType)
{
	enum { SOFTSTART = 1, EMULATE = 2, EMULATE_BY_SOFTWARE = 4 };
	struct Case {
		int source, mode, active;
		int sensormode;	 // 1 area, 4 TDI
		int tdiexposure; // "SENSOR MODE TDI EXPOSURE", 0 unreadable
		int options;
		int code, type;
	} cases[] = {
		{ 1, 1, 1, 1, 0, 0, 0x1, 0x1 },
		{ 1, 1, 1, 1, 0, SOFTSTART, 0x100000, 0x1 },
		{ 2, 1, 1, 1, 0, 0, 0x20, 0x20 },
		{ 2, 1, 2, 1, 0, 0, 0x100, 0x100 },
		{ 2, 1, 3, 1, 0, 0, 0x80, 0x80 },
		{ 2, 3, 1, 1, 0, 0, 0x40, 0x40 },
		{ 2, 6, 1, 1, 0, 0, 0x10, 0x10 },
		{ 2, 7, 2, 1, 0, 0, 0x200, 0x200 },
		{ 2, 8, 1, 1, 0, 0, 0x800, 0x800 },
		{ 2, 9, 1, 1, 0, 0, 0x20, 0x1000 },	// sequential runs as an edge
		{ 3, 1, 1, 1, 0, 0, 0x200000, 0x200000 },
		{ 3, 6, 1, 1, 0, 0, 0x100000, 0x100000 },
		{ 3, 8, 1, 1, 0, 0, 0x800000, 0x800000 },
		{ 3, 9, 1, 1, 0, 0, 0x200000, 0x1000000 },
		// The start the camera cannot run itself.
		{ 3, 6, 1, 1, 0, EMULATE, 0x1, 0x100000 },
		{ 3, 6, 1, 1, 0, EMULATE | EMULATE_BY_SOFTWARE, 0x200000, 0x100000 },
		// TDI: every trigger but the internal one is a synchronous readout,
		// or an edge with the shutter exposure.
		{ 1, 1, 1, 4, 1, 0, 0x1, 0x1 },
		{ 2, 1, 1, 4, 1, 0, 0x80, 0x80 },
		{ 2, 6, 1, 4, 0, 0, 0x80, 0x80 },
		{ 3, 1, 1, 4, 1, 0, 0x80, 0x80 },
		{ 2, 1, 2, 4, 3, 0, 0x20, 0x20 },
	};
	for (const Case &c : cases) {
		triggerrig r(true);
		ASSERT_TRUE(r.ready);
		r.view->internal_uses_softstart = (c.options & SOFTSTART) ? 1 : 0;
		r.view->softstart_emulation = (c.options & EMULATE) ? 1 : 0;
		r.view->softstart_wait_by_software = (c.options & EMULATE_BY_SOFTWARE) ? 1 : 0;
		r.choose(ZELO_IDPROP_TRIGGERSOURCE, c.source);
		r.choose(ZELO_IDPROP_TRIGGERMODE, c.mode);
		r.choose(ZELO_IDPROP_TRIGGERACTIVE, c.active);
		r.put(ZELO_IDPROP_SENSORMODE, c.sensormode);
		if (c.tdiexposure != 0)
			r.put(ZELO_IDPROP_SENSORMODETDIEXPOSURE, c.tdiexposure);
		else
			r.p(ZELO_IDPROP_SENSORMODETDIEXPOSURE)->remove_attribute(ZPROP_ATTR_READABLE);
		int code = 0, type = 0, keep = -1;
		EXPECT_EQ(1, r.view->property2fgtrigger(code, type, keep));
		const std::string what = std::to_string(c.source) + "/" + std::to_string(c.mode) + "/" +
					 std::to_string(c.active) + " sensor " + std::to_string(c.sensormode) +
					 " options " + std::to_string(c.options);
		EXPECT_EQ(c.code, code) << what;
		EXPECT_EQ(c.type, type) << what;
		EXPECT_EQ(0, keep) << what;
	}
}

TEST(IidcViewTrigger, OldInterfaceModeCodes)
{
	struct Case {
		int source, mode, active, sensormode;
		int result, oldmode;
	} cases[] = {
		{ 1, 1, 1, 1, 1, 1 },
		{ 2, 1, 1, 1, 1, 2 },
		{ 2, 1, 2, 1, 1, 4 },
		{ 2, 1, 3, 1, 1, 0x400 },
		{ 2, 6, 1, 1, 1, 0x200 },
		{ 2, 7, 1, 1, 1, 0x800 },
		{ 3, 1, 1, 1, 1, 0x20 },
		{ 3, 6, 1, 1, ZELOERR_NEWAPIREQUIRED, 0 },
		{ 2, 9, 1, 1, ZELOERR_NEWAPIREQUIRED, 0 },
		// TDI: internal, and the readouts every other trigger becomes.
		{ 1, 1, 1, 4, 1, 0x100 },
		{ 2, 1, 1, 4, 1, 0x80 },
		{ 2, 1, 2, 4, 1, 0x80 },
		{ 2, 1, 3, 4, 1, 0x80 },
	};
	for (const Case &c : cases) {
		triggerrig r(true);
		ASSERT_TRUE(r.ready);
		r.choose(ZELO_IDPROP_TRIGGERSOURCE, c.source);
		r.choose(ZELO_IDPROP_TRIGGERMODE, c.mode);
		r.choose(ZELO_IDPROP_TRIGGERACTIVE, c.active);
		r.put(ZELO_IDPROP_SENSORMODE, c.sensormode);
		int mode = -1;
		EXPECT_EQ(c.result, r.view->getvalue_triggermode(mode)) << c.source << "/" << c.mode << "/" << c.active;
		EXPECT_EQ(c.oldmode, mode) << c.source << "/" << c.mode << "/" << c.active;
	}
}

TEST(IidcViewTrigger, SourcesOfferedFromTheSupportWord)
{
	struct Case {
		int support;
		std::vector<int> sources;
		bool writable;
	} cases[] = {
		{ 0x200001, { 1, 3 }, true },
		{ 0x1, { 1 }, false },
		{ 0x200021, { 1, 2, 3 }, true },
	};
	for (const Case &c : cases) {
		triggerrig r;
		ASSERT_TRUE(r.ready);
		r.grabber->answer("iidc_getsupportfgtrigger", c.support);
		r.view->update_properties_trigger(0, 1);
		zelo_property *src = r.p(ZELO_IDPROP_TRIGGERSOURCE);
		EXPECT_EQ(c.sources, supported(src)) << std::hex << c.support;
		EXPECT_TRUE(src->get_attribute() & ZPROP_ATTR_READABLE);
		EXPECT_EQ(c.writable, (src->get_attribute() & ZPROP_ATTR_WRITABLE) != 0) << std::hex << c.support;
	}

	// The slide-scanner focus capture runs on the internal trigger only.
	triggerrig r;
	ASSERT_TRUE(r.ready);
	r.grabber->answer("iidc_getsupportfgtrigger", 0x200031);
	r.put(ZELO_IDPROP_CAPTUREMODE, 6);
	r.view->update_properties_trigger(0, 1);
	EXPECT_EQ(std::vector<int>{ 1 }, supported(r.p(ZELO_IDPROP_TRIGGERSOURCE)));
}

TEST(IidcViewTrigger, ModesAndActivesOfAnEdgeTrigger)
{
	struct Case {
		int support;
		int channelsync; // "OUTPUT TRIGGER CHANNEL SYNC", 0 unreadable
		std::vector<int> modes, actives;
	} cases[] = {
		{ 0x1A1, 0, { 1 }, { 1, 2, 3 } },
		{ 0x1B1, 0, { 1, 6 }, { 1, 2, 3 } },
		{ 0x1F1, 0, { 1, 3, 6 }, { 1, 2, 3 } },
		{ 0x3A1, 0, { 1, 7 }, { 1, 2, 3 } },
		{ 0x10A1, 0, { 1, 9 }, { 1, 3 } },
		// Multi-frame only while two or three channels run in sync.
		{ 0x9A1, 0, { 1 }, { 1, 2, 3 } },
		{ 0x9A1, 1, { 1 }, { 1, 2, 3 } },
		{ 0x9A1, 2, { 1, 8 }, { 1, 2, 3 } },
		{ 0x9A1, 3, { 1, 8 }, { 1, 2, 3 } },
	};
	for (const Case &c : cases) {
		triggerrig r;
		ASSERT_TRUE(r.ready);
		r.grabber->answer("iidc_getsupportfgtrigger", c.support);
		r.grabber->answer("iidc_getfgtrigger", 0x20);
		r.view->triggertype_area = 0x20;
		if (c.channelsync != 0)
			r.put(ZELO_IDPROP_OUTPUTTRIGGERCHANNELSYNC, c.channelsync);
		r.view->update_properties_trigger(0, 1);
		EXPECT_EQ(c.modes, supported(r.p(ZELO_IDPROP_TRIGGERMODE))) << std::hex << c.support << " " << c.channelsync;
		EXPECT_EQ(c.actives, supported(r.p(ZELO_IDPROP_TRIGGERACTIVE))) << std::hex << c.support;
	}
}

TEST(IidcViewTrigger, MultiFrameCountClippedAndReadOnly)
{
	triggerrig r;
	ASSERT_TRUE(r.ready);
	r.grabber->answer("iidc_getsupportfgtrigger", 0x9A1);
	r.grabber->propattr(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT, 1, 16, 1, 1);
	r.view->update_properties_trigger(0, 1);
	zelo_property *count = r.p(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT);
	EXPECT_EQ(1, count->get_valuemin());
	EXPECT_EQ(3, count->get_valuemax());
	EXPECT_TRUE(count->get_attribute() & ZPROP_ATTR_READABLE);
	EXPECT_FALSE(count->get_attribute() & ZPROP_ATTR_WRITABLE);
}

TEST(IidcViewTrigger, TriggerDelayFollowsTheSource)
{
	triggerrig r;
	ASSERT_TRUE(r.ready);
	r.grabber->answer("iidc_getsupportfgtrigger", 0x2001A1);
	r.grabber->feature(257, { 0x30000, 0, 1, 1e-6, 0 });
	r.grabber->featurevalue(257, 0);
	r.view->update_properties_trigger(1, 1);
	ASSERT_EQ(1, r.write(ZELO_IDPROP_TRIGGERSOURCE, 2));
	r.view->update_properties_trigger(1, 1);
	ASSERT_TRUE(r.p(ZELO_IDPROP_TRIGGERDELAY)->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	ASSERT_EQ(1, r.write(ZELO_IDPROP_TRIGGERDELAY, 0.25));
	EXPECT_EQ(0.25, r.grabber->featurevalue(257));

	// The internal trigger has no delay: the camera's goes to 0 once.
	r.grabber->clear_log();
	ASSERT_EQ(1, r.write(ZELO_IDPROP_TRIGGERSOURCE, 1));
	EXPECT_EQ(std::vector<std::string>{ "257 0" }, r.grabber->calls_to("iidc_setfeaturevalue"));
	r.view->update_properties_trigger(1, 1);
	r.grabber->clear_log();
	ASSERT_EQ(1, r.write(ZELO_IDPROP_TRIGGERSOURCE, 3));
	EXPECT_EQ(0, r.grabber->count("iidc_setfeaturevalue"));

	// Back to the external trigger: the user's delay again.
	r.grabber->clear_log();
	ASSERT_EQ(1, r.write(ZELO_IDPROP_TRIGGERSOURCE, 2));
	EXPECT_EQ(std::vector<std::string>{ "257 0.25" }, r.grabber->calls_to("iidc_setfeaturevalue"));
}

// The old interface's gating, on a camera with the multi-gate trigger: the
// gate delay is the trigger delay and the gate width the exposure, each in
// its own field of the request, and they stay the user's choice; the flags
// come back with the items read or written (never the mode or the
// interval). Without the multi-gate trigger there is no gating.
TEST(IidcViewTrigger, GatingThroughTheDelayAndTheExposure)
{
	struct gating {
		int32_t flags, mode, zero, pad;
		double interval, delay, width;
	};
	triggerrig r;
	ASSERT_TRUE(r.ready);
	gating g = { 0x4 | 0x8, 0, 0, 0, 0, 0.25, 0.02 };
	EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->set_gatingvalue(&g));
	EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->get_gatingvalue(&g));

	r.grabber->answer("iidc_getsupportfgtrigger", 0x2003A1);
	r.grabber->feature(257, { 0x30000, 0, 1, 1e-6, 0 });
	r.grabber->featurevalue(257, 0);
	r.view->update_properties_trigger(1, 1);
	ASSERT_EQ(1, r.write(ZELO_IDPROP_TRIGGERSOURCE, 2));
	r.view->update_properties_trigger(1, 1);
	struct Case {
		int32_t flags;
		double delay, width;
		bool delayrefused; // the camera refuses the delay
		int32_t served;
	} cases[] = {
		{ 0x4 | 0x8, 0.25, 0.02, false, 0x4 | 0x8 },
		{ 0x1 | 0x2 | 0x8, 0.5, 0.03, false, 0x8 },
		{ 0x4 | 0x8, 0.125, 0.04, true, 0x8 },
	};
	for (const Case &c : cases) {
		const double delay = r.p(ZELO_IDPROP_TRIGGERDELAY)->get_value(0);
		if (c.delayrefused)
			r.grabber->fail("iidc_setfeaturevalue", ZELOERR_FAILWRITECAMERA);
		g = { c.flags, 0, 0, 0, 0, c.delay, c.width };
		ASSERT_EQ(1, r.view->set_gatingvalue(&g)) << std::hex << c.flags;
		EXPECT_EQ(c.served, g.flags) << std::hex << c.flags;
		const double wantdelay = (c.served & 0x4) ? c.delay : delay;
		EXPECT_EQ(wantdelay, r.grabber->featurevalue(257)) << std::hex << c.flags;
		// What was written stays through the next refresh.
		r.view->update_properties_trigger(1, 1);
		r.view->update_properties_exposure(1, 1);
		EXPECT_EQ(wantdelay, r.p(ZELO_IDPROP_TRIGGERDELAY)->get_value(0)) << std::hex << c.flags;
		EXPECT_NEAR(c.width, r.p(ZELO_IDPROP_EXPOSURETIME)->get_value(0), 1e-7) << std::hex << c.flags;

		g = { c.flags, 0, 0, 0, -1, -1, -1 };
		ASSERT_EQ(1, r.view->get_gatingvalue(&g)) << std::hex << c.flags;
		EXPECT_EQ(c.flags & 0xC, g.flags) << std::hex << c.flags;
		EXPECT_EQ((c.flags & 0x4) ? wantdelay : -1, g.delay) << std::hex << c.flags;
		EXPECT_NEAR((c.flags & 0x8) ? c.width : -1, g.width, 1e-7) << std::hex << c.flags;
		EXPECT_EQ(-1, g.interval);
	}
}

// The gating ranges are the grabber's: its record of nine values (interval,
// delay and width) carried into the device's record of six (delay and
// width), the fields the device asks for.
TEST(IidcViewTrigger, GatingRangesAreTheGrabbers)
{
	for (const bool gate : { true, false }) {
		iidcsim_config config = camera_of("K79991-10B", "1.00");
		config.registers[CSR + 0x1020] = gate ? 0x20000000u : 0; // the gate
		rig r(config);
		ASSERT_GT(r.viewok, 0);
		// The device's record, inside room for the grabber's.
		union {
			_GATINGATTR room;
			struct {
				int32_t flags, mode, capability, pad;
				double delay[3], width[3];
			} a;
		} u;
		memset(&u, 0, sizeof u);
		u.a.flags = 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400;
		u.a.delay[0] = u.a.width[0] = -1;
		if (!gate) {
			EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->get_gatingattr(u.room));
			continue;
		}
		ASSERT_EQ(1, r.view->get_gatingattr(u.room));
		EXPECT_EQ(0x7E0, u.a.flags);
		EXPECT_EQ(0, u.a.delay[0]);
		EXPECT_EQ(4200.0, u.a.delay[1]);
		EXPECT_EQ(0.00001, u.a.delay[2]);
		EXPECT_EQ(0.00001, u.a.width[0]);
		EXPECT_EQ(4200.0, u.a.width[1]);
		EXPECT_EQ(0.00001, u.a.width[2]);
		// Only the fields asked for.
		memset(&u, 0, sizeof u);
		u.a.flags = 0x100;
		u.a.delay[1] = -1;
		ASSERT_EQ(1, r.view->get_gatingattr(u.room));
		EXPECT_EQ(0x100, u.a.flags);
		EXPECT_EQ(0.00001, u.a.width[0]);
		EXPECT_EQ(-1, u.a.delay[1]);
	}
}

TEST(IidcViewTrigger, FailedApplyRestoresTheSource)
{
	triggerrig r;
	ASSERT_TRUE(r.ready);
	r.grabber->answer("iidc_getsupportfgtrigger", 0x2001A1);
	r.view->update_properties_trigger(1, 1);
	zelo_property *src = r.p(ZELO_IDPROP_TRIGGERSOURCE);
	ASSERT_EQ(1, src->get_value(0));
	r.grabber->fail("iidc_setfgtrigger", ZELOERR_FAILREADCAMERA);
	EXPECT_EQ(ZELOERR_FAILREADCAMERA, r.write(ZELO_IDPROP_TRIGGERSOURCE, 2));
	EXPECT_EQ(1, src->get_value(0));
	EXPECT_EQ(1, src->get_userset_lastvalue());
}

TEST(IidcViewTrigger, SequentialTriggerNeedsAPresetAfterTheStart)
{
	struct Case {
		int startindex;
		int result;
		std::vector<std::string> seqlog;
	} cases[] = {
		{ 4, ZELOERR_INVALIDSEQUENTIALTRIGGER, {} },
		{ 3, 1, { "start 3", "onoff 2" } },
	};
	for (const Case &c : cases) {
		triggerrig r(true);
		ASSERT_TRUE(r.ready);
		r.view->sequential = true;
		r.choose(ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET, 4);
		r.choose(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX, c.startindex);
		int before = 0;
		ASSERT_EQ(1, r.grabber->iidc_getfgtrigger(before));
		r.grabber->clear_log();
		EXPECT_EQ(c.result, r.view->iidc_setfgtrigger(0x20, 0x1000)) << c.startindex;
		EXPECT_EQ(c.seqlog, r.view->seqlog) << c.startindex;
		std::vector<std::string> sent = { "32" };
		if (c.result < 0)
			sent.push_back(std::to_string(before)); // the grabber's code comes back
		EXPECT_EQ(sent, r.grabber->calls_to("iidc_setfgtrigger")) << c.startindex;
	}
}

TEST(IidcViewTrigger, FireParameters)
{
	triggerrig r;
	ASSERT_TRUE(r.ready);
	struct Case {
		int param;
		int result;
		int fires;
	} cases[] = {
		{ 5, ZELOERR_INVALIDPARAM, 0 },
		{ -5, 1, 0 },
		{ 0, 1, 1 },
		{ (int)0xFE011428, 3, 1 },
	};
	for (const Case &c : cases) {
		r.grabber->clear_log();
		EXPECT_EQ(c.result, r.view->firetrigger(0, c.param)) << std::hex << c.param;
		EXPECT_EQ(c.fires, r.grabber->count("firetrigger")) << std::hex << c.param;
	}
	EXPECT_EQ((std::vector<uint32_t>{ 0x80000000u, 0x80000004u }), r.camera.writes_to(CSR + 0x62C));
}

TEST(IidcViewTrigger, IntegrationOutputByFirmware)
{
	struct Case {
		const char *model, *version;
		int softstart, internalsoft, emulation;
		int answer;
	} cases[] = {
		{ "K79991-12", "1.02.99", 0, 0, 0, 2 },
		{ "K79991-12", "1.03.00", 0, 0, 0, 1 },
		{ "K56507", "1.04.00", 0, 0, 0, 1 },
		{ "K30910-22CU", "4.10", 1, 1, 0, 1 },
		{ "K30910-22CU", "4.10", 1, 1, 1, 0 },
		{ "K30910-22CU", "4.10", 0, 1, 0, 0 },
		{ "K30910-52U", "2.00", 1, 1, 0, 0 },
	};
	triggerrig r;
	ASSERT_TRUE(r.ready);
	for (const Case &c : cases) {
		strcpy(r.view->model_text, c.model);
		strcpy(r.view->cameraversion_text, c.version);
		r.view->opt_camera_softstart = (uint8_t)c.softstart;
		r.view->internal_uses_softstart = c.internalsoft;
		r.view->softstart_emulation = c.emulation;
		EXPECT_EQ(c.answer, r.view->getvalue_timing_integout()) << c.model << " " << c.version;
	}
}

TEST(IidcViewTrigger, PulseIntervalInWholeMicroseconds)
{
	triggerrig r;
	ASSERT_TRUE(r.ready);
	r.put(ZELO_IDPROP_INTERNALFRAMEINTERVAL, 0.0100004);
	EXPECT_EQ(1, r.view->update_pulse_interval());
	EXPECT_EQ(10001u, r.camera.get(CSR + 0x11E4));
}

TEST(IidcViewTrigger, EmulatedStartHoldsTheCaptureBack)
{
	triggerrig r;
	ASSERT_TRUE(r.ready);
	r.view->softstart_emulation = 1;
	r.view->softstart_wait_by_software = 0;
	// The start arms; the camera waits in free run held back by the view.
	ASSERT_EQ(1, r.view->iidc_setfgtrigger(0x1, 0x100000));
	EXPECT_EQ(1, r.view->starttrigger_armed.load());
	int code = 0, type = 0;
	ASSERT_EQ(1, r.view->iidc_getfgtrigger(code, type));
	EXPECT_EQ(0, r.view->is_starttrigger_fired(code, type));

	// A start notification (kind 4) without a held capture marks it fired;
	// the source's inquiry turns it into free run.
	r.choose(ZELO_IDPROP_TRIGGERSOURCE, 3);
	EXPECT_EQ(1, r.view->firetrigger(4, 0));
	EXPECT_EQ(0, r.grabber->count("firetrigger"));
	EXPECT_EQ(0, r.view->starttrigger_armed.load());
	EXPECT_EQ(0, r.view->starttrigger_fired.load());
	EXPECT_EQ(1, r.p(ZELO_IDPROP_TRIGGERSOURCE)->get_value(0));
	EXPECT_EQ(0x1, r.view->triggertype_area);
}

} // namespace

namespace {

// The fire on the application's thread and the frame start on the grabber's
// write the trigger flags at once: bounded, run under the sanitizers.
TEST(IidcViewTrigger, FireBesideFrameStarts)
{
	triggerrig r;
	ASSERT_TRUE(r.ready);
	const int rounds = 500;
	std::atomic<bool> done{ false };
	std::thread frames([&] {
		while (!done.load())
			r.view->on_vvalidbegin(0);
	});
	int fired = 0;
	for (int i = 0; i < rounds; i++)
		fired += r.view->firetrigger(0, 0) == 1;
	done = true;
	frames.join();
	EXPECT_EQ(rounds, fired);
	EXPECT_EQ((size_t)rounds, r.camera.writes_to(CSR + 0x62C).size());
	// The last frame start answered every fire before it.
	r.view->on_vvalidbegin(0);
	EXPECT_EQ(0, r.view->trigger_fired.load());
}

} // namespace

namespace {

// A frame of a capture started in START trigger mode shows the emulated
// start has happened while it is still armed: the next inquiry of the
// source reports the free run and disarms it. A frame of a capture started
// in another mode leaves the start as it was.
TEST(IidcViewTrigger, FrameOfAStartCaptureMarksTheStartFired)
{
	struct Case {
		int mode;
		int fired;	  // starttrigger_fired after the frame start
		double source;	  // "TRIGGER SOURCE" after its inquiry
		int armed;	  // starttrigger_armed after the inquiry
	} cases[] = {
		{ 6, 1, 1, 0 },
		{ 1, 0, 3, 1 },
	};
	for (const Case &c : cases) {
		triggerrig r;
		ASSERT_TRUE(r.ready);
		r.view->softstart_emulation = 1;
		r.view->softstart_wait_by_software = 0;
		r.choose(ZELO_IDPROP_TRIGGERSOURCE, 3);
		r.choose(ZELO_IDPROP_TRIGGERMODE, c.mode);
		ASSERT_EQ(1, r.view->iidc_setfgtrigger(0x1, 0x100000));
		ASSERT_EQ(1, r.view->starttrigger_armed.load());
		ASSERT_GE(r.view->captureex(0), 0) << c.mode;
		EXPECT_EQ(1, r.view->on_vvalidbegin(0)) << c.mode;
		EXPECT_EQ(c.fired, r.view->starttrigger_fired.load()) << c.mode;
		EXPECT_EQ(1, r.view->inquire_propertyvalue_trigger(r.p(ZELO_IDPROP_TRIGGERSOURCE))) << c.mode;
		EXPECT_EQ(c.source, r.p(ZELO_IDPROP_TRIGGERSOURCE)->get_value(0)) << c.mode;
		EXPECT_EQ(c.armed, r.view->starttrigger_armed.load()) << c.mode;
		r.view->idle();
	}
}

// TRIGGER POLARITY refreshed while opening on an external trigger: the
// camera answers its polarity support and the polarity is effective; when
// the camera refuses the query, the polarity it still shows from before is
// left not effective.
TEST(IidcViewTrigger, PolarityNotEffectiveAfterARefusedSupportQuery)
{
	for (bool refused : { false, true }) {
		triggerrig r;
		ASSERT_TRUE(r.ready);
		ASSERT_EQ(1, r.write(ZELO_IDPROP_TRIGGERSOURCE, 2));
		zelo_property *pol = r.p(ZELO_IDPROP_TRIGGERPOLARITY);
		ASSERT_TRUE(pol->get_attribute() & ZPROP_ATTR_READABLE);
		// The trigger inquiry without its polarity bit: the query fails.
		if (refused)
			r.camera.set(CSR + 0x530, r.camera.config().triggerinq & ~(1u << 25));
		r.grabber->clear_log();
		r.view->set_opening(1);
		r.view->update_properties_trigger(1, 1);
		r.view->set_opening(0);
		EXPECT_EQ(1, r.grabber->count("iidc_getsupporttrigpol")) << refused;
		EXPECT_EQ(!refused, (pol->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0) << refused;
	}
}

} // namespace
