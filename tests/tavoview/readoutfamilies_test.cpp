// The readout-area writes of the camera families with a path of their
// own: independent binning by SHB/SVB, two fixed binnings by letters, and
// the two-view cameras' per-view windows and shifted-ROI directions.
#include "readoutcamera.h"

#include <algorithm>

using tavotest::readoutcamera;

namespace {

enum { OFF = 1, ON = 2, FORWARD = 1, BACKWARD = 2 };

TEST(tavoreadoutfamilies, two_fixed_binnings_by_letters)
{
	struct row {
		double binning;
		int result;
		std::vector<std::string> sent;
		double after;
	} rows[] = {
		{ 4, 1, { "SMD A", "NMD N" }, 4 },
		{ 2, ZELOERR_INVALIDPARAM, {}, 1 },	// neither of the two: the old value stays
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.binning);
		readoutcamera c;
		ASSERT_TRUE(c.owner);
		c.t().sensorkind = 20;
		c.t().NMD.support("NSF");
		EXPECT_EQ(c.write(ZELO_IDPROP_BINNING, r.binning), r.result);
		EXPECT_EQ(c.texts(), r.sent);
		EXPECT_EQ(c.p(ZELO_IDPROP_BINNING)->get_value(0), r.after);
	}
}

TEST(tavoreadoutfamilies, independent_binning_sends_the_default_window_then_shb_svb)
{
	readoutcamera c;
	ASSERT_TRUE(c.owner);
	c.t().sensorkind = 10;
	c.t().horzrule = c.t().vertrule = 2;
	c.t().SHB.set_value(1);
	c.t().SVB.set_value(2);
	c.p(ZELO_IDPROP_BINNINGHORZ)->set_value(2);
	c.p(ZELO_IDPROP_BINNINGVERT)->set_value(1);
	c.p(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(512);	// off the sub-array the window is the default one
	c.t().SHW.set_value(512);
	EXPECT_EQ(c.write(ZELO_IDPROP_BINNINGINDEPENDENT, ON), 1);
	EXPECT_EQ(c.texts(), (std::vector<std::string>{ "SHB 2", "SVB 1" }));
	ASSERT_TRUE(c.t().SMD.is_pending());
	EXPECT_EQ(c.t().SMD.get_stackvalue(), 'B');
	EXPECT_TRUE(c.t().SHW.is_pending());
	EXPECT_EQ(c.t().SHW.get_stackvalue(), c.t().sensorwidth);

	// A binning write goes straight to its command.
	c.clear();
	EXPECT_EQ(c.write(ZELO_IDPROP_BINNINGHORZ, 4), 1);
	EXPECT_EQ(c.texts(), std::vector<std::string>{ "SHB 4" });
}

// The two-view camera (K30910-22C "2.78": AMD 'W', SDV, SRD) showing two views.
struct twoview : readoutcamera
{
	explicit twoview(int type) : readoutcamera("K30910-22C", "2.78", "K30910-22C-278")
	{
		if (owner == nullptr)
			return;
		t().sensorkind = type;
		t().splitviewflags |= SPLITVIEWFLAGS_NORMAL_AS_SPLIT;
		view->on_init_multiprop();
		for (int id : { ZELO_IDPROP_SUBARRAYVPOS, ZELO_IDPROP_SUBARRAYVSIZE, ZELO_IDPROP_SHIFTROIVDIRECTION }) {
			for (int copy = 1; copy < view->count_viewcopies(id); copy++) {
				zelo_property *q = view->get_viewcopy(id, copy);
				q->set_attribute(0x30000);
				if (id == ZELO_IDPROP_SHIFTROIVDIRECTION) {
					const int both[] = { FORWARD, BACKWARD };
					q->support_modearray(both, 2);
					q->set_value(FORWARD);
				} else {
					q->support_range(0, 1024, 1);
					q->set_value(id == ZELO_IDPROP_SUBARRAYVSIZE ? 500 : 0);
				}
			}
		}
		writable(ZELO_IDPROP_SHIFTROIVDIRECTION, { FORWARD, BACKWARD }, FORWARD);
		writable(ZELO_IDPROP_NUMBEROFMULTILINE, { 0, 1, 2 }, 0);
		t().SRD.support("FBDC");
		t().SRD.set_value('F');
		clear();
	}
	zelo_property *copy(int id, int c) { return view->get_viewcopy(id, c); }
};

TEST(tavoreadoutfamilies, shifted_roi_direction_per_view)
{
	twoview c(32);
	ASSERT_TRUE(c.owner);
	ASSERT_EQ(c.view->count_viewcopies(ZELO_IDPROP_SHIFTROIVDIRECTION), 4);
	EXPECT_EQ(c.write(ZELO_IDPROP_SHIFTROIVDIRECTION, BACKWARD, 2), 1);
	EXPECT_EQ(c.texts(), std::vector<std::string>{ "SRD C" });
	zelo_property *all = c.copy(ZELO_IDPROP_SHIFTROIVDIRECTION, 1);
	EXPECT_EQ(all->get_value(0), FORWARD);
	EXPECT_TRUE(all->is_multiprop_viewindependent());
	EXPECT_EQ(c.copy(ZELO_IDPROP_SHIFTROIVDIRECTION, 3)->get_value(0), BACKWARD);

	// Refused: every copy gets its old value back.
	c.sim().add_script("SRD B", "E1|E1|E1|E1|E1|E1");
	EXPECT_LT(c.write(ZELO_IDPROP_SHIFTROIVDIRECTION, BACKWARD, 0), 0);
	for (int copy = 1; copy <= 3; copy++)
		EXPECT_EQ(c.copy(ZELO_IDPROP_SHIFTROIVDIRECTION, copy)->get_value(0), copy == 3 ? BACKWARD : FORWARD);
}

TEST(tavoreadoutfamilies, two_view_window_past_the_maximum)
{
	struct row {
		int mode;
		int result;
		double after;
	} rows[] = {
		{ ON, ZELOERR_INVALIDSUBARRAY, 0 },	// refused, the old VPOS back
		{ OFF, 1, 600 },			// accepted silently
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.mode);
		twoview c(33);
		ASSERT_TRUE(c.owner);
		ASSERT_EQ(c.view->count_viewcopies(ZELO_IDPROP_SUBARRAYVPOS), 4);
		c.p(ZELO_IDPROP_SUBARRAYMODE)->set_value(r.mode);
		// View 1's window 600 + 500 ends past the size maximum 1024.
		EXPECT_EQ(c.write(ZELO_IDPROP_SUBARRAYVPOS, 600, 1), r.result);
		EXPECT_EQ(c.copy(ZELO_IDPROP_SUBARRAYVPOS, 2)->get_value(0), r.after);
		EXPECT_TRUE(c.texts().empty());
	}
}

