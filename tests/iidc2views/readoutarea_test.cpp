// The readout area of the IIDC2 views: binning codes and the values the
// refresh shows for the camera's binning, the sub-array written in binned
// pixels with the property put back when it does not fit, writes refused
// while capturing, the grab areas aligned for host cropping, the mirrored
// rows of the USB3 cameras, frame bundles and the two views of split view.
#include "iidc2view.h"

#include <fstream>
#include <sstream>

#include "myIIDC2.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::description;
using iidc2viewtest::replaced;
using iidc2viewtest::put;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writes_to;

// `text` with its first `from` replaced by `to`.
// The K17816-20CU's sensor as another rectangle (support words in camera
// order, then the rectangle).
std::string k17816(const std::string &rectinq, const std::string &rect)
{
	return replaced(description("k17816-20cu.cam"),
			"rectinq 0 4 4 4 2048 1 4 4 4 2048\nrect 0 2048 0 2048\ndefault 0 2048 0 2048",
			"rectinq " + rectinq + "\nrect " + rect + "\ndefault " + rect);
}

// The K17816-20CU's description binning 1 by 1 only.
std::string onebyone(const std::string &text)
{
	return replaced(replaced(text, "register BINNING HORIZONTAL\nrange 1 4", "register BINNING HORIZONTAL\nrange 1 1"),
			"register BINNING VERTICAL\nrange 1 4", "register BINNING VERTICAL\nrange 1 1");
}

// A view whose capture status, host-cropping units and row order a test
// chooses.
template <class BASE>
class areaview : public BASE
{
public:
	int getvalue_status(int &s, int quiet) override
	{
		if (status == 0)
			return BASE::getvalue_status(s, quiet);
		s = status;
		return 1;
	}
	void hostcrop(int h, int v)
	{
		this->m_hostcrop[0] = h;
		this->m_hostcrop[1] = v;
	}
	int is_verticalmirror() const override { return mirror; }
	int status = 0;
	int mirror = 0;
};

typedef areaview<viewiidc2> genericview;
typedef areaview<viewiidc2usb> usbview;

// The camera's IMAGE SIZE rectangle.
struct rect {
	unsigned int x, w, y, h;
};

rect camerarect(viewiidc2common &v)
{
	rect r = {};
	EXPECT_TRUE(v.get_iidc2()->getimagesize(r.x, r.w, r.y, r.h));
	return r;
}

// The K17816-20CU counts its frame interval in line periods: the step the
// view takes for a line is the camera's LINE PERIOD (9.77 us), and the
// interval it holds is about 30 ms.
TEST(Iidc2ReadoutArea, TheK17816FrameIntervalStepIsItsLinePeriod)
{
	viewcamera<genericview> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	genericview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	double line = 0, step = 0, interval = 0;
	ASSERT_TRUE(v.get_iidc2()->getlineperiod(line));
	EXPECT_DOUBLE_EQ(9.77e-6, line);
	ASSERT_EQ(1, v.get_frame_lineinterval(step));
	EXPECT_DOUBLE_EQ(line, step);
	ASSERT_EQ(1, v.get_frameinterval(interval));
	EXPECT_NEAR(0.030, interval, line);
}

TEST(Iidc2ReadoutArea, BinningCodesAndTheValueShownForTheCamera)
{
	viewcamera<genericview> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	genericview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *binning = cam.prop(ZELO_IDPROP_BINNING);
	ASSERT_NE(nullptr, binning);
	// The camera bins 1, 2 and 4 both ways: three values, writable, and
	// the function word's binning bits.
	EXPECT_EQ(3, binning->get_supportcount());
	EXPECT_TRUE(iidc2viewtest::writable_attr(binning));
	EXPECT_EQ(0x6, v.getvalue_capability_functions() & 0xE);

	const struct {
		double value;
		int h, v;
	} codes[] = { { 204, 2, 4 }, { 102, 1, 2 }, { 4, 4, 4 }, { 0, 1, 1 } };
	for (const auto &c : codes) {
		binning->support_mode((int)c.value);
		binning->set_value(c.value, 0, 1);
		int h = 0, vb = 0;
		ASSERT_EQ(1, v.get_binning(h, vb));
		EXPECT_EQ(c.h, h) << c.value;
		EXPECT_EQ(c.v, vb) << c.value;
	}

	// Only square 2, 4 and 8 show as themselves.
	const struct {
		uint32_t h, v;
		double shown;
	} camera[] = { { 3, 3, 1 }, { 1, 2, 1 }, { 2, 2, 2 }, { 4, 4, 4 }, { 1, 1, 1 } };
	for (const auto &c : camera) {
		// A value that differs from the sensor mode's stored binning makes
		// the refresh ask the camera.
		binning->set_value(8, 0, 1);
		ASSERT_TRUE(cam.sim().set_value("BINNING HORIZONTAL", c.h));
		ASSERT_TRUE(cam.sim().set_value("BINNING VERTICAL", c.v));
		v.update_properties_readoutarea(1, 0);
		EXPECT_EQ(c.shown, binning->get_value(0)) << c.h << "x" << c.v;
	}
}

