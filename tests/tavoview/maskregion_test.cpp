// The TAVO view's pixel mask and multi-line pattern over the simulated
// camera: the mask goes out as block masks over runs of row bands, only
// where it differs from the saved one; the multi-line regions as one
// pattern, the camera's previous one sent again when it refuses.
#include "readoutcamera.h"

#include <string.h>

using tavotest::readoutcamera;

namespace {

enum { W = 16, H = 8, MULTILINE_VPOS = 0x450000, MULTILINE_VSIZE = 0x460000 };

// A camera with the data-extraction commands: cells of 4 columns, bands
// of 4 rows every 4 rows, on a 16 x 8 detector.
struct maskcamera : readoutcamera
{
	explicit maskcamera(bool dxa = true, int bandrows = 4, int rowstep = 4)
		: readoutcamera("K4199-95-12HR", "1.03.60", nullptr,
				{ "value DXA 0", "value DXC", "value DXS", "value DXW 0,0", "value MBS 0,16D" })
	{
		if (owner == nullptr)
			return;
		using namespace setupvocab;
		TAVO_COMMAND &c = t();
		sendonly(c.DXC);
		c.DXS.support_step(W, 4, bandrows);
		c.DXW.support_range(0, 0, H - 1, rowstep, 0);
		c.DXW.support_range(1, 1, H, 1, H);
		sendonly(c.DXW);
		if (dxa) {
			range(c.DXA, 0, 1, 1, 0);
			sendonly(c.DXA);
		}
		c.MBS.init_pattern(16);
		for (int id : { ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ, ZELO_IDPROP_IMAGEDETECTORPIXELNUMVERT }) {
			zelo_property *q = p(id);
			q->set_attribute(0x10000);
			q->support_range(0, 100000, 1);
			q->set_value(id == ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ ? W : H);
		}
		clear();
	}
	int mask(std::vector<unsigned char> data) { return view->setdata_maskregion(data.data(), (int)data.size()); }
	// The mask with the pixels of rows `top`..`top`+3, columns 0..3 set.
	static std::vector<unsigned char> block_at(int top)
	{
		std::vector<unsigned char> m((size_t)W * H, 0);
		for (int y = top; y < top + 4 && y < H; y++)
			memset(&m[(size_t)y * W], 1, 4);
		return m;
	}
	int saved_bytes()
	{
		int bytes = 0;
		return view->get_regionmask(bytes) != nullptr ? bytes : 0;
	}
};

const std::vector<unsigned char> zeros((size_t)W * H, 0);

TEST(tavomaskregion, masks_go_out_as_bands_that_differ)
{
	struct row {
		const char *name;
		bool dxa;
		std::vector<std::vector<unsigned char>> masks;	// sent one after another; texts of the last
		std::vector<std::string> sent;
	} rows[] = {
		{ "a first all-zero mask", true, { zeros }, { "DXA 0", "DXC" } },
		{ "the saved mask again", true, { maskcamera::block_at(4), maskcamera::block_at(4) }, { "DXC" } },
		{ "one changed band", true, { maskcamera::block_at(4) }, { "DXA 0", "DXC", "DXS 8", "DXW 4,4" } },
		{ "without a saved mask", false, { maskcamera::block_at(4) }, { "DXC", "DXS 8", "DXW 4,4" } },
		// DXC clears the camera's block mask: a band back to zero needs
		// only its rows written with the cleared mask.
		{ "back to zero", true, { maskcamera::block_at(0), zeros }, { "DXC", "DXW 0,4" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		maskcamera c(r.dxa);
		ASSERT_TRUE(c.owner);
		for (size_t i = 0; i < r.masks.size(); i++) {
			c.clear();
			EXPECT_EQ(c.mask(r.masks[i]), 1);
		}
		EXPECT_EQ(c.texts(), r.sent);
		EXPECT_EQ(c.saved_bytes(), W * H);
	}
}

// A mask whose size is not the detector's, a row step of 0, or bands
// taller than the row step would be read past its end: refused before the
// camera hears anything, and no saved mask is made.
TEST(tavomaskregion, masks_the_bands_cannot_cover_are_refused_before_any_send)
{
	struct row {
		const char *name;
		int bandrows, rowstep;
		size_t bytes;
	} rows[] = {
		{ "shorter than the detector", 4, 4, (size_t)W * H - 1 },
		{ "longer than the detector", 4, 4, (size_t)W * H + W },
		{ "no row step", 4, 0, (size_t)W * H },
		{ "bands past the row step", 8, 4, (size_t)W * H },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		maskcamera c(true, r.bandrows, r.rowstep);
		ASSERT_TRUE(c.owner);
		std::vector<unsigned char> data(r.bytes, 1);
		EXPECT_EQ(c.mask(data), ZELOERR_INVALIDPARAM);
		EXPECT_TRUE(c.texts().empty());
		EXPECT_EQ(c.saved_bytes(), 0);
	}
}

TEST(tavomaskregion, region_steps_are_the_block_cells)
{
	maskcamera with;
	ASSERT_TRUE(with.owner);
	int h = 0, v = 0;
	EXPECT_EQ(with.view->getvalue_capability_region_step(h, v), 1);
	EXPECT_EQ(h, 4);
	EXPECT_EQ(v, 4);

	readoutcamera without;
	ASSERT_TRUE(without.owner);
	h = v = -1;
	EXPECT_EQ(without.view->getvalue_capability_region_step(h, v), 0);
	EXPECT_EQ(h, 0);
	EXPECT_EQ(v, 0);
}

TEST(tavomaskregion, multi_line_pattern)
{
	struct row {
		const char *name;
		std::vector<std::pair<int, int>> regions;
		const char *refused;	// a text the camera refuses (null: none)
		int result;		// -1: a negative code
		std::vector<std::string> sent;
		bool pending;		// MBS still pending afterwards
	} rows[] = {
		{ "no regions", {}, nullptr, 1, { "MBS 0,16D" }, false },
		{ "one region", { { 2, 3 } }, nullptr, 1, { "MBS 0,2D2S1R11D" }, false },
		{ "overlapping regions", { { 10, 5 }, { 12, 4 } }, nullptr, ZELOERR_INVALIDVALUE, {}, false },
		{ "refused: the saved pattern again", { { 2, 3 } }, "MBS 0,2D2S1R11D", -1, {}, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		maskcamera c;
		ASSERT_TRUE(c.owner);
		c.writable(ZELO_IDPROP_NUMBEROFMULTILINE, { 0, 1, 2 }, (double)r.regions.size());
		for (size_t i = 0; i < r.regions.size(); i++) {
			c.view->array_property(MULTILINE_VPOS, (int)i)->set_value(r.regions[i].first);
			c.view->array_property(MULTILINE_VSIZE, (int)i)->set_value(r.regions[i].second);
		}
		c.t().MBS.set_stackflag(1);
		if (r.refused != nullptr)
			c.sim().add_script(r.refused, "E1|E1|E1|E1|E1|E1");
		const int result = c.view->set_multiline_region();
		EXPECT_FALSE(c.t().MBS.is_pending());
		if (r.result == -1) {
			EXPECT_LT(result, 0);
			// Refused on every try, then the camera's own pattern again.
			std::vector<std::string> texts = c.texts();
			ASSERT_FALSE(texts.empty());
			EXPECT_EQ(texts.back(), "MBS 0,16D");
			for (size_t i = 0; i + 1 < texts.size(); i++)
				EXPECT_EQ(texts[i], r.refused);
			EXPECT_EQ(std::string(c.t().MBS.get_workingpattern(), 16), std::string(16, 'D'));
		} else {
			EXPECT_EQ(result, r.result);
			EXPECT_EQ(c.texts(), r.sent);
		}
	}
}

} // namespace

namespace {

// The readout-area setter only marks the pattern; the flush before
// capture builds and sends it.
TEST(tavomaskregion, multi_line_writes_wait_for_the_flush)
{
	maskcamera c;
	ASSERT_TRUE(c.owner);
	c.t().sensorkind = 4;
	c.writable(ZELO_IDPROP_NUMBEROFMULTILINE, { 0, 1, 2 }, 0);
	zelo_property *top = c.view->array_property(MULTILINE_VPOS, 0);
	zelo_property *lines = c.view->array_property(MULTILINE_VSIZE, 0);
	for (zelo_property *q : { top, lines }) {
		q->set_attribute(0x30000);
		q->support_range(0, 16, 1);
	}
	EXPECT_EQ(c.write(ZELO_IDPROP_NUMBEROFMULTILINE, 1), 1);
	EXPECT_EQ(c.t().multiline_regions, 1);
	top->set_value(4);
	EXPECT_EQ(c.view->set_propertyvalue_readoutarea(lines, 0, 2), 1);
	EXPECT_TRUE(c.t().MBS.is_pending());
	EXPECT_TRUE(c.texts().empty());
	EXPECT_EQ(c.view->flush_tavocmd(), 1);
	EXPECT_EQ(c.texts(), std::vector<std::string>{ "MBS 0,4D1S1R10D" });
	EXPECT_FALSE(c.t().MBS.is_pending());
}

} // namespace
