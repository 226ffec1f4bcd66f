// The capture geometry of the TAVO view: the grab area unit in binned
// pixels, the grab and copy areas with the sub-array on and off, the
// invalid-pixel border, compressed and two-view frames, and the areas
// that cannot be captured.
#include "tavoview.h"

#include <functional>
#include <ostream>

#include "property.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

const char *const K4199 = "K4199-95-12HR";
const char *const K4199_VERSION = "1.03.60";

// A view whose stream word and two-view mode the test chooses.
class geomview : public viewtavo
{
public:
	int32_t word = 0;	// 0: the camera's own
	int twoview = 0;
	int get_cameraoutput_type(streamtype &st, int index) override
	{
		viewtavo::get_cameraoutput_type(st, index);
		if (word != 0)
			st.value = word;
		return 1;
	}
	int is_onecamera_multiview_mode() override { return twoview ? 1 : viewtavo::is_onecamera_multiview_mode(); }
	void opening(int on) { m_opening = on; }
};

struct geomcamera : camera
{
	geomview *view = nullptr;
	std::unique_ptr<viewtavo> owner;
	CAMERAADDRESS A{};
	geomcamera() : camera(K4199)
	{
		sim().set_baud(9600);
		grabber->area_identity = true;
		view = new geomview;
		owner = make(K4199, K4199_VERSION, 0, nullptr, view);
		EXPECT_TRUE(owner != nullptr);
		if (!owner)
			return;
		// The binning the camera reports: SPX 1 (the bring-up's value).
		view->get_tavocmd().SPX.set_value(1);
		view->get_tavocmd().get_output_cameraaddress(A);
	}
	// A property made readable (and effective) with a value.
	void set(int id, double value, bool effective = true)
	{
		zelo_property *p = view->get_work_property(id);
		ASSERT_NE(p, nullptr);
		p->add_attribute((int)(ZPROP_ATTR_READABLE | (effective ? ZPROP_ATTR_EFFECTIVE : 0u)));
		p->set_value(value, 0, 1);
	}
	// A unit of free offsets and sizes over the output (steps as given).
	GRABAREAUNIT unit(int hstep, int hsizestep, int vstep = 0, int vsizestep = 0) const
	{
		GRABAREAUNIT u{};
		u.hpos_max = A.width;
		u.hpos_step = hstep;
		u.hsize_min = hsizestep;
		u.hsize_max = A.width;
		u.hsize_step = hsizestep;
		u.vpos_max = A.height;
		u.vpos_step = vstep;
		u.vsize_min = vsizestep;
		u.vsize_max = A.height;
		u.vsize_step = vsizestep;
		return u;
	}
};

TEST(tavogeometry, the_unit_is_in_binned_pixels)
{
	geomcamera c;
	ASSERT_TRUE(c.owner);
	GRABAREAUNIT sensor{}, binned{};
	ASSERT_EQ(c.view->get_grabareaunit(sensor, 1, 1), 1);
	ASSERT_EQ(c.view->get_grabareaunit(binned, 2, 2), 1);
	EXPECT_EQ(binned.hsize_max, sensor.hsize_max / 2);
	EXPECT_EQ(binned.vsize_max, sensor.vsize_max / 2);
	if (sensor.hsize_step > 1) {
		EXPECT_EQ(binned.hsize_step, sensor.hsize_step / 2);
	}
	// Fixed sizes have step 0.
	EXPECT_EQ(binned.hsize_min == binned.hsize_max, binned.hsize_step == 0);
	EXPECT_EQ(c.view->get_grabareaunit(binned, 0, 1), ZELOERR_UNREACH);
	EXPECT_EQ(c.view->get_grabareaunit(binned, 2, -1), ZELOERR_UNREACH);
}

TEST(tavogeometry, a_subarray_lands_on_the_grabbers_steps)
{
	geomcamera c;
	ASSERT_TRUE(c.owner);
	c.set(ZELO_IDPROP_SUBARRAYMODE, 2);
	c.set(ZELO_IDPROP_SUBARRAYHPOS, 10);
	c.set(ZELO_IDPROP_SUBARRAYHSIZE, 100);
	c.set(ZELO_IDPROP_SUBARRAYVPOS, 0);
	c.set(ZELO_IDPROP_SUBARRAYVSIZE, 64);
	GRABAREAUNIT u = c.unit(8, 16);
	GRABAREA G{}, C{};
	ASSERT_EQ(c.view->get_grabarea(u, G, C), 1);
	EXPECT_EQ(G.left, 8);
	EXPECT_EQ(C.left, 2);
	EXPECT_EQ(C.width, 100);
	EXPECT_EQ(G.width % 16, 0);
	EXPECT_GE(G.width, C.left + C.width);
	EXPECT_LT(G.width - 16, C.left + C.width);
	EXPECT_EQ(C.height, 64);

	// Wider than the output: nothing can be captured.
	c.set(ZELO_IDPROP_SUBARRAYHSIZE, c.A.width + 1);
	EXPECT_EQ(c.view->get_grabarea(u, G, C), 0);
}

