/*
 * FPS readout geometry and the model setups: the FDH/FDV window values, the
 * grab area units of a binning, the output stream type, the frame readout
 * time, the option words and memory sizes the setups pass, and the default
 * values the camera gets at open.
 */
#include <gtest/gtest.h>

#include "fpsfactories.h"
#include "fpsrig.h"
#include "zeloapi4.h"

namespace {

using fpstest::rig;

TEST(fpsview_geometry, fdv_windows_are_made_symmetric_about_the_middle)
{
	rig r("K82193DK-81_STD");
	ASSERT_TRUE(r.build());
	r.shape(3072, 2048, 0, 0, 1, 1, 12, 10);
	for (int i = 0; i < 4; i++)
		r.cmds().FDV()->support_range(i, 0, 2048, 1, 0);
	struct fdv_case {
		int offset, height;
		int a, b, c, d;
		int result;
	} cases[] = {
		{ 0, 100, 0, 924, 100, 100, 1 },
		{ 1948, 100, 0, 924, 100, 100, 1 },
		{ 974, 100, 974, 0, 50, 50, 1 },
		{ 964, 100, 964, 0, 60, 60, 1 },
		{ 1000, 1049, 0, 0, 0, 0, (int)ZELOERR_INVALIDSUBARRAY },
	};
	for (const fdv_case &c : cases) {
		int a = 0, b = 0, cc = 0, d = 0;
		EXPECT_EQ(r.view->get_FDV_parameters(c.offset, c.height, a, b, cc, d), c.result) << c.offset;
		// The four outputs count only after a success; the refused row's zeros are not compared.
		if (c.result == 1) {
			EXPECT_EQ((std::vector<int>{ a, b, cc, d }), (std::vector<int>{ c.a, c.b, c.c, c.d })) << c.offset;
		}
	}
	int a = 0, b = 0, cc = 0, d = 0;
	// The horizontal window is not mirrored: both pairs repeat the requested offset and width.
	EXPECT_EQ(r.view->get_FDH_parameters(16, 512, a, b, cc, d), 1);
	EXPECT_EQ((std::vector<int>{ a, b, cc, d }), (std::vector<int>{ 16, 16, 512, 512 }));
}

TEST(fpsview_geometry, grab_units_follow_the_binning_factors)
{
	/* No SHB and no SPX: code 204 counts as 1 x 2, as 102 does. */
	rig r("K22374D-42");
	ASSERT_TRUE(r.build());
	ASSERT_GE(r.open(), 0);
	// The 16 reappears doubled in hsize_max, as 32 more pixels.
	r.shape(2049, 2049, 16, 0, 1, 1, 12, 10);
	zelo_property *bin = r.prop(ZELO_IDPROP_BINNING);
	ASSERT_NE(bin, nullptr);
	for (int code : { 204, 102 }) {
		bin->set_value(code, 0, 1);
		GRABAREAUNIT u;
		// With 0, 0 the factors come from the binning property. Height 2049 is odd, so halving it
		// leaves a partial line and the limit grows by 1.
		ASSERT_EQ(r.view->get_grabareaunit(u, 0, 0), 1);
		EXPECT_EQ(u.hsize_max, 2049 + 32) << code; /* a width factor of 1 adds no partial pixel */
		EXPECT_EQ(u.vsize_max, 2049 + 1) << code;
	}
	GRABAREAUNIT u;
	// Factors passed in take the property's place, and the odd width 2081 now gets its extra
	// pixel.
	ASSERT_EQ(r.view->get_grabareaunit(u, 2, 4), 1);
	EXPECT_EQ(u.hsize_max, 2049 + 32 + 1);
	r.view->close(0);
}

TEST(fpsview_geometry, the_stream_type_follows_taps_and_depth)
{
	rig r("K22374D-42");
	ASSERT_TRUE(r.build());
	// The low 16 bits of each word are a bit depth: 0x28000C ends in 12, 0x3000000E in 14. Depths
	// 11 and 13 both come out as plain 12, without the upper bits.
	struct stream_case {
		int htap, vtap, bits;
		uint32_t word;
	} cases[] = {
		{ 2, 1, 12, 0x28000C }, { 2, 1, 11, 12 }, { 1, 1, 11, 12 }, { 1, 1, 16, 16 },
		{ 1, 2, 14, 0x3000000E }, { 1, 2, 13, 12 },
	};
	for (const stream_case &c : cases) {
		r.shape(64, 32, 0, 0, c.htap, c.vtap, c.bits, 10);
		EXPECT_EQ((uint32_t)r.view->get_cameraoutput_type().value, c.word) << c.htap << c.vtap << c.bits;
	}
}

TEST(fpsview_geometry, no_maximum_rate_gives_no_readout_time)
{
	rig r("K22374D-42");
	ASSERT_TRUE(r.build());
	// The readout time is the reciprocal of the rate, so a rate of 0 needs its own answer.
	r.shape(64, 32, 0, 0, 1, 1, 12, 0);
	EXPECT_EQ(r.view->get_framereadouttime(), 0.0);
	r.shape(64, 32, 0, 0, 1, 1, 12, 10);
	EXPECT_DOUBLE_EQ(r.view->get_framereadouttime(), 0.1);
}

TEST(fpsview_setups, option_words_and_memory_sizes)
{
	rig r("K22374D-42");
	ASSERT_TRUE(r.build());
	// A setup stores a new record without freeing the old one, so each call here is preceded by a
	// delete.
	delete r.view->sensorinfo;
	r.view->setup_K24579CK_40(0);
	EXPECT_EQ(static_cast<fpssensorinfo_K24579CK *>(r.info())->sensormodetype, 15);
	delete r.view->sensorinfo;
	r.view->setup_K51350DK_40E(9);
	EXPECT_EQ(static_cast<fpssensorinfo_K24579CK *>(r.info())->sensormodetype, 6);
	// Codes 1 and 2 stand for 512 MiB and 1 GiB; 0 and 3 give no memory.
	struct memory_case {
		int option;
		double bytes;
	} cases[] = { { 0, 0 }, { 1, 536870912.0 }, { 2, 1073741824.0 }, { 3, 0 } };
	for (const memory_case &c : cases) {
		delete r.view->sensorinfo;
		r.view->setup_K22374D_42(c.option);
		EXPECT_EQ(r.info()->get_device_memory_size(), c.bytes) << c.option;
		EXPECT_EQ(r.info()->get_cameratype(), 161);
	}
}

TEST(fpsview_setups, buffer_counts_reach_the_view_base_by_their_names)
{
	rig r("K22374D-42");
	CAMERA_REGPARAM settings;
	clear_camera_regparam(settings);
	// Two different counts, so that swapped fields would show.
	settings.internalalloc_mincount_on_normal = 120;
	settings.internalalloc_mincount_on_recording = 300;
	ASSERT_TRUE(r.build(settings));
	EXPECT_EQ(r.view->get_interalloc_mincount_on_normal(), 120);
	EXPECT_EQ(r.view->get_interalloc_mincount_on_recording(), 300);
}

TEST(fpsview_setups, every_table_model_gets_its_sensor_information)
{
	rig r("K22374D-42");
	ASSERT_TRUE(r.build());
	for (int model = 145; model <= 277; model++) {
		delete r.view->sensorinfo;
		// A model without a setup leaves the pointer as it is; without the null, the next round
		// would delete the same record twice.
		r.view->sensorinfo = nullptr;
		const int ran = r.view->run_setup(model, FPSOPTPARAM{ 0x1000000, 0, 0 });
		const bool none = model == 239 || model == 151 || model == 153 || model == 154 || model == 158 ||
				  model == 159 || model == 162 || model == 163 || model == 166 || model == 168 ||
				  model == 169 || model == 180 || model == 181 || model == 182 || model == 195 ||
				  model == 259;
		EXPECT_EQ(ran, none ? 0 : 1) << model;
		if (ran) {
			EXPECT_NE(r.info(), nullptr) << model;
		}
	}
}

TEST(fpsview_setups, default_cc_lines_drive_the_grabber_and_the_bit_depths_fall_back)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	struct cc_case {
		int cc4, cc3;
		const char *mode, *binning;
	} cases[] = { { 1, 0, "sensormode 1", "binning 1" }, { 1, 1, "sensormode 1", "binning 2" } };
	for (const cc_case &c : cases) {
		// The array counts from 0, so line CC4 is entry 3 and CC3 is entry 2.
		r.info()->ccinfo_default->ccvalue[3] = c.cc4;
		r.info()->ccinfo_default->ccvalue[2] = c.cc3;
		// Empties the operation log, so that ops[0] and ops[1] are the first calls of the defaults
		// below.
		r.grab.taken();
		r.view->setup_default_propertyvalues();
		const std::vector<std::string> ops = r.grab.taken();
		ASSERT_GE(ops.size(), 2u);
		EXPECT_EQ(ops[0], c.mode);
		EXPECT_EQ(ops[1], c.binning);
	}
}

