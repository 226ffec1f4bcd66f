// Readout geometry of the IIDC view: binning codes, the sub-array in camera
// units, the vertical crop rule, refused and failed readout-area writes,
// digital binning, the sensor modes offered and written, the split-view
// registers with their roll-back, the readout direction codes and the
// harmonious parameter set of paired cameras.
#include <gtest/gtest.h>

#include <errno.h>

#include "iidcviewtest.h"

using namespace iidcviewtest;

namespace {

const uint32_t CSR = 0xF0F00000u;

// A camera whose Format 7 modes cut in steps of one pixel.
iidcsim_config fine_camera(const std::string &model, int width, int height)
{
	iidcsim_config c = camera_of(model, "1.00", width, height);
	for (int i = 0; i < 4; i++)
		c.registers[iidcsim::block(i) + 4] = 1u << 16 | 1u;
	return c;
}

int write(rig &r, int id, double value)
{
	return r.view->set_propertyvalue(id, value, 0, 0);
}

TEST(IidcViewGeometry, BinningCodesReachTheGrabber)
{
	rig r(fine_camera("K30910-52U", 512, 64));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	zelo_property *binning = r.p(ZELO_IDPROP_BINNING);
	binning->support_mode(102);
	// 102 is 1 by 2: the camera has no such mode and refuses it, and the
	// property keeps its value.
	r.grabber->clear_log();
	EXPECT_LT(write(r, ZELO_IDPROP_BINNING, 102), 0);
	EXPECT_EQ(std::vector<std::string>{ "65538" }, r.grabber->calls_to("iidc_setbinning"));
	EXPECT_EQ(1, binning->get_value(0));
	r.grabber->clear_log();
	EXPECT_EQ(1, write(r, ZELO_IDPROP_BINNING, 2));
	EXPECT_EQ(std::vector<std::string>{ "2" }, r.grabber->calls_to("iidc_setbinning"));
	EXPECT_EQ(2, binning->get_value(0));
	EXPECT_EQ(0x20000000u, r.camera.get(CSR + 0x604)); // mode 1 bins by 2
}

TEST(IidcViewGeometry, SubarrayInCameraUnits)
{
	rig r(fine_camera("K30910-52U", 512, 64));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	ASSERT_EQ(1, write(r, ZELO_IDPROP_BINNING, 2));
	ASSERT_EQ(1, write(r, ZELO_IDPROP_SUBARRAYHSIZE, 200));
	ASSERT_EQ(1, write(r, ZELO_IDPROP_SUBARRAYHPOS, 100));
	r.grabber->clear_log();
	ASSERT_EQ(1, write(r, ZELO_IDPROP_SUBARRAYMODE, 2));
	EXPECT_EQ(std::vector<std::string>{ "50 0 100 32" }, r.grabber->calls_to("iidc_setsubarray"));
	EXPECT_EQ(50u << 16, r.camera.get(iidcsim::block(1) + 8));
	EXPECT_EQ(100u << 16 | 32u, r.camera.get(iidcsim::block(1) + 0xC));

	// An odd position at binning 2 is cut down.
	zelo_property *hpos = r.p(ZELO_IDPROP_SUBARRAYHPOS);
	hpos->support_longrange(0, 312, 1);
	hpos->set_value(101, 0, 1);
	int hp = 0, vp = 0, hs = 0, vs = 0;
	ASSERT_EQ(1, r.view->property2subarrayparam(hp, vp, hs, vs));
	EXPECT_EQ(50, hp);
	EXPECT_EQ(100, hs);
}

TEST(IidcViewGeometry, VerticalCropRuleOfMethodOne)
{
	rig r(fine_camera("K30910-52U", 64, 2048));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.view->readoutgeometry_method = 1;
	struct Case {
		int vpos, vsize;
		bool applied;
	} cases[] = {
		{ 7, 100, false }, { 8, 100, true }, { 1244, 100, true }, { 1245, 100, false },
	};
	r.put(ZELO_IDPROP_SUBARRAYMODE, 2);
	for (const Case &c : cases) {
		r.p(ZELO_IDPROP_SUBARRAYVPOS)->set_value(c.vpos, 0, 1);
		r.p(ZELO_IDPROP_SUBARRAYVSIZE)->set_value(c.vsize, 0, 1);
		int hp = 0, vp = 0, hs = 0, vs = 0;
		ASSERT_EQ(1, r.view->property2subarrayparam(hp, vp, hs, vs)) << c.vpos;
		EXPECT_EQ(c.applied ? c.vpos : 0, vp) << c.vpos;
		EXPECT_EQ(c.applied ? c.vsize : 2048, vs) << c.vpos;
		EXPECT_EQ(c.applied ? 0 : 1, r.view->is_necessary_zelo_crop()) << c.vpos;
	}
}

TEST(IidcViewGeometry, InvalidSubarrayAtPreparationWritesNothing)
{
	rig r(fine_camera("K30910-52U", 64, 16));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.put(ZELO_IDPROP_SUBARRAYMODE, 2);
	r.p(ZELO_IDPROP_SUBARRAYHPOS)->set_value(40, 0, 1);
	r.p(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(64, 0, 1); // beyond the 64 columns
	r.grabber->clear_log();
	EXPECT_EQ(ZELOERR_INVALIDSUBARRAY, r.view->preparecapture(0, 3));
	EXPECT_EQ(0, r.grabber->count("iidc_setsubarray"));
	EXPECT_EQ(0, r.grabber->count("iidc_precapture"));
}

// Asymmetric binning on a camera that bins by multiple lines writes its
// sub-array elsewhere: the preparation leaves it but still arms the camera;
// symmetric binning switches multiple lines off first, and a camera that
// refuses that is not armed. The camera is armed with the capture mode (1
// sequence, 0 snap), whatever the frame count; in a synchronised pair always
// as a sequence, one frame at a time.
TEST(IidcViewGeometry, PreparationWritesTheSubarrayAndArmsTheCamera)
{
	struct Case {
		int multiline, binning, syncmode;
		int unuse; // 0 not asked, 1 done, <0 refused
		int mode;  // 1 sequence, 0 snap
		int result, subarrays;
		std::vector<std::string> armed;
	} cases[] = {
		{ 1, 102, 0, 0, 0, 1, 0, { "0" } },
		{ 0, 1, 0, 0, 0, 1, 1, { "0" } },
		{ 0, 1, 0, 0, 1, 1, 1, { "1" } },
		{ 1, 1, 0, 1, 1, 1, 1, { "1" } },
		{ 1, 1, 0, ZELOERR_NOTSUPPORT, 1, ZELOERR_NOTSUPPORT, 0, {} },
		{ 0, 1, 1, 0, 0, 1, 1, { "1" } },
	};
	for (const Case &c : cases) {
		rig r(fine_camera("K30910-52U", 64, 16));
		ASSERT_GT(r.viewok, 0);
		ASSERT_GE(r.open(), 0);
		r.view->multiline_binning = c.multiline;
		r.view->syncmode = c.syncmode;
		r.p(ZELO_IDPROP_BINNING)->support_mode(c.binning);
		r.put(ZELO_IDPROP_BINNING, c.binning);
		r.put(ZELO_IDPROP_SUBARRAYMODE, 2); // the whole sensor, from the properties
		if (c.unuse > 0)
			r.grabber->answer("iidc_unuse_multiline_binning", 1);
		else if (c.unuse < 0)
			r.grabber->fail("iidc_unuse_multiline_binning", c.unuse);
		r.grabber->clear_log();
		const std::string what = std::to_string(c.multiline) + " " + std::to_string(c.binning) + " " +
					 std::to_string(c.unuse) + " " + std::to_string(c.syncmode) + " " +
					 std::to_string(c.mode);
		// Three frames: a count the grabber must not take for the mode.
		EXPECT_EQ(c.result, r.view->preparecapture(c.mode, 3)) << what;
		EXPECT_EQ(c.unuse != 0 ? 1 : 0, r.grabber->count("iidc_unuse_multiline_binning")) << what;
		EXPECT_EQ(c.subarrays, r.grabber->count("iidc_setsubarray")) << what;
		EXPECT_EQ(c.armed, r.grabber->calls_to("iidc_precapture")) << what;
	}
}

TEST(IidcViewGeometry, RefusedAndFailedReadoutAreaWrites)
{
	rig r(fine_camera("K30910-52U", 64, 16));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	zelo_property *binning = r.p(ZELO_IDPROP_BINNING);
	ASSERT_NE(0u, binning->get_attribute() & ZPROP_ATTR_WRITABLE);

	struct Case {
		const char *what;
		double value;
		std::function<void()> arrange, undo;
		int code;
	} cases[] = {
		{ "not writable", 2, [&] { binning->remove_attribute(ZPROP_ATTR_WRITABLE); },
		  [&] { binning->add_attribute(ZPROP_ATTR_WRITABLE); }, ZELOERR_NOTWRITABLE },
		{ "unsupported", 3, [] {}, [] {}, ZELOERR_INVALIDPARAM },
		{ "busy", 2, [&] { r.grabber->answer("is_busy", 1); }, [&] { r.grabber->forget("is_busy"); },
		  ZELOERR_BUSY },
		{ "ready", 2, [&] { r.grabber->answer("is_capture_ready", 1); },
		  [&] { r.grabber->forget("is_capture_ready"); }, ZELOERR_NOTSTABLE },
		{ "camera refuses", 2, [&] { r.grabber->fail("iidc_setbinning", (int)0x83001003); }, [] {},
		  (int)0x83001003 },
	};
	for (Case &c : cases) {
		c.arrange();
		r.grabber->clear_log();
		EXPECT_EQ(c.code, r.view->set_propertyvalue_readoutarea(binning, 0, c.value)) << c.what;
		EXPECT_EQ(1, binning->get_value(0)) << c.what;
		c.undo();
	}
}

TEST(IidcViewGeometry, DigitalBinningFactorMustDivideTheSize)
{
	rig r(fine_camera("K30910-52U", 64, 16));
	ASSERT_GT(r.viewok, 0);
	r.view->digitalbinning_support = 0x000F000F; // factors 1 to 8 both ways
	ASSERT_GE(r.open(), 0);
	zelo_property *horz = r.p(ZELO_IDPROP_DIGITALBINNINGHORZ);
	ASSERT_NE(0u, horz->get_attribute() & ZPROP_ATTR_WRITABLE);
	r.p(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(60, 0, 1);
	EXPECT_EQ(ZELOERR_INVALIDSUBARRAY, r.view->set_propertyvalue_readoutarea(horz, 0, 8));
	EXPECT_EQ(1, horz->get_value(0));
	EXPECT_EQ(1, r.view->set_propertyvalue_readoutarea(horz, 0, 4));
	EXPECT_EQ(4, horz->get_value(0));
}

// The sensor modes the camera offers, and what the IIDC view's writes send:
// the line mode reads one line from the top, the shutter modes are sensor
// codes of their own (the USB view adds its image information to them).
TEST(IidcViewSensorMode, OfferedModesAndTheirWrites)
{
	rig r(fine_camera("K30910-52U", 64, 16));
	ASSERT_GT(r.viewok, 0);
	r.grabber->answer("iidc_getsupportsensormode", 0x1 | 0x4 | 0x8 | 0x20000 | 0x10000);
	ASSERT_GE(r.open(), 0);
	zelo_property *mode = r.p(ZELO_IDPROP_SENSORMODE);
	EXPECT_EQ((std::vector<int>{ 1, 3, 4 }),
		  std::vector<int>(mode->get_supportlist(), mode->get_supportlist() + mode->get_supportcount()));
	EXPECT_TRUE(mode->get_attribute() & ZPROP_ATTR_WRITABLE);
	zelo_property *shutter = r.p(ZELO_IDPROP_SHUTTERMODE);
	EXPECT_TRUE(shutter->is_support(1) && shutter->is_support(2));
	EXPECT_EQ(2, shutter->get_valuedefault());

	struct Case {
		int id;
		double value;
		std::vector<std::string> sensormodes, subarrays;
	} cases[] = {
		{ ZELO_IDPROP_SENSORMODE, 3, { "4" }, { "0 0 64 1" } },
		{ ZELO_IDPROP_SENSORMODE, 1, { "1" }, {} },
		{ ZELO_IDPROP_SHUTTERMODE, 1, { "131072" }, {} },
		{ ZELO_IDPROP_SHUTTERMODE, 2, { "65536" }, {} },
	};
	for (const Case &c : cases) {
		r.grabber->clear_log();
		EXPECT_EQ(1, r.view->viewiidc::set_propertyvalue_sensormode(r.p(c.id), 0, c.value))
			<< std::hex << c.id << " " << c.value;
		EXPECT_EQ(c.sensormodes, r.grabber->calls_to("iidc_setsensormode")) << std::hex << c.id << " " << c.value;
		EXPECT_EQ(c.subarrays, r.grabber->calls_to("iidc_setsubarray")) << std::hex << c.id << " " << c.value;
		EXPECT_EQ(c.value, r.p(c.id)->get_value(0));
	}
}

/*
 * Split view.
 */

iidcsim_config splitcamera()
{
	iidcsim_config c = camera_of("K30910-42U", "2.00", 64, 32);
	c.splitview = true;
	return c;
}

TEST(IidcViewSplitView, RegistersHoldPositionsFromTheBottom)
{
	rig r(splitcamera());
	ASSERT_GT(r.viewok, 0);
	ASSERT_EQ(1, r.view->opt_splitview_handling);
	int hp[2] = { 8, 16 }, vp[2] = { 2, 4 };
	ASSERT_EQ(1, r.view->set_propertyvalue_multiple_subarray(1, hp, vp, 32, 8));
	EXPECT_EQ(8u << 16 | 22u, r.camera.get(CSR + 0x310C)); // 32 - 8 - 2
	EXPECT_EQ(16u << 16 | 20u, r.camera.get(CSR + 0x3108));
	EXPECT_EQ(32u << 16 | 8u, r.camera.get(CSR + 0x3114));
	int gh[2] = {}, gv[2] = {}, hs = 0, vs = 0;
	ASSERT_EQ(1, r.view->get_propertyvalue_multiple_subarray(1, gh, gv, hs, vs));
	EXPECT_EQ(8, gh[0]);
	EXPECT_EQ(16, gh[1]);
	EXPECT_EQ(2, gv[0]);
	EXPECT_EQ(4, gv[1]);
	EXPECT_EQ(32, hs);
	EXPECT_EQ(8, vs);

	// A view without the split view has none of it.
	r.view->opt_splitview_handling = 0;
	EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->set_propertyvalue_multiple_subarray(1, hp, vp, 32, 8));
}

TEST(IidcViewSplitView, FailedWritesRollBackWhatWasRead)
{
	struct Case {
		const char *what;
		uint32_t failwrite;
		bool failread; // the first read of 0x310C (the one kept for the roll-back)
		std::vector<uint32_t> view1, view2;
	} cases[] = {
		{ "0x3108 fails", 0x3108, false, { 8u << 16 | 22u, 0x00000010u }, { 16u << 16 | 20u } },
		{ "0x3114 fails", 0x3114, false, { 8u << 16 | 22u, 0x00000010u }, { 16u << 16 | 20u, 0 } },
		// Nothing was read to restore: nothing is restored.
		{ "0x3108 fails, 0x310C unread", 0x3108, true, { 8u << 16 | 22u }, { 16u << 16 | 20u } },
	};
	for (const Case &c : cases) {
		rig r(splitcamera());
		ASSERT_GT(r.viewok, 0);
		r.camera.clear_log();
		r.camera.fail_writes(CSR + c.failwrite, -EIO, 1);
		if (c.failread)
			r.camera.fail_reads(CSR + 0x310C, -EIO, 1);
		int hp[2] = { 8, 16 }, vp[2] = { 2, 4 };
		EXPECT_LT(r.view->set_propertyvalue_multiple_subarray(1, hp, vp, 32, 8), 0) << c.what;
		EXPECT_EQ(c.view1, r.camera.writes_to(CSR + 0x310C)) << c.what;
		EXPECT_EQ(c.view2, r.camera.writes_to(CSR + 0x3108)) << c.what;
	}
}

TEST(IidcViewSplitView, UnchangedSubarrayWritesNoRegister)
{
	rig r(splitcamera());
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	ASSERT_NE(nullptr, r.view->viewcopy(IIDCCOPY_SUBARRAYHPOS, 3));
	ASSERT_EQ(1, write(r, ZELO_IDPROP_SENSORMODE, 14));
	ASSERT_TRUE(r.view->is_sensormode_splitview());
	// Entering the split view wrote the full views once (the sub-array is
	// off): both of the camera's maximum size.
	EXPECT_EQ(64u << 16 | 32u, r.camera.get(CSR + 0x3114));
	r.grabber->clear_log();
	EXPECT_EQ(1, r.view->set_propertyvalue_readoutarea_splitview(r.p(ZELO_IDPROP_SUBARRAYMODE), 0, 1));
	EXPECT_EQ(0, r.grabber->count("iidc_regwrite"));
}

// A sub-array write the camera cannot take (here a position that puts
// the full width past the sensor's edge) leaves every view's position as
// it was: read back, and refused again when written again, in and out of
// the split view.
TEST(IidcViewSplitView, RefusedPositionLeavesTheViewsAsTheyWere)
{
	struct Case {
		const char *what;
		int sensormode;
		int view; // the write's view (bits 24-27 of the id)
	} cases[] = {
		{ "split view, both views", 14, 0 },
		{ "split view, view 1", 14, 1 },
		{ "split view, view 2", 14, 2 },
		{ "area", 1, 0 },
	};
	for (const Case &c : cases) {
		rig r(splitcamera());
		ASSERT_GT(r.viewok, 0) << c.what;
		ASSERT_GE(r.open(), 0) << c.what;
		if (c.sensormode != 1) {
			ASSERT_EQ(1, r.write(ZELO_IDPROP_SENSORMODE, c.sensormode)) << c.what;
		}
		ASSERT_EQ(1, r.write(ZELO_IDPROP_SUBARRAYMODE, 2)) << c.what;
		const uint32_t view1 = r.camera.get(CSR + 0x310C), view2 = r.camera.get(CSR + 0x3108);
		const int id = ZELO_IDPROP_SUBARRAYHPOS | (c.view << 24);
		for (int attempt = 0; attempt < 2; attempt++) {
			EXPECT_EQ(ZELOERR_INVALIDSUBARRAY, r.view->set_propertyvalue(id, 8, 0, 0))
				<< c.what << ", attempt " << attempt;
			for (int v = c.sensormode == 14 ? 1 : 0; v <= (c.sensormode == 14 ? 2 : 0); v++) {
				double hpos = -1;
				EXPECT_EQ(1, r.view->get_propertyvalue(ZELO_IDPROP_SUBARRAYHPOS | (v << 24), hpos, 0, 0))
					<< c.what;
				EXPECT_EQ(0, hpos) << c.what << ", view " << v;
			}
		}
		EXPECT_EQ(view1, r.camera.get(CSR + 0x310C)) << c.what;
		EXPECT_EQ(view2, r.camera.get(CSR + 0x3108)) << c.what;
	}
}

// At open the sub-array properties show the camera's sub-array, on a
// camera with the split view as on one without: switching the sub-array
// on without touching them gives the camera the same full frame.
TEST(IidcViewSplitView, OpenShowsTheCamerasSubarray)
{
	const struct {
		const char *what;
		bool splitview;
	} cases[] = { { "split-view camera", true }, { "plain camera", false } };
	for (const auto &c : cases) {
		iidcsim_config config = splitcamera();
		config.splitview = c.splitview;
		rig r(config);
		ASSERT_GT(r.viewok, 0) << c.what;
		ASSERT_EQ(c.splitview ? 1 : 0, r.view->opt_splitview_handling) << c.what;
		ASSERT_GE(r.open(), 0) << c.what;
		const struct {
			int id;
			double value;
		} shown[] = { { ZELO_IDPROP_SUBARRAYHPOS, 0 },
			      { ZELO_IDPROP_SUBARRAYVPOS, 0 },
			      { ZELO_IDPROP_SUBARRAYHSIZE, 64 },
			      { ZELO_IDPROP_SUBARRAYVSIZE, 32 } };
		for (const auto &s : shown) {
			double v = -1;
			EXPECT_EQ(1, r.view->get_propertyvalue(s.id, v, 0, 0)) << c.what;
			EXPECT_EQ(s.value, v) << c.what << std::hex << ", property 0x" << s.id;
		}
		ASSERT_EQ(1, r.write(ZELO_IDPROP_SUBARRAYMODE, 2)) << c.what;
		int hp = -1, vp = -1, hs = -1, vs = -1;
		ASSERT_GE(r.grabber->iidc_getsubarray(hp, vp, hs, vs), 0);
		EXPECT_EQ(std::vector<int>({ 0, 0, 64, 32 }), std::vector<int>({ hp, vp, hs, vs })) << c.what;
	}
}

// In the split view the views' properties start from the views the camera
// holds at open: switching the sub-array on there writes those sizes, not
// views of one line, whether or not the properties were read in between.
TEST(IidcViewSplitView, SplitViewStartsFromTheCamerasViews)
{
	for (const bool read : { true, false }) {
		rig r(splitcamera());
		ASSERT_GT(r.viewok, 0);
		ASSERT_GE(r.open(), 0);
		// The views the camera holds at open: 64 x 16 each.
		ASSERT_EQ(64u << 16 | 16u, r.camera.get(CSR + 0x3114));
		ASSERT_EQ(1, r.write(ZELO_IDPROP_SENSORMODE, 14));
		if (read) {
			double vsize = -1;
			EXPECT_EQ(1, r.view->get_propertyvalue(ZELO_IDPROP_SUBARRAYVSIZE, vsize, 0, 0));
			EXPECT_EQ(16, vsize);
		}
		ASSERT_EQ(1, r.write(ZELO_IDPROP_SUBARRAYMODE, 2)) << read;
		EXPECT_EQ(64u << 16 | 16u, r.camera.get(CSR + 0x3114)) << read;
		double height = -1;
		EXPECT_EQ(1, r.view->get_propertyvalue(ZELO_IDPROP_IMAGEHEIGHT, height, 0, 0));
		EXPECT_EQ(16, height) << read;
	}
}

TEST(IidcViewSplitView, ReadoutDirectionCodes)
{
	struct Case {
		int code, view1, view2;
	} cases[] = {
		{ 0, 2, 1 }, { 1, 1, 2 }, { 2, 1, 1 }, { 3, 2, 2 },
	};
	for (const Case &c : cases) {
		int v1 = 0, v2 = 0, code = -1;
		viewiidc::decode_readoutdirection(c.code, v1, v2);
		EXPECT_EQ(c.view1, v1) << c.code;
		EXPECT_EQ(c.view2, v2) << c.code;
		EXPECT_EQ(1, viewiidc::encode_readoutdirection(c.view1, c.view2, code));
		EXPECT_EQ(c.code, code);
	}
	int v1 = 0, v2 = 0, code = -1;
	viewiidc::decode_readoutdirection(7, v1, v2); // any other code read back
	EXPECT_EQ(2, v1);
	EXPECT_EQ(1, v2);
	EXPECT_EQ(ZELOERR_NOTSUPPORT, viewiidc::encode_readoutdirection(1, 5, code));
}

/*
 * Harmonious parameters.
 */

TEST(IidcViewHarmonious, RestrictedTypesAndTheExposure)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	viewiidc_harmonious_parameters now = *static_cast<viewiidc_harmonious_parameters *>(
		r.view->get_harmonious_parameters());

	// Only the exposure differs: type 2 writes it, type 0 does not.
	viewiidc_harmonious_parameters p = now;
	p.exposure = now.exposure + 0.5;
	struct Case {
		int type;
		int writes;
	} cases[] = { { 2, 1 }, { 0, 0 } };
	for (const Case &c : cases) {
		r.grabber->clear_log();
		EXPECT_EQ(1, r.view->set_harmonious_parameters(&p, c.type)) << c.type;
		EXPECT_EQ(c.writes, r.grabber->count("iidc_setfeaturevalue")) << c.type;
		EXPECT_EQ(0, r.grabber->count("iidc_setbinning")) << c.type;
	}
	// Type 1 refuses another binning and changes nothing.
	p = now;
	p.binning = now.binning == 2 ? 1 : 2;
	r.grabber->clear_log();
	EXPECT_EQ(ZELOERR_DISHARMONY, r.view->set_harmonious_parameters(&p, 1));
	EXPECT_EQ(0, r.grabber->count("iidc_setbinning"));
}

} // namespace

