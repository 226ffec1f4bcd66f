// The readout-area refresh of the TAVO view: the binning factors the
// grabber's width, frame and alignment limits let through, the sensor
// modes' independent binning and multi-line regions, when the sub-array
// may be switched on, and the shifted ROI's direction per view.
#include "tavoview.h"

#include "property.h"

using tavotest::camera;

namespace {

class areaview : public viewtavo
{
public:
	void opening(int on) { m_opening = on; }
};

// The fake camera (2048 x 2048) with SPX as the test offers it; `keys`
// gives grabber record words.
struct areacamera : camera
{
	areaview *view = nullptr;
	std::unique_ptr<viewtavo> owner;
	explicit areacamera(const std::string &keys = std::string())
		: camera("", keys + "camera.type 10\nframe.width 2048\nframe.height 2048\nframe.streamtype 16\n", 268435456)
	{
		VIEWSTRINGINFO info = {};
		snprintf(info.model, sizeof(info.model), "FakeCamera");
		snprintf(info.version, sizeof(info.version), "0.00");
		info.cameramodel = 139;
		view = new areaview;
		owner = make(info, nullptr, view);
		EXPECT_TRUE(owner != nullptr);
	}
	TAVO_COMMAND &t() { return view->get_tavocmd(); }
	zelo_property *p(int id) { return view->get_work_property(id); }
	void refresh(int values, int capabilities, int opening = 1)
	{
		view->opening(opening);
		view->update_properties_readoutarea(t(), values, capabilities);
		view->opening(0);
	}
};

std::vector<int> list(const array_long &a)
{
	return std::vector<int>(a.values(), a.values() + a.count());
}

std::vector<int> offered(zelo_property *p, std::vector<int> candidates)
{
	std::vector<int> out;
	for (int v : candidates)
		if (p->is_support(v))
			out.push_back(v);
	return out;
}

TEST(tavoreadoutarea, binning_factors_the_grabber_takes)
{
	struct row {
		const char *keys;
		int unit, taps;
		std::vector<int> factors, expected;
	} rows[] = {
		{ "", 0, 1, { 4, 1, 2, 2 }, { 1, 2, 4 } },			// ascending, no repeats
		{ "grabspec.10 300\n", 0, 2, { 4, 1, 2 }, { 1, 2 } },		// 2 taps x 300 > 512
		{ "grabspec.4 2097153\n", 0, 1, { 1, 2, 4 }, { 1 } },		// 2 x 1024 x 1024 too few bytes
		{ "grabspec.11 1024\n", 0, 2, { 1, 2, 4 }, { 1, 2 } },	// 512 is off the alignment
		{ "grabspec.11 1024\n", 0, 1, { 1, 2, 4 }, { 1, 2, 4 } },	// one tap: no alignment
		{ "grabspec.10 688\n", 8, 1, { 3 }, { 3 } },			// 682 rounds up to 688
		{ "grabspec.10 689\n", 8, 1, { 3 }, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.keys) + std::to_string(r.taps));
		areacamera c(r.keys);
		ASSERT_TRUE(c.owner);
		c.t().horzunit = r.unit;
		array_long factors;
		for (int f : r.factors)
			factors.append(f);
		EXPECT_EQ(list(c.view->filter_binning_factors(factors, r.taps, r.taps)), r.expected);
	}
}

TEST(tavoreadoutarea, binning_offers_the_filtered_spx_factors)
{
	areacamera c("grabspec.4 2097153\n");
	ASSERT_TRUE(c.owner);
	c.t().SPX.support_mode(1, 2, 4, 0);
	c.t().SPX.set_valuedefault(1);
	c.refresh(0, 1);
	zelo_property *binning = c.p(ZELO_IDPROP_BINNING);
	EXPECT_EQ(offered(binning, { 1, 2, 4 }), std::vector<int>{ 1 });
	EXPECT_NE(binning->get_attribute() & 0x200000u, 0u);
}

