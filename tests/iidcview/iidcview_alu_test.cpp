// Tests of the IIDC ALU: capture modes only with their function, the
// intensity LUT register written once and refused when white is below
// black, a register pair outside the clips, rounding to a step, the frame
// bundle maximum from the sub-array, the bundle-mode write that marks
// its groups even when the camera refuses it, the calibration status of
// back-focus runs only on the models that report it, and the IIDC view's
// own LUT refresh while opening.
#include <gtest/gtest.h>

#include <errno.h>

#include "iidcviewtest.h"
#include "zeloerr.h"

using namespace iidcviewtest;

namespace {

struct alurig : rig
{
	alurig(int width = 64, int height = 16) : rig(camera_of("K57813-01", "1.01", width, height))
	{
		grabber->clear_log();
	}
	// The LUT properties of a 12-bit output in the given mode.
	void lut(int mode, int white, int black)
	{
		for (int id : { ZELO_IDPROP_INTENSITYLUTWHITECLIP, ZELO_IDPROP_INTENSITYLUTBLACKCLIP }) {
			zelo_property *q = p(id);
			q->set_attribute(0x30000);
			q->support_longrange(0, 4095, 1);
		}
		zelo_property *m = p(ZELO_IDPROP_INTENSITYLUTMODE);
		m->set_attribute(0x30000);
		m->reset_support();
		m->support_mode(1);
		m->support_mode(3);
		put(ZELO_IDPROP_INTENSITYLUTMODE, mode);
		put(ZELO_IDPROP_INTENSITYLUTWHITECLIP, white);
		put(ZELO_IDPROP_INTENSITYLUTBLACKCLIP, black);
	}
};

} // namespace

TEST(iidcview_alu, capture_modes_need_their_function)
{
	struct row {
		int mode;
		bool dark, shading;
		int result;
		int32_t state;
	} rows[] = {
		{ 2, false, true, ZELOERR_UNREACH, 0 },
		{ 3, true, false, ZELOERR_UNREACH, 0 },
		{ 5, true, true, ZELOERR_UNREACH, 0 },
		{ 6, true, true, ZELOERR_UNREACH, 0 },
		{ 4, true, true, ZELOERR_UNREACH, 0 },
		{ 2, true, false, 1, 0x20000001 },
		{ 3, false, true, 1, 0x40000001 },
		{ 1, false, false, 1, 0x10000001 },
	};
	for (const row &c : rows) {
		alurig r;
		ASSERT_GT(r.viewok, 0);
		r.view->dark_supported = c.dark;
		r.view->shading_supported = c.shading;
		r.grabber->answer("iidc_setcapturemode", 1);
		r.view->set_calib_state(0);
		const int got = r.view->set_propertyvalue_alu_capturemode(c.mode);
		EXPECT_EQ(c.result, got) << c.mode;
		EXPECT_EQ(c.state, r.view->calib_state()) << c.mode;
		EXPECT_EQ(c.result < 0 ? 0 : 1, r.grabber->count("iidc_setcapturemode")) << c.mode;
	}
}

