// The sensor mode and timing figures of the CoaXPress IIDC2 view over a
// simulated camera: which image format each sensor mode selects, the
// readout direction codes, what leaving ROI switching gives back, the mode
// list of the refresh; the grid the exposure and line timing queries round
// onto (as a table, with the one-point grid of a camera step of 0); the
// figures the early K50050 firmware computes for lack of registers; and the
// output trigger writes where they differ from the shared group.
#include "iidc2view.h"

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "coaxcamera.h"
#include "myIIDC2.h"
#include "property.h"
#include "properties.h"
#include "viewiidc2coax.h"
#include "zeloapi4.h"

namespace {

using coaxtest::clockview;
using coaxtest::coaxtrigger;
using iidc2viewtest::put;
using iidc2viewtest::readable_attr;

// Image formats 1 (0), 2 (16), 3 (17), 4 (18), 6 (20), 7 (21) and 9 (65).
const std::pair<std::string, std::string> allformats = { "values 0 16 17 65", "values 0 16 17 18 20 21 65" };

// `p` readable and writable with exactly `values`.
void offer(zelo_property *p, const std::vector<int> &values)
{
	p->reset_support();
	p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE | ZPROP_ATTR_EFFECTIVE);
	for (int v : values)
		p->support_mode(v);
}

bool offers(const zelo_property *p, const std::vector<int> &values)
{
	for (int v : values) {
		if (!p->is_support(v))
			return false;
	}
	return true;
}

/*
 * Sensor mode.
 */

TEST(Iidc2CoaxSensorMode, ModesSelectTheirImageFormats)
{
	const struct {
		double mode;
		bool photonnumber; // PHOTON NUMBER RESOLVING MODE last set ON
		uint32_t selector; // IMAGE FORMAT SELECTOR afterwards
	} cases[] = {
		{ 16, false, 0 },  // dual light sheet: the area format
		{ 14, false, 0 },  // split view likewise
		{ 16, true, 21 },  // with photon number resolving on: its format
		{ 14, true, 21 },
		{ 12, false, 16 }, // progressive
		{ 4, false, 20 },  // TDI
		{ 18, false, 21 }, // photon number resolving
	};
	for (const auto &c : cases) {
		coaxtrigger cam("", "1.20", "K50050-22", { allformats });
		ASSERT_EQ(1, cam.open());
		clockview &v = *cam.view;
		zelo_property *mode = cam.prop(ZELO_IDPROP_SENSORMODE);
		ASSERT_TRUE(mode->is_support(c.mode)) << c.mode;
		ASSERT_DOUBLE_EQ(1, mode->get_value(0));
		zelo_property *pnr = cam.prop(ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE);
		if (c.photonnumber) {
			offer(pnr, { 1, 2 });
			pnr->set_userset_lastvalue(2, 1);
		}
		EXPECT_GE(v.set_propertyvalue_sensormode(mode, ZELO_IDPROP_SENSORMODE, c.mode), 0) << c.mode;
		EXPECT_EQ(c.selector, cam.reg("IMAGE FORMAT SELECTOR")) << c.mode << " " << c.photonnumber;
		EXPECT_DOUBLE_EQ(c.mode, mode->get_value(0)) << c.mode;
	}
}

