// Selected lines of the USB3 IIDC2 view: which block lists are valid, the
// mask of dropped lines written for them, and a list the mask cannot hold.
#include "iidc2view.h"

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "zeloapi4.h"

namespace {

using iidc2viewtest::contains;
using iidc2viewtest::put;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writes_to;

// The K30910-52U description with a mask of 8 words (256 lines).
std::string description()
{
	std::ifstream in(iidc2test::camera_file("k30910-52u.cam"));
	std::stringstream text;
	text << in.rdbuf();
	std::string d = text.str();
	const std::string mask = "register ABANDON QUADLETS\ncount 4\n";
	const size_t at = d.find(mask);
	EXPECT_NE(std::string::npos, at);
	if (at != std::string::npos)
		d.replace(at, mask.size(), "register ABANDON QUADLETS\ncount 8\n");
	return d;
}

class linesview : public viewiidc2usb
{
public:
	void blocks(const std::vector<std::pair<int, int>> &list, int sensorheight)
	{
		m_sensor_height = sensorheight;
		put(*this, ZELO_IDPROP_NUMBEROFSELECTEDLINES, (double)list.size());
		for (size_t i = 0; i < list.size(); i++) {
			element(0x441000 + 0x10 * (int)i)->set_value(list[i].first, 0, 1);
			element(0x442000 + 0x10 * (int)i)->set_value(list[i].second, 0, 1);
		}
	}
	zelo_property *element(int id)
	{
		zelo_property *p = arrayelement(id);
		EXPECT_NE(nullptr, p) << std::hex << id;
		p->add_attribute(0x230000);
		p->support_range(0, 4096, 1);
		return p;
	}
};

struct linescase {
	const char *name;
	std::vector<std::pair<int, int>> blocks; // first line, line count
	int sensorheight;
	bool valid;
	const char *words; // a word of the mask written, as the log shows it
};

class Iidc2SelectedLines : public testing::TestWithParam<linescase>
{
};

TEST_P(Iidc2SelectedLines, ValidListsWriteTheMask)
{
	const linescase &c = GetParam();
	viewcamera<linesview> cam(description(), false, "camera.model K68257-22UP\n");
	linesview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.blocks(c.blocks, c.sensorheight);
	EXPECT_EQ(c.valid ? 1 : 0, v.is_selectedlines_valid());
	// In SELECTED LINES sensor mode a write of the list writes the mask,
	// or refuses it and writes nothing.
	put(v, ZELO_IDPROP_SENSORMODE, 7);
	zelo_property *number = cam.prop(ZELO_IDPROP_NUMBEROFSELECTEDLINES);
	number->add_attribute(0x230000);
	cam.clearlog();
	EXPECT_EQ(c.valid ? 1 : (int)ZELOERR_INVALID_SELECTEDLINES,
		  v.set_propertyvalue_readoutarea(number, ZELO_IDPROP_NUMBEROFSELECTEDLINES,
						  (double)c.blocks.size()));
	const std::vector<std::string> writes = writes_to(cam.writes(), "ABANDON QUADLETS");
	if (!c.valid) {
		EXPECT_TRUE(writes.empty());
		return;
	}
	ASSERT_EQ(8u, writes.size());
	std::string all;
	for (const std::string &w : writes)
		all += w + "\n";
	EXPECT_TRUE(contains(writes, c.words)) << all;
}

INSTANTIATE_TEST_SUITE_P(
	Lists, Iidc2SelectedLines,
	testing::Values(linescase{ "apart", { { 0, 10 }, { 10, 10 } }, 2048, true, "+16 =0xFFF00000" },
			linescase{ "overlapping", { { 0, 10 }, { 9, 11 } }, 2048, false, nullptr },
			linescase{ "descending", { { 10, 10 }, { 0, 10 } }, 2048, false, nullptr },
			linescase{ "lastsensorline", { { 90, 10 } }, 100, true, "+24 =0x3FFFFFF" },
			linescase{ "pastsensor", { { 90, 11 } }, 100, false, nullptr },
			// The mask ends at line 255.
			linescase{ "pastmask", { { 250, 10 } }, 2048, false, nullptr }),
	[](const testing::TestParamInfo<linescase> &i) { return std::string(i.param.name); });

TEST(Iidc2SelectedLines, OutsideTheSensorModeNothingIsWritten)
{
	viewcamera<linesview> cam(description(), false, "camera.model K68257-22UP\n");
	linesview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.blocks({ { 0, 10 }, { 9, 11 } }, 2048);
	put(v, ZELO_IDPROP_SENSORMODE, 1);
	zelo_property *vsize = v.element(0x442010);
	cam.clearlog();
	EXPECT_EQ(1, v.set_propertyvalue_readoutarea(vsize, 0x442010, 5));
	EXPECT_EQ(5, vsize->get_value(0));
	EXPECT_TRUE(writes_to(cam.writes(), "ABANDON QUADLETS").empty());
}

} // namespace
