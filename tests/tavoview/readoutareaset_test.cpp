// The TAVO view's readout-area setter over the simulated camera: what a
// binning or window write sends at once or leaves for the flush, by the
// scan-mode type, and what it refuses or restores.
#include "readoutcamera.h"

using tavotest::readoutcamera;

namespace {

enum { OFF = 1, ON = 2 };

struct pending {
	char smd;	// the letter SMD holds pending (0: none)
	int hln_min;	// HLN's least count and default after the write (0: not checked)
};

pending pending_of(readoutcamera &c)
{
	pending out{ 0, 0 };
	if (c.t().SMD.is_pending())
		out.smd = c.t().SMD.get_stackvalue();
	int32_t min = 0, max = 0, step = 0;
	c.t().HLN.get_support_range(min, max, step);
	out.hln_min = min;
	return out;
}

TEST(tavoreadoutset, binning_by_scan_mode_type)
{
	struct row {
		const char *name;
		int type;
		std::function<void(readoutcamera &)> setup;
		int id;
		double value;
		int result;
		std::vector<std::string> sent;
		char smd;		// pending SMD letter (0: none)
		int hln;		// HLN's least count, also its default (0: unchanged 100)
		double after;		// the property afterwards
	} rows[] = {
		{ "busy", 3, [](readoutcamera &c) { c.view->busy = 1; }, ZELO_IDPROP_BINNING, 2, ZELOERR_BUSY, {}, 0, 0, 1 },
		{ "ready", 3, [](readoutcamera &c) { c.grab->ready = 1; }, ZELO_IDPROP_BINNING, 2, ZELOERR_NOTSTABLE, {}, 0,
		  0, 1 },
		{ "type 1 keeps no area in the camera", 1, nullptr, ZELO_IDPROP_BINNING, 4, 1, {}, 0, 0, 4 },
		{ "type 2: letters only", 2, nullptr, ZELO_IDPROP_BINNING, 2, 1, {}, 'S', 0, 2 },
		{ "type 5 off the sub-array: all at once", 5, nullptr, ZELO_IDPROP_BINNING, 4, 1, { "SPX 4", "SMD S" }, 0,
		  0, 4 },
		{ "type 5 on the sub-array", 5, [](readoutcamera &c) { c.p(ZELO_IDPROP_SUBARRAYMODE)->set_value(ON); },
		  ZELO_IDPROP_BINNING, 2, 1, { "SPX 2", "SMD A" }, 0, 0, 2 },
		{ "type 3: superpixel now, letter later", 3, nullptr, ZELO_IDPROP_BINNING, 4, 1, { "SPX 4" }, 'S', 0, 4 },
		{ "type 27, 12 bits on 4096 columns", 27,
		  [](readoutcamera &c) {
			  c.p(ZELO_IDPROP_BINNING)->set_value(2);
			  c.t().SMD.set_value('S');
			  c.t().ADS.set_value(12);
			  c.t().CAI_H.set_value(4096);
		  },
		  ZELO_IDPROP_BINNING, 1, 1, {}, 'N', 320, 1 },
		{ "type 27, other width", 27,
		  [](readoutcamera &c) {
			  c.p(ZELO_IDPROP_BINNING)->set_value(2);
			  c.t().SMD.set_value('S');
			  c.t().ADS.set_value(12);
			  c.t().CAI_H.set_value(2048);
		  },
		  ZELO_IDPROP_BINNING, 1, 1, {}, 'N', 160, 1 },
		{ "type 28 vertical only: 1x4", 28, [](readoutcamera &c) { c.t().vertbinning_only = 1; },
		  ZELO_IDPROP_BINNING, 104, 1, {}, 'B', 690, 104 },
		{ "type 28 vertical only: 2", 28, [](readoutcamera &c) { c.t().vertbinning_only = 1; },
		  ZELO_IDPROP_BINNING, 2, 1, {}, 'N', 630, 2 },
		{ "type 14: superpixel alone", 14, nullptr, ZELO_IDPROP_BINNING, 8, 1, { "SPX 8" }, 0, 0, 8 },
		{ "type 8: nothing", 8, nullptr, ZELO_IDPROP_BINNING, 2, 1, {}, 0, 0, 2 },
		{ "type 4 on the sub-array, S before A", 4,
		  [](readoutcamera &c) {
			  c.p(ZELO_IDPROP_SUBARRAYMODE)->set_value(ON);
			  c.t().smd_s_before_a = 1;
		  },
		  ZELO_IDPROP_BINNING, 2, 1, { "SPX 2", "SMD S" }, 'A', 0, 2 },
		// A camera without the superpixel and sensor-mode commands (the
		// fake camera's type 41) is told nothing of them: the sub-array
		// goes on, where the superpixel 1 it has not was refused.
		{ "type 41 without SPX and SMD: the sub-array on", 41,
		  [](readoutcamera &c) {
			  c.t().SPX.set_support(0);
			  c.t().SMD.set_support(0);
		  },
		  ZELO_IDPROP_SUBARRAYMODE, ON, 1, {}, 0, 0, ON },
		{ "type 41 without SPX: the sub-array on, the letter later", 41,
		  [](readoutcamera &c) { c.t().SPX.set_support(0); }, ZELO_IDPROP_SUBARRAYMODE, ON, 1, {}, 'A', 0, ON },
		{ "type 41 with SPX: the sub-array on", 41, [](readoutcamera &c) { c.t().SPX.set_value(2); },
		  ZELO_IDPROP_SUBARRAYMODE, ON, 1, { "SPX 1" }, 'A', 0, ON },
		{ "a refused superpixel restores the binning", 3,
		  [](readoutcamera &c) { c.sim().add_script("SPX 4", "E1|E1|E1|E1|E1|E1"); }, ZELO_IDPROP_BINNING, 4, -1,
		  { "SPX 4" }, 0, 0, 1 },
		{ "digital binning off the window", 4,
		  [](readoutcamera &c) {
			  c.p(ZELO_IDPROP_SUBARRAYMODE)->set_value(ON);
			  c.p(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(1000);
		  },
		  ZELO_IDPROP_DIGITALBINNINGHORZ, 3, ZELOERR_INVALIDSUBARRAY, {}, 0, 0, 1 },
		{ "a window past the sensor", 4,
		  [](readoutcamera &c) {
			  c.p(ZELO_IDPROP_SUBARRAYMODE)->set_value(ON);
			  c.p(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(c.t().sensorwidth - 100);
		  },
		  ZELO_IDPROP_SUBARRAYHPOS, 200, ZELOERR_INVALIDSUBARRAY, {}, 0, 0, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		readoutcamera c;
		ASSERT_TRUE(c.owner);
		c.t().sensorkind = r.type;
		if (r.setup)
			r.setup(c);
		c.clear();
		const int result = c.write(r.id, r.value);
		if (r.result == -1)
			EXPECT_LT(result, 0);
		else
			EXPECT_EQ(result, r.result);
		if (r.result == -1) {
			// Refused on every try: the one text again and again.
			EXPECT_FALSE(c.texts().empty());
			for (const std::string &text : c.texts())
				EXPECT_EQ(text, r.sent[0]);
		} else {
			EXPECT_EQ(c.texts(), r.sent);
		}
		const pending now = pending_of(c);
		EXPECT_EQ(now.smd, r.smd);
		if (r.hln != 0) {
			EXPECT_EQ(now.hln_min, r.hln);
			EXPECT_EQ(c.t().HLN.get_valuedefault(), r.hln);
		}
		EXPECT_FALSE(c.t().SPX.is_pending());
		EXPECT_EQ(c.p(r.id)->get_value(0), r.after);
	}
}

// Under *full-area-is-no-sub-array* a window over the whole sensor is no
// sub-array: the binning goes to the plain letters, not 'A'.
TEST(tavoreadoutset, a_full_window_counts_as_no_sub_array)
{
	struct row {
		bool flag;
		int hsize;
		char smd;
	} rows[] = {
		{ true, 0, 'N' },	// full width and height
		{ true, 1024, 'A' },	// a narrower window
		{ false, 0, 'A' },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::to_string(r.flag) + " " + std::to_string(r.hsize));
		readoutcamera c;
		ASSERT_TRUE(c.owner);
		c.t().sensorkind = 4;
		c.t().set_full_area_is_no_subarray(r.flag);
		if (r.hsize > 0)
			c.p(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(r.hsize);
		EXPECT_EQ(c.write(ZELO_IDPROP_SUBARRAYMODE, ON), 1);
		ASSERT_TRUE(c.t().SMD.is_pending());
		EXPECT_EQ(c.t().SMD.get_stackvalue(), r.smd);
	}
}

// A window change re-expresses the exposure in the new window's counts,
// unless the camera settings say to keep the commands as they are.
TEST(tavoreadoutset, the_exposure_follows_a_window_change)
{
	for (bool keep : { true, false }) {
		SCOPED_TRACE(keep);
		readoutcamera c;
		ASSERT_TRUE(c.owner);
		c.t().sensorkind = 4;
		c.view->keep_exposure(keep);
		c.t().triggerscheme = 3;	// "AMD" 'I': internal
		c.t().exposuretype_internal = 4;	// frames (FBL) or lines (SHT) by NMD
		c.t().AMD.support("IE");
		c.t().AMD.set_value('I');
		c.timing->fbl = 3;
		c.timing->sht = 0;
		zelo_property *e = c.p(ZELO_IDPROP_EXPOSURETIME);
		e->set_attribute(0x830000);
		e->support_range(0, 10);
		e->set_userset_lastvalue(0.003, 1);
		c.t().NMD.support("NSF");
		c.t().FBL.support_range(0, 1000, 1, 1);
		c.p(ZELO_IDPROP_SUBARRAYMODE)->set_value(ON);
		EXPECT_EQ(c.write(ZELO_IDPROP_SUBARRAYVSIZE, 512), 1);
		const std::vector<std::string> exposure = { "NMD F", "FBL 3" };
		EXPECT_EQ(c.texts(), keep ? exposure : std::vector<std::string>{});
		// The groups the window touches are refreshed.
		EXPECT_EQ(c.view->marked(0) & 0x30404u, 0x30404u);
	}
}

// Model 86 and type 29 carry the vertical binning on SVB; type 29 follows
// it with the line interval's least count.
TEST(tavoreadoutset, vertical_binning_and_the_line_interval)
{
	readoutcamera c;
	ASSERT_TRUE(c.owner);
	c.t().sensorkind = 29;
	c.t().hln_follows_binning = 1;
	// Not independent: nothing sent.
	EXPECT_EQ(c.write(ZELO_IDPROP_BINNINGVERT, 2), 1);
	EXPECT_TRUE(c.texts().empty());
	EXPECT_EQ(c.write(ZELO_IDPROP_BINNINGINDEPENDENT, ON), 1);
	EXPECT_EQ(c.texts(), std::vector<std::string>{ "SVB 2" });
	EXPECT_EQ(c.t().HLN.get_valuedefault(), 1814);
	c.clear();
	EXPECT_EQ(c.write(ZELO_IDPROP_BINNINGVERT, 4), 1);
	EXPECT_EQ(c.texts(), std::vector<std::string>{ "SVB 4" });
	EXPECT_EQ(c.t().HLN.get_valuedefault(), 2410);
}

} // namespace

namespace {

// Type 31 leaves its image processing ('I') for a superpixel binning and
// offers the two bit depths; back at 1x1 only one depth is left.
TEST(tavoreadoutset, image_processing_cameras_leave_it_for_superpixels)
{
	readoutcamera c;
	ASSERT_TRUE(c.owner);
	c.t().sensorkind = 31;
	c.t().IPR.support("IF");
	c.t().IPR.set_value('I');
	c.t().AMD.support("N");
	c.t().AMD.set_value('N');
	c.t().bitsperchannel_list[0] = 12;
	c.t().bitsperchannel_list[1] = 16;
	c.t().bitsperchannel_list[3] = 8;
	EXPECT_EQ(c.write(ZELO_IDPROP_BINNING, 2), 1);
	EXPECT_EQ(c.texts(), (std::vector<std::string>{ "IPR F", "SPX 2" }));
	ASSERT_TRUE(c.t().SMD.is_pending());
	EXPECT_EQ(c.t().SMD.get_stackvalue(), 'S');
	zelo_property *bits = c.p(ZELO_IDPROP_BITPERCHANNEL);
	EXPECT_NE(bits->get_attribute() & ZPROP_ATTR_WRITABLE, 0u);
	EXPECT_TRUE(bits->is_support(12) && bits->is_support(16));
	EXPECT_EQ(c.view->marked(0) & 0x21000u, 0x21000u);

	// 1x1 again: SMD 'N' at once, one depth, read-only.
	c.clear();
	EXPECT_EQ(c.write(ZELO_IDPROP_BINNING, 1), 1);
	EXPECT_EQ(c.texts(), (std::vector<std::string>{ "SPX 1", "SMD N" }));
	EXPECT_EQ(bits->get_attribute() & ZPROP_ATTR_WRITABLE, 0u);
	EXPECT_TRUE(bits->is_support(12));
	EXPECT_FALSE(bits->is_support(16));
}

} // namespace
