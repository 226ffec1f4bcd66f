// Tests of the IIDC ALU: capture modes only with their function, the
// intensity LUT register written once and refused when white is below
// black, a register pair outside the clips, rounding to a step, the frame
// bundle maximum from the sub-array, and the bundle-mode write that marks
// its groups even when the camera refuses it.
#include <gtest/gtest.h>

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
