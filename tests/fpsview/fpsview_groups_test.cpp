/*
 * The FPS property groups: the order of the trigger timing changes, the
 * trigger source and its ESC letter (a refused ESC changes nothing), the
 * system-alive status from DGS, the device-buffer checks of a capture, and
 * the sensor-mode and readout-area writes with their commands and control
 * lines.
 */
#include <gtest/gtest.h>

#include "fpsrig.h"
#include "zeloapi4.h"

namespace {

using fpstest::rig;

std::vector<std::string> command_texts(const fpscamsim &cam)
{
	std::vector<std::string> out;
	for (const std::string &c : cam.commands()) {
		if (c.rfind("?CAI", 0) != 0 && c != "?VER")
			out.push_back(c);
	}
	return out;
}

bool has(const std::vector<std::string> &list, const std::string &s)
{
	for (const std::string &x : list) {
		if (x == s)
			return true;
	}
	return false;
}

TEST(fpsview_groups, a_shorter_exposure_shortens_the_period_first)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	r.shape(64, 32, 0, 0, 1, 1, 12, 100);
	ASSERT_GE(r.open(), 0);
	ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, 0.5, 0, 1), 1);
	EXPECT_DOUBLE_EQ(r.grab.interval, 0.5);
	EXPECT_DOUBLE_EQ(r.grab.period, 0.25);
	r.grab.taken();
	ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, 0.1, 0, 1), 1);
	const std::vector<std::string> ops = r.grab.taken();
	ASSERT_GE(ops.size(), 2u);
	EXPECT_EQ(ops[0], "period 0.050000");
	EXPECT_EQ(ops[1], "interval 0.100000");
	EXPECT_DOUBLE_EQ(r.grab.period, 0.05);
	/* Below the readout time the exposure is the readout time. */
	zelo_property *e = r.prop(ZELO_IDPROP_EXPOSURETIME);
	EXPECT_EQ(r.view->set_propertyvalue_exposure(e, 0.001), 1);
	EXPECT_NEAR(e->get_value(0), 0.01, 1e-9);
	r.view->close(0);
}

TEST(fpsview_groups, the_second_interface_pauses_its_capture_around_a_timing_change)
{
	/* A grabber of kind 0x2000000 exactly has its capture suspended while
	 * the trigger interval and period change, and resumed after. */
	struct kind_case {
		const char *model;
		uint32_t kind;
		bool paused;
	} cases[] = { { "K22374D-57", 0x2000000, true }, { "K91016DK-41", 0x1000000, false } };
	for (const kind_case &c : cases) {
		SCOPED_TRACE(c.model);
		rig r(c.model, "1.00", c.kind);
		ASSERT_TRUE(r.build());
		r.shape(64, 32, 0, 0, 1, 1, 12, 10);
		ASSERT_GE(r.open(), 0);
		r.grab.taken();
		ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, 0.5, 0, 1), 1);
		const std::vector<std::string> ops = r.grab.taken();
		const std::vector<std::string> expected =
			c.paused ? std::vector<std::string>{ "suspend", "interval 0.500000", "period 0.250000", "resume" }
				 : std::vector<std::string>{ "interval 0.500000", "period 0.250000" };
		EXPECT_EQ(ops, expected);
		r.view->close(0);
	}
}