TEST(Iidc2CoaxSensorMode, RefreshOffersTheCameraFormats)
{
	const struct {
		bool separate; // photon number resolving as a switch of its own
		uint32_t selector; // the camera's format at open
		std::vector<int> modes;
		double value, def;
		double pnr; // the switch's value (0: not offered)
	} cases[] = {
		{ false, 0, { 1, 4, 12, 14, 16, 18, 20 }, 1, 1, 0 },
		{ false, 21, { 1, 4, 12, 14, 16, 18, 20 }, 18, 1, 0 }, // shows 18, defaults to AREA
		{ false, 20, { 1, 4, 12, 14, 16, 18, 20 }, 4, 4, 0 },
		{ true, 21, { 1, 4, 12, 14, 16, 20 }, 1, 1, 2 },
	};
	for (const auto &c : cases) {
		coaxtrigger cam("", "1.20", "K50050-22",
				{ allformats, { "register IMAGE FORMAT SELECTOR\nvalues 0 16 17 18 20 21 65\ndefault 0",
						"register IMAGE FORMAT SELECTOR\nvalues 0 16 17 18 20 21 65\nvalue " +
							std::to_string(c.selector) } });
		cam.settings.support_idprop_photonnumberresolving_mode = c.separate ? 1 : 0;
		cam.view.reset(new clockview);
		ASSERT_EQ(1, cam.view->initialize(cam.sim.get(), nullptr));
		ASSERT_EQ(1, cam.view->initialize_iidc2coax(cam.settings));
		ASSERT_EQ(1, cam.open());
		zelo_property *mode = cam.prop(ZELO_IDPROP_SENSORMODE);
		EXPECT_TRUE(offers(mode, c.modes)) << c.selector;
		EXPECT_EQ(c.separate, !mode->is_support(18)) << c.selector;
		EXPECT_DOUBLE_EQ(c.value, mode->get_value(0)) << c.selector;
		EXPECT_DOUBLE_EQ(c.def, mode->get_valuedefault()) << c.selector;
		zelo_property *pnr = cam.prop(ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE);
		if (c.pnr == 0)
			continue;
		ASSERT_TRUE(readable_attr(pnr));
		EXPECT_TRUE(offers(pnr, { 1, 2 }));
		// The switch shows the camera's format.
		ASSERT_TRUE(cam.camera().set_value("IMAGE FORMAT SELECTOR", c.selector));
		cam.view->update_properties_sensormode(0x1, 0);
		EXPECT_DOUBLE_EQ(c.pnr, pnr->get_value(0));
	}
}

TEST(Iidc2CoaxSensorMode, ReadoutDirectionCodes)
{
	coaxtrigger cam("", "1.20", "K50050-22", { { "values 0 1 8 9", "values 0 1 2 3 8 9" } });
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *direction = cam.prop(ZELO_IDPROP_READOUTDIRECTION);
	offer(direction, { 1, 2, 3, 4, 5, 6, 7 });
	const struct {
		double value;
		int32_t result;
		uint32_t reg; // READOUT DIRECTION afterwards
	} cases[] = {
		{ 2, 1, 1 }, { 4, 1, 8 }, { 5, 1, 9 }, { 6, 1, 2 }, { 7, 1, 3 }, { 1, 1, 0 },
		{ 3, (int32_t)ZELOERR_NOTSUPPORT, 0 }, // BY TRIGGER has no code
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.result, v.set_propertyvalue_sensormode(direction, ZELO_IDPROP_READOUTDIRECTION, c.value))
			<< c.value;
		EXPECT_EQ(c.reg, cam.reg("READOUT DIRECTION")) << c.value;
		// Read back through the refresh.
		direction->set_value(0, 0, 1);
		v.update_properties_sensormode(0x1, 0);
		EXPECT_DOUBLE_EQ(c.result == 1 ? c.value : 1, direction->get_value(0)) << c.value;
	}
}

// The image and the frame are any size from one pixel up to what the
// board grabs of the camera's area; in TDI that is any bundle of lines the
// camera makes, whatever the bundle's height now.
TEST(Iidc2CoaxSensorMode, ImageSizesUpToTheGrabbedArea)
{
	const struct {
		double mode;
		int height; // the largest image height
	} cases[] = {
		{ 1, 2048 },
		{ 4, 0x10000 },
	};
	for (const auto &c : cases) {
		coaxtrigger cam("", "1.20", "K50050-22", { allformats });
		ASSERT_EQ(1, cam.open());
		clockview &v = *cam.view;
		zelo_property *mode = cam.prop(ZELO_IDPROP_SENSORMODE);
		if (c.mode != 1) {
			ASSERT_EQ(1, v.set_propertyvalue_sensormode(mode, ZELO_IDPROP_SENSORMODE, c.mode));
		}
		zelo_property *bundle = cam.prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
		if (c.mode == 4) {
			ASSERT_EQ(1, v.set_propertyvalue_sensormode(bundle, ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 64));
		}
		v.on_update_properties();
		for (int id : { ZELO_IDPROP_IMAGEWIDTH, ZELO_IDPROP_FRAMEWIDTH, ZELO_IDPROP_IMAGEHEIGHT, ZELO_IDPROP_FRAMEHEIGHT }) {
			zelo_property *p = cam.prop(id);
			const bool height = id == ZELO_IDPROP_IMAGEHEIGHT || id == ZELO_IDPROP_FRAMEHEIGHT;
			EXPECT_EQ(1, p->get_valuemin()) << c.mode << " " << std::hex << id;
			EXPECT_EQ(height ? c.height : 2048, p->get_valuemax()) << c.mode << " " << std::hex << id;
			EXPECT_EQ(height && c.mode == 4 ? 64 : 2048, p->get_value(0)) << c.mode << " " << std::hex << id;
		}
		GRABAREAUNIT unit;
		ASSERT_EQ(1, v.get_grabareaunit(unit, 0, 0));
		if (c.mode == 4) {
			EXPECT_EQ(0, unit.vpos_max);
			EXPECT_EQ(0, unit.vpos_step);
			EXPECT_EQ(1, unit.vsize_min);
			EXPECT_EQ(0x10000, unit.vsize_max);
			EXPECT_EQ(1, unit.vsize_step);
		}
	}
}