TEST(iidcview_alu, intensity_lut_register)
{
	alurig r;
	ASSERT_GT(r.viewok, 0);
	r.lut(3, 3000, 100);
	// THROUGH writes the full clip range once.
	r.grabber->answer("iidc_regread", (int)(3000u << 16 | 100u));
	ASSERT_GE(r.view->set_propertyvalue_alu_intensitylut(r.p(ZELO_IDPROP_INTENSITYLUTMODE), 1), 0);
	EXPECT_EQ((std::vector<std::string>{ "0x1178 0xFFF0000" }), r.grabber->calls_to("iidc_regwrite"));
	r.grabber->answer("iidc_regread", (int)(4095u << 16));
	r.grabber->clear_log();
	ASSERT_GE(r.view->set_propertyvalue_alu_intensitylut(r.p(ZELO_IDPROP_INTENSITYLUTMODE), 1), 0);
	EXPECT_EQ(0, r.grabber->count("iidc_regwrite"));

	// In clip mode a white clip below the black one is refused untouched.
	r.put(ZELO_IDPROP_INTENSITYLUTMODE, 3);
	r.put(ZELO_IDPROP_INTENSITYLUTBLACKCLIP, 500);
	EXPECT_EQ(ZELOERR_INVALIDVALUE,
		  r.view->set_propertyvalue_alu_intensitylut(r.p(ZELO_IDPROP_INTENSITYLUTWHITECLIP), 400));
	EXPECT_EQ(0, r.grabber->count("iidc_regwrite"));
	EXPECT_EQ(3000, r.p(ZELO_IDPROP_INTENSITYLUTWHITECLIP)->get_value(0));
	ASSERT_GE(r.view->set_propertyvalue_alu_intensitylut(r.p(ZELO_IDPROP_INTENSITYLUTWHITECLIP), 2000), 0);
	EXPECT_EQ((std::vector<std::string>{ "0x1178 0x7D001F4" }), r.grabber->calls_to("iidc_regwrite"));

	// Read back: a pair outside the clips is no answer.
	struct row {
		uint32_t word;
		int result, white, black;
	} rows[] = {
		{ 2000u << 16 | 500u, 1, 2000, 500 },
		{ 5000u << 16 | 500u, ZELOERR_UNREACH, 0, 0 },
		{ 2000u << 16 | 4096u, ZELOERR_UNREACH, 0, 0 },
	};
	for (const row &c : rows) {
		r.grabber->answer("iidc_regread", (int)c.word);
		int w = 0, b = 0;
		EXPECT_EQ(c.result, r.view->get_propertyvalue_alu_intensitylut(w, b)) << std::hex << c.word;
		EXPECT_EQ(c.white, w);
		EXPECT_EQ(c.black, b);
	}
}

TEST(iidcview_alu, rounding_to_the_step)
{
	struct row {
		double in, out;
	} rows[] = { { 0.00012, 0.0002 }, { 0.0003, 0.0003 }, { 5, 1 }, { -1, 0.0001 } };
	alurig r;
	ASSERT_GT(r.viewok, 0);
	zelo_property *q = r.p(ZELO_IDPROP_TRIGGERDELAY);
	q->set_attribute(0x830000);
	q->support_range(0.0001, 1, 0.0001);
	for (const row &c : rows) {
		double v = c.in;
		r.view->update_propertyvalue_autorounding(q, v);
		EXPECT_NEAR(c.out, v, 1e-12) << c.in;
	}
}

TEST(iidcview_alu, bundle_maximum_from_the_subarray)
{
	alurig r(2048, 2048);
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.view->opt_framebundle = 1;
	r.grabber->answer("iidc_getcolorcoding", 5); // 16-bit mono
	zelo_property *h = r.p(ZELO_IDPROP_SUBARRAYHSIZE), *v = r.p(ZELO_IDPROP_SUBARRAYVSIZE);
	ASSERT_EQ(2048, h->get_valuemax());
	ASSERT_EQ(2048, v->get_valuemax());
	r.put(ZELO_IDPROP_SUBARRAYMODE, 1);
	EXPECT_EQ(1, r.view->get_restricted_framebundlenumbermax());
	ASSERT_GE(r.view->update_properties_framebundle(0, 1), 0);
	EXPECT_FALSE(r.p(ZELO_IDPROP_FRAMEBUNDLEMODE)->is_support(2));

	ASSERT_GE(r.write(ZELO_IDPROP_SUBARRAYMODE, 2), 0);
	ASSERT_GE(r.write(ZELO_IDPROP_SUBARRAYVSIZE, 512), 0);
	EXPECT_EQ(4, r.view->get_restricted_framebundlenumbermax());
	ASSERT_GE(r.view->update_properties_framebundle(0, 1), 0);
	EXPECT_TRUE(r.p(ZELO_IDPROP_FRAMEBUNDLEMODE)->is_support(2));

	// A refused mode write still asks for the geometry refresh.
	zelo_property *mode = r.p(ZELO_IDPROP_FRAMEBUNDLEMODE);
	mode->add_attribute(ZPROP_ATTR_WRITABLE);
	r.view->set_groupupdate(0, 0);
	r.grabber->fail("iidc_setframebundlemode", ZELOERR_NOCONNECTION);
	EXPECT_EQ(ZELOERR_NOCONNECTION, r.view->set_propertyvalue_framebundle(mode, 2));
	EXPECT_EQ(0x32002u, r.view->groupupdate(0) & 0x32002u);
	EXPECT_EQ(0x32002u, r.view->groupupdate(1) & 0x32002u);
	EXPECT_NE(2, mode->get_value(0));
}

