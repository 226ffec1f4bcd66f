// Line and frame timing of the gen-2 register view base: a frame in line
// and TDI modes is a bundle of lines, otherwise the camera's frame
// interval register (its range as the register map cached it).
#include <gtest/gtest.h>

#include <string.h>

#include <memory>

#include "camera_regparam.h"
#include "iidc2camera.h"
#include "property.h"
#include "viewvexor2usb.h"
#include "zeloapi4.h"

namespace {

class timingview : public viewvexor2usb
{
public:
	void put(int id, double value, double min, double max)
	{
		zelo_property *p = work_property(id);
		ASSERT_NE(nullptr, p) << std::hex << id;
		p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE);
		p->support_range(min, max);
		p->set_value(value, 0, 1);
	}
};

// Line interval 10..1000 us in 1 us steps, now 20 us; frame interval
// 1..100 ms, now 33.333 ms.
const char CAMERA[] = "register ACQUISITION COMMAND\nvalues 1 8\nvalue 1\n"
		      "register ACQUISITION LINE INTERVAL\nscale 1 1000000\nrange 10 1000\nvalue 20\n"
		      "register ACQUISITION FRAME INTERVAL\nscale 1 1000000\nrange 1000 100000\nvalue 33333\n";

struct timingcamera {
	timingcamera() : cam(CAMERA, false, "camera.model K71032-01\n"), view(new timingview)
	{
		CAMERA_REGPARAM settings;
		clear_camera_regparam(settings);
		view->set_settings(settings);
		EXPECT_EQ(1, view->initialize(cam.grabber.get(), nullptr));
		VIEWSTRINGINFO info;
		memset(&info, 0, sizeof info);
		EXPECT_EQ(1, view->initialize_vexor2("", &settings, info, 0, ""));
	}
	iidc2test::camera cam;
	std::unique_ptr<timingview> view;
};

TEST(Vexor2Timing, FrameIntervalByMode)
{
	struct {
		const char *name;
		int mode;	    // SENSOR MODE
		bool bundle;	    // SENSOR MODE LINE BUNDLE HEIGHT readable (now 100, 1..1000)
		double averaging;   // LINE AVERAGING, 0: unreadable
		bool answered;
		double min, max, value;
	} const cases[] = {
		{ "line", 3, true, 0, true, 1 * 10e-6, 1000 * 1000e-6, 100 * 20e-6 },
		{ "line, averaging 2", 3, true, 2, true, 2 * 10e-6, 2000 * 1000e-6, 200 * 20e-6 },
		{ "tdi", 4, true, 0, true, 1 * 10e-6, 1000 * 1000e-6, 100 * 20e-6 },
		{ "line without bundle height", 3, false, 0, false, 0, 0, 0 },
		{ "area", 1, true, 0, true, 1e-3, 0.1, 0.033333 },
	};
	for (const auto &c : cases) {
		timingcamera t;
		t.view->put(ZELO_IDPROP_SENSORMODE, c.mode, 1, 20);
		if (c.bundle)
			t.view->put(ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 100, 1, 1000);
		if (c.averaging > 0)
			t.view->put(ZELO_IDPROP_LINEAVERAGING, c.averaging, 1, 8);
		double min = -1, max = -1, step = -1, value = -1;
		EXPECT_EQ(c.answered, t.view->get_frameinterval_range(min, max, step)) << c.name;
		EXPECT_EQ(c.answered, t.view->get_frameinterval(value)) << c.name;
		if (!c.answered) {
			EXPECT_EQ(-1, value) << c.name << ": untouched";
			continue;
		}
		EXPECT_NEAR(c.min, min, 1e-9) << c.name;
		EXPECT_NEAR(c.max, max, 1e-9) << c.name;
		EXPECT_NEAR(c.value, value, 1e-9) << c.name;
	}
}

TEST(Vexor2Timing, LineIntervalThroughTheRegisterMap)
{
	timingcamera t;
	double min = 0, max = 0, step = 0, value = 0;
	ASSERT_TRUE(t.view->get_lineinterval_range(min, max, step));
	EXPECT_NEAR(10e-6, min, 1e-12);
	EXPECT_NEAR(1000e-6, max, 1e-12);
	ASSERT_TRUE(t.view->set_lineinterval(50e-6));
	ASSERT_TRUE(t.view->get_lineinterval(value));
	EXPECT_NEAR(50e-6, value, 1e-12);
	// The camera has no line rate register: nothing answered, nothing written.
	value = -1;
	EXPECT_FALSE(t.view->get_linerate(value));
	EXPECT_EQ(-1, value);
	EXPECT_FALSE(t.view->set_linerate(1000));
}

} // namespace