TEST(tavogeometry, without_a_subarray_the_border_is_cut)
{
	struct row {
		int border;
		int x, y, dw, dh;	// copy origin; width and height short of the output by
	} rows[] = {
		{ 0, 0, 0, 0, 0 },
		{ 6, 6, 6, 6, 6 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.border);
		geomcamera c;
		ASSERT_TRUE(c.owner);
		c.view->get_tavocmd().invalidoffset = r.border;
		c.view->get_tavocmd().get_output_cameraaddress(c.A);
		c.set(ZELO_IDPROP_SUBARRAYMODE, 1);
		GRABAREA G{}, C{};
		ASSERT_EQ(c.view->get_grabarea(c.unit(0, 0), G, C), 1);
		EXPECT_EQ(G.width, c.A.width);
		EXPECT_EQ(G.height, c.A.height);
		EXPECT_EQ(C.left, r.x);
		EXPECT_EQ(C.top, r.y);
		EXPECT_EQ(C.width, c.A.width - r.dw);
		EXPECT_EQ(C.height, c.A.height - r.dh);
	}
}

TEST(tavogeometry, compressed_and_two_view_frames)
{
	geomcamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.view->get_tavocmd();
	t.sensorwidth = 2048;
	t.setup_dimension(2048, 2048);
	c.view->get_tavocmd().get_output_cameraaddress(c.A);
	ASSERT_EQ(c.A.width, 2048);
	ASSERT_EQ(c.A.height, 2048);
	c.set(ZELO_IDPROP_SUBARRAYMODE, 1);

	// Seven bits a pixel over the sensor's width.
	c.view->word = (int32_t)0xA0000010;
	GRABAREA G{}, C{};
	ASSERT_EQ(c.view->get_grabarea(c.unit(0, 0), G, C), 1);
	EXPECT_EQ(G.width, 2048);
	EXPECT_EQ(G.height, 1792);

	// Two views one above the other: the grab spans both, the copy is view 1.
	c.view->word = 16;
	c.view->twoview = 1;
	c.set(ZELO_IDPROP_NUMBEROFVIEW, 2);
	ASSERT_EQ(c.view->get_grabarea(c.unit(0, 0), G, C), 1);
	EXPECT_EQ(G.height, 2 * 2048);
	EXPECT_EQ(C.height, 2048);
	EXPECT_EQ(C.width, 2048);
}

TEST(tavogeometry, a_binning_below_one_gives_no_area)
{
	geomcamera c;
	ASSERT_TRUE(c.owner);
	// A camera answering SPX 0 reports a binning of 0.
	TAVO_COMMAND &t = c.view->get_tavocmd();
	t.SPX.set_value(0);
	int h = 1, v = 1;
	t.get_binning(h, v);
	ASSERT_EQ(h, 0);
	GRABAREAUNIT u{};
	EXPECT_EQ(c.view->get_grabareaunit(u, 0, 0), ZELOERR_UNREACH);
	GRABAREA G{}, C{};
	EXPECT_EQ(c.view->get_grabarea(c.unit(0, 0), G, C), 0);
}

} // namespace

namespace {

TEST(tavogeometry, which_window_properties_count)
{
	struct row {
		int opening, mode, source, active;
		bool horizontal, vertical;
	} rows[] = {
		{ 0, 2, 1, 1, true, true },
		{ 0, 1, 1, 1, false, false },	// sub-array off
		{ 0, 2, 2, 4, false, true },	// external POINT: the lines only
		{ 0, 2, 2, 1, true, true },
		{ 1, 2, 1, 1, false, false },	// until the defaults are set up
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.mode * 100 + r.source * 10 + r.active + r.opening * 1000);
		geomcamera c;
		ASSERT_TRUE(c.owner);
		c.set(ZELO_IDPROP_SUBARRAYMODE, r.mode);
		c.set(ZELO_IDPROP_TRIGGERSOURCE, r.source);
		c.set(ZELO_IDPROP_TRIGGERACTIVE, r.active);
		c.view->opening(r.opening);
		c.view->update_properties_subarray_effective();
		auto counts = [&](int id) {
			return (c.view->get_work_property(id)->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0;
		};
		EXPECT_EQ(counts(ZELO_IDPROP_SUBARRAYHPOS), r.horizontal);
		EXPECT_EQ(counts(ZELO_IDPROP_SUBARRAYHSIZE), r.horizontal);
		EXPECT_EQ(counts(ZELO_IDPROP_SUBARRAYVPOS), r.vertical);
		EXPECT_EQ(counts(ZELO_IDPROP_SUBARRAYVSIZE), r.vertical);
	}
}

} // namespace

