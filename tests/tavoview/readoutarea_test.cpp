// The readout-area refresh of the TAVO view: the binning factors the
// grabber's width, frame and alignment limits let through, the sensor
// modes' independent binning and multi-line regions, when the sub-array
// may be switched on, the window's ranges, defaults and writability by the
// model's rules, the partial-area and slit models, the shifted ROI's modes
// and values, and the window handed back to the setters only when changed.
#include "tavoview.h"

#include <functional>

#include "property.h"

using tavotest::camera;

namespace {

class areaview : public viewtavo
{
public:
	void opening(int on) { m_opening = on; }
	// The sensor mode the refresh reads (the stored one while opening).
	void sensormode(int mode) { m_storedsensormode = mode; }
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

std::vector<double> range(zelo_property *p)
{
	return { p->get_valuemin(), p->get_valuemax(), p->get_valuestep() };
}

// The window commands a model row offers, on the fake camera.
struct windowrow {
	const char *name;
	std::function<void(TAVO_COMMAND &)> setup;
	double hpos, hsize, vpos, vsize;	// defaults; -1: the unit's maximum
};

TEST(tavoreadoutarea, window_defaults_follow_the_window_commands)
{
	const windowrow rows[] = {
		{ "no window commands", [](TAVO_COMMAND &) {}, 0, 2048, 0, 2048 },
		{ "offset and size pairs",
		  [](TAVO_COMMAND &t) {
			  t.SHO.support_range(0, 2040, 8, 16);
			  t.SHW.support_range(16, 2048, 16, 1024);
			  t.SVO.support_range(0, 2047, 1, 8);
			  t.SVW.support_range(1, 2048, 1, 1000);
		  },
		  16, 1024, 8, -1 },
		{ "a size off the unit's step",
		  [](TAVO_COMMAND &t) {
			  t.SHO.support_range(0, 2040, 8, 0);
			  t.SHW.support_range(16, 2048, 16, 1001);
		  },
		  0, -1, 0, 2048 },
		// Split windows: the common size; the offsets start at 0.
		{ "split windows",
		  [](TAVO_COMMAND &t) {
			  t.SHO.support_range(0, 2040, 8, 16);
			  t.SVO.support_range(0, 2047, 1, 8);
			  for (int i = 0; i < 4; i++) {
				  t.SDH.support_range(i, 0, 2048, 8, i == 2 ? 512 : 0);
				  t.SDV.support_range(i, 0, 2048, 8, 0);
			  }
		  },
		  0, 512, 0, 2048 },
		// ... unless the camera reads one window ('L').
		{ "split windows read as one",
		  [](TAVO_COMMAND &t) {
			  t.SHO.support_range(0, 2040, 8, 16);
			  t.SHW.support_range(16, 2048, 16, 2048);
			  for (int i = 0; i < 4; i++)
				  t.SDH.support_range(i, 0, 2048, 8, i == 2 ? 512 : 0);
			  t.AMD.support("NL");
			  t.AMD.set_value('L');
		  },
		  16, 2048, 0, 2048 },
		{ "lines from LVW",
		  [](TAVO_COMMAND &t) {
			  t.LVW.support_range(1, 2048, 1, 1);
			  t.LVW.set_value(300);
		  },
		  0, 2048, 0, 300 },
	};
	for (const windowrow &r : rows) {
		SCOPED_TRACE(r.name);
		areacamera c;
		ASSERT_TRUE(c.owner);
		c.grabber->area_identity = true;	// the camera's steps as they are
		r.setup(c.t());
		c.refresh(0, 1);
		zelo_property *hsize = c.p(ZELO_IDPROP_SUBARRAYHSIZE);
		zelo_property *vsize = c.p(ZELO_IDPROP_SUBARRAYVSIZE);
		EXPECT_EQ(c.p(ZELO_IDPROP_SUBARRAYHPOS)->get_valuedefault(), r.hpos);
		EXPECT_EQ(hsize->get_valuedefault(), r.hsize < 0 ? hsize->get_valuemax() : r.hsize);
		EXPECT_EQ(c.p(ZELO_IDPROP_SUBARRAYVPOS)->get_valuedefault(), r.vpos);
		EXPECT_EQ(vsize->get_valuedefault(), r.vsize < 0 ? vsize->get_valuemax() : r.vsize);
		// The ranges are the grabber's unit in sensor pixels.
		EXPECT_EQ(hsize->get_valuemax(), 2048);
		EXPECT_EQ(vsize->get_valuemax(), 2048);
		for (int id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVPOS,
				ZELO_IDPROP_SUBARRAYVSIZE, ZELO_IDPROP_SUBARRAYMODE })
			EXPECT_NE(c.p(id)->get_attribute() & ZPROP_ATTR_WRITABLE, 0u) << std::hex << id;
	}
}

TEST(tavoreadoutarea, tap_buffers_take_whole_tap_shares)
{
	// A primary buffer of a 2-tap stream: no offset, the width in whole
	// shares of the taps. Other buffers take the window the copy cuts
	// out of the camera's fixed width, in units of the largest binning.
	for (double primary : { 2.0, 1.0 }) {
		SCOPED_TRACE(primary);
		areacamera c;
		ASSERT_TRUE(c.owner);
		c.grabber->area_identity = true;
		TAVO_COMMAND &t = c.t();
		t.cameramodel = 84;
		t.triggerscheme = 10;	// its stream word: 2 taps
		ASSERT_EQ((uint32_t)t.get_streamtype().value & 0xFF0000u, 0x200000u);
		zelo_property *buffer = c.p(ZELO_IDPROP_PRIMARYBUFFERMODE);
		buffer->set_attribute((int)ZPROP_ATTR_READABLE);
		buffer->support_range(1, 2, 1);
		buffer->set_value(primary, 0, 1);
		c.refresh(0, 1);
		zelo_property *hsize = c.p(ZELO_IDPROP_SUBARRAYHSIZE);
		EXPECT_EQ(offered(c.p(ZELO_IDPROP_SUBARRAYMODE), { 1, 2 }), (std::vector<int>{ 1, 2 }));
		if (primary == 2) {
			EXPECT_EQ(range(hsize), (std::vector<double>{ 1024, 2048, 1024 }));
			EXPECT_EQ(c.p(ZELO_IDPROP_SUBARRAYHPOS)->get_valuemax(), 0);
		} else {
			EXPECT_EQ(range(hsize), (std::vector<double>{ 1, 2048, 1 }));
			EXPECT_EQ(c.p(ZELO_IDPROP_SUBARRAYHPOS)->get_valuemax(), 2047);
		}
		EXPECT_EQ(hsize->get_valuedefault(), 2048);
	}
}

TEST(tavoreadoutarea, one_view_copies_read_as_the_property_and_stay_copies)
{
	// The K30910-22C "2.78" reading one view: the window's and the
	// direction's single-view and all-views copies take the property's
	// attributes and value, and keep their slots and view information.
	camera c("K30910-22C-278");
	std::unique_ptr<viewtavo> view = c.make("K30910-22C", "2.78");
	ASSERT_TRUE(view);
	view->on_init_multiprop();
	TAVO_COMMAND &t = view->get_tavocmd();
	t.AMD.set_value('N');
	for (int id : { ZELO_IDPROP_SUBARRAYVPOS, ZELO_IDPROP_SHIFTROIVDIRECTION }) {
		SCOPED_TRACE(id);
		ASSERT_EQ(view->count_viewcopies(id), 4);
		int index[2], info[2];
		for (int copy = 0; copy < 2; copy++) {
			index[copy] = view->get_viewcopy(id, copy)->get_multiprop_index();
			info[copy] = view->get_viewcopy(id, copy)->get_multiprop_viewinfo();
		}
		ASSERT_NE(index[0], index[1]);
		zelo_property *p = view->get_work_property(id);
		p->set_attribute((int)(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
		p->support_range(0, 2, 1);
		p->set_value(2, 0, 1);
		view->update_properties_readoutarea(t, 0, 0);
		for (int copy = 0; copy < 2; copy++) {
			SCOPED_TRACE(copy);
			zelo_property *q = view->get_viewcopy(id, copy);
			EXPECT_EQ(q->get_value(0), 2);
			EXPECT_EQ(q->get_multiprop_index(), index[copy]);
			EXPECT_EQ(q->get_multiprop_viewinfo(), info[copy]);
		}
	}
}

TEST(tavoreadoutarea, window_rules_of_the_model)
{
	struct row {
		const char *name;
		int autorounding, whileoff, alwayson, opening;
		double mode;		// SUBARRAY MODE before a later refresh
		bool rounding, writable;
	} rows[] = {
		{ "plain", 0, 0, 0, 1, 1, false, true },
		{ "sizes round themselves", 1, 0, 0, 1, 1, true, true },
		// Written only while off: at open the always-on flag decides ...
		{ "always on at open", 0, 1, 1, 1, 1, false, false },
		{ "off at open", 0, 1, 0, 1, 1, false, true },
		// ... later the mode does.
		{ "on later", 0, 1, 0, 0, 2, false, false },
		{ "off later", 0, 1, 1, 0, 1, false, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		areacamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.subarray_autorounding = r.autorounding;
		t.subarray_writable_while_off = r.whileoff;
		t.set_subarray_always_on(r.alwayson);
		if (!r.opening) {
			c.refresh(0, 1);
			c.p(ZELO_IDPROP_SUBARRAYMODE)->set_value(r.mode, 0, 1);
		}
		c.refresh(0, 1, r.opening);
		for (int id : { ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVSIZE }) {
			zelo_property *p = c.p(id);
			EXPECT_EQ((p->get_attribute2() & 0x800000u) != 0, r.rounding) << std::hex << id;	// rounds itself
			EXPECT_EQ((p->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, r.writable) << std::hex << id;
		}
		EXPECT_EQ((c.p(ZELO_IDPROP_SUBARRAYHPOS)->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, r.writable);
	}
}

TEST(tavoreadoutarea, sizes_off_the_binning_grid_stay_unclipped)
{
	struct row {
		std::vector<int> factors;
		bool unclipped;
	} rows[] = {
		{ { 1, 2, 4 }, false },	// 2048 is a multiple of 4
		{ { 1, 3 }, true },	// 2048 is not a multiple of 3
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.factors.back());
		areacamera c;
		ASSERT_TRUE(c.owner);
		array_long factors;
		for (int f : r.factors)
			factors.append(f);
		c.t().SPX.support_modearray(&factors);
		// The superpixels count beside a sensor-mode letter.
		c.t().SMD.set_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
		c.t().SMD.support("NS");
		c.refresh(0, 1);
		ASSERT_EQ(c.p(ZELO_IDPROP_BINNING)->get_valuemax(), r.factors.back());
		for (int id : { ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVSIZE })
			EXPECT_EQ((c.p(id)->get_attribute2() & ZPROP_ATTR2_NOTCLIPPED) != 0, r.unclipped);
	}
}

TEST(tavoreadoutarea, partial_area_and_slit_models)
{
	// Models 80 to 84 read one partial area: its window from SVO and SVW,
	// the sub-array height from the model's word.
	{
		areacamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.cameramodel = 80;
		t.readoutarea_value = 128;
		t.SVO.support_range(0, 1000, 4, 0);
		t.SVO.set_value(40);
		t.SVW.support_range(4, 512, 4, 512);
		t.SVW.set_value(64);
		c.refresh(1, 1);
		zelo_property *number = c.p(ZELO_IDPROP_NUMBEROFPARTIALAREA);
		EXPECT_EQ(number->get_valuemax(), 1);
		EXPECT_EQ(number->get_attribute() & ZPROP_ATTR_WRITABLE, 0u);
		EXPECT_EQ(number->get_value(0), 1);
		zelo_property *vpos = c.p(ZELO_IDPROP_PARTIALAREAVPOS);
		zelo_property *vsize = c.p(ZELO_IDPROP_PARTIALAREAVSIZE);
		EXPECT_EQ(range(vpos), (std::vector<double>{ 0, 1000, 4 }));
		EXPECT_EQ(range(vsize), (std::vector<double>{ 4, 512, 4 }));
		EXPECT_EQ(vpos->get_value(0), 40);
		EXPECT_EQ(vsize->get_value(0), 64);
		EXPECT_EQ(c.p(ZELO_IDPROP_SUBARRAYVSIZE)->get_value(0), 128);
	}
	// Models 89 and 90: the slit height is SVB's; model 90 shows its value.
	for (int model : { 89, 90 }) {
		SCOPED_TRACE(model);
		areacamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.cameramodel = model;
		t.SVB.support_range(1, 64, 1, 8);
		t.SVB.set_value(16);
		zelo_property *slit = c.p(ZELO_IDPROP_SENSORMODESLITHEIGHT);
		slit->set_value(3, 0, 1);
		c.refresh(1, 1);
		EXPECT_EQ(range(slit), (std::vector<double>{ 1, 64, 1 }));
		EXPECT_NE(slit->get_attribute() & ZPROP_ATTR_WRITABLE, 0u);
		EXPECT_EQ(slit->get_value(0), model == 90 ? 16 : 3);
	}
}

// A camera whose binning rides on the sensor-mode letter alone: without
// SMD the binning is 1 and nothing else, as a data-stream choice of one;
// the K4199-95 offers SMD 'S' as its 2 x 2 binning (SPX and SAR it has
// not), a camera with SMD but neither SPX nor SAR only shows 1.
TEST(tavoreadoutarea, binning_by_the_sensor_mode_letter)
{
	struct row {
		const char *name;
		int model;		// 0: the K4199-95 as its setup makes it
		const char *smd;	// SMD's letters (null: no SMD)
		std::vector<int> modes;
		uint32_t attribute;	// readable, writable and data-stream bits
	} rows[] = {
		{ "no SMD", 139, nullptr, { 1 }, 0x230000 },
		{ "the K4199-95", 0, nullptr, { 1, 2 }, 0x230000 },
		{ "SMD without SPX or SAR", 139, "NS", { 1 }, 0x10000 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		std::unique_ptr<areacamera> fake;
		std::unique_ptr<camera> real;
		std::unique_ptr<viewtavo> k4199;
		areaview *view = nullptr;
		if (r.model == 0) {
			real.reset(new camera("K4199-95-12NR"));
			view = new areaview;
			k4199 = real->make("K4199-95", "1.00", 0, nullptr, view);
			ASSERT_TRUE(k4199 != nullptr);
			ASSERT_EQ(view->get_tavocmd().cameramodel, 1);
		} else {
			fake.reset(new areacamera);
			ASSERT_TRUE(fake->owner);
			view = fake->view;
		}
		TAVO_COMMAND &t = view->get_tavocmd();
		if (r.model != 0) {
			t.cameramodel = r.model;
			t.SMD.set_support(0);
			if (r.smd != nullptr) {
				t.SMD.set_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
				t.SMD.support(r.smd);
			}
		}
		ASSERT_FALSE(t.SPX.is_supported() || t.SAR.is_supported());
		view->opening(1);
		view->update_properties_readoutarea(t, 1, 1);
		view->opening(0);
		zelo_property *binning = view->get_work_property(ZELO_IDPROP_BINNING);
		EXPECT_EQ(offered(binning, { 1, 2, 4 }), r.modes);
		EXPECT_EQ(binning->get_attribute() & 0x230000u, r.attribute);
		if (r.attribute & ZPROP_ATTR_WRITABLE) {	// unwritable once the capture is prepared
			EXPECT_EQ(binning->get_attribute() & 0x3000u, 0u);
		}
		if (r.modes.size() > 1) {
			// The 2 x 2 binning waits as SMD 'S' for the capture.
			EXPECT_EQ(view->set_propertyvalue_readoutarea(binning, 0, 2), 1);
			ASSERT_TRUE(t.SMD.is_pending());
			EXPECT_EQ(t.SMD.get_stackvalue(), 'S');
		}
	}
}

TEST(tavoreadoutarea, model_86_binning_by_its_flags)
{
	struct row {
		const char *name;
		int vertonly;
		int sensormode;
		std::vector<int> svb, modes;
		bool writable;
	} rows[] = {
		// Vertical binning only, outside the area mode: the combined codes.
		{ "vertical, line", 1, 3, { 1, 2, 4, 8, 16 }, { 1, 102, 104, 108 }, true },
		{ "vertical, one factor", 1, 3, { 2 }, { 102 }, false },
		{ "vertical, area", 1, 1, { 1, 2, 4 }, { 1 }, false },
		{ "independent", 0, 1, { 1, 2, 4 }, { 1 }, true },
	};
	const std::vector<int> candidates = { 1, 2, 4, 8, 102, 104, 108 };
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		areacamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.cameramodel = 86;
		t.vertbinning_only = r.vertonly;
		array_long svb;
		for (int f : r.svb)
			svb.append(f);
		t.SVB.support_modearray(&svb);
		t.SMD.support("NBS");
		c.view->sensormode(r.sensormode);
		c.refresh(0, 1);
		zelo_property *binning = c.p(ZELO_IDPROP_BINNING);
		EXPECT_EQ(offered(binning, candidates), r.modes);
		EXPECT_EQ((binning->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, r.writable);
		if (!r.vertonly) {
			EXPECT_EQ(offered(c.p(ZELO_IDPROP_BINNINGINDEPENDENT), { 1, 2 }), (std::vector<int>{ 1, 2 }));
			EXPECT_EQ(offered(c.p(ZELO_IDPROP_BINNINGVERT), candidates), (std::vector<int>{ 1, 2, 4 }));
		}
	}
}

TEST(tavoreadoutarea, independent_binning_outside_the_area_mode_only)
{
	struct row {
		int flag, sensormode;
		std::vector<int> modes;
		bool vert_effective;
	} rows[] = {
		{ 0, 1, { 1, 2 }, true },
		{ 1, 1, { 1 }, false },
		{ 1, 3, { 1, 2 }, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.flag * 10 + r.sensormode);
		areacamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.binindependent_outside_area = r.flag;
		t.SHB.support_mode(1, 2, 0);
		t.SVB.support_mode(1, 2, 0);
		zelo_property *mode = c.p(ZELO_IDPROP_SENSORMODE);
		const int both[] = { 1, 3 };
		mode->set_attribute((int)(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
		mode->support_modearray(both, 2);
		mode->set_value(r.sensormode, 0, 1);
		c.view->sensormode(r.sensormode);
		c.refresh(1, 0);
		zelo_property *independent = c.p(ZELO_IDPROP_BINNINGINDEPENDENT);
		EXPECT_EQ(offered(independent, { 1, 2 }), r.modes);
		EXPECT_EQ((independent->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, r.modes.size() == 2);
		// Switched on, the vertical factor counts only where it may.
		independent->set_value(2, 0, 1);
		c.refresh(1, 0, 0);
		EXPECT_EQ((c.p(ZELO_IDPROP_BINNINGVERT)->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0, r.vert_effective);
	}
}

TEST(tavoreadoutarea, the_view_answers_its_binning_and_digital_binning)
{
	// Asked through the view base, as the frame path asks: the binning is
	// what the camera's commands hold (independent factors from SHB and
	// SVB), the digital binning what DIGITALBINNING HORZ and VERT hold
	// where they can be read, 1 where not.
	struct row {
		const char *name;
		char smd;
		int shb, svb;
		int digital_h, digital_v;	// 0: the property cannot be read
		int h, v, dh, dv;
	} rows[] = {
		{ "none", 'N', 2, 4, 0, 0, 1, 1, 1, 1 },
		{ "independent", 'B', 2, 4, 0, 0, 2, 4, 1, 1 },
		{ "digital", 'N', 1, 1, 2, 4, 1, 1, 2, 4 },
		{ "digital horizontal only", 'B', 4, 1, 2, 0, 4, 1, 2, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		areacamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.sensorkind = 10;
		t.SMD.support("NSB");
		t.SMD.set_value(r.smd);
		t.SHB.set_value(r.shb);
		t.SVB.set_value(r.svb);
		const int factors[] = { 1, 2, 4 };
		for (int id : { ZELO_IDPROP_DIGITALBINNINGHORZ, ZELO_IDPROP_DIGITALBINNINGVERT }) {
			const int value = id == ZELO_IDPROP_DIGITALBINNINGHORZ ? r.digital_h : r.digital_v;
			zelo_property *p = c.p(id);
			p->set_attribute(value > 0 ? (int)ZPROP_ATTR_READABLE : 0);
			p->support_modearray(factors, 3);
			p->set_value(value > 0 ? value : 4, 0, 1);
		}
		viewbase &base = *c.view;
		int h = -1, v = -1;
		EXPECT_EQ(base.get_binning(h, v), 1);
		EXPECT_EQ(h, r.h);
		EXPECT_EQ(v, r.v);
		h = v = -1;
		EXPECT_EQ(base.get_digitalbinning(h, v), 1);
		EXPECT_EQ(h, r.dh);
		EXPECT_EQ(v, r.dv);
	}
}

TEST(tavoreadoutarea, shifted_roi_modes_and_values)
{
	struct row {
		const char *letters;
		char value;
		std::vector<int> modes;
		bool writable;
		double shown;
	} rows[] = {
		{ "FO", 'O', { 1, 2 }, true, 2 },
		{ "NVHB", 'B', { 1, 2, 3, 4 }, true, 4 },
		{ "NH", 'H', { 1, 3 }, true, 3 },
		{ "O", 'O', { 2 }, false, 2 },
		{ "NF", 'F', { 1 }, false, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.letters);
		areacamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.SRM.support(r.letters);
		t.SRM.set_value(r.value);
		t.SRN.support_range(1, 100, 1, 1);
		t.SRN.set_value(7);
		t.SRS.support_range(0, 64, 4, 4);
		t.SRS.set_value(12);
		t.SRT.support_range(1, 10, 1, 1);
		t.SRT.set_value(3);
		c.refresh(1, 1);
		zelo_property *mode = c.p(ZELO_IDPROP_SHIFTROIMODE);
		EXPECT_EQ(offered(mode, { 1, 2, 3, 4 }), r.modes);
		EXPECT_EQ((mode->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, r.writable);
		EXPECT_EQ(mode->get_value(0), r.shown);
		EXPECT_EQ(range(c.p(ZELO_IDPROP_SHIFTROIVSHIFTVALUE)), (std::vector<double>{ 0, 64, 4 }));
		EXPECT_EQ(c.p(ZELO_IDPROP_SHIFTROIVFRAMENUMBER)->get_value(0), 7);
		EXPECT_EQ(c.p(ZELO_IDPROP_SHIFTROIVSHIFTVALUE)->get_value(0), 12);
		EXPECT_EQ(c.p(ZELO_IDPROP_SHIFTROIVSHIFTTIMES)->get_value(0), 3);
	}
}

TEST(tavoreadoutarea, window_at_open)
{
	struct row {
		const char *name;
		int alwayson, follows;
		double mode, hpos, hsize, vpos, vsize;
	} rows[] = {
		{ "the camera's output area", 0, 0, 1, 0, 2048, 0, 2048 },
		{ "always on", 1, 0, 2, 0, 2048, 0, 2048 },
		{ "from the window commands", 0, 1, 1, 16, 1024, 8, 512 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		areacamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.set_subarray_always_on(r.alwayson);
		t.subarray_follows_commands = r.follows;
		t.SHO.support_range(0, 2040, 8, 0);
		t.SHW.support_range(16, 2048, 16, 2048);
		t.SVO.support_range(0, 2047, 1, 0);
		t.SVW.support_range(1, 2048, 1, 2048);
		t.SHO.set_value(16);
		t.SHW.set_value(1024);
		t.SVO.set_value(8);
		t.SVW.set_value(512);
		c.refresh(1, 1);
		zelo_property *mode = c.p(ZELO_IDPROP_SUBARRAYMODE);
		EXPECT_EQ(mode->get_value(0), r.mode);
		EXPECT_EQ(mode->get_userset_lastvalue(), r.mode);
		EXPECT_EQ(c.p(ZELO_IDPROP_SUBARRAYHPOS)->get_value(0), r.hpos);
		EXPECT_EQ(c.p(ZELO_IDPROP_SUBARRAYHSIZE)->get_value(0), r.hsize);
		EXPECT_EQ(c.p(ZELO_IDPROP_SUBARRAYVPOS)->get_value(0), r.vpos);
		EXPECT_EQ(c.p(ZELO_IDPROP_SUBARRAYVSIZE)->get_value(0), r.vsize);
		// The user's last width is the camera's output area's.
		EXPECT_EQ(c.p(ZELO_IDPROP_SUBARRAYHSIZE)->get_userset_lastvalue(), 2048);
		// An always-on window counts from the start; any other once the
		// defaults are set up.
		for (int id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYVSIZE })
			EXPECT_EQ((c.p(id)->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0, r.alwayson != 0) << std::hex << id;
	}
}

TEST(tavoreadoutarea, a_changed_window_goes_to_the_setters_once)
{
	areacamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.vertrule = 2;
	t.SVO.support_range(0, 2047, 1, 0);
	t.SVW.support_range(1, 2048, 1, 2048);
	t.SVW.set_value(2048);
	c.refresh(1, 1);
	// The window the camera holds at open is not sent again.
	EXPECT_FALSE(t.SVO.is_pending());
	EXPECT_FALSE(t.SVW.is_pending());

	c.p(ZELO_IDPROP_SUBARRAYVPOS)->set_value(100, 0, 1);
	c.p(ZELO_IDPROP_SUBARRAYVSIZE)->set_value(512, 0, 1);
	c.refresh(1, 0, 0);
	EXPECT_TRUE(t.SVO.is_pending());
	EXPECT_EQ(t.SVO.get_stackvalue(), 100);
	EXPECT_EQ(t.SVW.get_stackvalue(), 512);
}


} // namespace
