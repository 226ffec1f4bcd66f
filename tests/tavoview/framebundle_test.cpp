// The frame bundle group of the TAVO view over the fake camera (2048 x
// 2048, 16 bits: 8,388,608 bytes a camera frame): the counts the
// grabber's buffer limit allows for camera-made and grabber-made bundles,
// the modes the sub-array allows, the clipped pending OBN count, and what
// a write of each property does.
#include "tavoview.h"

#include "property.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

const long long FRAME = 2048LL * 2048 * 2;

class bundleview : public viewtavo
{
public:
	void opening(int on) { m_opening = on; }
};

struct bundlecamera : camera
{
	bundleview *view = nullptr;
	std::unique_ptr<viewtavo> owner;
	// `bufferbytes` is the grabber's buffer limit (word 12 of its kind record).
	bundlecamera(int kind, long long bufferbytes)
		: camera("", "camera.type 10\nframe.width 2048\nframe.height 2048\nframe.streamtype 16\ngrabspec.12 " +
				     std::to_string(bufferbytes) + "\n",
			 268435456)
	{
		VIEWSTRINGINFO info = {};
		snprintf(info.model, sizeof(info.model), "FakeCamera");
		snprintf(info.version, sizeof(info.version), "0.00");
		info.cameramodel = 139;
		view = new bundleview;
		owner = make(info, nullptr, view);
		EXPECT_TRUE(owner != nullptr);
		if (owner)
			view->get_tavocmd().framebundle_scheme = kind;
	}
	zelo_property *p(int id) { return view->get_work_property(id); }
	// The sub-array on (2, over the whole sensor) or off (1).
	void subarray(int mode)
	{
		const struct {
			int id;
			double value;
		} values[] = {
			{ ZELO_IDPROP_SUBARRAYMODE, (double)mode }, { ZELO_IDPROP_SUBARRAYHPOS, 0 },
			{ ZELO_IDPROP_SUBARRAYHSIZE, 2048 },	    { ZELO_IDPROP_SUBARRAYVPOS, 0 },
			{ ZELO_IDPROP_SUBARRAYVSIZE, 2048 },
		};
		for (const auto &v : values) {
			zelo_property *s = p(v.id);
			ASSERT_NE(s, nullptr);
			s->add_attribute((int)(ZPROP_ATTR_READABLE | (mode == 2 ? ZPROP_ATTR_EFFECTIVE : 0u)));
			s->set_value(v.value, 0, 1);
		}
	}
	void refresh(int opening = 0)
	{
		view->opening(opening);
		view->update_properties_framebundle(view->get_tavocmd(), 1, 1);
		view->opening(0);
	}
	std::vector<double> modes()
	{
		std::vector<double> list;
		zelo_property *m = p(ZELO_IDPROP_FRAMEBUNDLEMODE);
		for (double v : { 1.0, 2.0 })
			if (m->is_support(v))
				list.push_back(v);
		return list;
	}
};