// PROGRESSIVE offers both ways in one frame only where the footer tells
// each frame's direction: the camera sends it (FOOTER MODE on) with its
// image attributes (footer bit 0x40), the readout direction among them.
TEST(Iidc2CoaxSensorMode, BidirectionOnlyWhereTheFooterTellsTheDirection)
{
	const struct {
		const char *name;
		const char *inquiry, *footermode;
		bool both;
	} cases[] = {
		{ "the footer tells each frame's direction", "value 0x47", "values 0 1", true },
		{ "a footer without image attributes", "value 0x7", "values 0 1", false },
		{ "a footer the camera keeps off", "value 0x47", "values 0", false },
	};
	for (const auto &c : cases) {
		coaxtrigger cam("register IMAGE ATTRIBUTE ALL\nvalue 0x1\nreadonly\n", "1.20", "K50050-22",
				{ allformats,
				  { "register READOUT DIRECTION\nvalues 0 1 8 9", "register READOUT DIRECTION\nvalues 0 1 2 3 8 9" },
				  { "register FOOTER INQ ALL\nvalue 0x7", std::string("register FOOTER INQ ALL\n") + c.inquiry },
				  { "register FOOTER MODE\nvalues 0 1", std::string("register FOOTER MODE\n") + c.footermode } });
		ASSERT_EQ(1, cam.open()) << c.name;
		clockview &v = *cam.view;
		put(v, ZELO_IDPROP_SENSORMODE, 12);
		v.update_properties_sensormode(0, 0x1);
		zelo_property *direction = cam.prop(ZELO_IDPROP_READOUTDIRECTION);
		EXPECT_TRUE(offers(direction, { 1, 2 })) << c.name;
		EXPECT_EQ(c.both, direction->is_support(6)) << c.name;
		EXPECT_EQ(c.both, direction->is_support(7)) << c.name;
	}
}

TEST(Iidc2CoaxSensorMode, LineBundleHeightStaysInTheView)
{
	coaxtrigger cam("", "1.20", "K50050-22", { allformats });
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *bundle = cam.prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	offer(bundle, { 64, 256 });
	cam.camera().clear_log();
	bundle->set_value(64, 0, 1);
	ASSERT_EQ(1, v.set_propertyvalue_sensormode(bundle, ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 256));
	EXPECT_DOUBLE_EQ(256, bundle->get_value(0));
	EXPECT_EQ(256, v.get_linebundle_height(4));
	EXPECT_TRUE(cam.writes().empty());
	// Effective in TDI only.
	v.update_properties_sensormode(0, 0x1);
	EXPECT_FALSE(iidc2viewtest::effective_attr(bundle));
	put(v, ZELO_IDPROP_SENSORMODE, 4);
	v.update_properties_sensormode(0, 0x1);
	EXPECT_TRUE(iidc2viewtest::effective_attr(bundle));
}