// A BINNING write with a half the camera refuses: the write fails with the
// property at its old value and the camera at its old binning.
template <class VIEW>
void binning_half_refused(const char *file, const char *model)
{
	for (const char *refused : { "BINNING HORIZONTAL", "BINNING VERTICAL" }) {
		SCOPED_TRACE(std::string(model) + ", " + refused);
		viewcamera<VIEW> cam(file, true, std::string("camera.model ") + model + "\n");
		VIEW &v = cam.make();
		ASSERT_EQ(1, cam.open());
		zelo_property *binning = cam.prop(ZELO_IDPROP_BINNING);
		ASSERT_TRUE(binning->is_support(2));
		ASSERT_EQ(1, binning->get_value(0));
		ASSERT_TRUE(cam.sim().add_fault(refused, 28, 'w', (int32_t)0x83002000, 1));
		EXPECT_LT(v.set_propertyvalue(ZELO_IDPROP_BINNING, 2, 0, 1), 0);
		EXPECT_EQ(1, binning->get_value(0));
		unsigned int h = 0, vb = 0;
		ASSERT_TRUE(v.get_iidc2()->getbinning(h, vb));
		EXPECT_EQ(1u, h);
		EXPECT_EQ(1u, vb);
	}
}

TEST(Iidc2ReadoutArea, BinningHalfRefusedPutsBothBack)
{
	binning_half_refused<genericview>("k17816-20cu.cam", "K17816-20CU");
	binning_half_refused<usbview>("k68257-22up.cam", "K68257-22UP");
}

TEST(Iidc2ReadoutArea, CameraBinningOnlyOneByOne)
{
	viewcamera<genericview> cam(onebyone(description("k17816-20cu.cam")), false, "camera.model K17816-20CU\n");
	genericview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *binning = cam.prop(ZELO_IDPROP_BINNING);
	ASSERT_EQ(1, binning->get_supportcount());
	EXPECT_EQ(1, binning->get_supportlist()[0]);
	EXPECT_EQ(0x210000u, binning->get_attribute() & 0x230000u);
	EXPECT_EQ(0, v.getvalue_capability_functions() & 0xE);
}