TEST(tavoframebundle, grabber_bundles_by_the_buffer_limit)
{
	struct row {
		long long bufferbytes;
		int subarray;
		std::vector<double> modes;
		double min, max, valuedefault;
	} rows[] = {
		{ 3 * FRAME, 2, { 1, 2 }, 2, 3, 2 },
		{ 3 * FRAME, 1, { 1 }, 2, 3, 2 },	// sub-array off: no bundle to choose
		{ FRAME, 2, { 1, 2 }, 1, 1, 1 },	// exactly one frame fits: no bundle of 2
		{ FRAME - 1, 2, { 1 }, 0, 0, 1 },	// not even one: unavailable
		{ 0, 2, { 1 }, 0, 0, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.bufferbytes + r.subarray);
		bundlecamera c(2, r.bufferbytes);
		ASSERT_TRUE(c.owner);
		c.subarray(r.subarray);
		c.refresh(1);
		zelo_property *mode = c.p(ZELO_IDPROP_FRAMEBUNDLEMODE);
		zelo_property *number = c.p(ZELO_IDPROP_FRAMEBUNDLENUMBER);
		EXPECT_EQ(c.modes(), r.modes);
		EXPECT_EQ((mode->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, r.modes.size() == 2);
		EXPECT_EQ(mode->get_value(0), 1);
		EXPECT_EQ(number->get_valuemin(), r.min);
		EXPECT_EQ(number->get_valuemax(), r.max);
		if (r.max > 0) {
			EXPECT_EQ(number->get_value(0), r.valuedefault);
			EXPECT_EQ(c.p(ZELO_IDPROP_FRAMEBUNDLEROWBYTES)->get_value(0), 4096);
			EXPECT_EQ(c.p(ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES)->get_value(0), FRAME);
		} else {
			EXPECT_EQ(c.p(ZELO_IDPROP_FRAMEBUNDLEROWBYTES)->get_valuemax(), 0);
		}
	}
}

TEST(tavoframebundle, camera_bundles_clip_the_users_count_to_the_buffer)
{
	struct row {
		double lastvalue;
		int pending;
	} rows[] = {
		{ 50, 4 },	// above what four frames of buffer take
		{ 3, 3 },
		{ 0, 4 },	// never chosen: the default, clipped
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.lastvalue);
		bundlecamera c(1, 4 * FRAME);
		ASSERT_TRUE(c.owner);
		cmd_long &obn = c.view->get_tavocmd().OBN;
		obn.support_range(1, 100, 1, 10);
		c.subarray(1);
		c.p(ZELO_IDPROP_FRAMEBUNDLENUMBER)->set_userset_lastvalue(r.lastvalue, 1);
		c.refresh();
		zelo_property *number = c.p(ZELO_IDPROP_FRAMEBUNDLENUMBER);
		EXPECT_EQ(number->get_valuemax(), 4);
		EXPECT_EQ(number->get_valuedefault(), 4);
		EXPECT_EQ(number->get_value(0), r.pending);
		EXPECT_TRUE(obn.is_pending());
		EXPECT_EQ(obn.get_stackvalue(), r.pending);
	}
}

TEST(tavoframebundle, writes_by_kind)
{
	// A grabber-made bundle's count stays with the view.
	{
		bundlecamera c(2, 8 * FRAME);
		ASSERT_TRUE(c.owner);
		c.subarray(2);
		c.refresh(1);
		zelo_property *number = c.p(ZELO_IDPROP_FRAMEBUNDLENUMBER);
		EXPECT_EQ(c.view->set_propertyvalue_framebundle(number, 5), 1);
		EXPECT_EQ(number->get_value(0), 5);
		EXPECT_FALSE(c.view->get_tavocmd().OBN.is_pending());
		EXPECT_EQ(c.view->get_updatemask(0) & 0x32000u, 0x32000u);
		EXPECT_EQ(c.view->set_propertyvalue_framebundle(number, 9), ZELOERR_INVALIDPARAM);
		zelo_property *rowbytes = c.p(ZELO_IDPROP_FRAMEBUNDLEROWBYTES);
		EXPECT_EQ(c.view->set_propertyvalue_framebundle(rowbytes, 4096), ZELOERR_NOTWRITABLE);
	}
	// A camera-made bundle's count waits on OBN for the next flush.
	{
		bundlecamera c(1, 8 * FRAME);
		ASSERT_TRUE(c.owner);
		cmd_long &obn = c.view->get_tavocmd().OBN;
		obn.support_range(1, 100, 1, 2);
		c.subarray(1);
		c.refresh();
		zelo_property *number = c.p(ZELO_IDPROP_FRAMEBUNDLENUMBER);
		EXPECT_EQ(c.view->set_propertyvalue_framebundle(number, 6), 1);
		EXPECT_EQ(obn.get_stackvalue(), 6);
	}
	// Without a bundle kind the group stays as the table made it.
	{
		bundlecamera c(0, 8 * FRAME);
		ASSERT_TRUE(c.owner);
		zelo_property *mode = c.p(ZELO_IDPROP_FRAMEBUNDLEMODE);
		const uint32_t before = mode->get_attribute();
		c.refresh();
		EXPECT_EQ(mode->get_attribute(), before);
	}
}

