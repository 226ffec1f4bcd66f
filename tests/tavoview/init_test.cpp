// What the TAVO view's initialisation takes from the grabber and the
// camera settings: the grabber's identity words and features, the clock
// checks, the stream-type probes, the per-model adjustments, the
// trigger-source defaults, grab lines, "cmdline" and the output
// orientation.
#include "tavoview.h"

#include <algorithm>

#include "zeloerr.h"

using tavotest::camera;

namespace {

const char *const K4199 = "K4199-95-12HR";
const char *const K4199_VERSION = "1.03.60";

bool asked(const tavotest::testgrabber &g, int32_t type)
{
	return std::find(g.asked_streamtypes.begin(), g.asked_streamtypes.end(), type) != g.asked_streamtypes.end();
}

TEST(tavoinit, coaxpress_grabbers_give_cmdattr_act)
{
	struct row {
		unsigned grabspec0;
		int answer;
		int act;
		bool asks;
	} rows[] = {
		{ 0x01202403, 7, 7, true },	// interface kind 0x01: asked and kept
		{ 0x01202403, -1, 0, true },	// refused: stays 0
		{ 0x00202403, 7, 0, false },	// another kind: not asked
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.grabspec0);
		camera c(K4199, "", r.grabspec0);
		c.grabber->genicam_act = r.answer;
		std::unique_ptr<viewtavo> view = c.make(K4199, K4199_VERSION);
		ASSERT_TRUE(view);
		EXPECT_EQ(view->get_cmdattr_act(), r.act);
		EXPECT_EQ(c.grabber->genicam_asked, r.asks ? "CmdAttr_ACT" : "");
	}
}

