// The data type of the IIDC view: the colour coding written for a data
// type, the writes refused during capture, the packed 12-bit coding at
// binning 1, and the camera output record the copy is chosen from.
#include <gtest/gtest.h>

#include "iidcviewtest.h"

using namespace iidcviewtest;

namespace {

TEST(IidcViewDataType, WritesTheColourCodingUnlessCapturing)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	// The view starts with the camera's 16-bit data.
	EXPECT_EQ(2, r.view->datatype());
	EXPECT_EQ(2, r.p(ZELO_IDPROP_IMAGEPIXELTYPE)->get_value(0));

	r.grabber->clear_log();
	r.view->set_groupupdate(0, 0);
	EXPECT_EQ(1, r.view->setvalue_datatype(0x40000));
	EXPECT_EQ(std::vector<std::string>{ "4" }, r.grabber->calls_to("iidc_setcolorcoding"));
	EXPECT_EQ(0x40000, r.view->datatype());
	EXPECT_EQ(0x21404u, r.view->groupupdate(0));
	EXPECT_EQ(0x21404u, r.view->groupupdate(1));

	struct Case {
		const char *state;
		int code;
	} cases[] = {
		{ "is_busy", ZELOERR_BUSY },
		{ "is_capture_ready", ZELOERR_NOTSTABLE },
	};
	for (const Case &c : cases) {
		r.grabber->answer(c.state, 1);
		r.grabber->clear_log();
		EXPECT_EQ(c.code, r.view->setvalue_datatype(2)) << c.state;
		EXPECT_EQ(0, r.grabber->count("iidc_setcolorcoding")) << c.state;
		EXPECT_EQ(0x40000, r.view->datatype()) << c.state;
		r.grabber->forget(c.state);
	}
}

TEST(IidcViewDataType, Packed12BitAtBinningOne)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	r.view->opt_mono12_at_bin1 = 1;
	r.grabber->answer("iidc_getcolorcoding", 5);
	struct Case {
		int binning;
		int coding;
	} cases[] = { { 2, 5 }, { 1, 11 } };
	for (const Case &c : cases) {
		r.put(ZELO_IDPROP_BINNING, c.binning);
		EXPECT_EQ(c.coding, r.view->datatype2colorcoding(2)) << c.binning;
	}
	// Without the model option 16 bits stay 16 bits.
	r.view->opt_mono12_at_bin1 = 0;
	EXPECT_EQ(5, r.view->datatype2colorcoding(2));
}

TEST(IidcViewDataType, CameraOutputRecord)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	r.view->endianmode = 1; // the host's byte order: no swap bit
	struct Case {
		int coding, bits;
		bool bundle;
		uint32_t word;
	} cases[] = {
		{ 5, 12, false, 0x30C },
		{ 6, 16, false, 0x8310 },
		{ 0, 8, false, 0x8 },
		{ 11, 12, false, 0x320C },
		{ 5, 12, true, 0x7000030C },
	};
	for (const Case &c : cases) {
		r.grabber->answer("iidc_getcolorcoding", c.coding);
		r.grabber->answer("iidc_getbitsperchannel", c.bits);
		r.view->opt_framebundle = c.bundle;
		if (c.bundle)
			r.put(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
		streamtype st;
		ASSERT_EQ(1, r.view->get_cameraoutput_type(st, -1));
		EXPECT_EQ(c.word, (uint32_t)st.value) << c.coding << " " << c.bits;
	}
	// A camera whose byte order could not be switched: the copy swaps the
	// 16-bit samples.
	r.view->endianmode = 2;
	r.view->opt_framebundle = 0;
	r.grabber->answer("iidc_getcolorcoding", 5);
	r.grabber->answer("iidc_getbitsperchannel", 16);
	streamtype st;
	r.view->get_cameraoutput_type(st, -1);
	EXPECT_EQ(0x390u, (uint32_t)st.value);
}

} // namespace