// The line bundle's limits are the board's line unit's (for rows of the
// camera's narrowest area): its minimum and step, its maximum where that
// is lower; a board that refuses the unit leaves no line bundle.
TEST(Iidc2CoaxSensorMode, LineBundleHeightWithinTheBoardsLineUnit)
{
	const struct {
		const char *name;
		int answer;
		GRABLINEUNIT board;
		int min, max, step;
	} cases[] = {
		{ "the unit as asked", 0, {}, 8, 0x10000, 1 },
		{ "the board's steps and fewer lines", 1, { 16, 4096, 16, 0 }, 16, 4096, 16 },
		{ "more lines than the camera makes", 1, { 8, 0x40000, 2, 0 }, 8, 0x10000, 2 },
		{ "refused", (int)0x80000F03, {}, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		coaxtrigger cam("", "1.20", "K50050-22", { allformats });
		cam.sim->lineunit = c.answer;
		cam.sim->lineunit_set = c.board;
		ASSERT_EQ(1, cam.open()) << c.name;
		EXPECT_EQ(8, cam.sim->lineunit_asked.min) << c.name;
		EXPECT_EQ(0x10000, cam.sim->lineunit_asked.max) << c.name;
		EXPECT_EQ(1, cam.sim->lineunit_asked.step) << c.name;
		EXPECT_GT(cam.sim->lineunit_asked.rowbytes, 0) << c.name;
		zelo_property *bundle = cam.prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
		ASSERT_NE(nullptr, bundle);
		EXPECT_EQ(c.min, bundle->get_valuemin()) << c.name;
		EXPECT_EQ(c.max, bundle->get_valuemax()) << c.name;
		EXPECT_EQ(c.step, bundle->get_valuestep()) << c.name;
	}
}

// A two-view mode's refresh (the shared form, for the views' readout
// directions) leaves the view's line bundle alone: back in TDI the frames
// are the application's bundle, not the camera's image height.
TEST(Iidc2CoaxSensorMode, LineBundleHeightOutlastsATwoViewMode)
{
	coaxtrigger cam("", "1.20", "K50050-22", { allformats });
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_GT(v.get_viewcopycount(), 0) << "split view and dual light sheet keep per-view copies";
	zelo_property *bundle = cam.prop(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT);
	ASSERT_TRUE(iidc2viewtest::writable_attr(bundle)) << "offered with TDI";
	ASSERT_TRUE(bundle->is_support(256) && bundle->is_support(2048)) << bundle->get_valuemax();
	ASSERT_EQ(1, v.set_propertyvalue_sensormode(bundle, ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 256));
	const double modes[] = { 14, 16 };
	for (double m : modes) {
		put(v, ZELO_IDPROP_SENSORMODE, m);
		ASSERT_TRUE(v.is_onecamera_multiview_mode()) << m;
		v.update_properties_sensormode(0x1, 0x1);
		EXPECT_DOUBLE_EQ(256, bundle->get_value(0)) << m;
		EXPECT_EQ(256, v.get_linebundle_height(4)) << m;
	}
	put(v, ZELO_IDPROP_SENSORMODE, 4);
	v.update_properties_sensormode(0x1, 0x1);
	EXPECT_DOUBLE_EQ(256, bundle->get_value(0));
	GRABAREAUNIT unit;
	ASSERT_EQ(1, v.get_grabareaunit_for_subarray(unit, 1, 1));
	EXPECT_EQ(256, unit.vsize_max) << "TDI grabs one bundle";
}

// ROI switching exposes its regions by their own times: EXPOSURE TIME is
// read only there and writable again outside it.
TEST(Iidc2CoaxSensorMode, ExposureTimeWritableOutsideRoiSwitchingOnly)
{
	coaxtrigger cam("", "1.20", "K50050-22", { allformats });
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_TRUE(v.is_support_roiswitching());
	zelo_property *mode = cam.prop(ZELO_IDPROP_SENSORMODE);
	zelo_property *exposure = cam.prop(ZELO_IDPROP_EXPOSURETIME);
	ASSERT_TRUE(iidc2viewtest::writable_attr(exposure));
	const struct {
		double mode;
		bool writable;
	} cases[] = { { 20, false }, { 1, true }, { 20, false }, { 12, true } };
	for (const auto &c : cases) {
		ASSERT_GE(v.set_propertyvalue_sensormode(mode, ZELO_IDPROP_SENSORMODE, c.mode), 0) << c.mode;
		v.update_properties_exposure(0x4, 0x4);
		EXPECT_EQ(c.writable, iidc2viewtest::writable_attr(exposure)) << c.mode;
	}
}

TEST(Iidc2CoaxSensorMode, LeavingRoiSwitchingOffersEveryTriggerSourceAgain)
{
	coaxtrigger cam("", "1.20", "K50050-22", { allformats });
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *mode = cam.prop(ZELO_IDPROP_SENSORMODE);
	ASSERT_TRUE(mode->is_support(20));
	ASSERT_GE(v.set_propertyvalue_sensormode(mode, ZELO_IDPROP_SENSORMODE, 20), 0);
	ASSERT_EQ(65u, cam.reg("IMAGE FORMAT SELECTOR"));
	// ROI switching narrowed the sources.
	zelo_property *source = cam.prop(ZELO_IDPROP_TRIGGERSOURCE);
	source->reset_support();
	source->support_mode(1);
	ASSERT_GE(v.set_propertyvalue_sensormode(mode, ZELO_IDPROP_SENSORMODE, 1), 0);
	EXPECT_EQ(0u, cam.reg("IMAGE FORMAT SELECTOR"));
	// The whole offer again (the value then follows AREA's record).
	EXPECT_TRUE(offers(source, { 1, 2 })) << source->get_valuemax();
}

/*
 * The grid of the timing queries.
 */

TEST(Iidc2CoaxGrid, QueriesRoundOntoTheGrid)
{
	const int up = 0, nearest = (int)0x80000000, single = (int)0x81000000;
	const int oneup = 0x01000000, twoup = 0x02000000, down = 1;
	const int32_t out = (int32_t)ZELOERR_OUTOFRANGE;
	// Grid 10, 12, ..., 20.
	const struct {
		int tolerance, ratemode, raterounding;
		double value;
		int option;
		int32_t result;
		double answer;
	} cases[] = {
		{ 1, 0, 0, 11, up, 1, 12 },
		{ 1, 0, 0, 12.001, up, 1, 12 }, // within a thousandth of a step
		{ 0, 0, 0, 12.001, up, 1, 14 }, // the exposure grid takes no tolerance
		{ 1, 0, 0, 12.01, up, 1, 14 },
		{ 1, 0, 0, 5, up, 1, 10 },
		{ 1, 0, 0, 25, up, 1, 20 },
		{ 1, 0, 0, 12.9, nearest, 1, 12 },
		{ 1, 0, 0, 13, nearest, 1, 12 }, // the lower on a tie
		{ 1, 0, 0, 13.1, nearest, 1, 14 },
		{ 1, 1, 0, 13, nearest, 1, 14 }, // as rates 1/13 is nearer 1/14
		{ 0, 0, 0, 12.0000000001, single, 1, 12 },
		{ 0, 0, 0, 12.0000000001, up, 1, 14 },
		{ 1, 0, 0, 11, oneup, 1, 14 },
		{ 1, 0, 0, 12, twoup, 1, 16 },
		{ 1, 1, 0, 14, oneup, 1, 12 }, // a faster rate is a shorter interval
		{ 1, 0, 0, 12, down, 1, 10 },
		{ 1, 0, 0, 20, oneup, out, 0 },
		{ 1, 0, 0, 18, twoup, out, 0 },
		{ 1, 0, 0, 10, down, out, 0 },
		{ 1, 1, 0, 10, oneup, out, 0 },
		{ 1, 1, 0, 13, up, 1, 14 },
		{ 1, 1, 1, 13, up, 1, 12 }, // rate rounding: the faster point
		{ 1, 1, 1, 12.001, up, 1, 12 },
		{ 1, 1, 1, 13, single, 1, 12 },
	};
	for (const auto &c : cases) {
		COAXGRID grid;
		grid.min = 10;
		grid.max = 20;
		grid.step = 2;
		grid.tolerance = c.tolerance;
		grid.ratemode = c.ratemode;
		grid.raterounding = c.raterounding;
		double v = c.value;
		const int32_t r = coax_gridquery(v, c.option, grid);
		EXPECT_EQ(c.result, r) << c.value << " option 0x" << std::hex << c.option << std::dec << " rate "
				       << c.ratemode;
		if (r == 1) {
			EXPECT_DOUBLE_EQ(c.answer, v) << c.value << " option 0x" << std::hex << c.option;
		}
	}
}

TEST(Iidc2CoaxGrid, StepOfZeroIsOnePoint)
{
	static const int options[] = { 0, (int)0x80000000, (int)0x81000000 };
	for (int option : options) {
		for (double value : { 5.0, 15.0, 25.0 }) {
			COAXGRID grid;
			grid.min = 10;
			grid.max = 20;
			grid.step = 0;
			grid.tolerance = 1;
			double v = value;
			EXPECT_EQ(1, coax_gridquery(v, option, grid)) << value;
			EXPECT_DOUBLE_EQ(10, v) << value << " option " << option;
		}
	}
	COAXGRID grid;
	grid.min = grid.max = 10;
	double v = 10;
	EXPECT_EQ((int32_t)ZELOERR_OUTOFRANGE, coax_gridquery(v, 0x01000000, grid));
}

// The line camera answers its own queries: the line rate onto the line
// interval grid of its registers.
TEST(Iidc2CoaxGrid, LineCameraRoundsItsLineRate)
{
	coaxtrigger cam("register ACQUISITION LINE INTERVAL\nscale 1 100000000\nrange 1000 100000\nvalue 2000\n", "1.20",
			"K50289-535");
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	ASSERT_EQ(130, v.get_cameratype());
	double min = 0, max = 0, step = 0, def = 0;
	if (!cam.map().getsupportlineinterval(min, max, step, def))
		GTEST_SKIP() << "no line interval grid";
	ASSERT_GT(step, 0);
	// Between two grid intervals: the faster rate of the two.
	double rate = 1 / (min + 1.5 * step);
	ASSERT_EQ(1, v.on_query_propertyvalue_internallinerate(rate, 0));
	EXPECT_NEAR(1 / (min + step), rate, 1e-6 / min);
	// A rate above the fastest is the fastest.
	rate = 2 / min;
	ASSERT_EQ(1, v.on_query_propertyvalue_internallinerate(rate, 0));
	EXPECT_NEAR(1 / min, rate, 1e-6 / min);
}

/*
 * Timing figures of the early K50050 firmware.
 */

// The early firmware's view with the sub-array, binning and line interval
// the case gives.
class earlyview : public clockview
{
public:
	int vsize = 2048, vbin = 1;
	double line = 0.00001;
	int property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vs) override
	{
		hpos = vpos = 0;
		hsize = 2048;
		vs = vsize;
		return 1;
	}
	int get_binning(int &h, int &v) override
	{
		h = v = vbin;
		return 1;
	}
	int get_frame_lineinterval(double &seconds) override
	{
		seconds = line;
		return line > 0;
	}
};