TEST(Iidc2ReadoutArea, SubarrayWritesAndRollBack)
{
	// A 1024 x 1024 sensor by steps of 4, without host cropping.
	viewcamera<genericview> cam(k17816("0 4 4 4 1024 1 4 4 4 1024", "0 1024 0 1024"), false,
				    "camera.model K17816-20CU\n");
	genericview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.hostcrop(0, 0);
	v.update_properties_readoutarea(0, 1);
	zelo_property *hpos = cam.prop(ZELO_IDPROP_SUBARRAYHPOS), *hsize = cam.prop(ZELO_IDPROP_SUBARRAYHSIZE);
	EXPECT_DOUBLE_EQ(1024 - 4, hpos->get_valuemax());
	EXPECT_DOUBLE_EQ(1024, hsize->get_valuemax());
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 2, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYHSIZE, 1000, 0, 0));
	EXPECT_EQ(1000u, camerarect(v).w);

	// 100 + 1000 passes the sensor's 1024 columns: refused, HPOS back.
	cam.clearlog();
	EXPECT_EQ((int)ZELOERR_INVALIDSUBARRAY, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYHPOS, 100, 0, 0));
	EXPECT_DOUBLE_EQ(0, hpos->get_value(0));
	EXPECT_TRUE(writes_to(cam.writes(), "IMAGE SIZE").empty());
	EXPECT_EQ(0u, camerarect(v).x);

	// The value a property has: nothing goes to the camera.
	cam.clearlog();
	EXPECT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYHSIZE, 1000, 0, 0));
	EXPECT_TRUE(cam.writes().empty());

	// While capturing, and with buffers prepared: refused, nothing written.
	const struct {
		int status;
		int code;
	} busy[] = { { 1, ZELOERR_BUSY }, { 2, ZELOERR_NOTSTABLE } };
	for (const auto &b : busy) {
		v.status = b.status;
		cam.clearlog();
		EXPECT_EQ(b.code, v.set_propertyvalue_readoutarea(hsize, ZELO_IDPROP_SUBARRAYHSIZE, 512)) << b.status;
		EXPECT_DOUBLE_EQ(1000, hsize->get_value(0));
		EXPECT_TRUE(cam.writes().empty());
	}
	v.status = 0;

	// The record of the sensor mode keeps the sub-array written.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYVSIZE, 512, 0, 0));
	const double *record = v.get_imageformat_record(v.get_sensormodeindex(0));
	ASSERT_NE(nullptr, record);
	EXPECT_DOUBLE_EQ(1000, record[4]);
	EXPECT_DOUBLE_EQ(512, record[6]);
}

TEST(Iidc2ReadoutArea, SubarrayInBinnedPixelsDropsTheRemainder)
{
	viewcamera<genericview> cam(k17816("0 1 1 1 1024 1 1 1 1 1024", "0 1024 0 1024"), false,
				    "camera.model K17816-20CU\n");
	genericview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.hostcrop(0, 0);
	put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
	put(v, ZELO_IDPROP_SUBARRAYHPOS, 101);
	put(v, ZELO_IDPROP_SUBARRAYHSIZE, 301);
	put(v, ZELO_IDPROP_SUBARRAYVPOS, 7);
	put(v, ZELO_IDPROP_SUBARRAYVSIZE, 64);
	cam.prop(ZELO_IDPROP_BINNING)->set_value(2, 0, 1);
	int x = 0, y = 0, w = 0, h = 0;
	ASSERT_EQ(1, v.property2subarrayparam(x, y, w, h));
	EXPECT_EQ(50, x);
	EXPECT_EQ(150, w);
	EXPECT_EQ(3, y);
	EXPECT_EQ(32, h);
}

TEST(Iidc2ReadoutArea, HostCroppingReadsAlignedAndCutsTheRest)
{
	// Offsets and widths by 16 on the camera, no binning; the host crops
	// the rest by single columns and by 4 lines.
	viewcamera<genericview> cam(onebyone(k17816("0 16 16 16 2048 1 16 16 16 2048", "0 2048 0 2048")), false,
				    "camera.model K17816-20CU\n");
	genericview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.hostcrop(1, 4);
	v.update_properties_readoutarea(0, 1);
	EXPECT_DOUBLE_EQ(1, cam.prop(ZELO_IDPROP_SUBARRAYHPOS)->get_valuestep());
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 2, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYHSIZE, 100, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYHPOS, 10, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYVSIZE, 40, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYVPOS, 20, 0, 0));
	const rect r = camerarect(v);
	EXPECT_EQ(0u, r.x);
	EXPECT_EQ(112u, r.w);
	EXPECT_EQ(16u, r.y);
	EXPECT_EQ(48u, r.h);

	GRABAREAUNIT unit;
	GRABAREA raw, user;
	ASSERT_EQ(1, v.get_grabareaunit(unit, 0, 0));
	ASSERT_EQ(1, v.get_grabarea(unit, raw, user));
	EXPECT_EQ(0, raw.left);
	EXPECT_EQ(112, raw.width);
	EXPECT_EQ(16, raw.top);
	EXPECT_EQ(48, raw.height);
	EXPECT_EQ(10, user.left);
	EXPECT_EQ(100, user.width);
	EXPECT_EQ(4, user.top);
	EXPECT_EQ(40, user.height);

	// SUBARRAY MODE OFF: the whole sensor both ways.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 1, 0, 0));
	ASSERT_EQ(1, v.get_grabarea(unit, raw, user));
	EXPECT_EQ(2048, raw.width);
	EXPECT_EQ(2048, user.width);
	EXPECT_EQ(0, user.left);
	EXPECT_EQ(2048u, camerarect(v).h);
}

