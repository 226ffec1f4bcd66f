// The USB view's own groups: the exposure minimum from the timing object,
// the capture modes and the slide-scanner focus, the ranged calibration
// properties, the write dispatch, the estimated buffer-filled time and the
// camera defaults written at open.
#include <gtest/gtest.h>

#include "_timinginfo.h"
#include "iidcviewtest.h"

using namespace iidcviewtest;

namespace {

const uint32_t CSR = 0xF0F00000u;

TEST(IidcViewUsbGroups, ExposureMinimumOfTheK30910_22)
{
	struct Case {
		bool disabled; // "force.disable.shortest_exposure.int"
		uint32_t dip;  // soft DIP switch word (0x1174)
		double readout;
		bool readoutmin; // the readout is the minimum, else the clipped one
	} cases[] = {
		{ false, 0x80000000u, 0.0002, true },
		{ true, 0x80000000u, 0.0002, false },
		// A readout above the clipped minimum leaves the clipped one.
		{ false, 0x80000000u, 0.5, false },
	};
	for (const Case &c : cases) {
		iidcsim_config config = camera_of("K30910-22CU", "4.10");
		config.registers[CSR + 0x1174] = c.dip;
		rig r(config, [&](CAMERA_REGPARAM &rp) { rp.disable_shortest_exposure = c.disabled; });
		ASSERT_GT(r.viewok, 0);
		r.grabber->feature(14, { 0x30000, 1e-5, 10, 1e-6, 0.01 });
		r.grabber->featurevalue(14, 0.01);
		r.grabber->propvalue(ZELO_IDPROP_TIMINGREADOUTTIME, c.readout);
		ASSERT_GE(r.open(), 0);
		ASSERT_EQ(0, r.view->minexposure_is_linetime);
		r.choose(ZELO_IDPROP_TRIGGERSOURCE, 1);
		r.view->update_properties_exposure(0, 1);
		int speed = 0;
		ASSERT_EQ(1, r.grabber->iidc_getscanspeed(speed));
		const double clipped = r.view->timing->get_clipped_minimum_exposuretime(speed);
		ASSERT_GT(clipped, 0.0002);
		EXPECT_DOUBLE_EQ(c.readoutmin ? c.readout : clipped, r.p(ZELO_IDPROP_EXPOSURETIME)->get_valuemin())
			<< c.disabled << " " << c.readout;
	}
}

TEST(IidcViewUsbGroups, CaptureModesAndFocusData)
{
	rig r(camera_of("K30910-52U", "2.00"));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.view->vxq_supported = 1;
	r.view->vxq_getfnum_min = 1;
	r.view->vxq_getfnum_max = 64;
	r.view->vxq_outfnum_min = 1;
	r.view->vxq_getfnum = 16;
	r.put(ZELO_IDPROP_SENSORMODE, 1);
	struct Case {
		int binning;
		std::vector<int> modes;
	} cases[] = {
		{ 1, { 1, 6, 7 } },
		{ 2, { 1, 6 } },
	};
	for (const Case &c : cases) {
		r.put(ZELO_IDPROP_BINNING, c.binning);
		r.view->update_properties_alu(0, 1);
		zelo_property *mode = r.p(ZELO_IDPROP_CAPTUREMODE);
		EXPECT_EQ(c.modes, std::vector<int>(mode->get_supportlist(), mode->get_supportlist() + mode->get_supportcount()))
			<< c.binning;
		EXPECT_TRUE(mode->get_attribute() & ZPROP_ATTR_WRITABLE);
	}

	// One frame in, one value out: nothing to choose.
	zelo_property *getf = r.p(ZELO_IDPROP_VXQFOCUSGETFNUM), *outf = r.p(ZELO_IDPROP_VXQFOCUSOUTFNUM);
	r.put(ZELO_IDPROP_VXQFOCUSVARDATA, 1);
	r.view->update_properties_alu__vxqfocus(0, 1);
	for (zelo_property *q : { getf, outf }) {
		EXPECT_EQ(1, q->get_valuemin());
		EXPECT_EQ(1, q->get_valuemax());
		EXPECT_FALSE(q->get_attribute() & ZPROP_ATTR_WRITABLE);
	}
	r.put(ZELO_IDPROP_VXQFOCUSVARDATA, 2);
	r.view->update_properties_alu__vxqfocus(0, 1);
	EXPECT_EQ(64, getf->get_valuemax());
	EXPECT_EQ(16, outf->get_valuemax());
	EXPECT_TRUE(getf->get_attribute() & ZPROP_ATTR_WRITABLE);

	// The focus register: queued for the capture, or at once.
	r.view->vxq_active = 1;
	r.view->vxq_fine = 1;
	r.view->vxq_vardata = 2;
	r.view->vxq_imaging = 1;
	r.view->vxq_getfnum = 16;
	r.view->vxq_outfnum = 4;
	r.grabber->clear_log();
	EXPECT_EQ(1, r.view->iidc_writereg__vxq_focusmode(1));
	EXPECT_EQ(std::vector<std::string>{ "0xF0F10100 0x92801004" }, r.grabber->calls_to("iidc_regpreset"));
	EXPECT_EQ(1, r.view->iidc_writereg__vxq_focusmode(0));
	EXPECT_EQ(0x92801004u, r.camera.get(0xF0F10100u));
}

// The ranged calibration properties take the values of their ranges and
// send them (their attribute word had dropped the range, so that every
// value was refused as invalid).
TEST(IidcViewUsbGroups, CalibrationRangesTakeTheirValues)
{
	struct Case {
		const char *model, *version;
		int switchid, switchvalue; // what makes the property effective
		int id, value;
		uint32_t address, word;
	} cases[] = {
		{ "K57813-01", "1.01", ZELO_IDPROP_SUBTRACT, 2, ZELO_IDPROP_SUBTRACTOFFSET, 100, 0x1190, 0xC00064 },
		{ "K57813-01", "1.01", ZELO_IDPROP_SHADINGCALIBMETHOD, 3, ZELO_IDPROP_SHADINGCALIBTARGET, 2000, 0x1198,
		  0x4007D0 },
		{ "K43896-03", "1.01", ZELO_IDPROP_SUBTRACT, 2, ZELO_IDPROP_DARKCALIBSAMPLES, 4, 0x1194, 2u << 24 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.model);
		iidcsim_config config = camera_of(c.model, c.version);
		config.darkcaps = config.shadingcaps = 0xF8000000u;
		rig r(config);
		ASSERT_GT(r.viewok, 0);
		ASSERT_GE(r.open(), 0);
		ASSERT_EQ(1, r.write(c.switchid, c.switchvalue));
		ASSERT_EQ(1, r.view->update_properties());
		r.camera.clear_log();
		EXPECT_EQ(1, r.write(c.id, c.value)) << std::hex << c.id;
		EXPECT_EQ(std::vector<uint32_t>{ c.word }, r.camera.writes_to(CSR + c.address)) << std::hex << c.id;
		EXPECT_EQ(c.value, r.p(c.id)->get_value(0)) << std::hex << c.id;
	}
}

TEST(IidcViewUsbGroups, StageWritesAreNotTheUsbViews)
{
	rig r(camera_of("K30910-52U", "2.00"));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	zelo_property *stage = r.p(ZELO_IDPROP_BACKFOCUSPOSITIONTARGET);
	ASSERT_NE(nullptr, stage);
	ASSERT_EQ((int)IIDCGROUP_STAGE, stage->get_group());
	EXPECT_EQ(ZELOERR_UNREACH, r.view->on_set_propertyvalue(stage, 0, 1));
}

TEST(IidcViewUsbGroups, EstimatedBufferFilledTime)
{
	rig r(camera_of("K30910-52U", "2.00"), [](CAMERA_REGPARAM &rp) { rp.lostframe_margin = 50; });
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	r.put(ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD, 0.0001);
	r.put(ZELO_IDPROP_EXPOSURETIME, 0.01);
	r.put(ZELO_IDPROP_TIMINGREADOUTTIME, 0.005);
	r.put(ZELO_IDPROP_FRAMEBUNDLEMODE, 1);
	r.put(ZELO_IDPROP_CAPTUREMODE, 1);
	// ceil(20.1 ms) + 50 ms
	EXPECT_DOUBLE_EQ(0.071, r.view->get_estimated_bufferfilled());
	r.put(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	EXPECT_EQ(0, r.view->get_estimated_bufferfilled());
	r.put(ZELO_IDPROP_FRAMEBUNDLEMODE, 1);
	r.put(ZELO_IDPROP_CAPTUREMODE, 2);
	EXPECT_EQ(0, r.view->get_estimated_bufferfilled());
}

TEST(IidcViewUsbGroups, DefaultsWrittenAtOpen)
{
	iidcsim_config config = camera_of("K30910-52U", "2.00");
	config.codinginq = 0x84100000u; // with the packed 12 bits
	rig r(config);
	ASSERT_GT(r.viewok, 0);
	// The camera was left binned, cut and on an external trigger.
	r.camera.set(CSR + 0x830, 0x82000001u);
	ASSERT_GE(r.open(), 0);
	EXPECT_EQ(1, r.grabber->count("iidc_setcolorcoding 11"));
	EXPECT_EQ(0x0B000000u, r.camera.get(iidcsim::block(0) + 0x10));
	EXPECT_EQ(0u, r.camera.get(CSR + 0x830) & (1u << 25)); // internal
	EXPECT_EQ(1, r.grabber->count("iidc_setimagecorrect"));
}

} // namespace