TEST(Iidc2CoaxEarlyTiming, FiguresFromTheLineInterval)
{
	const struct {
		const char *version;
		int vsize, vbin;
		bool computed; // type 123 computes what its registers lack
		double readout;
	} cases[] = {
		{ "1.00", 2048, 2, true, (2048 * 2 / 4 + 2) * 0.00001 },
		{ "1.00", 2047, 1, true, (511 + 2) * 0.00001 }, // whole groups of four rows
		{ "1.20", 2048, 1, false, 0 },
	};
	for (const auto &c : cases) {
		// Without the line clock's register.
		coaxtrigger cam("", c.version, "K50050-22",
				{ { "register LINE PERIOD\nscale 1 100000000\nrange 977 977\nvalue 977\nreadonly\n", "" } });
		earlyview *view = new earlyview;
		cam.view.reset(view);
		ASSERT_EQ(1, view->initialize(cam.sim.get(), nullptr));
		ASSERT_EQ(1, view->initialize_iidc2coax(cam.settings));
		ASSERT_EQ(c.computed ? 123 : 124, view->get_cameratype()) << c.version;
		view->vsize = c.vsize;
		view->vbin = c.vbin;
		// The registers give nothing.
		for (const char *name : { "SENSOR READOUT TIME", "EXPOSURE DELAY" })
			ASSERT_TRUE(cam.camera().add_fault(name, -1, 'r', (int32_t)0x83001002)) << name;
		double readout = 0, delay = 0, clock = 0;
		EXPECT_EQ(c.computed ? 1 : 0, view->get_sensor_readouttime(readout)) << c.version;
		EXPECT_EQ(c.computed ? 1 : 0, view->get_exposuredelay(delay)) << c.version;
		EXPECT_EQ(c.computed ? 1 : 0, view->get_baseclock(clock)) << c.version;
		if (!c.computed)
			continue;
		EXPECT_NEAR(c.readout, readout, 1e-12) << c.vsize;
		EXPECT_NEAR(0.00002, delay, 1e-15);
		unsigned int divisor = 0;
		ASSERT_TRUE(cam.map().getexposuretime_valuediv(divisor));
		EXPECT_DOUBLE_EQ(divisor, clock);
		// Without a line interval no figure.
		view->line = 0;
		EXPECT_EQ(0, view->get_sensor_readouttime(readout));
		EXPECT_EQ(0, view->get_exposuredelay(delay));
	}
}