TEST(Iidc2ReadoutArea, UsbCameraCountingRowsFromTheOtherEdge)
{
	viewcamera<usbview> cam("k68257-22up.cam", true, "camera.model K68257-22UP\n");
	usbview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.mirror = 1;
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 2, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYVSIZE, 512, 0, 0));
	EXPECT_EQ(1536u, camerarect(v).y);
	EXPECT_EQ(512u, camerarect(v).h);

	// Binning 2: the mirrored top halved.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_BINNING, 2, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYVPOS, 0, 0, 1));
	put(v, ZELO_IDPROP_SUBARRAYVPOS, 4);
	put(v, ZELO_IDPROP_SUBARRAYVPOS, 0);
	int x = 0, y = 0, w = 0, h = 0;
	ASSERT_EQ(1, v.property2subarrayparam(x, y, w, h));
	EXPECT_EQ(768, y);
	EXPECT_EQ(256, h);
}

TEST(Iidc2ReadoutArea, BundledFramesMakeTheCameraAreaHigher)
{
	viewcamera<genericview> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	genericview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	GRABAREAUNIT unit;
	GRABAREA raw, user;
	ASSERT_EQ(1, v.get_grabareaunit(unit, 0, 0));
	ASSERT_EQ(1, v.get_grabarea(unit, raw, user));
	const int height = raw.height;
	put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	put(v, ZELO_IDPROP_FRAMEBUNDLENUMBER, 4);
	ASSERT_EQ(1, v.get_grabarea(unit, raw, user));
	EXPECT_EQ(4 * height, raw.height);
	EXPECT_EQ(height, user.height);
	EXPECT_EQ(height, raw.bundlelines);
	EXPECT_EQ(raw.width * 2, raw.bundlerowbytes);
}

// The K30910-52U-50's description offering split view (IMAGE FORMAT 4).
std::string splitview()
{
	return replaced(description("k30910-52u.cam"), "register IMAGE FORMAT SELECTOR\nvalues 0 16 17 65",
			"register IMAGE FORMAT SELECTOR\nvalues 0 16 17 18");
}

