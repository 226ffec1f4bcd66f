// A TAVO camera for the exposure and timing groups' tests: the simulated
// K4199-95-12HR with a timing object whose conversions the test sets (one
// shutter count per 10 us, one frame-blanking count per ms, "HLN" in us,
// "AET" as asked), on a view whose busy state the test chooses.
#pragma once

#include <math.h>

#include "property.h"
#include "tavoview.h"
#include "zeloerr.h"

namespace tavotest {

class testtiming : public fixedtiming
{
public:
	int fbl = -1, sht = -1;	// what exposuretime_to_fblsht answers (-1: not convertible)
	bool convertible = true;
	double second = -1;	// the second view's exposure (negative: the same as the first)
	double delayed = -1;	// what get_delayed_frametime answers (negative: none)
	int get_delayed_frametime(const TAVO_COMMAND &, double &t) const override
	{
		if (delayed < 0)
			return 0;
		t = delayed;
		return 1;
	}
	int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const override
	{
		return fixedtiming::get_exposuretime(cmd, t);
	}
	int get_exposuretime(const TAVO_COMMAND &, double &a, double &b) const override
	{
		a = exposure;
		b = second < 0 ? exposure : second;
		return 1;
	}
	int exposuretime_to_sht(const TAVO_COMMAND &, double t, int &n) const override
	{
		if (!convertible)
			return TIMING_NOTSUPPORTED;
		n = (int)llround(t / 1e-5);
		return TIMING_OK;
	}
	int exposuretime_to_fblsht(const TAVO_COMMAND &, double, int &f, int &s) const override
	{
		if (fbl == -1 && sht == -1)
			return TIMING_NOTSUPPORTED;
		f = fbl;
		s = sht;
		return TIMING_OK;
	}
	int exposuretime_to_fbl(const TAVO_COMMAND &, double t, int &n) const override
	{
		n = (int)llround(t / 1e-3);
		return TIMING_OK;
	}
	int exposuretime_to_hln(const TAVO_COMMAND &, double t, int &n) const override
	{
		n = (int)llround(t * 1e6);
		return TIMING_OK;
	}
	int exposuretime_to_aet(const TAVO_COMMAND &, double t, double &aet) const override
	{
		aet = t;
		return TIMING_OK;
	}
	// The grid rangemin + k x rangestep: rounded up, then moved by the step.
	// With `overshoot` the grid point above a maximum off the grid is
	// answered as well (as the camera's line grid is).
	bool overshoot = false;
	int query_exposuretime(const TAVO_COMMAND &, double &t, int step) const override
	{
		if (!ranged || rangestep <= 0)
			return TIMING_NOTSUPPORTED;
		double k = (t - rangemin) / rangestep;
		k = ceil(k - 1e-9) + step;
		t = rangemin + k * rangestep;
		const double top = overshoot ? rangemax + rangestep : rangemax;
		return t < rangemin - 1e-12 || t > top + 1e-12 ? TIMING_OUTOFRANGE : TIMING_OK;
	}
};

// A view whose busy state the test sets.
struct timingview : probeview
{
	void opening(int on) { m_opening = on; }
	uint32_t marked(int word) const { return m_groupupdate[word & 1]; }
	void clear_marks() { m_groupupdate[0] = m_groupupdate[1] = 0; }
	void mark_opened() { m_viewflags |= VIEWFLAG_OPENED; }
	GRABSPEC &grabspec() { return m_grabspec; }
};

// The simulated grabber recording its trigger period and interval.
struct timinggrabber : testgrabber
{
	using testgrabber::testgrabber;
	int period_result = 1;
	double interval_now = 0;
	int set_triggerperiod(double v) override
	{
		note("period " + std::to_string(v));
		return period_result;
	}
	int set_triggerinterval(double v) override
	{
		interval_now = v;
		return testgrabber::set_triggerinterval(v);
	}
	int get_triggerinterval(double &v) override
	{
		v = interval_now;
		return 1;
	}
};

struct timingcamera : camera
{
	timingview *view = nullptr;
	std::unique_ptr<viewtavo> owner;
	timinggrabber *grab = nullptr;
	testtiming *timing = nullptr;

	timingcamera() : camera("K4199-95-12HR")
	{
		grab = new timinggrabber(settings.get(), 0, tree.etc() + "modules/");
		grabber.reset(grab);
		sim().set_baud(9600);
		for (const char *line : { "value MST 0,0,0", "value HLN 100", "value HLX 100", "value DCE F", "value PGI 1",
					  "value PGN 1", "value PMD N", "value PSC B", "value RAT 0", "value FSN 0",
					  "value OTF F", "value OSS L", "value OPH 0,0", "value WET 0" })
			sim().add_line(line);
		view = new timingview;
		owner = make("K4199-95-12HR", "1.03.60", 0, nullptr, view);
		EXPECT_TRUE(owner != nullptr);
		timing = new testtiming;
		delete t().timinginfo;
		t().timinginfo = timing;
		t().triggerscheme = 3;	// "AMD" 'I' internal, 'E' external
		letters(t().NMD, "NSFT", 'T');
		counts(t().FBL, 0, 1000, 1);
		counts(t().HLN, 1, 100000, 100);
		for (cmd_long *colour : { &t().SHT_R, &t().SHT_G, &t().SHT_B })
			counts(*colour, 0, 100000, 0);
		t().MST.support_range(0, 100000, 1);
		t().AMD.support("IE");
		t().AMD.set_value('I');
		grab->calls.clear();
		sim().clear_transcript();
	}

	TAVO_COMMAND &t() { return view->get_tavocmd(); }

	zelo_property *prop(int id)
	{
		zelo_property *p = view->get_work_property(id);
		EXPECT_TRUE(p != nullptr) << std::hex << id;
		return p;
	}

	// EXPOSURE TIME readable and writable on 0..10 s (three ratios with `colours`).
	zelo_property *exposure(double value, bool colours = false)
	{
		zelo_property *p = prop(ZELO_IDPROP_EXPOSURETIME);
		if (colours)
			p->support_channel(3);
		p->set_attribute(colours ? 0x930000 : 0x830000);
		p->support_range(0, 10);
		p->set_value(value);
		return p;
	}

	// A property readable and writable offering `values` (a range when empty).
	zelo_property *writable(zelo_property *p, std::vector<int> values, double value)
	{
		EXPECT_TRUE(p != nullptr);
		if (p == nullptr)
			return nullptr;
		p->set_attribute(0x30000);
		if (!values.empty())
			p->support_modearray(values.data(), (int)values.size());
		p->set_value(value);
		return p;
	}

	static void counts(cmd_long &c, int min, int max, int holds)
	{
		c.support_range(min, max, 1, holds);
		c.set_value(holds);
	}
};

} // namespace tavotest