TEST(fpsview_setups, a_model_without_valid_depths_falls_back_to_its_type_list)
{
	/* Camera types 172 and 176 without a valid depth in their records
	 * offer 14 and 15 (the K24579CK class lists only valid depths). */
	rig r("K24579CK-40");
	ASSERT_TRUE(r.build());
	ASSERT_EQ(r.info()->get_cameratype(), 176);
	// A bit depth of 0 leaves the record without a valid one.
	r.shape(64, 32, 0, 0, 1, 1, 0, 10);
	r.view->setup_default_propertyvalues();
	zelo_property *bits = r.prop(ZELO_IDPROP_BITPERCHANNEL);
	ASSERT_NE(bits, nullptr);
	EXPECT_EQ(bits->get_supportcount(), 2);
	EXPECT_EQ(bits->get_valuemin(), 14);
	EXPECT_EQ(bits->get_valuemax(), 15);
}

TEST(fpsview_setups, the_exposure_minimum_is_the_readout_time_rounded_up_to_the_step)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	// The rate is the reciprocal of a 73.1 ms readout. Rounding to the nearest millisecond would
	// give 73 ms, shorter than the readout; rounding up gives 74 ms.
	r.shape(64, 32, 0, 0, 1, 1, 12, 1 / 0.0731);
	// The code must be set before the defaults are built, since the exposure step follows from it.
	r.view->m_cameracode = 146; /* a millisecond-step model */
	r.view->setup_default_propertyvalues();
	zelo_property *e = r.prop(ZELO_IDPROP_EXPOSURETIME);
	ASSERT_NE(e, nullptr);
	EXPECT_NEAR(e->get_valuemin(), 0.074, 1e-12);
	EXPECT_NEAR(e->get_value(0), 0.074, 1e-12);
	EXPECT_NEAR(e->get_valuedefault(), 0.074, 1e-12);
}

} // namespace
