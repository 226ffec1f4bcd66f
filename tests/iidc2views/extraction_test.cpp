// EXTRACTION MODE of the generic IIDC2 view and the camera's own switch:
// the readout decides whether extraction can be used (the K17816 before
// "4.20" extracts only without a subarray, from "4.20" on with one of at
// least twice 64 lines), and whatever the property shows is what the
// camera does.
#include "iidc2view.h"

#include <string>
#include <vector>

#include "zeloapi4.h"

namespace {

using iidc2viewtest::description;
using iidc2viewtest::replaced;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writable_attr;

// Blocks of 16 lines, a bit row of 16 bytes for the 2048 columns; the
// camera's switch starts as `on` says.
std::string extractioncamera(const std::string &firmware, bool on)
{
	return replaced(description("k17816-20cu.cam"), "text 4.02.01", "text " + firmware) +
	       "register EXTRACTION MODE\nvalues 0 1\nvalue " + (on ? "1" : "0") +
	       "\nregister EXTRACTION WRITE DATA\nvalues 0 8 16\n"
	       "register EXTRACTION START LINE INDEX\nscale 16 1\nrange 0 127\n"
	       "register EXTRACTION WRITE LINE COUNT\nscale 16 1\nrange 1 128\nvalue 1\n"
	       "register EXTRACTION SET DATA\ncount 64\n";
}

struct extractionview {
	explicit extractionview(const std::string &firmware, bool on = false)
		: cam(extractioncamera(firmware, on), false, "camera.model K17816-20CU\n")
	{
		viewiidc2 &v = cam.make();
		v.m_apiversion = 4000;
		v.set_propertyapilevel(400);
		opened = cam.open();
		v.update_properties();
	}
	// A region of one block: extraction has something to extract.
	int region()
	{
		std::vector<uint8_t> map(2048 * 2048, 0);
		map[100 * 2048 + 300] = 1;
		struct {
			ZELODATA_HDR hdr;
			int32_t reserved;
			int32_t type;
			void *data;
			int32_t datasize;
			int32_t reserved2;
		} block = {};
		block.hdr.size = sizeof(block);
		block.hdr.iKind = ZELODATA_KIND__REGION;
		block.type = 1;
		block.data = map.data();
		block.datasize = (int32_t)map.size();
		const int r = cam.view->devsetdata_region(&block, sizeof(block));
		cam.view->update_properties();
		return r;
	}
	int set(int id, double value)
	{
		const int r = cam.view->set_propertyvalue(id, value, 0, 0);
		cam.view->update_properties();
		return r;
	}
	bool camera_on()
	{
		uint32_t code = 0;
		EXPECT_TRUE(cam.sim().get_value("EXTRACTION MODE", code));
		return code == 1;
	}
	double shown() { return cam.prop(ZELO_IDPROP_EXTRACTIONMODE)->get_value(0); }
	viewcamera<viewiidc2> cam;
	int opened = 0;
};

TEST(Iidc2Extraction, ThePropertyShowsWhatTheCameraDoes)
{
	const struct {
		const char *what;
		const char *firmware;
		double vsize; // with SUBARRAY MODE ON
		bool on; // extraction still on afterwards
		bool reoffered; // ON offered again with the whole sensor
	} cases[] = {
		{ "4.20, a subarray too low", "4.20.00", 64, false, true },
		{ "4.20, the lowest subarray that extracts", "4.20.00", 128, true, true },
		{ "4.20, one block lower", "4.20.00", 112, false, true },
		// Before 4.20 a readout write refreshes the offer only when it
		// ends extraction.
		{ "before 4.20, any subarray", "4.02.01", 512, false, false },
	};
	for (const auto &c : cases) {
		extractionview x(c.firmware);
		ASSERT_EQ(1, x.opened) << c.what;
		ASSERT_EQ(1, x.region()) << c.what;
		ASSERT_EQ(1, x.set(ZELO_IDPROP_EXTRACTIONMODE, 2)) << c.what;
		ASSERT_TRUE(x.camera_on()) << c.what;
		ASSERT_EQ(1, x.set(ZELO_IDPROP_SUBARRAYVSIZE, c.vsize)) << c.what;
		ASSERT_EQ(1, x.set(ZELO_IDPROP_SUBARRAYMODE, 2)) << c.what;
		EXPECT_EQ(c.on, x.camera_on()) << c.what;
		EXPECT_EQ(c.on ? 2 : 1, x.shown()) << c.what;
		EXPECT_EQ(c.on, writable_attr(x.cam.prop(ZELO_IDPROP_EXTRACTIONMODE))) << c.what;
		// The whole sensor again: extraction stays as it was left.
		ASSERT_EQ(1, x.set(ZELO_IDPROP_SUBARRAYMODE, 1)) << c.what;
		EXPECT_EQ(c.reoffered, writable_attr(x.cam.prop(ZELO_IDPROP_EXTRACTIONMODE))) << c.what;
		EXPECT_EQ(c.on, x.camera_on()) << c.what;
		EXPECT_EQ(c.on ? 2 : 1, x.shown()) << c.what;
	}
}

TEST(Iidc2Extraction, ACameraLeftExtractingIsSwitchedOffAtOpen)
{
	// No region yet: extraction has nothing to extract and reads OFF.
	extractionview x("4.20.00", true);
	ASSERT_EQ(1, x.opened);
	EXPECT_FALSE(x.camera_on());
	EXPECT_EQ(1, x.shown());
	EXPECT_FALSE(writable_attr(x.cam.prop(ZELO_IDPROP_EXTRACTIONMODE)));
}

} // namespace