// With back-focus calibration the capture modes offer it at binning 1; the
// calibration status shows the runs only on models that report them.
TEST(iidcview_alu, backfocus_status_only_where_the_model_reports_it)
{
	struct row {
		int option, binning;
		bool offered, status;
	} rows[] = {
		{ 0, 1, true, false },
		{ 1, 1, true, true },
		{ 1, 2, false, false },
	};
	for (const row &c : rows) {
		alurig r;
		ASSERT_GT(r.viewok, 0);
		r.view->backfocus_capable = 1;
		r.view->opt_luvari_alu = 0;
		r.view->opt_backfocus_status = c.option;
		r.put(ZELO_IDPROP_BINNING, c.binning);
		zelo_property *status = r.p(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
		ASSERT_NE(nullptr, status);
		status->set_attribute(0);
		ASSERT_GE(r.view->viewiidc::update_properties_alu(0, 1), 0);
		EXPECT_EQ(c.offered, r.p(ZELO_IDPROP_CAPTUREMODE)->is_support(5)) << c.option << " " << c.binning;
		EXPECT_EQ(c.status, (status->get_attribute() & ZPROP_ATTR_READABLE) != 0) << c.option << " " << c.binning;
		if (c.status) {
			for (int code : { 1, 2, 7, 8, 9 })
				EXPECT_TRUE(status->is_support(code)) << code;
		}
	}
}

// The IIDC view's ALU refresh on a LUVARI-ALU camera with the LUT register:
// opening offers clips over the output depth, puts THROUGH into the
// register (only when it holds something else) and shows what the camera
// then holds; a camera that keeps its clip shows CLIP with its pair, and an
// unreadable register leaves the properties alone.
TEST(iidcview_alu, lut_refresh_while_opening)
{
	const uint32_t LUT = 0xF0F01178u;
	struct row {
		const char *name;
		uint32_t held;
		bool refusewrite, refuseread;
		int writes, mode, white, black;
	} rows[] = {
		{ "already through", 4095u << 16, false, false, 0, 1, 4095, 0 },
		{ "clipped, set through", 3000u << 16 | 100u, false, false, 1, 1, 4095, 0 },
		{ "keeps its clip", 3000u << 16 | 100u, true, false, 1, 3, 3000, 100 },
		{ "unreadable", 3000u << 16 | 100u, false, true, 0, 3, 7, 7 },
	};
	for (const row &c : rows) {
		alurig r;
		ASSERT_GT(r.viewok, 0);
		r.view->opt_luvari_alu = 1;
		r.view->lut_register_present = 1;
		r.view->set_opening(1);
		r.grabber->answer("iidc_getbitsperchannel", 12);
		r.camera.set(LUT, c.held);
		if (c.refusewrite)
			r.camera.fail_writes(LUT, -EIO);
		if (c.refuseread)
			r.camera.fail_reads(LUT, -EIO);
		ASSERT_GE(r.view->viewiidc::update_properties_alu(0, 1), 0) << c.name;
		zelo_property *mode = r.p(ZELO_IDPROP_INTENSITYLUTMODE);
		zelo_property *white = r.p(ZELO_IDPROP_INTENSITYLUTWHITECLIP);
		zelo_property *black = r.p(ZELO_IDPROP_INTENSITYLUTBLACKCLIP);
		EXPECT_EQ(4095, white->get_valuemax()) << c.name;
		EXPECT_EQ(4095, white->get_valuedefault()) << c.name;
		EXPECT_EQ(0, black->get_valuemin()) << c.name;
		// What the properties showed before (the mode only takes its values).
		mode->set_value(3, 0, 1);
		white->set_value(7, 0, 1);
		black->set_value(7, 0, 1);
		r.camera.clear_log();
		ASSERT_GE(r.view->viewiidc::update_properties_alu(1, 0), 0) << c.name;
		const std::vector<uint32_t> writes = r.camera.writes_to(LUT);
		EXPECT_EQ(c.writes, (int)writes.size()) << c.name;
		if (!writes.empty()) {
			EXPECT_EQ(4095u << 16, writes[0]) << c.name;
		}
		EXPECT_EQ(c.mode, mode->get_value(0)) << c.name;
		EXPECT_EQ(c.white, white->get_value(0)) << c.name;
		EXPECT_EQ(c.black, black->get_value(0)) << c.name;
	}
}
