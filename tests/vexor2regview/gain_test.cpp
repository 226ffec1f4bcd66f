// The contrast enhance group of the USB3 register view: the direct gain
// table (and register values beyond it), the real-time gain correction's
// lists, and its regions stored while the correction is off and pushed to
// the camera when it turns on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iidc2reg.h"
#include "myIIDC2.h"
#include "vexor2usbcamera.h"

namespace {

using namespace vexor2test;

// Each gain test opens a usbcamera over a register script, writes through
// set_propertyvalue_contrastenhance and checks the stored property against the simulated register
// that reg returns. With direct gain on, the register holds the number of a table entry while the
// property holds the entry itself. Correction regions stay in their properties until the mode is
// written as ON, and only then go to the camera. Changes the setters do not carry through need
// update_properties_contrastenhance: the tests call it with (1, 0) to pick up a register value and
// with (0, 1) to refresh attributes.
uint32_t reg(usbcamera &u, const char *name)
{
	uint32_t v = 0;
	EXPECT_TRUE(u.cam.sim().get_value(name, v)) << name;
	return v;
}

// Tries each integer from `from` to `to`, both included. Callers pass a span wider than the list
// they expect, such as 0 to 6 for levels 2 to 5, so that a stray mode next to the list shows up.
std::vector<int> modes(zelo_property *p, int from, int to)
{
	std::vector<int> out;
	for (int v = from; v <= to; v++)
		if (p->is_support(v))
			out.push_back(v);
	return out;
}

// K87179 has the direct gain table {1/16 .. 8}.
struct directcamera : usbcamera {
	// The register's 0 to 7 number the table entries: 0 is gain 0.0625, 4 is 1, 6 is 4 and 7 is 8.
	// The camera therefore starts at gain 1.
	directcamera()
		: usbcamera(vexorcamera("1.02.00", { "register GAIN\nrange 0 7\nvalue 4\ndefault 4\n" }), "K87179-01")
	{
	}
	// Opens the camera, sets the mode to 2 (ON) and refreshes the group, which gives CONTRASTGAIN
	// the table's range. A failed ASSERT ends only this helper, not the test that called it.
	void direct_on()
	{
		ASSERT_EQ(1, open());
		ASSERT_EQ(1, view->set_propertyvalue_contrastenhance(prop(ZELO_IDPROP_DIRECTGAINMODE), 0, 2));
		ASSERT_EQ(1, view->update_properties_contrastenhance(1, 1));
	}
};

TEST(Vexor2UsbGain, DirectGainTable)
{
	directcamera u;
	u.direct_on();
	zelo_property *gain = u.prop(ZELO_IDPROP_CONTRASTGAIN);
	EXPECT_DOUBLE_EQ(0.0625, gain->get_valuemin());
	EXPECT_DOUBLE_EQ(8, gain->get_valuemax());
	// The step is much finer than the table, so a value between entries is accepted and the write
	// moves it to an entry.
	EXPECT_DOUBLE_EQ(0.0001, gain->get_valuestep());
	EXPECT_DOUBLE_EQ(1, gain->get_valuedefault());
	EXPECT_DOUBLE_EQ(1, gain->get_value(0)) << "register 4";
	// 3 is not in the table and goes up to 4, register 6. 10 and 0.01 lie outside and are held to
	// the end entries 8 and 0.0625, and the property keeps the entry rather than the value asked
	// for.
	struct {
		double value;
		uint32_t written;
		double stored;
	} const cases[] = { { 3, 6, 4 }, { 10, 7, 8 }, { 0.01, 0, 0.0625 }, { 1, 4, 1 } };
	for (const auto &c : cases) {
		ASSERT_EQ(1, u.view->set_propertyvalue_contrastenhance(gain, 0, c.value)) << c.value;
		EXPECT_EQ(c.written, reg(u, "GAIN")) << c.value;
		EXPECT_DOUBLE_EQ(c.stored, gain->get_value(0)) << c.value;
	}
	// Register values the table does not have read as its last entry.
	for (uint32_t raw : { 8u, 200u, 0xFFFFFFFFu }) {
		// The register changes behind the view, so the property shows it only after the refresh on
		// the next line.
		ASSERT_TRUE(u.cam.sim().set_value("GAIN", raw));
		ASSERT_EQ(1, u.view->update_properties_contrastenhance(1, 0));
		// Either end of the table passes; what the check rules out is a gain that is no table
		// entry.
		EXPECT_TRUE(gain->get_value(0) == 8 || gain->get_value(0) == 0.0625) << raw;
	}
	// Direct gain off: integers straight to the register.
	ASSERT_EQ(1, u.view->set_propertyvalue_contrastenhance(u.prop(ZELO_IDPROP_DIRECTGAINMODE), 0, 1));
	// The refresh brings back the register's own range, whose maximum is 7. The 3 written next
	// reaches the register as 3, where direct gain made it 6.
	ASSERT_EQ(1, u.view->update_properties_contrastenhance(1, 1));
	EXPECT_EQ(7, gain->get_valuemax());
	ASSERT_EQ(1, u.view->set_propertyvalue_contrastenhance(gain, 0, 3));
	EXPECT_EQ(3u, reg(u, "GAIN"));
}

TEST(Vexor2UsbGain, CorrectionLists)
{
	// The offered intervals are the register values 1, 3, 5 and 10 times the scale, so a scale of
	// 2 gives 2, 6, 10 and 20.
	struct {
		std::string interval;
		std::vector<int> intervals;
	} const cases[] = {
		{ "scale 1 1\nrange 1 10\nvalue 1\n", { 1, 3, 5, 10 } },
		{ "scale 2 1\nrange 1 10\nvalue 1\n", { 2, 6, 10, 20 } },
	};
	for (const auto &c : cases) {
		usbcamera u(vexorcamera("1.02.00", {
			"register REAL TIME GAIN CORRECTION MODE\nvalues 0 1\nvalue 0\n",
			"register REAL TIME GAIN CORRECTION LEVEL\nvalues 2 3 4 5\nvalue 2\n",
			"register REAL TIME GAIN CORRECTION INTERVAL\n" + c.interval,
		}));
		ASSERT_EQ(1, u.open());
		EXPECT_EQ((std::vector<int>{ 2, 3, 4, 5 }), modes(u.prop(ZELO_IDPROP_REALTIMEGAINCORRECTLEVEL), 0, 6));
		EXPECT_EQ(c.intervals, modes(u.prop(ZELO_IDPROP_REALTIMEGAINCORRECTINTERVAL), 0, 30)) << c.interval;
		// Register values 0 and 1 appear as modes 1 (OFF) and 2 (ON).
		EXPECT_EQ((std::vector<int>{ 1, 2 }), modes(u.prop(ZELO_IDPROP_REALTIMEGAINCORRECTMODE), 0, 3));
	}
}

// A camera with two correction regions on a 4096-pixel line.
std::string regioncamera()
{
	return vexorcamera("1.02.00", {
		"register REAL TIME GAIN CORRECTION MODE\nvalues 0 1\nvalue 0\n",
		"register REAL TIME GAIN CORRECTION CONTROL\nvalues 0 1\n",
		"register NUMBER OF REAL TIME GAIN CORRECTION AREAS\nrange 1 2\nvalue 1\ndefault 1\n",
		"register ARRAY OF REAL TIME GAIN CORRECTION REGION\ncount 2\nrectinq 0 1 1 1 4096 0 0 0 0 0\n"
		"rect 0 0 4096 0 1\nrect 1 0 4096 0 1\n",
	});
}

TEST(Vexor2UsbGain, RegionsWaitForTheCorrection)
{
	usbcamera u(regioncamera());
	ASSERT_EQ(1, u.open());
	zelo_property *mode = u.prop(ZELO_IDPROP_REALTIMEGAINCORRECTMODE);
	// Position and size of the first region, looked up by number; the second region's properties
	// lie 0x10 higher.
	zelo_property *hpos = u.view->vexor2_property(0x00301000);
	zelo_property *hsize = u.view->vexor2_property(0x00302000);
	ASSERT_NE(nullptr, hpos);
	ASSERT_NE(nullptr, hsize);
	ASSERT_NE(0u, hpos->get_attribute() & ZPROP_ATTR_WRITABLE);
	// Forced by hand, because this test turns neither SUBTRACT nor SHADING CORRECTION on and the
	// mode would otherwise not be effective.
	mode->add_attribute(ZPROP_ATTR_WRITABLE | ZPROP_ATTR_EFFECTIVE);
	u.cam.sim().clear_log();
	ASSERT_EQ(1, u.view->set_propertyvalue_contrastenhance(hsize, 0, 1000));
	ASSERT_EQ(1, u.view->set_propertyvalue_contrastenhance(hpos, 0, 100));
	EXPECT_TRUE(u.cam.writes().empty()) << "correction off: only stored";
	ASSERT_EQ(1, u.view->set_propertyvalue_contrastenhance(mode, 0, 2));
	// Read back through the register map: turning the mode on must have pushed the stored position
	// and size before this point.
	_RECTANGLE_VALUE r;
	ASSERT_TRUE(u.view->registermap()->getarrayofrealtimegaincorrection_region(&r, 0));
	EXPECT_EQ(100u, r.offsetx);
	EXPECT_EQ(1000u, r.width);
	EXPECT_EQ(1u, reg(u, "REAL TIME GAIN CORRECTION MODE"));

	// A region past the line's end blocks the whole update.
	ASSERT_EQ(1, u.view->set_propertyvalue_contrastenhance(mode, 0, 1));
	// 3500 + 1000 = 4500 passes the line's 4096 pixels, yet the write succeeds: while the
	// correction is off the sum is not checked, and the refusal comes when the mode is turned on.
	ASSERT_EQ(1, u.view->set_propertyvalue_contrastenhance(hpos, 0, 3500));
	// Drops the writes of the earlier, successful push, which would otherwise match REGION below.
	u.cam.sim().clear_log();
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, u.view->set_propertyvalue_contrastenhance(mode, 0, 2));
	for (const std::string &w : u.cam.writes())
		EXPECT_EQ(std::string::npos, w.find("REGION")) << w;
	EXPECT_EQ(0u, reg(u, "REAL TIME GAIN CORRECTION MODE"));
}