TEST(fpsview_groups, the_trigger_source_drives_esc_and_the_grabber)
{
	rig r("K82193DK-81_STD");
	ASSERT_TRUE(r.build());
	zelo_property *source = nullptr;
	{
		/* Without an external port the source list is {1, 3}. */
		rig n("K82193DK-81_STD");
		ASSERT_TRUE(n.build());
		n.info()->have_exttrigger_port = 0;
		ASSERT_GE(n.open(), 0);
		source = n.prop(ZELO_IDPROP_TRIGGERSOURCE);
		EXPECT_EQ(n.view->set_propertyvalue_trigger(source, 2), (int)ZELOERR_INVALIDPARAM);
		n.view->close(0);
	}
	r.info()->have_exttrigger_port = 1;
	ASSERT_GE(r.open(), 0);
	source = r.prop(ZELO_IDPROP_TRIGGERSOURCE);
	r.cam.clear_commands();
	r.grab.taken();
	EXPECT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 2, 0, 1), 1);
	EXPECT_TRUE(has(command_texts(r.cam), "ESC D"));
	EXPECT_TRUE(has(r.grab.taken(), "triggermode 1"));
	EXPECT_EQ(r.view->exttrigger_mode, 1);
	EXPECT_EQ(r.prop(ZELO_IDPROP_TRIGGERACTIVE)->get_value(0), 3);
	/* Trigger active follows the source: a write of it changes nothing. */
	EXPECT_EQ(r.view->set_propertyvalue_trigger(r.prop(ZELO_IDPROP_TRIGGERACTIVE), 3), 1);

	/* A refused ESC leaves the source, the grabber and the view alone. */
	EXPECT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 1, 0, 1), 1);
	r.cam.set_bad_ack("ESC", "ESCD");
	r.grab.taken();
	EXPECT_EQ(r.view->set_propertyvalue_trigger(source, 2), (int)ZELOERR_WRONGHANDSHAKE);
	EXPECT_EQ(source->get_value(0), 1);
	EXPECT_EQ(r.view->exttrigger_mode, 0);
	EXPECT_FALSE(has(r.grab.taken(), "triggermode 1"));
	r.view->close(0);
}

/* SYSTEM ALIVE is the grabber's word, raised to ERROR by the maker's camera
 * status word (DGS), which only the maker's camera answers; a camera
 * without DGS offers OFFLINE and ONLINE and still shows the grabber's
 * ERROR; a grabber that cannot tell leaves it OFFLINE. */
TEST(fpsview_groups, system_alive_reads_the_camera_status_word)
{
	struct alive_case {
		const char *type; /* the camera's "?CAI T" answer */
		int grabber;	  /* get_systemalive's answer after the open; negative: none */
		int dgs;
		std::vector<int> offered;
		double alive;
	} cases[] = {
		{ "Tarnoweli FPS", 2, 0, { 1, 2, 3 }, 2 },   { "Tarnoweli FPS", 2, 1, { 1, 2, 3 }, 2 },
		{ "Tarnoweli FPS", 2, 2, { 1, 2, 3 }, 3 },   { "Tarnoweli FPS", 2, 0xE, { 1, 2, 3 }, 3 },
		{ "Tarnoweli FPS", 3, 0, { 1, 2, 3 }, 3 },   { "K91016DK-41", 3, 0, { 1, 2 }, 3 },
		{ "K91016DK-41", 1, 0, { 1, 2 }, 1 },	     { "K91016DK-41", -1, 0, { 1, 2 }, 1 },
	};
	for (const alive_case &c : cases) {
		SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.grabber) + " " + std::to_string(c.dgs));
		rig r("K91016DK-41");
		r.cam.set_type(c.type);
		ASSERT_TRUE(r.build());
		ASSERT_GE(r.open(), 0);
		r.cam.set_dgs(c.dgs);
		r.grab.alive = c.grabber;
		zelo_property *alive = r.prop(ZELO_IDPROP_SYSTEMALIVE);
		EXPECT_EQ(std::vector<int>(alive->get_supportlist(), alive->get_supportlist() + alive->get_supportcount()),
			  c.offered);
		ASSERT_EQ(r.view->inquire_propertyvalue_system(alive), 1);
		EXPECT_EQ(alive->get_value(0), c.alive);
		r.view->close(0);
	}
}