/*
 * Output trigger writes.
 */

// Element `channel` of the array property whose first element is `firstid`.
zelo_property *element(clockview &v, int firstid, int channel)
{
	for (const PROPERTYARRAYDEF *a = propertyarrays; a->format != nullptr; a++) {
		if (a->firstid == firstid && channel < a->count)
			return v.get_workprop(a->firstslot + channel);
	}
	return nullptr;
}

zelo_property *kindof(clockview &v, int channel)
{
	return element(v, 0x1C0160, channel);
}

TEST(Iidc2CoaxOutputTrigger, KindWritesAndRefusals)
{
	coaxtrigger cam;
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *kind0 = kindof(v, 0);
	zelo_property *kind3 = kindof(v, 3);
	ASSERT_NE(nullptr, kind0);
	ASSERT_NE(nullptr, kind3);
	offer(kind0, { 1, 2, 3, 4, 5, 6 });
	offer(kind3, { 1, 2, 3, 4, 5, 6 });
	// PROGRAMABLE needs one of the three timers.
	cam.camera().clear_log();
	EXPECT_EQ((int32_t)ZELOERR_INVALIDVALUE, v.set_propertyvalue_outputtrigger(kind3, 0, 3));
	EXPECT_TRUE(cam.writes().empty());
	// The camera refuses: its answer, not a value refusal.
	ASSERT_TRUE(cam.camera().add_fault("IO LINE SOURCE", -1, 'w', (int32_t)0x83001003));
	ASSERT_TRUE(cam.camera().add_fault("IO LINE SOURCE EXPANDED", -1, 'w', (int32_t)0x83001003));
	ASSERT_TRUE(cam.camera().add_fault("IO LINE EXPOSURE TIMING", -1, 'w', (int32_t)0x83001003));
	kind0->set_value(1, 0, 1);
	for (double kind : { 2.0, 6.0 }) {
		EXPECT_EQ((int32_t)ZELOERR_FAILWRITECAMERA, v.set_propertyvalue_outputtrigger(kind0, 0, kind)) << kind;
		EXPECT_DOUBLE_EQ(1, kind0->get_value(0)) << kind;
	}
	// ACTIVE is read only.
	zelo_property *active = nullptr;
	for (const PROPERTYARRAYDEF *a = propertyarrays; a->format != nullptr; a++) {
		if (a->firstid == 0x1C0130)
			active = v.get_workprop(a->firstslot);
	}
	ASSERT_NE(nullptr, active);
	if (readable_attr(active)) {
		EXPECT_DOUBLE_EQ(1, active->get_value(0));
		EXPECT_EQ((int32_t)ZELOERR_NOTWRITABLE, v.set_propertyvalue_outputtrigger(active, 0, 1));
	}
}

