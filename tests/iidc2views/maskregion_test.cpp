// The region mask of the IIDC2 views turned into extraction data: the reset
// on the first write, one run per changed band, nothing for an unchanged
// map, and the refusals of maps the bit rows cannot describe.
#include "iidc2view.h"

#include <vector>

#include "zeloapi4.h"

namespace {

using iidc2viewtest::put;
using iidc2viewtest::viewcamera;

struct extractionrun {
	std::vector<uint8_t> row;
	int start;
	int lines;
};

// The generic view with the extraction steps of the test and the runs it
// writes recorded (each row exactly as long as the view says).
class maskview : public viewiidc2
{
public:
	int _getsupportextraction_startlineindex(double &min, double &max, double &step, double &def) override
	{
		min = 0, max = 4095, step = blockstep, def = 0;
		return 1;
	}
	int _getsupportextraction_writelinecount(double &min, double &max, double &step, double &def) override
	{
		min = 1, max = 4096, step = 1, def = 1;
		return 1;
	}
	int write_extractionrun(const uint8_t *row, int bytes, int startline, int lines) override
	{
		runs.push_back(extractionrun{ std::vector<uint8_t>(row, row + bytes), startline, lines });
		return 1;
	}
	int blockstep = 16;
	std::vector<extractionrun> runs;
};

struct maskcamera {
	maskcamera(int w, int h, int t) : cam("k30910-52u.cam", true, "camera.model K30910-52U-50\n"), width(w)
	{
		cam.make();
		EXPECT_EQ(1, cam.open());
		put(view(), ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ, w);
		put(view(), ZELO_IDPROP_IMAGEDETECTORPIXELNUMVERT, h);
		view().blockstep = t;
		view().runs.clear();
		map.assign((size_t)w * h, 0);
	}
	maskview &view() { return *cam.view; }
	int write() { return view().setdata_maskregion(map.data(), (int)map.size()); }
	void pixel(int x, int y) { map[(size_t)y * width + x] = 1; }
	viewcamera<maskview> cam;
	int width;
	std::vector<unsigned char> map;
};

TEST(Iidc2MaskRegion, FirstWriteResetsThenOneRunPerChange)
{
	maskcamera m(2048, 2048, 16);
	ASSERT_EQ(1, m.write());
	ASSERT_EQ(1u, m.view().runs.size());
	// The reset: one zero row for every line.
	EXPECT_EQ(0, m.view().runs[0].start);
	EXPECT_EQ(2048, m.view().runs[0].lines);
	EXPECT_EQ(std::vector<uint8_t>(256, 0), m.view().runs[0].row);
	EXPECT_EQ(1, m.view().is_set_regionmask());

	m.view().runs.clear();
	m.pixel(20, 40);
	ASSERT_EQ(1, m.write());
	ASSERT_EQ(1u, m.view().runs.size());
	const extractionrun &run = m.view().runs[0];
	EXPECT_EQ(32, run.start);
	EXPECT_EQ(16, run.lines);
	std::vector<uint8_t> row(16, 0);
	row[0] = 0x40; // block 1
	EXPECT_EQ(row, run.row);

	m.view().runs.clear();
	EXPECT_EQ(1, m.write());
	EXPECT_TRUE(m.view().runs.empty());
}

TEST(Iidc2MaskRegion, BlocksPastTheRowAreLeftOut)
{
	// 20 blocks of 10 pixels: a row of 2 bytes holds 16 of them.
	maskcamera m(200, 20, 10);
	m.pixel(195, 0); // block 19
	m.pixel(155, 12); // block 15
	ASSERT_EQ(1, m.write());
	ASSERT_EQ(3u, m.view().runs.size()); // the reset and two bands
	EXPECT_EQ((std::vector<uint8_t>{ 0, 0 }), m.view().runs[1].row);
	EXPECT_EQ((std::vector<uint8_t>{ 0, 0x01 }), m.view().runs[2].row);
	EXPECT_EQ(10, m.view().runs[2].start);
}

struct refusalcase {
	const char *name;
	int width, height, step;
	int bytes; // of the map handed over; 0: width x height
	int result;
};

class Iidc2MaskRefusal : public testing::TestWithParam<refusalcase>
{
};

TEST_P(Iidc2MaskRefusal, NothingKept)
{
	const refusalcase &c = GetParam();
	maskcamera m(c.width, c.height, c.step);
	std::vector<unsigned char> map((size_t)(c.bytes ? c.bytes : c.width * c.height), 1);
	EXPECT_EQ(c.result, m.view().setdata_maskregion(map.data(), (int)map.size()));
	// The map this call made for the reset is dropped again.
	EXPECT_EQ(0, m.view().is_set_regionmask());
	for (const extractionrun &run : m.view().runs)
		EXPECT_EQ(0, run.start) << "only the reset";
}

INSTANTIATE_TEST_SUITE_P(
	Maps, Iidc2MaskRefusal,
	testing::Values(refusalcase{ "heightnotbands", 2048, 2040, 16, 0, (int)ZELOERR_INVALIDPARAM },
			refusalcase{ "othersize", 2048, 2048, 16, 2048 * 16, (int)ZELOERR_INVALIDPARAM },
			refusalcase{ "stepzero", 256, 256, 0, 0, (int)ZELOERR_NOTSUPPORT }),
	[](const testing::TestParamInfo<refusalcase> &i) { return std::string(i.param.name); });

} // namespace