TEST(fpsview_groups, a_device_buffer_capture_is_checked_before_it_starts)
{
	rig r("K22374D-57", "1.00", 0x2000000);
	r.grab.devinfo.word[0] = 8;
	r.grab.devinfo.word[2] = 1 << 20;
	ASSERT_TRUE(r.build());
	ASSERT_GE(r.open(), 0);
	ASSERT_EQ(r.prop(ZELO_IDPROP_DEVICEBUFFERFRAMECOUNTMAX)->get_value(0), 8);
	ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_DEVICEBUFFERMODE, 2, 0, 1), 1);
	ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 3, 0, 1), 1);
	int count = 4;
	EXPECT_EQ(r.view->on_prepare_captureex(count), (int)ZELOERR_MISSPROP_TRIGGERSOURCE);
	ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 1, 0, 1), 1);
	count = 9;
	EXPECT_EQ(r.view->on_prepare_captureex(count), (int)ZELOERR_NODEVICEBUFFER);
	count = 0;
	EXPECT_EQ(r.view->on_prepare_captureex(count), (int)ZELOERR_REQUIREDSNAP);
	count = 4;
	r.view->on_prepare_captureex(count);
	EXPECT_EQ(r.grab.allocated_devicebuffers, 5);
	EXPECT_TRUE(r.view->is_necessary_attach_to_framebuffer());
	r.view->close(0);
}

TEST(fpsview_readout, the_same_sensor_mode_sends_nothing_and_other_lines_are_refused)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	ASSERT_GE(r.open(), 0);
	zelo_property *mode = r.prop(ZELO_IDPROP_SENSORMODE);
	ASSERT_NE(mode, nullptr);
	r.cam.clear_commands();
	r.grab.taken();
	EXPECT_EQ(r.view->set_propertyvalue_sensormode(mode, mode->get_value(0)), 1);
	EXPECT_TRUE(command_texts(r.cam).empty());
	EXPECT_TRUE(r.grab.taken().empty());
	r.view->close(0);

	/* A model of no named type and without SPX needs CC2 type 3 and CC3
	 * type 6. */
	rig s("K22374D-42");
	ASSERT_TRUE(s.build());
	ASSERT_GE(s.open(), 0);
	zelo_property *other = s.prop(ZELO_IDPROP_SENSORMODE);
	other->support_mode(1);
	other->support_mode(6);
	other->set_value(1, 0, 1);
	s.info()->ccinfo->cctype[2] = 4;
	s.info()->ccinfo->cctype[3] = 6;
	EXPECT_EQ(s.view->set_propertyvalue_sensormode(other, 6), (int)ZELOERR_NOTSUPPORT);
	s.info()->ccinfo->cctype[2] = 3;
	s.info()->ccinfo->cctype[3] = 5;
	EXPECT_EQ(s.view->set_propertyvalue_sensormode(other, 6), (int)ZELOERR_NOTSUPPORT);
	s.view->close(0);
}

TEST(fpsview_readout, subarray_writes_are_checked)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	ASSERT_GE(r.open(), 0);
	zelo_property *hpos = r.prop(ZELO_IDPROP_SUBARRAYHPOS), *hsize = r.prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *mode = r.prop(ZELO_IDPROP_SUBARRAYMODE);
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(mode, 2), 1);
	const double before = hpos->get_value(0);
	const int max = (int)hsize->get_valuemax();
	const int size = (int)hsize->get_value(0);
	EXPECT_EQ(r.view->set_propertyvalue_readoutarea(hpos, max - size + hpos->get_valuestep()),
		  (int)ZELOERR_INVALIDSUBARRAY);
	EXPECT_EQ(hpos->get_value(0), before);
	r.grab.busy = 1;
	EXPECT_EQ(r.view->set_propertyvalue_readoutarea(mode, 1), (int)ZELOERR_BUSY);
	r.grab.busy = 0;
	r.view->close(0);
}

/* Index of the first command that begins with `head`, or -1. */
int first_of(const std::vector<std::string> &list, const std::string &head)
{
	for (size_t i = 0; i < list.size(); i++) {
		if (list[i].rfind(head, 0) == 0)
			return (int)i;
	}
	return -1;
}