// The connectors as this view refreshes them: a line the camera drives with
// the exposure of any row is ANYROW EXPOSURE, offered and read back, and is
// written so; each connector's source defaults to the source the camera's
// first connector had at open; the pre-HSYNC count acts in the progressive
// mode, not in the dual light sheet.
TEST(Iidc2CoaxOutputTrigger, TheViewsOwnRefresh)
{
	coaxtrigger cam("register OUTPUT PREHSYNC DELAY NUMBER\nrange 0 100\n"
			"register OUTPUT PREHSYNC PULSE NUMBER\nrange 0 100\n",
			"1.20", "K50050-22", { allformats });
	// The first timer on VSYNC when the view opens.
	ASSERT_TRUE(cam.camera().set_value("TIMER TRIGGER SOURCE", 108, 0));
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *source0 = element(v, 0x1C0110, 0);
	ASSERT_TRUE(readable_attr(source0));
	EXPECT_DOUBLE_EQ(3, source0->get_value(0)) << "VSYNC";
	EXPECT_DOUBLE_EQ(3, source0->get_valuedefault());

	ASSERT_TRUE(cam.camera().set_value("IO LINE SOURCE EXPANDED", 3, 1));
	ASSERT_EQ(1, v.update_properties_outputtrigger(1, 1));
	zelo_property *kind0 = kindof(v, 0);
	EXPECT_TRUE(kind0->is_support(6));
	EXPECT_DOUBLE_EQ(6, kind0->get_value(0)) << "ANYROW EXPOSURE";
	EXPECT_DOUBLE_EQ(3, source0->get_valuedefault()) << "the default outlasts the refresh";
	ASSERT_EQ(1, v.set_propertyvalue_outputtrigger(kind0, 0, 2));
	ASSERT_EQ(1, v.set_propertyvalue_outputtrigger(kind0, 0, 6));
	uint32_t expanded = 0;
	ASSERT_TRUE(cam.camera().get_value("IO LINE SOURCE EXPANDED", expanded, 1));
	EXPECT_EQ(3u, expanded);

	zelo_property *prehsync = cam.prop(ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT);
	ASSERT_TRUE(readable_attr(prehsync));
	const struct {
		double mode;
		bool effective;
	} modes[] = { { 12, true }, { 16, false }, { 1, false } };
	for (const auto &m : modes) {
		put(v, ZELO_IDPROP_SENSORMODE, m.mode);
		ASSERT_EQ(1, v.update_properties_outputtrigger(0, 1)) << m.mode;
		EXPECT_EQ(m.effective, iidc2viewtest::effective_attr(prehsync)) << m.mode;
	}
}

