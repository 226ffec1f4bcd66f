// The image information of the TAVO view over the fake camera (2048 x
// 2048, 16 bits): image and frame bytes with and without a footer, the
// device-buffer byte rule, the primary attach buffer's layout, and the
// writes the group refuses.
#include "tavoview.h"

#include "property.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

// The fake camera's view with a footer and a primary attach buffer the
// test chooses.
class infoview : public viewtavo
{
public:
	int footer = 0;
	int attach = 0;
	int get_append_footerinfo(int &bytes, int &offset) override
	{
		bytes = footer;
		offset = 0;
		return footer > 0;
	}
	int is_support_primaryattachbuffer() override { return attach; }
	int is_support_localprimarybuffer() override { return 0; }
};

struct fakecamera : camera
{
	infoview *view = nullptr;
	std::unique_ptr<viewtavo> owner;
	fakecamera() : camera("", "camera.type 10\nframe.width 2048\nframe.height 2048\nframe.streamtype 16\n", 268435456)
	{
		VIEWSTRINGINFO info = {};
		snprintf(info.model, sizeof(info.model), "FakeCamera");
		snprintf(info.version, sizeof(info.version), "0.00");
		info.cameramodel = 139;
		view = new infoview;
		owner = make(info, nullptr, view);
		EXPECT_TRUE(owner != nullptr);
	}
	double value(int id)
	{
		zelo_property *p = view->get_work_property(id);
		return p != nullptr ? p->get_value(0) : -1;
	}
	void refresh() { view->update_properties_imageinformation(view->get_tavocmd(), 1, 1); }
};

TEST(tavoimageinfo, sizes_and_bytes_of_the_fake_camera)
{
	struct row {
		int footer, attach;
		double framebytes, bufferframebytes;
	} rows[] = {
		{ 0, 0, 8388608, 8388608 },
		{ 1024, 0, 8389632, 8389632 },
		{ 0, 1, 8388608, 8388608 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.footer + r.attach);
		fakecamera c;
		ASSERT_TRUE(c.owner);
		c.view->footer = r.footer;
		c.view->attach = r.attach;
		c.refresh();
		EXPECT_EQ(c.value(ZELO_IDPROP_IMAGEWIDTH), 2048);
		EXPECT_EQ(c.value(ZELO_IDPROP_IMAGEHEIGHT), 2048);
		EXPECT_EQ(c.value(ZELO_IDPROP_IMAGEROWBYTES), 4096);
		EXPECT_EQ(c.value(ZELO_IDPROP_FRAMEFRAMEBYTES), 8388608);
		EXPECT_EQ(c.value(ZELO_IDPROP_IMAGEFRAMEBYTES), r.framebytes);
		EXPECT_EQ(c.value(ZELO_IDPROP_BUFFERROWBYTES), 4096);
		EXPECT_EQ(c.value(ZELO_IDPROP_BUFFERFRAMEBYTES), r.bufferframebytes);
		EXPECT_EQ(c.value(ZELO_IDPROP_BUFFERTOPOFFSETBYTES), 0);
	}
}

TEST(tavoimageinfo, device_buffer_bytes)
{
	struct row {
		int32_t word;
		long long n, bytes;
	} rows[] = {
		{ 16, 2048, 4096 },
		{ 0xD000 | 10, 2048, 3272 },	// five pixels in eight bytes
		{ 0x7000 | 0x200 | 12, 2048, 3072 },
		{ 0x8208, 7, 21 },		// one byte a component
		{ 0x8000 | 8, 4, 12 },		// three components
		{ 0x100 | 10, 5, 5 },
		{ 0x300 | 12, 5, 10 },
		{ 0x800000 | 0x3000 | 12, 4, 6 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.word);
		EXPECT_EQ(viewtavo::device_bytes_for_pixels(r.word, r.n), r.bytes);
	}
}