TEST(fpsview_readout, a_shrinking_window_sends_its_size_first)
{
	/* A camera window without the letter N: the subarray goes to the
	 * camera as FHO/FHW. */
	rig r("K91016DK-40F");
	ASSERT_TRUE(r.build());
	ASSERT_GE(r.open(), 0);
	ASSERT_TRUE(r.info()->is_enable_camerasubarray());
	zelo_property *hpos = r.prop(ZELO_IDPROP_SUBARRAYHPOS), *hsize = r.prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *mode = r.prop(ZELO_IDPROP_SUBARRAYMODE);
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(hsize, 672), 1);
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(hpos, 336), 1);
	r.cam.clear_commands();
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(mode, 2), 1);
	std::vector<std::string> sent = command_texts(r.cam);
	EXPECT_EQ(r.cmds().FHW()->get_value(), 672);
	ASSERT_GE(first_of(sent, "FHO "), 0);
	EXPECT_LT(first_of(sent, "FHW "), first_of(sent, "FHO ")) << "shrinking";
	r.cam.clear_commands();
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(mode, 1), 1);
	sent = command_texts(r.cam);
	EXPECT_EQ(r.cmds().FHW()->get_value(), 1344);
	ASSERT_GE(first_of(sent, "FHO "), 0);
	EXPECT_LT(first_of(sent, "FHO "), first_of(sent, "FHW ")) << "growing";
	EXPECT_EQ(r.cmds().SMD()->get_value(), 'A');
	r.view->close(0);
}

TEST(fpsview_readout, a_two_half_window_follows_the_subarray_mode)
{
	/* SMD usable and CC2 without a control type: the subarray is the
	 * camera's two-half window (letter W), off is N at SPX 1. */
	rig r("K82193DK-81_STD");
	ASSERT_TRUE(r.build());
	r.shape(3072, 1536, 0, 0, 1, 1, 12, 10);
	ASSERT_GE(r.open(), 0);
	ASSERT_TRUE(r.info()->is_enable_camerasubarray());
	zelo_property *mode = r.prop(ZELO_IDPROP_SUBARRAYMODE);
	r.cam.clear_commands();
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(r.prop(ZELO_IDPROP_SUBARRAYVSIZE), 512), 1);
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(r.prop(ZELO_IDPROP_SUBARRAYVPOS), 100), 1);
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(mode, 2), 1);
	std::vector<std::string> sent = command_texts(r.cam);
	ASSERT_GE(first_of(sent, "FDV "), 0);
	EXPECT_EQ(r.cmds().SMD()->get_value(), 'W');
	int a = 0, b = 0, c = 0, d = 0;
	ASSERT_EQ(r.view->get_FDV_parameters(100, (int)r.prop(ZELO_IDPROP_SUBARRAYVSIZE)->get_value(0), a, b, c, d), 1);
	EXPECT_EQ(r.cmds().FDV()->get_value(0), a);
	EXPECT_EQ(r.cmds().FDV()->get_value(2), c);
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(mode, 1), 1);
	EXPECT_EQ(r.cmds().SMD()->get_value(), 'N');
	r.view->close(0);
}