TEST(tavoinit, the_camera_clock_must_suit_the_grabber)
{
	struct row {
		const char *what;
		int maxclock;	// GRABSPEC word 8
		int clk;	// the camera's CLK answer
		int divisor;
		bool made;
		double pixelclock;
	} rows[] = {
		{ "no limit", 0, 40000000, 0, true, 40000000 },
		{ "at the limit", 40000000, 40000000, 4, true, 10000000 },
		{ "above the limit", 39999999, 40000000, 0, false, 0 },
		{ "a divisor above the clock", 0, 3, 4, true, 3 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c("K30910-22C", "grabspec.8 " + std::to_string(r.maxclock) + "\n");
		ASSERT_EQ(c.sim().add_line("value CLK " + std::to_string(r.clk)), "");
		std::unique_ptr<viewtavo> view = c.make("K30910-22C", "2.99", 0x800000, [&](viewtavo &v) {
			v.get_tavocmd().CLK.add_support(COMMAND_SUPPORT_READABLE);
			v.get_tavocmd().clock_divisor = r.divisor;
		});
		EXPECT_EQ((bool)view, r.made);
		if (view) {
			EXPECT_EQ(view->get_tavocmd().pixelclock, r.pixelclock);
			EXPECT_EQ(view->get_tavocmd().grabspec_value1, r.maxclock);
		}
	}

	// Model 97 checks a pixel clock of its own unless the model turns the
	// check off.
	for (int off = 0; off < 2; off++) {
		camera c("K30910-22C", "grabspec.8 85000000\n");
		std::unique_ptr<viewtavo> view = c.make("K30910-10C", "1.00", 0, [&](viewtavo &v) {
			v.get_tavocmd().pixelclock = 100e6;
			v.get_tavocmd().clockcheck_off = off;
		});
		EXPECT_EQ((bool)view, off == 1) << off;
	}
}

TEST(tavoinit, the_sensor_size_from_the_grabber)
{
	camera c(K4199);
	c.grabber->features["Width"] = 1000;
	c.grabber->features["Height"] = 500;
	std::unique_ptr<viewtavo> view = c.make(K4199, K4199_VERSION, 0,
						[](viewtavo &v) { v.get_tavocmd().size_from_grabber = 1; });
	ASSERT_TRUE(view);
	EXPECT_EQ(view->get_tavocmd().sensorwidth, 1000);
	EXPECT_EQ(view->get_tavocmd().sensorheight, 500);

	// Features the grabber cannot read leave the model's size.
	camera plain(K4199);
	std::unique_ptr<viewtavo> model = plain.make(K4199, K4199_VERSION);
	std::unique_ptr<viewtavo> unread = plain.make(K4199, K4199_VERSION, 0,
						      [](viewtavo &v) { v.get_tavocmd().size_from_grabber = 1; });
	ASSERT_TRUE(model && unread);
	EXPECT_EQ(unread->get_tavocmd().sensorwidth, model->get_tavocmd().sensorwidth);
	EXPECT_EQ(unread->get_tavocmd().sensorheight, model->get_tavocmd().sensorheight);
}

TEST(tavoinit, stream_type_probes)
{
	struct row {
		const char *what;
		uint8_t probes;
		std::set<int32_t> refused;
		int flags;
		int32_t notasked;	// a type the probe must not reach (0: none)
	} rows[] = {
		{ "0x24000C taken", 0x2, {}, 0x1, 0 },
		{ "0x24000C refused", 0x2, { 0x24000C }, 0, 0 },
		{ "the first 0x900x taken stops", 0x4, { 0x9008 }, 0x8, 0x900C },
		{ "no 0x900x; 0x8208 without 0x8008", 0x4, { 0x9008, 0x900A, 0x900C, 0x8008 }, 0x4, 0 },
		{ "8 refused, 16 taken", 0, { 8 }, 0x2, 0 },
		{ "8 taken", 0, {}, 0, 16 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c(K4199);
		c.grabber->refused_streamtypes = r.refused;
		std::unique_ptr<viewtavo> view = c.make(K4199, K4199_VERSION, 0,
							[&](viewtavo &v) { v.get_tavocmd().streamprobe_flags = r.probes; });
		ASSERT_TRUE(view);
		EXPECT_EQ(view->get_stream_flags(), r.flags);
		if (r.notasked != 0) {
			EXPECT_FALSE(asked(*c.grabber, r.notasked));
		}
	}
}

TEST(tavoinit, eight_bits_need_both_eight_bit_streams)
{
	// Model 88 (K50289-401) keeps ADS 8 only where the grabber takes both
	// of its 8-bit stream types with a positive answer.
	struct row {
		const char *what;
		std::set<int32_t> refused;
		int refusal;
		bool eight;
	} rows[] = {
		{ "both taken", {}, -1, true },
		{ "0x40280008 answered 0", { 0x40280008 }, 0, false },
		{ "0x280008 refused with an error code", { 0x280008 }, -1, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c(K4199);
		c.grabber->refused_streamtypes = r.refused;
		c.grabber->refusal = r.refusal;
		std::unique_ptr<viewtavo> view = c.make("K50289-401", "1.00", 0, [](viewtavo &v) {
			v.get_tavocmd().ADS.support_mode(12, 8, 0);
		});
		ASSERT_TRUE(view);
		EXPECT_EQ(view->get_tavocmd().ADS.is_support(8) != 0, r.eight);
		EXPECT_TRUE(view->get_tavocmd().ADS.is_support(12));
	}
}

TEST(tavoinit, the_k5006_colours_follow_the_grabber)
{
	struct row {
		const char *what;
		std::set<int32_t> refused;
		int colors;	// 0: none, as the model's setup leaves it
	} rows[] = {
		{ "every stream", {}, 0x10000 | 0x20000 | 0x40000 | 0x80000 },
		{ "planes and 0x8208 only", { 0x800C, 0x8008 }, 0x20000 | 0x80000 },
		{ "no colour stream", { 0x800C, 0x900C, 0x8008, 0x8208 }, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c("K5006-01");
		c.grabber->refused_streamtypes = r.refused;
		std::unique_ptr<viewtavo> view = c.make("K5006-01", "1.00");
		ASSERT_TRUE(view);
		EXPECT_EQ(view->get_tavocmd().cmdcolorsupport, r.colors);
		EXPECT_EQ(view->get_binning_resets_subarray(), 1);
		EXPECT_EQ(view->get_recording_unsupported(), 1);
	}
}

TEST(tavoinit, big_sensor_settings)
{
	// Model 99 (K30910-22C): digital binning, the flag of the readout-area
	// parts, HLN's maximum and the extraction limit from the settings.
	camera c("K30910-22C");
	c.regparam.support_digital_binning = 0x30003;
	c.regparam.unlimited_camerafunction = 1;
	c.regparam.force_disable_extraction_limitation = 1;
	std::unique_ptr<viewtavo> view = c.make("K30910-22C", "2.99", 0, [](viewtavo &v) {
		v.get_tavocmd().extraction_limitation = 1;
		v.get_tavocmd().extraction_minlines = 8;
	});
	ASSERT_TRUE(view);
	TAVO_COMMAND &t = view->get_tavocmd();
	EXPECT_EQ(view->get_digitalbinning_support(), 0x30003);
	EXPECT_EQ(t.extraction_limitation, 0);
	EXPECT_EQ(t.extraction_minlines, 0);
	if (t.HLN.is_supported()) {
		int32_t min = 0, max = 0, step = 0;
		ASSERT_TRUE(t.HLN.get_support_range(min, max, step));
		EXPECT_GE(max, 26600000);
	}

	// Another model keeps none of them.
	camera other(K4199);
	other.regparam.support_digital_binning = 0x30003;
	std::unique_ptr<viewtavo> plain = other.make(K4199, K4199_VERSION);
	ASSERT_TRUE(plain);
	EXPECT_EQ(plain->get_digitalbinning_support(), 0);
}

// The EM-CCD cameras that report their binnings in CAI B: a list with 8
// names the adapter the camera runs with and becomes the superpixel list;
// without 8 the model keeps its name and its own list.
TEST(tavoinit, the_binnings_cai_b_lists)
{
	struct row {
		const char *model, *version, *binnings;
		const char *name;
		std::vector<int> superpixels;
	} rows[] = {
		{ "K1369-13", "2.0", "4,8", "K1369-13 with W76699-01", { 4, 8 } },
		{ "K1369-13", "2.0", "4", "K1369-13", { 1, 2, 4 } },
		{ "K1369-14", "1.1", "2,4,8", "K1369-14 with W76699-02", { 2, 4, 8 } },
		{ "K1369-23", "1.0", "1,8", "K1369-23 with W76699-03", { 1, 8 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.model) + " " + r.binnings);
		camera c("K1369-13-20");
		ASSERT_EQ(c.sim().add_line(std::string("value CAI B ") + r.binnings), "");
		std::unique_ptr<viewtavo> view = c.make(r.model, r.version);
		ASSERT_TRUE(view);
		EXPECT_STREQ(view->get_model_name(), r.name);
		const array_long *list = view->get_tavocmd().SPX.get_support_array();
		ASSERT_NE(list, nullptr);
		std::vector<int> offered;
		for (int i = 0; i < list->count(); i++)
			offered.push_back((*list)[i]);
		EXPECT_EQ(offered, r.superpixels);
	}
}

TEST(tavoinit, time_stamps_only_for_model_90)
{
	// "use.timestamp" stays only with model 90; every other model's LIX
	// takes 'O' alone.
	struct row {
		const char *model;
		int stamps;
		bool lix_f;
	} rows[] = {
		{ "K50289-701", 0, false },	// model 91
		{ "K50289-516", 1, true },	// model 90
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		camera c(K4199);
		c.regparam.use_timestamp = 1;
		std::unique_ptr<viewtavo> view = c.make(r.model, "1.10", 0, [](viewtavo &v) {
			v.get_tavocmd().LIX.support("FO");
		});
		ASSERT_TRUE(view);
		const cmd_char &lix = view->get_tavocmd().LIX;
		EXPECT_EQ(view->get_tavocmd().use_timestamp, r.stamps);
		EXPECT_TRUE(lix.is_support('O'));
		EXPECT_EQ(lix.is_support('F') != 0, r.lix_f);
		if (!r.lix_f) {
			EXPECT_EQ(lix.get_valuedefault(), 'O');
		}
	}
}

TEST(tavoinit, model_115_notes_the_grabbers_option)
{
	// Model 115 (K17816) notes a grabber without option bit 0x10 of its
	// kind word's third byte; it keeps the digital binnings of the settings.
	struct row {
		unsigned grabspec0;
		int lacks;
	} rows[] = { { 0x202403, 1 }, { 0x302403, 0 } };
	for (const row &r : rows) {
		SCOPED_TRACE(r.grabspec0);
		camera c(K4199, "", r.grabspec0);
		c.regparam.support_digital_binning = 0x10001;
		std::unique_ptr<viewtavo> view = c.make("K17816-20C", "4.10");
		ASSERT_TRUE(view);
		EXPECT_EQ(view->get_tavocmd().cameramodel, 115);
		EXPECT_EQ(view->get_tavocmd().grabber_lacks_option, r.lacks);
		EXPECT_EQ(view->get_digitalbinning_support(), 0x10001);
	}
}

TEST(tavoinit, trigger_source_defaults)
{
	struct row {
		const char *external, *software;
		char defaultletter;	// 0: the model's
		char external_kept, software_kept;
	} rows[] = {
		{ "Input", "Bus", 'I', 'I', 'B' },
		{ "X", "Y", 0, 0, 0 },	// letters ESC does not take
		{ "", "", 0, 0, 0 },
	};
	camera plain("K30910-22C");
	std::unique_ptr<viewtavo> model = plain.make("K30910-22C", "2.99");
	ASSERT_TRUE(model);
	for (const row &r : rows) {
		SCOPED_TRACE(r.external);
		camera c("K30910-22C");
		snprintf(c.regparam.trigger_source_external, sizeof(c.regparam.trigger_source_external), "%s",
			 r.external);
		snprintf(c.regparam.trigger_source_software, sizeof(c.regparam.trigger_source_software), "%s",
			 r.software);
		std::unique_ptr<viewtavo> view = c.make("K30910-22C", "2.99");
		ASSERT_TRUE(view);
		TAVO_COMMAND &t = view->get_tavocmd();
		EXPECT_EQ(t.ESC.get_valuedefault(),
			  r.defaultletter != 0 ? r.defaultletter : model->get_tavocmd().ESC.get_valuedefault());
		EXPECT_EQ(t.esc_external_letter, r.external_kept);
		EXPECT_EQ(t.esc_software_letter, r.software_kept);
	}
}

TEST(tavoinit, grab_lines_as_the_grabber_takes_them)
{
	camera c(K4199);
	c.grabber->lineanswer = { 2, 64, 2, 0 };
	std::unique_ptr<viewtavo> view = c.make(K4199, K4199_VERSION, 0, [](viewtavo &v) {
		int32_t *g = v.get_tavocmd().grabline;
		g[0] = 1, g[1] = 100, g[2] = 1;
	});
	ASSERT_TRUE(view);
	const int32_t *g = view->get_tavocmd().grabline;
	EXPECT_EQ(g[0], 2);
	EXPECT_EQ(g[1], 64);
	EXPECT_EQ(g[2], 2);
	EXPECT_EQ(c.grabber->lineasked.max, 100);
	EXPECT_GT(c.grabber->lineasked.rowbytes, 0);

	// A grabber that cannot give lines clears the triple; none asked without a count.
	camera refused(K4199);
	std::unique_ptr<viewtavo> none = refused.make(K4199, K4199_VERSION, 0, [](viewtavo &v) {
		int32_t *g = v.get_tavocmd().grabline;
		g[0] = 1, g[1] = 100, g[2] = 1;
	});
	ASSERT_TRUE(none);
	EXPECT_EQ(none->get_tavocmd().grabline[1], 0);
	camera unasked(K4199);
	ASSERT_TRUE(unasked.make(K4199, K4199_VERSION));
	EXPECT_EQ(unasked.grabber->lineasked.max, 0);
}

// A view whose frames carry a footer of a set size.
class footerview : public viewtavo
{
public:
	int footerbytes = 0;
	int get_append_footerinfo(int &bytes, int &offset) override
	{
		bytes = footerbytes;
		offset = 0;
		return footerbytes > 0;
	}
};

TEST(tavoinit, a_footer_takes_whole_grab_line_steps)
{
	// The grabber gives 2..64 lines in steps of 2; the footer costs the rows
	// it fills (rounded up) times the step.
	struct row {
		int footer;	// in rows, plus `extra` bytes
		int extra;
		int32_t count;
	} rows[] = {
		{ 0, 0, 64 },
		{ 1, 0, 62 },
		{ 1, 1, 60 },
		{ 0, 1, 62 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.footer * 10 + r.extra);
		camera c(K4199);
		c.grabber->lineanswer = { 2, 64, 2, 0 };
		camera probe(K4199);
		probe.grabber->lineanswer = { 2, 64, 2, 0 };
		auto lines = [](viewtavo &v) {
			int32_t *g = v.get_tavocmd().grabline;
			g[0] = 1, g[1] = 100, g[2] = 1;
		};
		ASSERT_TRUE(probe.make(K4199, K4199_VERSION, 0, lines));
		const int rowbytes = probe.grabber->lineasked.rowbytes;
		ASSERT_GT(rowbytes, 1);
		footerview *fresh = new footerview;
		fresh->footerbytes = r.footer * rowbytes + r.extra;
		std::unique_ptr<viewtavo> view = c.make(K4199, K4199_VERSION, 0, lines, fresh);
		ASSERT_TRUE(view);
		EXPECT_EQ(view->get_tavocmd().grabline[1], r.count);
	}
}

TEST(tavoinit, buffer_counts_and_exposure_keeping_go_to_the_view)
{
	camera c(K4199);
	c.regparam.internalalloc_mincount_on_normal = 120;
	c.regparam.internalalloc_mincount_on_recording = 300;
	c.regparam.disable_keep_exposuretime_at_changing_readout_format = 1;
	std::unique_ptr<viewtavo> view = c.make(K4199, K4199_VERSION);
	ASSERT_TRUE(view);
	EXPECT_EQ(view->get_interalloc_mincount_on_normal(), 120);
	EXPECT_EQ(view->get_interalloc_mincount_on_recording(), 300);
	EXPECT_EQ(view->get_keepexposure_disabled(), 1);
	camera plain(K4199);
	std::unique_ptr<viewtavo> other = plain.make(K4199, K4199_VERSION);
	ASSERT_TRUE(other);
	EXPECT_EQ(other->get_keepexposure_disabled(), 0);
}

TEST(tavoinit, trigger_paths_and_grabber_lines)
{
	struct row {
		const char *what;
		uint8_t emulation, grabberoptions;
		int setting, periods;
		int emulated, fromlineclock;
		bool cc3;
	} rows[] = {
		{ "emulation allowed", 0x1, 0, 1, 1, 1, 0, false },
		{ "emulation not allowed", 0, 0, 1, 1, 0, 0, false },
		{ "line clock and CC3", 0x2, 0x1, 0, 1, 0, 1, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c(K4199);
		c.regparam.internal_emulation = r.setting;
		c.grabber->triggerperiod_support = r.periods;
		std::unique_ptr<viewtavo> view = c.make(K4199, K4199_VERSION, 0, [&](viewtavo &v) {
			v.get_tavocmd().emulation_options = r.emulation;
			v.get_tavocmd().grabber_options = r.grabberoptions;
		});
		ASSERT_TRUE(view);
		EXPECT_EQ(view->get_internalemulation_mode(), r.emulated);
		// The device's capture preparation starts the emulation by asking the view base.
		EXPECT_EQ(static_cast<viewbase &>(*view).get_internalemulation_mode(), r.emulated);
		EXPECT_EQ(view->get_tavocmd().lineclock_interval, r.fromlineclock);
		const auto &calls = c.grabber->calls;
		EXPECT_EQ(std::count(calls.begin(), calls.end(), "cc3 65538") == 1, r.cc3);
	}

	// A grabber without trigger periods takes away the cyclic trigger.
	camera c(K4199);
	c.grabber->triggerperiod_support = 0;
	std::unique_ptr<viewtavo> view = c.make(K4199, K4199_VERSION, 0, [](viewtavo &v) {
		v.get_tavocmd().optflags2 |= OPTFLAGS2_CYCLIC_TRIGGER;
	});
	ASSERT_TRUE(view);
	EXPECT_FALSE(view->get_tavocmd().is_cyclic_trigger());
}

TEST(tavoinit, cmdline_interlocks_primary_buffers_where_the_grabber_can)
{
	struct row {
		const char *cmdline;
		const char *keys;
		bool interlock;
	} rows[] = {
		{ "PRIMARY BUFFER COUNT MODE=INTERLOCK", "grabspec.2 64\n", true },
		{ "PRIMARY BUFFER COUNT MODE=interlock", "grabspec.2 64\n", true },
		{ "PRIMARY BUFFER COUNT MODE=INTERLOCK", "", false },
		{ "PRIMARY BUFFER COUNT MODE=FREE", "grabspec.2 64\n", false },
		{ "", "grabspec.2 64\n", false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.cmdline) + " / " + r.keys);
		camera c(K4199, r.keys);
		snprintf(c.regparam.cmdline, sizeof(c.regparam.cmdline), "%s", r.cmdline);
		std::unique_ptr<viewtavo> view = c.make(K4199, K4199_VERSION);
		ASSERT_TRUE(view);
		EXPECT_EQ((view->get_capture_flags() & 0x8) != 0, r.interlock);
	}
}

TEST(tavoinit, output_orientation)
{
	struct row {
		const char *model, *version;
		unsigned grabspec0;
		int rotate;
		int mode;
	} rows[] = {
		{ K4199, K4199_VERSION, 0x202403, 0, 4 },
		{ "K30910-22C", "2.99", 0x202403, 0, 0 },	// a model that reads out unmirrored
		{ K4199, K4199_VERSION, 0x01202403, 0, 0 },	// an interface-kind 1 grabber
		{ "K30910-22C", "2.99", 0x202403, 1, 4 },	// "enable.rotate" asks for it
		{ K4199, K4199_VERSION, 0x202403, -1, 0 },
		{ "K30910-34C-01", "1.00", 0x202403, 0, 3 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.model) + " rotate " + std::to_string(r.rotate));
		camera c(K4199, "", r.grabspec0);
		c.regparam.enable_rotate = r.rotate;
		std::unique_ptr<viewtavo> view = c.make(r.model, r.version);
		ASSERT_TRUE(view);
		EXPECT_EQ(view->get_outputdatamode(), r.mode);
		EXPECT_EQ(view->get_recording_unsupported(), 0);
	}
}

TEST(tavoinit, models_that_start_in_a_sensor_mode)
{
	// Model 80 (K50289-512) starts in sensor mode 4 and sends ATP N, then P.
	camera c(K4199);
	ASSERT_EQ(c.sim().add_line("value ATP P"), "");
	std::unique_ptr<viewtavo> view = c.make("K50289-512", "1.00");
	ASSERT_TRUE(view);
	EXPECT_EQ(view->get_storedsensormode(), 4);
	const std::vector<std::string> texts = c.sim().texts();
	const auto n = std::find(texts.begin(), texts.end(), "ATP N");
	const auto p = std::find(texts.begin(), texts.end(), "ATP P");
	if (view->get_tavocmd().ATP.is_support('N') && view->get_tavocmd().ATP.is_support('P')) {
		EXPECT_NE(n, texts.end());
		EXPECT_NE(p, texts.end());
		EXPECT_LT(n, p);
	}

	// Model 134 (K53110-10E) starts in mode 3 and sets up the grabber's pipeline event.
	camera line(K4199);
	std::unique_ptr<viewtavo> lineview = line.make("K53110-10E", "1.00");
	ASSERT_TRUE(lineview);
	EXPECT_EQ(lineview->get_storedsensormode(), 3);
	const auto &calls = line.grabber->calls;
	EXPECT_NE(std::find(calls.begin(), calls.end(), "pipelineevent 1"), calls.end());
}

TEST(tavoinit, oem_modes)
{
	camera c("K30910-22C");
	std::unique_ptr<viewtavo> view = c.make("K30910-22C", "2.99");
	ASSERT_TRUE(view);
	const int before = view->get_digitalbinning_support();
	EXPECT_EQ(view->set_viewoem_mode(0x100 | 0x4 | 0x8), 1);
	EXPECT_EQ(view->get_digitalbinning_support(), before + 0x1F0001);
	EXPECT_EQ(view->get_property_level(ZELO_IDPROP_TIMINGINTEGOUT), 300);
	EXPECT_EQ(view->get_property_level(ZELO_IDPROP_OEMCUTOFFIMAGEWIDTH), 300);
	EXPECT_EQ(view->get_property_level(ZELO_IDPROP_OEMCUTOFFIMAGEHEIGHT), 300);

	// Without the bits the levels stay; 0x100 adds binnings only for model 99.
	camera other(K4199);
	std::unique_ptr<viewtavo> plain = other.make(K4199, K4199_VERSION);
	ASSERT_TRUE(plain);
	const int level = plain->get_property_level(ZELO_IDPROP_TIMINGINTEGOUT);
	EXPECT_EQ(plain->set_viewoem_mode(0x100), 1);
	EXPECT_EQ(plain->get_digitalbinning_support(), 0);
	EXPECT_EQ(plain->get_property_level(ZELO_IDPROP_TIMINGINTEGOUT), level);
	EXPECT_NE(level, 300);

	// The sign bit makes queries wait 200 ms between answers.
	EXPECT_EQ(plain->set_viewoem_mode((int)0x80000000), 1);
	EXPECT_EQ(plain->get_inquire_interval(), 200);
}

} // namespace