TEST(tavoreadoutarea, sensor_modes_shape_binning_and_regions)
{
	// 'B' without 'S': the binning is independent and cannot be undone.
	{
		areacamera c;
		ASSERT_TRUE(c.owner);
		c.t().SMD.support("NB");
		c.refresh(0, 1);
		EXPECT_EQ(c.p(ZELO_IDPROP_BINNING)->get_attribute() & ZPROP_ATTR_WRITABLE, 0u);
		EXPECT_EQ(offered(c.p(ZELO_IDPROP_BINNINGINDEPENDENT), { 1, 2 }), std::vector<int>{ 2 });
	}
	// 'M': up to 512 regions, each within the camera's lines.
	{
		areacamera c;
		ASSERT_TRUE(c.owner);
		c.t().SMD.support("NM");
		c.t().CAI_V.set_value(100);
		c.refresh(0, 1);
		zelo_property *count = c.p(ZELO_IDPROP_NUMBEROFMULTILINE);
		ASSERT_NE(count, nullptr);
		EXPECT_EQ(count->get_valuemin(), 1);
		EXPECT_EQ(count->get_valuemax(), 512);
		for (int region : { 0, 511 }) {
			SCOPED_TRACE(region);
			zelo_property *top = c.view->array_property(0x450000, region);
			zelo_property *height = c.view->array_property(0x460000, region);
			ASSERT_NE(top, nullptr);
			ASSERT_NE(height, nullptr);
			EXPECT_EQ(top->get_valuemin(), 0);
			EXPECT_EQ(top->get_valuemax(), 99);
			EXPECT_EQ(height->get_valuemax(), 100);
			EXPECT_NE(top->get_attribute() & ZPROP_ATTR_WRITABLE, 0u);
		}
	}
}

TEST(tavoreadoutarea, subarray_follows_the_attach_target)
{
	struct row {
		bool writable;
		double target;
		std::vector<int> modes;
	} rows[] = {
		{ true, 1, { 1, 2 } },
		{ true, 2, { 1 } },	// buffers attached elsewhere: the whole frame
		{ false, 2, { 1, 2 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.target + (r.writable ? 10 : 0));
		areacamera c;
		ASSERT_TRUE(c.owner);
		zelo_property *target = c.p(ZELO_IDPROP_ATTACHBUFFERTARGET);
		ASSERT_NE(target, nullptr);
		target->set_attribute((int)(ZPROP_ATTR_READABLE | (r.writable ? ZPROP_ATTR_WRITABLE : 0u)));
		target->support_range(1, 4, 1);
		target->set_value(r.target, 0, 1);
		c.refresh(0, 1);
		EXPECT_EQ(offered(c.p(ZELO_IDPROP_SUBARRAYMODE), { 1, 2 }), r.modes);
	}
}

TEST(tavoreadoutarea, shifted_roi_direction_per_view)
{
	struct row {
		const char *letter;
		int view1, view2, all;
		bool independent;
	} rows[] = {
		{ "C", 1, 2, 1, true },
		{ "D", 2, 1, 1, true },
		{ "B", 2, 2, 2, false },
		{ "F", 1, 1, 1, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.letter);
		camera c("K30910-22C-278");
		c.sim().add_line(std::string("value SRD ") + r.letter);
		std::unique_ptr<viewtavo> view = c.make("K30910-22C", "2.78");
		ASSERT_TRUE(view);
		view->on_init_multiprop();
		TAVO_COMMAND &t = view->get_tavocmd();
		ASSERT_EQ(view->count_viewcopies(ZELO_IDPROP_SHIFTROIVDIRECTION), 4);
		t.SRD.support("BCDF");
		t.SRD.set_value(r.letter[0]);
		t.AMD.set_value('W');
		view->update_properties_readoutarea(t, 1, 0);
		EXPECT_EQ(view->get_viewcopy(ZELO_IDPROP_SHIFTROIVDIRECTION, 2)->get_value(0), r.view1);
		EXPECT_EQ(view->get_viewcopy(ZELO_IDPROP_SHIFTROIVDIRECTION, 3)->get_value(0), r.view2);
		zelo_property *all = view->get_viewcopy(ZELO_IDPROP_SHIFTROIVDIRECTION, 1);
		EXPECT_EQ(all->get_value(0), r.all);
		EXPECT_EQ(all->is_multiprop_viewindependent() != 0, r.independent);
	}
}

} // namespace