TEST(tavoimageinfo, the_primary_buffer_starts_at_the_copy)
{
	fakecamera c;
	ASSERT_TRUE(c.owner);
	c.view->attach = 1;
	streamtype st(16);
	GRABAREA grab{}, copy{};
	grab.width = grab.height = 2048;
	copy.left = 16;
	copy.top = 4;
	copy.width = copy.height = 1024;
	ASSERT_EQ(c.view->set_dimension_param(st, grab, copy, 0), 1);
	EXPECT_EQ(c.view->get_buffer_topoffset(), 4 * 4096 + 32);
}

TEST(tavoimageinfo, only_the_pixel_type_is_written)
{
	fakecamera c;
	ASSERT_TRUE(c.owner);
	c.refresh();
	zelo_property *width = c.view->get_work_property(ZELO_IDPROP_IMAGEWIDTH);
	ASSERT_NE(width, nullptr);
	EXPECT_EQ(c.view->set_propertyvalue_imageinformation(width, 2048), ZELOERR_NOTWRITABLE);
	zelo_property *bits = c.view->get_work_property(ZELO_IDPROP_BITPERCHANNEL);
	ASSERT_NE(bits, nullptr);
	EXPECT_EQ(c.value(ZELO_IDPROP_BITPERCHANNEL), 16);
	EXPECT_EQ(c.view->inquire_propertyvalue_imageinformation(width), ZELOERR_NOTIMPLEMENT);
}

// A two-view camera's view with the one-camera multi-view mode and a
// footer the test chooses.
class twoview : public viewtavo
{
public:
	int multiview = 0;
	int footer = 0;
	int is_onecamera_multiview_mode() override { return multiview; }
	int get_append_footerinfo(int &bytes, int &offset) override
	{
		bytes = footer;
		offset = 0;
		return footer > 0;
	}
	void opening(int on) { m_opening = on; }
};

TEST(tavoimageinfo, two_views_keep_their_sizes_per_view)
{
	struct row {
		int multiview;
		int footer;
	} rows[] = { { 1, 0 }, { 1, 64 }, { 0, 64 } };
	for (const row &r : rows) {
		SCOPED_TRACE(r.multiview * 100 + r.footer);
		camera c("K30910-22C-278");
		c.grabber->area_identity = true;
		auto *view = new twoview;
		std::unique_ptr<viewtavo> owner = c.make("K30910-22C", "2.78", 0, nullptr, view);
		ASSERT_TRUE(owner);
		view->on_init_multiprop();
		ASSERT_EQ(view->count_viewcopies(ZELO_IDPROP_IMAGEFRAMEBYTES), 4);
		view->multiview = r.multiview;
		view->footer = r.footer;
		view->opening(1);
		view->update_properties_imageinformation(view->get_tavocmd(), 1, 1);
		view->opening(0);
		auto copy = [&](int id, int n) { return view->get_viewcopy(id, n)->get_value(0); };
		const double I = view->get_work_property(ZELO_IDPROP_FRAMEFRAMEBYTES)->get_value(0);
		ASSERT_GT(I, 0);
		const double shown = view->get_work_property(ZELO_IDPROP_IMAGEFRAMEBYTES)->get_value(0);
		if (r.multiview) {
			EXPECT_EQ(copy(ZELO_IDPROP_IMAGEFRAMEBYTES, 1), 2 * I + r.footer);
			EXPECT_EQ(copy(ZELO_IDPROP_IMAGEFRAMEBYTES, 2), I);
			EXPECT_EQ(copy(ZELO_IDPROP_IMAGEFRAMEBYTES, 3), I);
			// View 2 starts behind view 1.
			EXPECT_EQ(copy(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 3), I);
			// Each view's buffer frame holds its footer.
			EXPECT_EQ(copy(ZELO_IDPROP_BUFFERFRAMEBYTES, 1), 2 * (I + r.footer));
			EXPECT_EQ(copy(ZELO_IDPROP_BUFFERFRAMEBYTES, 2), I + r.footer);
			EXPECT_EQ(shown, 2 * I + r.footer);
		} else {
			EXPECT_EQ(copy(ZELO_IDPROP_IMAGEFRAMEBYTES, 0), I + r.footer);
			EXPECT_EQ(shown, I + r.footer);
		}
	}
}

} // namespace
