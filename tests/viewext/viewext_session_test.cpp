// Recording sessions attached to a view, over a session stand-in, and the
// frame information a view gives them.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "recstandin.h"
#include "testview.h"

namespace {

// Supplies the answers a camera family would give, as plain fields a test can set. The geometry
// table is indexed by view number, and views count from 1, so two views need three rows.
class recview : public testview
{
public:
	int topdummy = 64, direct = 0;
	int views_geometry[3][6] = {};
	int capabilities = 0;

	recview() { enable_properties(); }
	VIEW_DIMENSION &dimension() { return m_dimension; }
	int get_topdummy_datasize(int &bytes) override
	{
		bytes = topdummy;
		return 1;
	}
	int is_necessary_alloc_direct(int) override { return direct; }
	int get_viewgeometry(int view, int32_t g[6]) override
	{
		for (int k = 0; k < 6; k++)
			g[k] = views_geometry[view][k];
		return 1;
	}
	// Counting the calls lets a test see that the refresh happens even when attaching is refused.
	int update_capabilities() override { return ++capabilities; }
};

TEST(sessionTest, AttachNeedsAReadyViewAndStartsTheSession)
{
	recstandin session;
	recview view;
	view.status = ZELOCAP_STATUS_BUSY;
	// Stable is not enough either: of the three states tried, only a ready view lets the session
	// be called. Both refusals must leave it untouched.
	EXPECT_EQ(view.attach_hrec(&session, nullptr, 0), ZELOERR_BUSY);
	view.status = ZELOCAP_STATUS_STABLE;
	EXPECT_EQ(view.attach_hrec(&session, nullptr, 0), ZELOERR_NOTREADY);
	EXPECT_TRUE(session.calls.empty());
	EXPECT_EQ(view.capabilities, 2); // refreshed in every case
	EXPECT_FALSE(view.is_enable_hrec());

	view.status = ZELOCAP_STATUS_READY;
	ASSERT_EQ(view.attach_hrec(&session, nullptr, 0), 1);
	// Order matters here: the controller is handed over before the start.
	EXPECT_EQ(session.calls, (std::vector<std::string>{ "controller", "start" }));
	ASSERT_EQ(session.info.size(), 1u);
	EXPECT_EQ(session.info[0].size, 44);
	EXPECT_EQ(session.topdummy, 64);
	EXPECT_EQ(session.reattach, 0);
	EXPECT_TRUE(view.is_enable_hrec());

	// The argument 1 makes the session start with a top dummy size of 0 in place of the family's
	// 64, as the third argument of attach_hrec does.
	ASSERT_EQ(view.reattach_hrec(1), 1);
	EXPECT_EQ(session.topdummy, 0);
	EXPECT_EQ(session.reattach, 1);

	session.calls.clear();
	EXPECT_EQ(view.release_hrec(1), 1); // kept: not detached
	EXPECT_TRUE(session.calls.empty());
	EXPECT_FALSE(view.is_enable_hrec());
	// Release forgot the session even though it did not detach it, so there is nothing left to
	// start again.
	EXPECT_EQ(view.reattach_hrec(0), ZELOERR_NOTREADY);
}

TEST(sessionTest, ReleaseDetachesOnlyAValidSession)
{
	for (int valid = 0; valid <= 1; valid++) {
		recstandin session;
		recview view;
		view.status = ZELOCAP_STATUS_READY;
		// The start error reaches the caller, but the view still holds the session, so a failed
		// attach has to be followed by a release.
		session.start_result = ZELOERR_INVALIDPARAM;
		EXPECT_EQ(view.attach_hrec(&session, nullptr, 1), ZELOERR_INVALIDPARAM);
		EXPECT_EQ(session.topdummy, 0);
		EXPECT_TRUE(view.is_enable_hrec()); // a failed start keeps the session
		session.valid = valid;
		session.calls.clear();
		view.release_hrec(0);
		// One call is expected for a valid session and none for an invalid one, so the loop
		// variable doubles as the expected count.
		EXPECT_EQ(session.calls.size(), (size_t)valid) << valid;
	}
}

TEST(sessionTest, TopDummyIsLeftOutForBundlesAndForExtractedDataOnReattach)
{
	const int SLOT_EXTRACTIONMODE = 4162, SLOT_FRAMEBUNDLE_MODE = 4187;
	// Bundles leave the top dummy out on either path. Extracted data leaves it out only on a
	// reattach, so the first attach with it still reports 64.
	const struct {
		const char *what;
		int bundle, extraction, reattach, expected;
	} rows[] = {
		{ "attach", 0, 0, 0, 64 },
		{ "attach, bundles", 1, 0, 0, 0 },
		{ "attach, extracted data", 0, 1, 0, 64 },
		{ "reattach", 0, 0, 1, 64 },
		{ "reattach, bundles", 1, 0, 1, 0 },
		{ "reattach, extracted data", 0, 1, 1, 0 },
	};
	for (const auto &w : rows) {
		recstandin session;
		recview view;
		view.status = ZELOCAP_STATUS_READY;
		// Every row first attaches with no modes exposed, because a reattach needs a session to go
		// back to. The modes come afterwards, so only the second call sees them.
		ASSERT_EQ(view.attach_hrec(&session, nullptr, 0), 1);
		if (w.bundle)
			view.expose_modes(SLOT_FRAMEBUNDLE_MODE, { 1, 2 }, 2);
		if (w.extraction)
			view.expose_modes(SLOT_EXTRACTIONMODE, { 1, 2 }, 2);
		ASSERT_EQ(w.reattach ? view.reattach_hrec(0) : view.attach_hrec(&session, nullptr, 0), 1);
		EXPECT_EQ(session.topdummy, w.expected) << w.what;
		EXPECT_EQ(session.reattach, w.reattach) << w.what;
		view.release_hrec(1);
	}
}

TEST(sessionTest, FrameInformation)
{
	const int SLOT_EXTRACTIONMODE = 4162, SLOT_NUMBEROFVIEW = 6686;
	{
		recview view;
		VIEW_DIMENSION &d = view.dimension();
		// The user area starts away from the origin so that the two cases differ: user rows report
		// left 0, while rows in the camera's layout report 16 and 8.
		d.user_area[0] = 16;
		d.user_area[1] = 8;
		d.user_width = 640;
		d.user_height = 480;
		d.user_rowbytes = 1280;
		d.raw_rowbytes = 1536;
		void *p = nullptr;
		int count = 0;
		ASSERT_EQ(view.get_recframeinfo_v100(p, count), 1);
		ZELOREC_FRAMEINFOv100 *info = (ZELOREC_FRAMEINFOv100 *)p;
		ASSERT_EQ(count, 1);
		EXPECT_EQ(info[0].pixeltype, 2);
		EXPECT_EQ(info[0].left, 0);
		EXPECT_EQ(info[0].rowbytes, 1280);
		EXPECT_EQ(info[0].framebytes, 1280 * 480);
		EXPECT_GT(info[0].footerbytes, 0);
		// The information comes back as an array the caller owns, and it must be deleted through
		// its own type.
		delete[] info;

		// Reduced data: rows as the camera sends them.
		view.expose_modes(SLOT_EXTRACTIONMODE, { 1, 2 }, 2);
		ASSERT_EQ(view.get_recframeinfo_v100(p, count), 1);
		info = (ZELOREC_FRAMEINFOv100 *)p;
		EXPECT_EQ(info[0].left, 16);
		EXPECT_EQ(info[0].top, 8);
		EXPECT_EQ(info[0].rowbytes, 1536);
		EXPECT_EQ(info[0].framebytes, 1536 * 480);
		delete[] info;
	}
	{
		// Two views sharing one directly allocated frame.
		recview view;
		view.direct = 1;
		view.expose_range(SLOT_NUMBEROFVIEW, 1, 2, 1, 2);
		VIEW_DIMENSION &d = view.dimension();
		d.raw_rowbytes = 512;
		// The 96 header bytes are taken off before the frame is split: 100000 / 2 = 50000 for each
		// view. The last view gets them back, so the two sizes add up to the whole allocation.
		d.raw_framebytes = 100000 + 96;
		d.head_offset = 96;
		// Each geometry carries its own frame size, 51200 and 48640, which differ from the
		// expected shares. The sizes must therefore come from the shared frame, while top, height
		// and row bytes come from here.
		int g1[6] = { 0, 0, 256, 100, 512, 51200 }, g2[6] = { 0, 100, 256, 95, 512, 48640 };
		memcpy(view.views_geometry[1], g1, sizeof g1);
		memcpy(view.views_geometry[2], g2, sizeof g2);
		void *p = nullptr;
		int count = 0;
		ASSERT_EQ(view.get_recframeinfo_v100(p, count), 1);
		ZELOREC_FRAMEINFOv100 *info = (ZELOREC_FRAMEINFOv100 *)p;
		ASSERT_EQ(count, 2);
		EXPECT_EQ(info[0].framebytes, 50000);
		EXPECT_EQ(info[1].framebytes, 50000 + 96);
		EXPECT_EQ(info[1].top, 100);
		EXPECT_EQ(info[1].height, 95);
		EXPECT_EQ(info[1].rowbytes, 512);
		delete[] info;
	}
}

} // namespace