namespace {

// The K30910-22C of the staged installation (firmware 3.2, model flag 0x1:
// its sub-array steps by the largest binning).
class unitview : public viewtavo
{
public:
	void step_by_maxbin(int on) { model_flags1 = on ? (model_flags1 | 0x1) : (model_flags1 & ~0x1); }
};

struct unitcamera : camera
{
	unitview *view = nullptr;
	std::unique_ptr<viewtavo> owner;
	fakedevice device;
	unitcamera() : camera("K30910-22C-32", "frame.width 2048\nframe.height 2048\n")
	{
		view = new unitview;
		owner = make("K30910-22C", "3.2", 0, nullptr, view);
		EXPECT_TRUE(owner != nullptr);
		if (owner != nullptr && view->open(&device) != 1)
			owner.reset();
	}
	TAVO_COMMAND &t() { return view->get_tavocmd(); }
	zelo_property *p(int id) { return view->get_work_property(id); }
};

struct span {
	int min, max, step;
};

std::ostream &operator<<(std::ostream &out, const span &s)
{
	return out << s.min << ".." << s.max << " step " << s.step;
}

bool operator==(const span &a, const span &b)
{
	return a.min == b.min && a.max == b.max && a.step == b.step;
}

span hpos(const GRABAREAUNIT &u) { return { u.hpos_min, u.hpos_max, u.hpos_step }; }
span hsize(const GRABAREAUNIT &u) { return { u.hsize_min, u.hsize_max, u.hsize_step }; }
span vpos(const GRABAREAUNIT &u) { return { u.vpos_min, u.vpos_max, u.vpos_step }; }
span vsize(const GRABAREAUNIT &u) { return { u.vsize_min, u.vsize_max, u.vsize_step }; }

span range_of(zelo_property *p)
{
	return { (int)p->get_valuemin(), (int)p->get_valuemax(), (int)p->get_valuestep() };
}

// A choosable digital binning holding `value`.
void digital(unitcamera &c, int id, int value)
{
	zelo_property *p = c.p(id);
	p->set_attribute((int)(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
	const int factors[] = { 1, 2 };
	p->support_modearray(factors, 2);
	p->set_value(value, 0, 1);
}

TEST(tavogeometry, the_subarray_unit_steps_by_the_largest_binning)
{
	// The camera offers BINNING 1, 2 and 4: its window moves and grows in
	// fours, whatever the binning now, and the sizes end at the sensor.
	{
		unitcamera c;
		ASSERT_TRUE(c.owner);
		ASSERT_EQ(c.p(ZELO_IDPROP_BINNING)->get_valuemax(), 4);
		const span pos{ 0, 2044, 4 }, size{ 4, 2048, 4 };
		EXPECT_EQ(range_of(c.p(ZELO_IDPROP_SUBARRAYHPOS)), pos);
		EXPECT_EQ(range_of(c.p(ZELO_IDPROP_SUBARRAYHSIZE)), size);
		EXPECT_EQ(range_of(c.p(ZELO_IDPROP_SUBARRAYVPOS)), pos);
		EXPECT_EQ(range_of(c.p(ZELO_IDPROP_SUBARRAYVSIZE)), size);
	}
	struct row {
		const char *name;
		std::function<void(unitcamera &)> setup;
		int bh, bv;		// asked
		int usedh, usedv;	// written back
		span hpos, hsize, vpos, vsize;
	} rows[] = {
		{ "the largest binning", nullptr, 0, 0, 1, 1,
		  { 0, 2044, 4 }, { 4, 2048, 4 }, { 0, 2044, 4 }, { 4, 2048, 4 } },
		{ "asked at binning 2", nullptr, 2, 2, 2, 2,
		  { 0, 2044, 4 }, { 4, 2048, 4 }, { 0, 2044, 4 }, { 4, 2048, 4 } },
		{ "one binning of 0 asks for none", nullptr, 2, 0, 1, 1,
		  { 0, 2044, 4 }, { 4, 2048, 4 }, { 0, 2044, 4 }, { 4, 2048, 4 } },
		// A digital binning that can be chosen is the unit, the offset
		// then in single pixels.
		{ "digital binning across",
		  [](unitcamera &c) { digital(c, ZELO_IDPROP_DIGITALBINNINGHORZ, 2); }, 0, 0, 1, 1,
		  { 0, 2046, 1 }, { 2, 2048, 2 }, { 0, 2044, 4 }, { 4, 2048, 4 } },
		{ "digital binning down",
		  [](unitcamera &c) { digital(c, ZELO_IDPROP_DIGITALBINNINGVERT, 2); }, 0, 0, 1, 1,
		  { 0, 2044, 4 }, { 4, 2048, 4 }, { 0, 2046, 1 }, { 2, 2048, 2 } },
		// The light-sheet readout of the split rule steps by SVW's step.
		{ "the split rule's command step",
		  [](unitcamera &c) {
			  c.t().AMD.set_value('L');
			  c.t().SVW.support_range(8, 2048, 8, 2048);
		  },
		  0, 0, 1, 1, { 0, 2044, 4 }, { 4, 2048, 4 }, { 0, 2040, 8 }, { 8, 2048, 8 } },
		// Compressed output needs twice the model's least height.
		{ "compressed output",
		  [](unitcamera &c) {
			  c.t().DXO.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
			  c.t().DXO.support("OF");
			  c.t().DXO.set_value('O');
			  c.t().compressed_minheight = 8;
		  },
		  0, 0, 1, 1, { 0, 2044, 4 }, { 4, 2048, 4 }, { 0, 2032, 4 }, { 16, 2048, 4 } },
		// Scan-mode type 27 steps across by the largest binning even
		// without the model flag; down the camera's own steps stay.
		{ "scan-mode type 27",
		  [](unitcamera &c) {
			  c.t().sensorkind = 27;
			  c.view->step_by_maxbin(0);
		  },
		  0, 0, 1, 1, { 0, 2044, 4 }, { 4, 2048, 4 }, { 0, 2047, 1 }, { 1, 2048, 1 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		unitcamera c;
		ASSERT_TRUE(c.owner);
		if (r.setup)
			r.setup(c);
		GRABAREAUNIT u{};
		int bh = r.bh, bv = r.bv;
		ASSERT_EQ(c.view->get_subarray_areaunit(u, bh, bv), 1);
		EXPECT_EQ(bh, r.usedh);
		EXPECT_EQ(bv, r.usedv);
		EXPECT_EQ(hpos(u), r.hpos);
		EXPECT_EQ(hsize(u), r.hsize);
		EXPECT_EQ(vpos(u), r.vpos);
		EXPECT_EQ(vsize(u), r.vsize);
	}
}

} // namespace

namespace {

// A K30910-22C set up to read its AREA mode out as split view (the camera
// setting "sensormode.normal.work.as.splitview") delivers the two views
// of SPLIT VIEW in every frame: the grab spans both, the copy is view 1.
TEST(tavogeometry, a_normal_mode_read_as_split_view_grabs_both_views)
{
	struct row {
		const char *name;
		int setting;
		double sensormode;
	} rows[] = {
		{ "SPLIT VIEW", 0, 14 },
		{ "AREA read as split view", 1, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		camera c("K30910-22C-278", "frame.width 2048\nframe.height 2048\n");
		c.regparam.sensormode_normal_work_as_splitview = r.setting;
		std::unique_ptr<viewtavo> view = c.make("K30910-22C", "2.78");
		ASSERT_TRUE(view);
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		view->update_properties();
		if (r.sensormode != 1) {
			ASSERT_EQ(view->set_propertyvalue(ZELO_IDPROP_SENSORMODE, r.sensormode, 0, 0), 1);
			view->update_properties();
		}
		EXPECT_EQ(view->get_work_property(ZELO_IDPROP_SENSORMODE)->get_value(0), r.sensormode);
		EXPECT_EQ(view->get_work_property(ZELO_IDPROP_NUMBEROFVIEW)->get_value(0), 2);
		EXPECT_TRUE(view->is_onecamera_multiview_mode());
		GRABAREAUNIT u{};
		ASSERT_EQ(view->get_grabareaunit(u, 0, 0), 1);
		GRABAREA G{}, C{};
		ASSERT_EQ(view->get_grabarea(u, G, C), 1);
		EXPECT_EQ(G.width, 2048);
		EXPECT_EQ(G.height, 2048);
		EXPECT_EQ(C.width, 2048);
		EXPECT_EQ(C.height, 1024);
		view->close(0);
	}
}

} // namespace