TEST(fpsview_readout, binning_offers_only_the_codes_of_the_current_mode)
{
	/* A partial mode, or an area mode with the fast mode alone, bins by 2
	 * only: "BINNING" is {2} and read-only, and a 1 written to it is
	 * refused before it turns the control line that selects the mode. */
	struct mode_case {
		const char *model;
		int sensormode; /* "SENSOR MODE" written */
		int fpsmode;	/* the mode the sensor information must keep */
	} cases[] = {
		{ "K24579CK-40", 6, 2 },
		{ "K24579DK-41", 6, 2 },
		{ "K24579DK-40R", 1, 1 },
	};
	for (const mode_case &c : cases) {
		SCOPED_TRACE(c.model);
		rig r(c.model);
		ASSERT_TRUE(r.build());
		ASSERT_GE(r.open(), 0);
		ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, c.sensormode, 0, 1), 1);
		r.view->update_properties();
		ASSERT_EQ(r.info()->get_fpssensormode(), c.fpsmode);
		zelo_property *bin = r.prop(ZELO_IDPROP_BINNING);
		ASSERT_NE(bin, nullptr);
		EXPECT_EQ(bin->get_supportcount(), 1);
		EXPECT_TRUE(bin->is_support(2));
		EXPECT_FALSE(bin->is_support(1));
		EXPECT_EQ(bin->get_attribute() & ZPROP_ATTR_WRITABLE, 0u);
		r.grab.taken();
		EXPECT_LT(r.view->set_propertyvalue(ZELO_IDPROP_BINNING, 1, 0, 1), 0);
		EXPECT_FALSE(has(r.grab.taken(), "binning 1"));
		EXPECT_EQ(r.info()->get_fpssensormode(), c.fpsmode);
		r.view->close(0);
	}
}

bool writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE) != 0;
}

TEST(fpsview_readout, a_common_binning_factor_shows_its_record_whole)
{
	/* Binning 2 by the control lines selects a record that is the binned
	 * output already: the image is that record's effective area. */
	struct size_case {
		const char *model;
		uint32_t kind;
		int width, height;
	} cases[] = {
		{ "K8426CA-09", 1, 516, 506 },
		{ "K91016DK-41", 0x1000000, 664, 654 },
	};
	for (const size_case &c : cases) {
		SCOPED_TRACE(c.model);
		rig r(c.model, "1.00", c.kind);
		ASSERT_TRUE(r.build());
		ASSERT_GE(r.open(), 0);
		if (writable(r.prop(ZELO_IDPROP_SENSORMODE))) { /* opened in another mode */
			ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, 1, 0, 1), 1);
			r.view->update_properties();
		}
		ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_BINNING, 2, 0, 1), 1);
		r.view->update_properties();
		OUTPUTDATAINFO record;
		ASSERT_TRUE(r.info()->get_outputdatainfo(record));
		ASSERT_EQ(record.width, c.width);
		EXPECT_EQ(r.prop(ZELO_IDPROP_IMAGEWIDTH)->get_value(0), c.width);
		EXPECT_EQ(r.prop(ZELO_IDPROP_IMAGEHEIGHT)->get_value(0), c.height);
		r.view->close(0);
	}
}

TEST(fpsview_readout, the_emulated_band_start_reads_its_own_line)
{
	/* A model whose panoramic band is a window of the area (no SVO): the
	 * start line reads the emulated band's line while the emulation is
	 * off, at open and after a write. */
	rig r("K78425DK-51B", "1.00", 0x2000000);
	ASSERT_TRUE(r.build());
	ASSERT_TRUE(r.info()->is_support_emu_panoramicmode());
	ASSERT_FALSE(r.cmds().SVO()->is_settable());
	ASSERT_GE(r.open(), 0);
	zelo_property *start = r.prop(ZELO_IDPROP_SENSORMODEPANORAMICSTARTV);
	ASSERT_NE(start, nullptr);
	EXPECT_EQ(start->get_value(0), 612);
	EXPECT_EQ(start->get_valuedefault(), 612);
	ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_SENSORMODEPANORAMICSTARTV, 700, 0, 1), 1);
	r.view->update_properties();
	EXPECT_EQ(r.info()->get_emu_panoramicstartv(), 700);
	EXPECT_EQ(start->get_value(0), 700);
	r.view->close(0);
}