TEST(tavoframebundle, camera_bundle_mode_goes_out_as_omd)
{
	// A camera that bundles its lines (OMD 'L'): the mode is its letter,
	// and the window goes out again behind it; a refused letter leaves
	// the mode and marks the groups to show the camera's again.
	struct row {
		const char *reply;
		double mode;
		bool accepted;
	} rows[] = {
		{ nullptr, 2, true },
		{ "E0", 1, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.mode);
		camera c("K30910-22C");
		auto *view = new bundleview;
		std::unique_ptr<viewtavo> owner = c.make("K30910-22C", "2.99", 0, nullptr, view);
		ASSERT_TRUE(owner);
		TAVO_COMMAND &t = view->get_tavocmd();
		t.framebundle_scheme = 1;
		t.OMD.support("AL");
		zelo_property *mode = view->get_work_property(ZELO_IDPROP_FRAMEBUNDLEMODE);
		const int modes[] = { 1, 2 };
		mode->set_attribute((int)(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
		mode->support_modearray(modes, 2);
		mode->set_value(1, 0, 1);
		c.sim().clear_transcript();
		if (r.reply != nullptr)
			c.sim().add_script("OMD L", r.reply);
		const int result = view->set_propertyvalue_framebundle(mode, 2);
		EXPECT_EQ(result >= 0, r.accepted) << result;
		ASSERT_FALSE(c.sim().texts().empty());
		EXPECT_EQ(c.sim().texts()[0], "OMD L");
		EXPECT_EQ(mode->get_value(0), r.mode);
		EXPECT_EQ(view->get_updatemask(0) & 0x32002u, 0x32002u);
	}
}

TEST(tavoframebundle, no_binning_leaves_no_bundle)
{
	// A camera answering SPX 0 reports a binning of 0: no grab area and
	// so no bundle, where SPX 1 has one.
	for (int spx : { 1, 0 }) {
		SCOPED_TRACE(spx);
		camera c("K4199-95-12HR", "grabspec.12 1073741824\n");
		c.sim().set_baud(9600);
		c.grabber->area_identity = true;
		auto *view = new bundleview;
		std::unique_ptr<viewtavo> owner = c.make("K4199-95-12HR", "1.03.60", 0, nullptr, view);
		ASSERT_TRUE(owner);
		TAVO_COMMAND &t = view->get_tavocmd();
		t.framebundle_scheme = 2;
		t.SPX.set_value(spx);
		view->opening(1);
		view->update_properties_framebundle(t, 1, 1);
		view->opening(0);
		zelo_property *number = view->get_work_property(ZELO_IDPROP_FRAMEBUNDLENUMBER);
		EXPECT_EQ(number->get_valuemax() > 0, spx == 1);
		EXPECT_EQ(view->get_work_property(ZELO_IDPROP_FRAMEBUNDLEMODE)->get_value(0), 1);
	}
}

TEST(tavoframebundle, bundle_mode_sends_the_split_windows_again)
{
	// Two views: each view's top and the common height go out again as
	// the split window, behind the bundle letter.
	camera c("K30910-22C-278");
	auto *view = new bundleview;
	std::unique_ptr<viewtavo> owner = c.make("K30910-22C", "2.78", 0, nullptr, view);
	ASSERT_TRUE(owner);
	view->on_init_multiprop();
	TAVO_COMMAND &t = view->get_tavocmd();
	ASSERT_EQ(view->count_viewcopies(ZELO_IDPROP_SUBARRAYVPOS), 4);
	t.framebundle_scheme = 1;
	t.OMD.support("AL");
	t.vertrule = 12;
	t.horzrule = 1;
	t.split_from_centre = 0;
	for (int i = 0; i < 4; i++)
		t.SDV.support_range(i, 0, 2048, 1, 0);
	zelo_property *mode = view->get_work_property(ZELO_IDPROP_FRAMEBUNDLEMODE);
	const int modes[] = { 1, 2 };
	mode->set_attribute((int)(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
	mode->support_modearray(modes, 2);
	mode->set_value(1, 0, 1);
	const struct {
		int copy;
		double value;
	} window[] = { { 2, 100 }, { 3, 300 } };
	for (const auto &w : window) {
		zelo_property *p = view->get_viewcopy(ZELO_IDPROP_SUBARRAYVPOS, w.copy);
		p->set_attribute((int)(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
		p->support_range(0, 2048, 1);
		p->set_value(w.value, 0, 1);
	}
	zelo_property *height = view->get_viewcopy(ZELO_IDPROP_SUBARRAYVSIZE, 1);
	height->set_attribute((int)(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
	height->support_range(0, 2048, 1);
	height->set_value(200, 0, 1);
	c.sim().clear_transcript();
	EXPECT_GE(view->set_propertyvalue_framebundle(mode, 2), 0);
	EXPECT_EQ(c.sim().texts(), (std::vector<std::string>{ "OMD L", "SDV 100,300,200" }));
}

} // namespace