TEST(Iidc2ReadoutArea, SplitViewReadsBothViewsOneSize)
{
	// A model of no kind of its own, two views by 100 columns of 2000.
	std::string text = replaced(splitview(), "text K30910-52U-50", "text K99999-10");
	text = replaced(text, "count 4\nrectinq 0 4 4 4 2048 1 4 4 4 2048", "count 4\nrectinq 0 100 100 100 2000 1 4 4 4 2048");
	viewcamera<genericview> cam(text, false, "camera.model K99999-10\n");
	genericview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	ASSERT_NE(nullptr, v.viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 4));
	put(v, ZELO_IDPROP_SENSORMODE, 14);
	put(v, ZELO_IDPROP_NUMBEROFVIEW, 2);
	v.hostcrop(100, 1);
	v.update_properties_readoutarea(0, 1);
	EXPECT_DOUBLE_EQ(2000, cam.prop(ZELO_IDPROP_SUBARRAYHSIZE)->get_valuemax());
	put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
	put(v, ZELO_IDPROP_SUBARRAYHSIZE, 200);
	put(v, ZELO_IDPROP_SUBARRAYVSIZE, 100);
	zelo_property *view1 = v.viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 3), *view2 = v.viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 4);
	view1->set_effective(1);
	view2->set_effective(1);
	view1->set_value(1800, 0, 1);
	view2->set_value(50, 0, 1);
	// View 2 becomes 300 wide from column 0; view 1, 200 wide, reads 300
	// too and moves back to end on the last column.
	int left[2] = {}, top[2] = {}, w = 0, h = 0;
	ASSERT_EQ(1, v.property2multiviewparam(left, top, w, h));
	EXPECT_EQ(300, w);
	EXPECT_EQ(1700, left[0]);
	EXPECT_EQ(0, left[1]);
	EXPECT_EQ(100, h);

	// Each view's record of the frame geometry; a camera reporting more
	// views than the two still gets two records.
	put(v, ZELO_IDPROP_NUMBEROFVIEW, 5);
	v.update_properties_imageinformation(1, 0);
	// Each view's area lies at its own place in the 300 columns read for
	// it: view 1 from column 100 of 1700..1999, view 2 from column 50.
	int32_t g[6] = {};
	ASSERT_EQ(1, v.get_viewgeometry(1, g));
	EXPECT_EQ(100, g[0]);
	EXPECT_EQ(200, g[2]);
	ASSERT_EQ(1, v.get_viewgeometry(2, g));
	EXPECT_EQ(50, g[0]);
	EXPECT_EQ(0, g[1]);
	EXPECT_EQ(200, g[2]);
	EXPECT_EQ(100, g[3]);
	EXPECT_EQ(400, g[4]);
	EXPECT_EQ(40000, g[5]);
	EXPECT_EQ(0, v.get_viewgeometry(3, g));
	put(v, ZELO_IDPROP_NUMBEROFVIEW, 2);

	// The two views stacked in one frame, and four bundled frames of them.
	GRABAREAUNIT unit;
	GRABAREA raw, user;
	ASSERT_EQ(1, v.get_grabareaunit(unit, 0, 0));
	ASSERT_EQ(1, v.get_grabarea(unit, raw, user));
	EXPECT_EQ(200, raw.height);
	EXPECT_EQ(300, raw.width);
	put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	put(v, ZELO_IDPROP_FRAMEBUNDLENUMBER, 4);
	ASSERT_EQ(1, v.get_grabarea(unit, raw, user));
	EXPECT_EQ(800, raw.height);
	EXPECT_EQ(200, raw.bundlelines);
}

TEST(Iidc2ReadoutArea, SplitViewWritesEachViewsRectangle)
{
	viewcamera<usbview> cam(splitview(), false, "camera.model K30910-52U-50\n");
	usbview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	put(v, ZELO_IDPROP_SENSORMODE, 14);
	put(v, ZELO_IDPROP_NUMBEROFVIEW, 2);
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 2, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYHSIZE, 512, 0, 0));
	for (int k = 3; k <= 4; k++)
		v.viewcopy(ZELO_IDPROP_SUBARRAYHPOS, k)->set_effective(1);
	// View 1 only: the all-views copy shows view 1, marked as differing.
	zelo_property *hpos = cam.prop(ZELO_IDPROP_SUBARRAYHPOS);
	ASSERT_EQ(1, v.set_propertyvalue_readoutarea(hpos, ZELO_IDPROP_SUBARRAYHPOS | 0x1000000, 256));
	EXPECT_DOUBLE_EQ(256, v.viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 3)->get_value(0));
	EXPECT_DOUBLE_EQ(0, v.viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 4)->get_value(0));
	EXPECT_DOUBLE_EQ(256, v.viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 2)->get_value(0));
	EXPECT_TRUE(v.viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 2)->is_multiprop_viewindependent());
	_RECTANGLE_VALUE r0 = {}, r1 = {};
	ASSERT_TRUE(v.get_iidc2()->getarrayofimagesize(&r0, 0));
	ASSERT_TRUE(v.get_iidc2()->getarrayofimagesize(&r1, 1));
	EXPECT_EQ(256u, r0.offsetx);
	EXPECT_EQ(0u, r1.offsetx);
	EXPECT_EQ(512u, r0.width);
	EXPECT_EQ(512u, r1.width);

	// A view-2 left that takes the common width past the edge: refused,
	// the copies as they were.
	EXPECT_EQ((int)ZELOERR_INVALIDSUBARRAY,
		  v.set_propertyvalue_readoutarea(hpos, ZELO_IDPROP_SUBARRAYHPOS | 0x2000000, 1600));
	EXPECT_DOUBLE_EQ(0, v.viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 4)->get_value(0));
	ASSERT_TRUE(v.get_iidc2()->getarrayofimagesize(&r1, 1));
	EXPECT_EQ(0u, r1.offsetx);
}

} // namespace
