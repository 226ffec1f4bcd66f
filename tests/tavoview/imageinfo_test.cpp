// The image information of the TAVO view over the fake camera (2048 x
// 2048, 16 bits): image and frame bytes with and without a footer, the
// device-buffer byte rule, the primary attach buffer's layout, and the
// writes the group refuses.
#include "tavoview.h"

#include "imageprocess.h"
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
	// The data type the view holds (MONO8 1, MONO16 2): a pixel type
	// of it is taken without a change of the camera's output.
	void holds_datatype(int type) { m_datatype = type; }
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

namespace {

TEST(tavoimageinfo, a_pixel_type_on_scan_mode_27_moves_the_least_line_count)
{
	// The least HLN count (and its default) by binning, the camera's
	// line width and the new pixel type; the range's top and step stay,
	// and the exposure and synchronous timing are refreshed with it.
	struct row {
		int scanmode, binning, width, pixeltype;
		int least;	// 0: HLN as it was
	} rows[] = {
		{ 27, 2, 2048, 1, 180 },
		{ 27, 2, 4096, 2, 180 },
		{ 27, 1, 4096, 2, 320 },
		{ 27, 1, 4096, 1, 160 },
		{ 27, 1, 2048, 2, 160 },
		{ 32, 2, 2048, 2, 0 },
	};
	const uint32_t timing = TAVOGROUP_EXPOSURE | TAVOGROUP_SYNCHRONOUSTIMING;
	for (const row &r : rows) {
		SCOPED_TRACE(std::to_string(r.scanmode) + " binning " + std::to_string(r.binning) + " width " +
			     std::to_string(r.width) + " type " + std::to_string(r.pixeltype));
		fakecamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.view->get_tavocmd();
		t.sensorkind = r.scanmode;
		t.HLN.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
		t.HLN.support_range(100, 26600, 2, 100);
		t.CAI_H.set_value(r.width);
		c.view->holds_datatype(r.pixeltype);
		tavotest::offer_modes(*c.view, ZELO_IDPROP_BINNING, r.binning, { 1, 2 });
		zelo_property *type = tavotest::offer_modes(*c.view, ZELO_IDPROP_IMAGEPIXELTYPE, 1, { 1, 2 });
		c.view->clear_groupupdate(0xFFFFFFFF);
		ASSERT_GE(c.view->set_propertyvalue_imageinformation(type, r.pixeltype), 0);
		EXPECT_EQ(type->get_value(0), r.pixeltype);
		int32_t min = 0, max = 0, step = 0;
		ASSERT_TRUE(t.HLN.get_support_range(min, max, step));
		EXPECT_EQ(min, r.least ? r.least : 100);
		EXPECT_EQ(t.HLN.get_valuedefault(), r.least ? r.least : 100);
		EXPECT_EQ(max, 26600);
		EXPECT_EQ(step, 2);
		for (int word : { 0, 1 }) {
			EXPECT_EQ(c.view->get_groupupdate(word) & timing, r.least ? timing : 0u) << word;
			EXPECT_NE(c.view->get_groupupdate(word) & TAVOGROUP_IMAGEINFORMATION, 0u) << word;
		}
	}
}

// The grabber of a K30910-10C-50 keeping the look-up windows it is given.
struct lutgrabber : tavotest::testgrabber
{
	using testgrabber::testgrabber;
	std::vector<std::vector<int32_t>> windows;
	int set_lutparam(GRAB_LUTPARAM &value) override
	{
		windows.push_back({ value.flags, value.lo_in, value.hi_in, value.lo_out, value.hi_out });
		return testgrabber::set_lutparam(value);
	}
};

// The view with the output layout the test gives (-1: the camera's).
class lutview : public viewtavo
{
public:
	int32_t layout = -1;
	int get_cameraoutput_type(streamtype &st, int index) override
	{
		const int r = viewtavo::get_cameraoutput_type(st, index);
		if (layout >= 0)
			st.value = (int32_t)(((uint32_t)st.value & ~STREAMTYPE_KIND) | (uint32_t)layout);
		return r;
	}
	// The view's own look-up table, as its image processing maps pixels.
	const uint16_t *lut() const { return m_imageprocess->get_lut_first(); }
};

TEST(tavoimageinfo, model_97_hands_its_lookup_window_on)
{
	// The K30910-10C-50 (model 97) refreshing its image information gives
	// the grabber and its own image processing one look-up window: with
	// ADS the output's bits mapped onto themselves where the camera packs
	// them (layout 0x3000), else none; without ADS the subtracted image's
	// top (shifted by 3 when SMD is not N at SPX 2), or the camera's floor.
	struct row {
		const char *name;
		bool ads;
		int subtract, bits;
		char smd;
		int spx, offsetlevel;
		uint32_t layout;	// the output's layout with ADS
		std::vector<int32_t> window;
	} rows[] = {
		{ "ADS, packed", true, 1, 12, 'N', 1, 0, 0x3000, { (int32_t)0xC000000F, 0, 4095, 0, 4095 } },
		{ "ADS, plain", true, 1, 12, 'N', 1, 0, 0x0000, { 0, 0, 0, 0, 0 } },
		{ "subtracted at SPX 2", false, 2, 14, 'S', 2, 0, 0, { (int32_t)0x8000000F, 3, 0x3FFF, 0, 0x3FFC } },
		{ "subtracted at SPX 2, 12 bits", false, 2, 12, 'S', 2, 0, 0, { (int32_t)0x8000000F, 3, 0x1002, 0, 0xFFF } },
		{ "subtracted, SMD N", false, 2, 14, 'N', 2, 0, 0, { (int32_t)0x8000000F, 0, 0xFFF, 0, 0xFFF } },
		{ "subtracted, offset kept", false, 2, 14, 'S', 2, 1, 0, { (int32_t)0x8000000F, 0, 0x3FFC, 0, 0x3FFC } },
		{ "floor of SMD N", false, 1, 12, 'N', 2, 0, 0, { (int32_t)0x8000000F, 1, 4095, 1, 4095 } },
		{ "floor at SPX 2", false, 1, 14, 'S', 2, 0, 0, { (int32_t)0x8000000F, 7, 16383, 7, 16383 } },
		{ "floor, offset kept", false, 1, 14, 'S', 2, 1, 0, { (int32_t)0x8000000F, 0, 16376, 7, 16383 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		camera c("K30910-10C-50");
		lutgrabber *grab = new lutgrabber(c.settings.get(), 0, c.tree.etc() + "modules/");
		c.grabber.reset(grab);
		lutview *view = new lutview;
		std::unique_ptr<viewtavo> owner = c.make("K30910-10C-50", "1.10", 0, nullptr, view);
		ASSERT_TRUE(owner);
		TAVO_COMMAND &t = view->get_tavocmd();
		ASSERT_EQ(t.cameramodel, 97);
		if (!r.ads)
			t.ADS.set_support(0);
		t.SMD.set_value(r.smd);
		t.SPX.set_value(r.spx);
		t.lut_offset_level = r.offsetlevel;
		tavotest::offer_modes(*view, ZELO_IDPROP_SUBTRACT, r.subtract, { 1, 2 });
		tavotest::offer_modes(*view, ZELO_IDPROP_BITPERCHANNEL, r.bits, { 12, 14, 16 });
		// Its depth follows the readout mode: the user's last value.
		ASSERT_NE(t.optflags12 & OPTFLAGS12_BITS_BY_READOUTMODE, 0);
		if (r.ads)
			view->layout = (int32_t)r.layout;
		grab->windows.clear();
		view->update_properties_imageinformation(t, 1, 0);
		ASSERT_EQ(grab->windows.size(), 1u);
		EXPECT_EQ(grab->windows[0], r.window);
		if (r.window[0] != 0) {
			// The view maps pixels through the same window.
			const uint16_t *lut = view->lut();
			ASSERT_NE(lut, nullptr);
			EXPECT_EQ(lut[r.window[1]], r.window[3]);
			EXPECT_EQ(lut[r.window[2]], r.window[4]);
			if (r.window[1] > 0) {
				EXPECT_EQ(lut[0], r.window[3]);
			}
		}
	}
}

} // namespace