TEST(tavoreadoutfamilies, two_view_cameras_refuse_what_they_cannot_take)
{
	twoview c(32);
	ASSERT_TRUE(c.owner);
	EXPECT_EQ(c.write(ZELO_IDPROP_NUMBEROFMULTILINE, 2), ZELOERR_UNREACH);
	EXPECT_EQ(c.p(ZELO_IDPROP_NUMBEROFMULTILINE)->get_value(0), 0);
	EXPECT_EQ(c.write(ZELO_IDPROP_BINNINGHORZ, 2), ZELOERR_UNREACH);
	EXPECT_EQ(c.p(ZELO_IDPROP_BINNINGHORZ)->get_value(0), 1);
	EXPECT_TRUE(c.texts().empty());
}

} // namespace

namespace {

// One view of the vertically split camera: the window goes out as the two
// halves' windows around the centre line, then the split letter.
TEST(tavoreadoutfamilies, one_view_window_splits_around_the_centre)
{
	readoutcamera c("K30910-22C", "2.78", "K30910-22C-278");
	ASSERT_TRUE(c.owner);
	c.t().sensorkind = 32;
	c.t().AMD.set_value('N');
	const int half = c.t().sensorheight / 2;
	c.p(ZELO_IDPROP_SUBARRAYVPOS)->set_value(half + 76);	// entirely below the centre
	c.p(ZELO_IDPROP_SUBARRAYVSIZE)->set_value(200);
	c.clear();
	EXPECT_EQ(c.write(ZELO_IDPROP_SUBARRAYMODE, ON), 1);
	const std::string sdv = "SDV " + std::to_string(half - 276) + ",76,200";
	EXPECT_EQ(c.texts(), (std::vector<std::string>{ sdv, "SMD W" }));
	EXPECT_EQ(c.view->marked(0) & 0x30404u, 0x30404u);

	// Off again: the plain letter.
	c.clear();
	EXPECT_EQ(c.write(ZELO_IDPROP_SUBARRAYMODE, OFF), 1);
	EXPECT_EQ(c.texts(), std::vector<std::string>{ "SMD N" });
}

} // namespace