// A camera whose output is shrunk: the early K78178 firmware (its unit fixed
// at 320 x 256) or the registry's shrink switch. The sub-array is written in
// shrunk units and reaches the camera doubled (the fixed unit: doubled
// across, halved down); the user area is the sub-array in camera units and
// lies inside the raw area, whole frame or sub-array, never scaled a second
// time.
TEST(IidcViewGeometry, ShrunkOutputKeepsTheUserAreaInsideTheFrame)
{
	struct Case {
		const char *version;
		int shrinkkey;	      // "enable.shrink.imagedata"
		int hpos, hsize, vpos, vsize; // written, 0: sub-array off
		int param[4];	      // sent to the camera
		int user[4];
	} cases[] = {
		{ "0.95", 0, 0, 0, 0, 0, { 0, 0, 640, 512 }, { 0, 0, 640, 512 } },
		{ "0.95", 0, 0, 320, 16, 128, { 0, 8, 640, 64 }, { 0, 8, 640, 64 } },
		{ "1.00", 1, 0, 0, 0, 0, { 0, 0, 640, 512 }, { 0, 0, 640, 512 } },
		{ "1.00", 1, 32, 160, 16, 128, { 64, 32, 320, 256 }, { 64, 32, 320, 256 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.version) + " key " + std::to_string(c.shrinkkey) + " vsize " +
			     std::to_string(c.vsize));
		rig r(camera_of("K78178-22", c.version, 640, 512),
		      [&](CAMERA_REGPARAM &rp) { rp.enable_shrink_imagedata = c.shrinkkey; });
		ASSERT_GT(r.viewok, 0);
		ASSERT_GE(r.open(), 0);
		ASSERT_NE(0, r.view->shrink_setting);
		if (c.vsize != 0) {
			ASSERT_EQ(1, write(r, ZELO_IDPROP_SUBARRAYHSIZE, c.hsize));
			ASSERT_EQ(1, write(r, ZELO_IDPROP_SUBARRAYVSIZE, c.vsize));
			ASSERT_EQ(1, write(r, ZELO_IDPROP_SUBARRAYHPOS, c.hpos));
			ASSERT_EQ(1, write(r, ZELO_IDPROP_SUBARRAYVPOS, c.vpos));
			ASSERT_EQ(1, write(r, ZELO_IDPROP_SUBARRAYMODE, 2));
		}
		int sent[4] = {};
		ASSERT_EQ(1, r.view->property2subarrayparam(sent[0], sent[1], sent[2], sent[3]));
		EXPECT_EQ(std::vector<int>(c.param, c.param + 4), std::vector<int>(sent, sent + 4));
		GRABAREAUNIT unit;
		ASSERT_GE(r.view->get_grabareaunit(unit, 1, 1), 0);
		GRABAREA raw, user;
		ASSERT_EQ(1, r.view->get_grabarea(unit, raw, user));
		EXPECT_EQ(std::vector<int>(c.user, c.user + 4),
			  (std::vector<int>{ user.left, user.top, user.width, user.height }));
		EXPECT_LE(user.left + user.width, raw.width);
		EXPECT_LE(user.top + user.height, raw.height);
	}
}