TEST(fpsview_readout, a_binning_that_resets_the_window_leaves_the_window_letter)
{
	/* The camera window's reset turns the subarray off; the letter that
	 * follows is the one of a subarray that is off (S for binning 2). */
	rig r("K82193DK-81_STD");
	ASSERT_TRUE(r.build());
	r.shape(3072, 1536, 0, 0, 1, 1, 12, 10);
	ASSERT_GE(r.open(), 0);
	zelo_property *mode = r.prop(ZELO_IDPROP_SUBARRAYMODE);
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(r.prop(ZELO_IDPROP_SUBARRAYVSIZE), 512), 1);
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(r.prop(ZELO_IDPROP_SUBARRAYVPOS), 100), 1);
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(mode, 2), 1);
	ASSERT_EQ(r.cmds().SMD()->get_value(), 'W');
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(r.prop(ZELO_IDPROP_BINNING), 2), 1);
	EXPECT_EQ(mode->get_value(0), 1);
	EXPECT_EQ(r.cmds().SPX()->get_value(), 2);
	EXPECT_EQ(r.cmds().SMD()->get_value(), 'S');
	EXPECT_EQ(r.cmds().FDV()->get_value(2), 1536);
	r.view->close(0);
}

TEST(fpsview_readout, a_mode_left_offers_the_area_mode_again)
{
	/* "SENSOR MODE" offers AREA by the view's own sensor-mode word, not by
	 * the mode the property holds now: after a partial or panoramic mode
	 * the area mode can be chosen again and its control lines turn back. */
	struct mode_case {
		const char *model;
		uint32_t kind;
		int away;	  /* "SENSOR MODE" left to */
		int away_fpsmode; /* the mode the lines select there */
	} cases[] = {
		{ "K24579CK-40", 0x1000000, 6, 2 },   /* camera type 176, partial */
		{ "K91016DK-41", 0x1000000, 11, 4 },  /* SPX model, panoramic */
		{ "K91526D-40", 0x1000000, 11, 4 },   /* no named type, panoramic */
		{ "K78425DK-51B", 0x2000000, 11, 1 }, /* emulated band: area lines stay */
	};
	for (const mode_case &c : cases) {
		SCOPED_TRACE(c.model);
		rig r(c.model, "1.00", c.kind);
		ASSERT_TRUE(r.build());
		ASSERT_GE(r.open(), 0);
		zelo_property *mode = r.prop(ZELO_IDPROP_SENSORMODE);
		ASSERT_NE(mode, nullptr);
		if (mode->get_value(0) != 1) {
			ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, 1, 0, 1), 1);
			r.view->update_properties();
		}
		ASSERT_EQ(r.info()->get_fpssensormode(), 1);
		ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, c.away, 0, 1), 1);
		r.view->update_properties();
		ASSERT_EQ(r.info()->get_fpssensormode(), c.away_fpsmode);
		EXPECT_EQ(mode->get_value(0), c.away);
		EXPECT_TRUE(mode->is_support(1));
		EXPECT_TRUE(writable(mode));
		EXPECT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, 1, 0, 1), 1);
		r.view->update_properties();
		EXPECT_EQ(r.info()->get_fpssensormode(), 1);
		EXPECT_EQ(r.info()->is_enable_emu_panoramicmode(), 0);
		EXPECT_EQ(mode->get_value(0), 1);
		r.view->close(0);
	}
}