// The correction works on corrected data only: its mode takes effect while
// both SUBTRACT and SHADING CORRECTION are ON, and its level, interval,
// region count and regions only while the mode is also ON. Every refresh
// of the group's attributes follows the settings now in force.
TEST(Vexor2UsbGain, CorrectionTakesEffectOverBothCorrections)
{
	usbcamera u(vexorcamera("1.02.00", {
		"register REAL TIME GAIN CORRECTION MODE\nvalues 0 1\nvalue 0\n",
		"register REAL TIME GAIN CORRECTION LEVEL\nvalues 1 2 3\nvalue 1\n",
		"register REAL TIME GAIN CORRECTION INTERVAL\nscale 1 1\nrange 1 10\nvalue 1\n",
		"register REAL TIME GAIN CORRECTION CONTROL\nvalues 0 1\n",
		"register NUMBER OF REAL TIME GAIN CORRECTION AREAS\nrange 1 2\nvalue 1\ndefault 1\n",
		"register ARRAY OF REAL TIME GAIN CORRECTION REGION\ncount 2\nrectinq 0 1 1 1 4096 0 0 0 0 0\n"
		"rect 0 0 4096 0 1\nrect 1 0 4096 0 1\n",
	}));
	ASSERT_EQ(1, u.open());
	zelo_property *mode = u.prop(ZELO_IDPROP_REALTIMEGAINCORRECTMODE);
	ASSERT_NE(nullptr, mode);
	const int settings[] = { ZELO_IDPROP_REALTIMEGAINCORRECTLEVEL, ZELO_IDPROP_REALTIMEGAINCORRECTINTERVAL,
				 ZELO_IDPROP_NUMBEROFREALTIMEGAINCORRECTREGION, 0x00301000, 0x00301010, 0x00302000, 0x00302010 };
	for (int id : settings) {
		zelo_property *p = u.view->vexor2_property(id);
		ASSERT_NE(nullptr, p) << std::hex << id;
		// A setting that is absent or unreadable could look not effective for the wrong reason, so
		// each is confirmed readable first.
		ASSERT_NE(0u, p->get_attribute() & ZPROP_ATTR_READABLE) << std::hex << id;
	}
	// 1 is OFF and 2 is ON. With 2, 2, 1 the mode is effective but its settings are not; only 2,
	// 2, 2 makes both effective.
	const struct {
		double subtract, shading, mode;
		bool modeeffective, settingseffective;
	} cases[] = {
		{ 1, 1, 2, false, false }, { 2, 1, 2, false, false }, { 1, 2, 2, false, false },
		{ 2, 2, 1, true, false },  { 2, 2, 2, true, true },   { 2, 1, 1, false, false },
	};
	// The cases share one camera, so the last one also shows that attributes set by the all-ON
	// case are taken away again.
	for (const auto &c : cases) {
		u.view->put(ZELO_IDPROP_SUBTRACT, c.subtract);
		u.view->put(ZELO_IDPROP_SHADINGCORRECTION, c.shading);
		// Stores the mode without going through the view's setter, which leaves the refresh as the
		// step that has to work out the attributes.
		mode->set_value(c.mode, 0, 1);
		u.view->update_properties_contrastenhance(0, 1);
		const std::string name = std::to_string((int)c.subtract) + std::to_string((int)c.shading) +
					 std::to_string((int)c.mode);
		EXPECT_EQ(c.modeeffective, (mode->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0) << name;
		for (int id : settings)
			EXPECT_EQ(c.settingseffective,
				  (u.view->vexor2_property(id)->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0)
				<< name << " " << std::hex << id;
	}
}

} // namespace