TEST(Iidc2CoaxOutputTrigger, ChannelCountAndPreHsyncRange)
{
	// The pulse number ends at 100, the delay number at 100000.
	coaxtrigger cam("register OUTPUT PREHSYNC DELAY NUMBER\nrange 0 100000\n"
			"register OUTPUT PREHSYNC PULSE NUMBER\nrange 0 100\n");
	ASSERT_EQ(1, cam.open());
	clockview &v = *cam.view;
	zelo_property *prehsync = cam.prop(ZELO_IDPROP_OUTPUTTRIGGERPREHSYNCCOUNT);
	ASSERT_TRUE(readable_attr(prehsync));
	EXPECT_DOUBLE_EQ(0, prehsync->get_valuemin());
	EXPECT_DOUBLE_EQ(100000, prehsync->get_valuemax()) << "up to the delay number's maximum";

	// A count of 0: the refresh leaves every channel as it is.
	zelo_property *count = cam.prop(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR);
	ASSERT_TRUE(readable_attr(count));
	ASSERT_GE(count->get_value(0), 1);
	zelo_property *kind0 = kindof(v, 0);
	ASSERT_NE(nullptr, kind0);
	offer(kind0, { 1, 2, 3, 4, 5, 6 });
	kind0->set_value(5, 0, 1);
	const uint32_t attribute = kind0->get_attribute();
	count->support_longrange(0, 16, 1);
	count->set_value(0, 0, 1);
	cam.camera().clear_log();
	ASSERT_EQ(1, v.update_properties_outputtrigger(1, 1));
	EXPECT_DOUBLE_EQ(5, kind0->get_value(0));
	EXPECT_EQ(attribute, kind0->get_attribute());
	EXPECT_TRUE(offers(kind0, { 1, 2, 3, 4, 5, 6 }));
	// With the count back the channel is the camera's again.
	count->set_value(1, 0, 1);
	ASSERT_EQ(1, v.update_properties_outputtrigger(1, 1));
	EXPECT_NE(5, kind0->get_value(0));
}

// A camera that cannot tell its connector count has no output trigger
// channels: the refresh at open answers the failure, not success.
TEST(Iidc2CoaxOutputTrigger, ConnectorCountReadFailsAtOpen)
{
	const struct {
		const char *what;
		std::vector<std::pair<std::string, std::string>> edits;
		int answer;
		bool readable;
	} cases[] = {
		{ "the camera's count", {}, 1, true },
		{ "no IO LINE SELECTOR", { { "register IO LINE SELECTOR\nvalues 0 1 2\nvalue 1\n", "" } },
		  (int)ZELOERR_NOTSUPPORT, false },
	};
	for (const auto &c : cases) {
		coaxtrigger cam("", "1.20", "K50050-22", c.edits);
		ASSERT_EQ(1, cam.open()) << c.what;
		EXPECT_EQ(c.answer, cam.view->complete_outputtrigger()) << c.what;
		EXPECT_EQ(c.readable, readable_attr(cam.prop(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR))) << c.what;
	}
}

} // namespace