TEST(fpsview_readout, a_camera_window_with_dummy_pixels_is_the_image)
{
	/* A flexible-area camera cuts the subarray out of its sensor, dummy
	 * pixels and lines included (FHO is HPOS plus the front dummies): the
	 * image is the window the camera sends, also at a binning the camera
	 * does by SPX. */
	struct window_case {
		int binning;
		int width, height; /* the image */
	} cases[] = { { 1, 200, 300 }, { 102, 200, 150 } };
	for (const window_case &c : cases) {
		SCOPED_TRACE(c.binning);
		rig r("K91016DK-41");
		ASSERT_TRUE(r.build());
		ASSERT_GE(r.open(), 0);
		ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, 1, 0, 1), 1);
		r.view->update_properties();
		ASSERT_EQ(r.view->set_propertyvalue(ZELO_IDPROP_BINNING, c.binning, 0, 1), 1);
		r.prop(ZELO_IDPROP_BINNING)->set_userset_lastvalue(c.binning);
		r.view->update_properties();
		const struct {
			int id, value;
		} window[] = { { ZELO_IDPROP_SUBARRAYHSIZE, 200 },
			       { ZELO_IDPROP_SUBARRAYHPOS, 100 },
			       { ZELO_IDPROP_SUBARRAYVSIZE, 300 },
			       { ZELO_IDPROP_SUBARRAYVPOS, 50 },
			       { ZELO_IDPROP_SUBARRAYMODE, 2 } };
		for (const auto &w : window) {
			ASSERT_EQ(r.view->set_propertyvalue(w.id, w.value, 0, 1), 1) << w.id;
			r.view->update_properties();
		}
		ASSERT_EQ(r.cmds().SMD()->get_value(), 'A');
		EXPECT_EQ(r.cmds().FHO()->get_value(), 108);
		EXPECT_EQ(r.cmds().FVO()->get_value(), 58);
		GRABAREAUNIT unit;
		GRABAREA raw, user;
		ASSERT_EQ(r.view->get_grabareaunit(unit, 0, 0), 1);
		ASSERT_EQ(r.view->get_grabarea(unit, raw, user), 1);
		EXPECT_EQ((std::vector<int>{ raw.left, raw.top, raw.width, raw.height }),
			  (std::vector<int>{ 0, 0, c.width, c.height }));
		EXPECT_EQ((std::vector<int>{ user.left, user.top, user.width, user.height }),
			  (std::vector<int>{ 0, 0, c.width, c.height }));
		EXPECT_EQ(r.prop(ZELO_IDPROP_IMAGEWIDTH)->get_value(0), c.width);
		EXPECT_EQ(r.prop(ZELO_IDPROP_IMAGEHEIGHT)->get_value(0), c.height);
		r.view->close(0);
	}
}

TEST(fpsview_readout, a_camera_of_one_mode_reads_its_mode)
{
	/* "SENSOR MODE" of a camera with the area mode alone is read-only
	 * (one value), and still reads that mode, with "READOUT UNIT" 2. */
	for (const char *model : { "K22374D-42", "K82193DK-81_STD", "K51350DK-40U" }) {
		SCOPED_TRACE(model);
		rig r(model);
		ASSERT_TRUE(r.build());
		ASSERT_GE(r.open(), 0);
		zelo_property *mode = r.prop(ZELO_IDPROP_SENSORMODE);
		ASSERT_NE(mode, nullptr);
		ASSERT_EQ(mode->get_supportcount(), 1);
		ASSERT_FALSE(writable(mode));
		EXPECT_EQ(mode->get_value(0), 1);
		EXPECT_EQ(r.prop(ZELO_IDPROP_READOUTUNIT)->get_value(0), 2);
		r.view->close(0);
	}
}

TEST(fpsview_readout, independent_binning_goes_to_shb_and_svb)
{
	rig r("K22374D-70", "1.00", 0x2000000);
	ASSERT_TRUE(r.build());
	ASSERT_GE(r.open(), 0);
	fcmd_long *shb = r.cmds().SHB(), *svb = r.cmds().SVB();
	shb->support_range(1, 4, 1, 1);
	svb->support_range(1, 4, 1, 1);
	r.info()->ccinfo->cctype[2] = 3;
	if (!r.info()->is_enable_independent_bin())
		GTEST_SKIP() << "independent binning is off in this mode";
	zelo_property *bin = r.prop(ZELO_IDPROP_BINNING);
	bin->support_mode(204);
	r.cam.clear_commands();
	r.grab.taken();
	ASSERT_EQ(r.view->set_propertyvalue_readoutarea(bin, 204), 1);
	const std::vector<std::string> sent = command_texts(r.cam);
	EXPECT_TRUE(has(sent, "SHB 2"));
	EXPECT_TRUE(has(sent, "SVB 4"));
	EXPECT_TRUE(has(r.grab.taken(), "binning 1"));
	r.view->close(0);
}

} // namespace