namespace {

// Under *full-area-is-no-sub-array* a two-view camera's window that covers
// the sensor leaves split mode; a smaller one enters it.
TEST(tavoreadoutfamilies, a_full_window_leaves_split_mode)
{
	struct row {
		const char *name;
		char smd;		// SMD before the write
		bool full;		// the written window is the full one
		const char *letter;	// the SMD text sent
	} rows[] = {
		{ "full while split", 'W', true, "SMD N" },
		{ "smaller while plain", 'N', false, "SMD W" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		readoutcamera c("K30910-22C", "2.78", "K30910-22C-278");
		ASSERT_TRUE(c.owner);
		c.t().sensorkind = 32;
		c.t().set_full_area_is_no_subarray(1);
		c.t().AMD.set_value('N');
		c.t().SMD.set_value(r.smd);
		c.p(ZELO_IDPROP_SUBARRAYMODE)->set_value(ON);
		const int height = c.t().sensorheight;
		c.p(ZELO_IDPROP_SUBARRAYVSIZE)->set_value(r.full ? 200 : height);
		c.clear();
		EXPECT_EQ(c.write(ZELO_IDPROP_SUBARRAYVSIZE, r.full ? height : 200), 1);
		const std::vector<std::string> sent = c.texts();
		EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string(r.letter)), 1) << testing::PrintToString(sent);
	}
}

} // namespace

namespace {

// Whatever family path a sub-array switch takes, the window it switched on
// is the one that counts for the frame (its properties effective), and
// switched off again it is not.
TEST(tavoreadoutfamilies, the_window_switched_on_counts_for_the_frame)
{
	struct row {
		const char *name;
		int type;
	} rows[] = {
		{ "no readout area in the camera", 1 },
		{ "independent binning", 10 },
		{ "independent binning with superpixel", 11 },
		{ "two fixed binnings", 20 },
		{ "vertically split views", 32 },
		{ "split both ways", 33 },
		{ "the general scheme", 4 },
		{ "the general scheme resetting the window", 15 },
	};
	const int window[] = { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVPOS,
			       ZELO_IDPROP_SUBARRAYVSIZE };
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		readoutcamera c("K30910-22C", "2.78", "K30910-22C-278");
		ASSERT_TRUE(c.owner);
		c.t().sensorkind = r.type;
		c.t().AMD.set_value('N');
		c.view->opened();
		c.p(ZELO_IDPROP_SUBARRAYHPOS)->set_value(128);
		c.p(ZELO_IDPROP_SUBARRAYHSIZE)->set_value(512);
		c.p(ZELO_IDPROP_SUBARRAYVPOS)->set_value(100);
		c.p(ZELO_IDPROP_SUBARRAYVSIZE)->set_value(200);
		for (int mode : { ON, OFF, ON }) {
			SCOPED_TRACE(mode == ON ? "on" : "off");
			ASSERT_EQ(c.write(ZELO_IDPROP_SUBARRAYMODE, mode), 1);
			for (int id : window)
				EXPECT_EQ((c.p(id)->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0, mode == ON)
					<< std::hex << id;
		}
	}
}

} // namespace
