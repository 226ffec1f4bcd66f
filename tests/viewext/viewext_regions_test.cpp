// Region blocks (byte masks and rectangles, per view), the display LUT and
// the validation of LUT, direct IO and auxiliary data blocks.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "regionview.h"

namespace {

// Edges are inclusive, so { 0, 0, 0, 0 } is one pixel. Four 16-bit fields make 8 bytes without
// padding, which the byte counts and the memcmp calls below rely on.
struct rect {
	int16_t l, t, r, b;
};

// Adds up the bytes, so the result is a pixel count only while set pixels hold exactly 1. Stopping
// at the end of the mask turns a mask that is too short into a low count, not a read past it.
int count_set(const std::vector<unsigned char> &m, size_t from, size_t n)
{
	int c = 0;
	for (size_t i = from; i < from + n && i < m.size(); i++)
		c += m[i];
	return c;
}

TEST(regionTest, OnePixelRectangleSetsOneByteAndKeepsTheRectangle)
{
	regionview view(4, 4);
	rect r[] = { { 0, 0, 0, 0 } };
	regionblock block(2, r, sizeof r);
	ASSERT_EQ(view.devsetdata_region(&block, sizeof block), 1);
	std::vector<unsigned char> m = view.mask();
	ASSERT_EQ(m.size(), 16u);
	EXPECT_EQ(m[0], 1);
	EXPECT_EQ(count_set(m, 0, 16), 1);
	EXPECT_TRUE(view.is_set_regionmask());
	EXPECT_EQ(view.getcount_rectarray(0), 1);
	// Asked with 0 first: the bit must still be there for the second call, so this form of the
	// query leaves it pending.
	EXPECT_EQ(view.get_groupupdate(0) & 0x2000000u, 0x2000000u);
	EXPECT_EQ(view.get_groupupdate(1) & 0x2000000u, 0x2000000u);
}

TEST(regionTest, RectangleOutsideTheDetectorIsRefusedAndNothingIsHanded)
{
	// On a 4 x 4 detector the last valid column and row are 3, so each entry breaks one limit by
	// the smallest step or swaps one pair of edges.
	const rect bad[] = {
		{ 0, 0, 4, 1 }, // right edge equal to the width
		{ 0, 0, 1, 4 }, // bottom edge equal to the height
		{ -1, 0, 1, 1 },
		{ 0, -1, 1, 1 },
		{ 2, 0, 1, 1 }, // right before left
		{ 0, 2, 1, 1 }, // bottom above top
	};
	for (const rect &b : bad) {
		regionview view(4, 4);
		// A good rectangle goes first, so drawing while checking would leave a trace. The whole
		// list has to pass before anything is handed on or remembered.
		rect r[] = { { 0, 0, 1, 1 }, b };
		regionblock block(2, r, sizeof r);
		EXPECT_EQ(view.devsetdata_region(&block, sizeof block), ZELOERR_INVALIDVALUE)
			<< b.l << "," << b.t << "," << b.r << "," << b.b;
		EXPECT_EQ(view.handed, 0);
		EXPECT_FALSE(view.is_set_regionmask());
		EXPECT_EQ(view.getcount_rectarray(0), 0);
	}
}

TEST(regionTest, RepeatedRectanglesAreKeptOnceInReadingOrder)
{
	regionview view(64, 64);
	// Many copies of one rectangle between two others: the list must hold
	// three entries and never grow past what the application gave.
	std::vector<rect> r;
	// Lowest on the detector but first in the list, so its application index 0 has to end up last
	// once the list is sorted by top and then by left.
	r.push_back({ 10, 20, 12, 22 });
	for (int i = 0; i < 17; i++)
		r.push_back({ 1, 2, 3, 4 });
	r.push_back({ 5, 2, 6, 3 });
	regionblock block(2, r.data(), (int)(r.size() * sizeof(rect)));
	ASSERT_EQ(view.devsetdata_region(&block, sizeof block), 1);
	ASSERT_EQ(view.getcount_rectarray(0), 3);

	// The index is the rectangle's place in the application's list, and a repeated one keeps that
	// of its first copy. The copies sit at 1 to 17, so 1 is reported; the last rectangle pushed is
	// 18.
	struct expected {
		int index;
		rect r;
	} want[] = { { 1, { 1, 2, 3, 4 } }, { 18, { 5, 2, 6, 3 } }, { 0, { 10, 20, 12, 22 } } };
	for (int i = 0; i < 3; i++) {
		const int16_t *got = nullptr;
		EXPECT_EQ(view.get_rectarray(0, got, i), want[i].index) << i;
		ASSERT_NE(got, nullptr);
		EXPECT_EQ(memcmp(got, &want[i].r, 8), 0) << i;
	}
	// A fixed 24 bytes plus 8 for each rectangle kept, 48 here. The 19 rectangles given would have
	// made 176.
	EXPECT_EQ(view.get_regionrect_bytes(), 24 + 8 * 3);

	// The extraction list has one record per rectangle kept, even though the
	// application's indexes run up to 18.
	int kind = 0, bytes = 0;
	void *data = nullptr;
	ASSERT_EQ(view.get_extractinformation(0, kind, data, bytes), 1);
	EXPECT_EQ(kind, 2);
	EXPECT_EQ(bytes, 8 * 3);
	ASSERT_NE(data, nullptr);
	// Records follow the sorted order, so byte 16 starts the third one, which is the application's
	// rectangle 0.
	EXPECT_EQ(memcmp((const char *)data + 16, &want[2].r, 8), 0);
	// The caller owns the buffer and must free it through its element type, because delete[] on a
	// void pointer is undefined.
	delete[] (int16_t *)data;
}

TEST(regionTest, ByteMaskPerViewKeepsTheOtherViewsPart)
{
	// Two views share the 10000 bytes, so a block for one view must bring 5000; 4999 is refused.
	regionview view(100, 100, 2);
	std::vector<unsigned char> part(5000, 0);
	regionblock shortblock(1, part.data(), 4999, 1);
	EXPECT_EQ(view.devsetdata_region(&shortblock, sizeof shortblock), ZELOERR_INVALIDVALUE);

	std::fill(part.begin(), part.end(), 1);
	regionblock first(1, part.data(), 5000, 1);
	ASSERT_EQ(view.devsetdata_region(&first, sizeof first), 1);
	std::vector<unsigned char> none(5000, 0);
	// Byte 7 of view 2 belongs at 5000 + 7 in the full mask. All other bytes are zero, so a wrong
	// offset would show up in either count.
	none[7] = 1;
	regionblock second(1, none.data(), 5000, 2);
	ASSERT_EQ(view.devsetdata_region(&second, sizeof second), 1);

	std::vector<unsigned char> m = view.mask();
	ASSERT_EQ(m.size(), 10000u);
	// View 1 was written first and must come through the write for view 2 unchanged.
	EXPECT_EQ(count_set(m, 0, 5000), 5000);
	EXPECT_EQ(count_set(m, 5000, 5000), 1);
	EXPECT_EQ(m[5007], 1);

	// A view the camera does not have would address past the mask.
	regionblock third(1, part.data(), 5000, 3);
	EXPECT_EQ(view.devsetdata_region(&third, sizeof third), ZELOERR_INVALIDVIEW);
}

TEST(regionTest, RectanglesPerViewDrawIntoTheViewsPart)
{
	regionview view(10, 10, 2); // each view 10 x 5
	// Sent without a view number, the list applies to each view: 10 x 5 pixels drawn twice fill
	// all 100 bytes, and both views hold one rectangle.
	rect all[] = { { 0, 0, 9, 4 } };
	regionblock both(2, all, sizeof all);
	ASSERT_EQ(view.devsetdata_region(&both, sizeof both), 1);
	EXPECT_EQ(count_set(view.mask(), 0, 100), 100);
	EXPECT_EQ(view.getcount_rectarray(0), 1);
	EXPECT_EQ(view.getcount_rectarray(1), 1);

	// The new list replaces what view 2 had, so its part falls from 50 set bytes to one. Column 2
	// of row 1 lands at 50 + 10 + 2 = 62.
	rect one[] = { { 2, 1, 2, 1 } };
	regionblock second(2, one, sizeof one, 2);
	ASSERT_EQ(view.devsetdata_region(&second, sizeof second), 1);
	std::vector<unsigned char> m = view.mask();
	EXPECT_EQ(count_set(m, 0, 50), 50);
	EXPECT_EQ(count_set(m, 50, 50), 1);
	EXPECT_EQ(m[50 + 1 * 10 + 2], 1);

	// A rectangle taller than one view's part does not fit.
	rect tall[] = { { 0, 0, 0, 5 } };
	// Bottom edge 5 would fit the detector's ten rows but not the view's, which run from 0 to 4.
	// The mask must be the same afterwards as before.
	regionblock bad(2, tall, sizeof tall, 1);
	EXPECT_EQ(view.devsetdata_region(&bad, sizeof bad), ZELOERR_INVALIDVALUE);
	EXPECT_EQ(view.mask(), m);

	// A byte mask for one view drops that view's rectangles only.
	std::vector<unsigned char> part(50, 0);
	// The part is all zero, yet it still counts as a new mask for view 1, so rectangles that no
	// longer describe it have to go.
	regionblock mask1(1, part.data(), 50, 1);
	ASSERT_EQ(view.devsetdata_region(&mask1, sizeof mask1), 1);
	EXPECT_EQ(view.getcount_rectarray(0), 0);
	EXPECT_EQ(view.getcount_rectarray(1), 1);
}

TEST(regionTest, BlockGates)
{
	rect r[] = { { 0, 0, 1, 1 } };
	// The rows vary one working setup: capability 0x3, type 2, 40 bytes, no view and a stable
	// status. Type 1 goes with bit 0x1 and type 2 with 0x2. Rectangles are drawn into a byte mask,
	// so offering 0x2 without 0x1 is answered with ZELOERR_NOTIMPLEMENT.
	struct row {
		const char *what;
		uint32_t capability;
		int type;
		bool nulldata;
		int bytes;
		int view;
		int status;
		int answer;
	} rows[] = {
		{ "no capability", 0, 2, false, 40, 0, ZELOCAP_STATUS_STABLE, (int)ZELOERR_NOTSUPPORT },
		{ "type not offered", 0x1, 2, false, 40, 0, ZELOCAP_STATUS_STABLE, (int)ZELOERR_NOTSUPPORT },
		{ "short block", 0x3, 2, false, 39, 0, ZELOCAP_STATUS_STABLE, (int)ZELOERR_INVALIDPARAM },
		{ "null data", 0x3, 2, true, 40, 0, ZELOCAP_STATUS_STABLE, (int)ZELOERR_INVALIDVALUE },
		{ "view without views", 0x3, 2, false, 40, 1, ZELOCAP_STATUS_STABLE, (int)ZELOERR_INVALIDVIEW },
		{ "busy", 0x3, 2, false, 40, 0, ZELOCAP_STATUS_BUSY, (int)ZELOERR_BUSY },
		{ "ready", 0x3, 2, false, 40, 0, ZELOCAP_STATUS_READY, (int)ZELOERR_NOTSTABLE },
		{ "rectangles without masks", 0x2, 2, false, 40, 0, ZELOCAP_STATUS_STABLE, (int)ZELOERR_NOTIMPLEMENT },
	};
	for (const row &c : rows) {
		regionview view(8, 8);
		view.m_capability_region_type = c.capability;
		view.status = c.status;
		regionblock block(c.type, c.nulldata ? nullptr : r, sizeof r, c.view);
		EXPECT_EQ(view.devsetdata_region(&block, c.bytes), c.answer) << c.what;
		// Whatever the reason for the refusal, the family must not have been given a mask.
		EXPECT_EQ(view.handed, 0) << c.what;
	}

	regionview view(8, 8);
	rect none[1] = {};
	// Seven bytes are less than one rectangle, so there is nothing to draw even though the block
	// itself is complete.
	regionblock tiny(2, none, 7);
	EXPECT_EQ(view.devsetdata_region(&tiny, sizeof tiny), ZELOERR_INVALIDPARAM);
	// Every check passes here and the refusal comes last, from the family. The rectangle list and
	// the pending update must follow its answer and stay empty.
	view.mask_result = ZELOERR_NOTSUPPORT; // the family refuses the mask
	regionblock block(2, r, sizeof r);
	EXPECT_EQ(view.devsetdata_region(&block, sizeof block), ZELOERR_NOTSUPPORT);
	EXPECT_EQ(view.getcount_rectarray(0), 0);
	EXPECT_EQ(view.get_groupupdate(0) & 0x2000000u, 0u);
}

TEST(regionTest, DroppingTheMaskForgetsEveryList)
{
	regionview view(10, 10, 2);
	rect r[] = { { 0, 0, 1, 1 } };
	regionblock block(2, r, sizeof r);
	ASSERT_EQ(view.devsetdata_region(&block, sizeof block), 1);
	// Confirms that there is something to forget; without it the zeros below could pass on a view
	// that had stored nothing.
	ASSERT_EQ(view.get_regionviews(), 2);
	view.drop_regionmask();
	EXPECT_FALSE(view.is_set_regionmask());
	EXPECT_EQ(view.get_regionviews(), 0);
	EXPECT_EQ(view.getcount_rectarray(0), 0);
	EXPECT_EQ(view.get_regionrect_bytes(), 0);
}

TEST(lutTest, TableMapsTheInputRangeOntoTheOutputRange)
{
	testview view;
	// The high end comes first and must be above the low end; equal ends would make the slope a
	// division by zero.
	EXPECT_EQ(view.setvalue_lutbitsinputrange(4095, 4095), ZELOERR_INVALIDPARAM);
	EXPECT_EQ(view.setvalue_lutbitsoutputrange(0, 255), ZELOERR_INVALIDPARAM);
	ASSERT_EQ(view.setvalue_lutbitsinputrange(4095, 0), 1);
	ASSERT_EQ(view.setvalue_lutbitsoutputrange(255, 0), 1);
	const unsigned char *t = view.get_luttable();
	EXPECT_EQ(t[0], 0);
	// Fractions are cut off, not rounded: 2048 * 255 / 4095 is 127.5 and gives 127. Entries above
	// the input high keep the output high up to the end of the table.
	EXPECT_EQ(t[2048], 127);
	EXPECT_EQ(t[4095], 255);
	EXPECT_EQ(t[4096], 255);
	EXPECT_EQ(t[65535], 255);

	// A new range rebuilds the table; entries below the input low get the
	// output low.
	ASSERT_EQ(view.setvalue_lutbitsinputrange(1100, 100), 1);
	ASSERT_EQ(view.setvalue_lutbitsoutputrange(200, 10), 1);
	// Fetched again after the ranges change, so the test does not depend on the earlier pointer
	// still being good.
	t = view.get_luttable();
	EXPECT_EQ(t[0], 10);
	EXPECT_EQ(t[99], 10);
	EXPECT_EQ(t[100], 10);
	// Halfway up the input range: 10 + (600 - 100) * 190 / 1000 = 105.
	EXPECT_EQ(t[600], 105);
	EXPECT_EQ(t[1100], 200);
	EXPECT_EQ(t[65535], 200);
}

// An input range reaching past the table keeps its own slope: the entries
// the table has get what the whole range gives them.
TEST(lutTest, AnInputRangePastTheTableKeepsItsSlope)
{
	struct entry {
		int index, value;
	};
	// Cutting the range to the table first would change the slope. With input 0 to 131071, entry
	// 65535 is only half way and gets 127, not 255. With -100 to 100, entry 0 is already half way
	// and gets 127. A range wholly above the table leaves every entry at the output low, one
	// wholly below at the output high.
	struct row {
		const char *what;
		int inhigh, inlow;
		unsigned char outhigh, outlow;
		std::vector<entry> entries;
	} const rows[] = {
		{ "above the table", 131071, 0, 255, 0, { { 0, 0 }, { 32768, 63 }, { 65535, 127 } } },
		{ "below the table", 100, -100, 255, 0, { { 0, 127 }, { 99, 253 }, { 100, 255 }, { 65535, 255 } } },
		{ "both sides", 98303, -32768, 200, 10, { { 0, 57 }, { 32767, 104 }, { 65535, 152 } } },
		{ "wholly above", 200000, 70000, 255, 7, { { 0, 7 }, { 65535, 7 } } },
		{ "wholly below", -100, -200, 250, 0, { { 0, 250 }, { 65535, 250 } } },
	};
	for (const row &r : rows) {
		testview view;
		ASSERT_EQ(view.setvalue_lutbitsinputrange(r.inhigh, r.inlow), 1) << r.what;
		ASSERT_EQ(view.setvalue_lutbitsoutputrange(r.outhigh, r.outlow), 1) << r.what;
		const unsigned char *t = view.get_luttable();
		for (const entry &e : r.entries)
			EXPECT_EQ(e.value, t[e.index]) << r.what << ", entry " << e.index;
	}
}

// A family that offers direct IO in units of 4 bytes.
class iounitview : public testview
{
public:
	// A unit of zero also makes the query itself return 0, which stands for a family without
	// direct IO sizes and leads to ZELOERR_NOTSUPPORT in the "no unit" row.
	int getvalue_capability_directio_size(int &a, int &b, int &c) override
	{
		a = 4;
		b = 1024;
		c = unit;
		return unit > 0 ? 1 : 0;
	}
	int unit = 4;
};

TEST(datablockTest, DirectIoChecksSizesAlignmentAndStatus)
{
	char data[16] = {};
	// Each refused row changes one thing from the accepted one. With a unit of 4, offset 6 and
	// size 14 are both off by 2. The capability word carries the offered types and the access
	// flags together, and a flag lifts only its own status: the busy flag admits a busy camera,
	// the ready flag a ready one.
	struct row {
		const char *what;
		uint32_t capability;
		int bytes;
		uint32_t offset;
		int datasize;
		bool nulldata;
		int unit;
		int status;
		int answer;
	} rows[] = {
		{ "accepted", 0x1, 48, 8, 16, false, 4, ZELOCAP_STATUS_STABLE, 1 },
		{ "no capability", 0, 48, 8, 16, false, 4, ZELOCAP_STATUS_STABLE, (int)ZELOERR_NOTSUPPORT },
		{ "type not offered", 0x2, 48, 8, 16, false, 4, ZELOCAP_STATUS_STABLE, (int)ZELOERR_NOTSUPPORT },
		{ "short block", 0x1, 47, 8, 16, false, 4, ZELOCAP_STATUS_STABLE, (int)ZELOERR_INVALIDPARAM },
		{ "null data", 0x1, 48, 8, 16, true, 4, ZELOCAP_STATUS_STABLE, (int)ZELOERR_INVALIDVALUE },
		{ "no bytes", 0x1, 48, 8, 0, false, 4, ZELOCAP_STATUS_STABLE, (int)ZELOERR_INVALIDVALUE },
		{ "offset off the unit", 0x1, 48, 6, 16, false, 4, ZELOCAP_STATUS_STABLE, (int)ZELOERR_INVALIDVALUE },
		{ "size off the unit", 0x1, 48, 8, 14, false, 4, ZELOCAP_STATUS_STABLE, (int)ZELOERR_INVALIDVALUE },
		{ "no unit", 0x1, 48, 8, 16, false, 0, ZELOCAP_STATUS_STABLE, (int)ZELOERR_NOTSUPPORT },
		{ "busy", 0x1, 48, 8, 16, false, 4, ZELOCAP_STATUS_BUSY, (int)ZELOERR_BUSY },
		{ "busy allowed", 0x1 | ZELODATA_ATTRIBUTE__ACCESSBUSY, 48, 8, 16, false, 4, ZELOCAP_STATUS_BUSY, 1 },
		{ "ready", 0x1, 48, 8, 16, false, 4, ZELOCAP_STATUS_READY, (int)ZELOERR_NOTSTABLE },
		{ "ready allowed", 0x1 | ZELODATA_ATTRIBUTE__ACCESSREADY, 48, 8, 16, false, 4, ZELOCAP_STATUS_READY, 1 },
	};
	for (const row &c : rows) {
		iounitview view;
		view.m_capability_directio_type = c.capability;
		view.unit = c.unit;
		view.status = c.status;
		ZELODATA_DIRECTIO block = {};
		block.hdr.size = sizeof block;
		block.type = 1;
		block.offset = c.offset;
		block.data = c.nulldata ? nullptr : data;
		block.datasize = c.datasize;
		// Reading and writing go through the same checks, so one expected answer serves both
		// directions.
		EXPECT_EQ(view.devsetdata_directio(&block, c.bytes), c.answer) << c.what;
		EXPECT_EQ(view.devgetdata_directio(&block, c.bytes), c.answer) << c.what;
	}
}

TEST(datablockTest, LutAndAuxiliaryDataNeedDataAndACount)
{
	char data[4] = {};
	testview view;
	ZELODATA_LUT lut = {};
	lut.luttype = 2;
	lut.data = data;
	// Data and type are already filled in, so the missing capability alone causes this refusal;
	// the same block is accepted once bit 0x2 is set for type 2.
	EXPECT_EQ(view.devsetdata_lut(&lut, sizeof lut), ZELOERR_NOTSUPPORT);
	view.m_capability_lut_type = 0x2;
	EXPECT_EQ(view.devsetdata_lut(&lut, sizeof lut), 1);
	EXPECT_EQ(view.devsetdata_lut(&lut, sizeof lut - 1), ZELOERR_INVALIDPARAM);
	lut.data = nullptr;
	EXPECT_EQ(view.devsetdata_lut(&lut, sizeof lut), ZELOERR_INVALIDVALUE);

	ZELODATA_AUXDATA aux = {};
	aux.type = 1;
	aux.data = data;
	aux.count = 1;
	// The access flag is needed because the view is made busy next; without it the status would
	// hide the answers about count and type.
	view.m_capability_auxdata_type = 0x1 | ZELODATA_ATTRIBUTE__ACCESSBUSY;
	view.status = ZELOCAP_STATUS_BUSY;
	EXPECT_EQ(view.devgetdata_auxdata(&aux, sizeof aux), 1);
	aux.count = 0;
	EXPECT_EQ(view.devgetdata_auxdata(&aux, sizeof aux), ZELOERR_INVALIDVALUE);
	aux.count = 1;
	// Type 2 is refused although data and count are valid again, since the capability word offers
	// only type 1.
	aux.type = 2;
	EXPECT_EQ(view.devgetdata_auxdata(&aux, sizeof aux), ZELOERR_NOTSUPPORT);
}

} // namespace
