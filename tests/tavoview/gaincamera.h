// A TAVO camera for the amplification, cooler and readout-speed groups: a
// K4199-95-12HR whose commands and model state the test gives, with a view
// that lets the test run one group's refresh as the first one after opening
// or a later one, and read the marks a write leaves.
#pragma once

#include "tavoview.h"

#include "property.h"
#include "zeloerr.h"

namespace tavotest {

struct gainview : probeview
{
	// One group's refresh, both passes, as the first refresh after
	// opening (`opening` 1) or a later one.
	void refresh(int (viewtavo::*update)(const TAVO_COMMAND &, int, int), int opening = 0)
	{
		m_opening = opening;
		(this->*update)(get_tavocmd(), 1, 1);
		m_opening = 0;
	}
	void set_model_flags2(int bits) { model_flags2 = bits; }
	void set_capture_flags(uint32_t bits) { capture_flags = bits; }
	void set_stream_flags(int bits) { stream_flags = bits; }
	void set_gains(const double *table, int n)
	{
		m_emgainlist = table;
		m_emgaincount = n;
	}
	void set_contrastgains(const double *table, int n)
	{
		m_directgainlist = table;
		m_directgaincount = n;
	}
	int speed_value() const { return readoutspeed_value; }
	void clear_marks() { clear_groupupdate(0xFFFFFFFF); }
};

struct gaincamera : camera
{
	gainview *view = nullptr;
	std::unique_ptr<viewtavo> owner;

	gaincamera() : camera("K4199-95-12HR")
	{
		sim().set_baud(9600);
		view = new gainview;
		owner = make("K4199-95-12HR", "1.03.60", 0, nullptr, view);
		EXPECT_TRUE(owner != nullptr);
		if (owner != nullptr)
			view->clear_marks();
		sim().clear_transcript();
	}

	TAVO_COMMAND &t() { return view->get_tavocmd(); }

	// A letter command the model offers with `offered`, holding `holds`
	// on both sides of the line.
	void letters(cmd_char &c, const char *offered, char holds)
	{
		c.reset_support();
		c.support(offered);
		c.set_value(holds);
		camera_holds(c, std::string(1, holds));
	}
	// A number command with a range, holding `holds` on both sides.
	void ranged(cmd_long &c, int min, int max, int holds)
	{
		c.support_range(min, max, 1, holds);
		c.set_value(holds);
		camera_holds(c, std::to_string(holds));
	}
	void camera_holds(const command &c, const std::string &value)
	{
		sim().set_value(std::string(c.get_name()) + c.get_suffix(), value);
	}
	void unsupported(command &c) { c.set_support(0); }
	// The camera refuses this text however often it is tried.
	void refuse(const std::string &text) { sim().add_script(text, "E3|E3|E3|E3|E3|E3|E3|E3"); }

	// A property the test reads and writes: readable, writable, offering
	// `values`, holding `value`.
	zelo_property *prop(int id, double value, std::vector<int> values = { 1, 2 })
	{
		zelo_property *p = view->get_work_property(id);
		EXPECT_TRUE(p != nullptr) << std::hex << id;
		if (p == nullptr)
			return nullptr;
		p->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
		p->reset_support();
		p->support_modearray(values.data(), (int)values.size());
		p->set_value(value);
		p->set_userset_lastvalue(value, 1);
		return p;
	}
	double value(int id, int channel = 0)
	{
		zelo_property *p = view->get_work_property(id);
		return p != nullptr ? p->get_value(channel) : -12345;
	}
	std::vector<int> offered(int id)
	{
		zelo_property *p = view->get_work_property(id);
		if (p == nullptr)
			return {};
		return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
	}
	// The texts sent since the last call.
	std::vector<std::string> sent()
	{
		std::vector<std::string> texts = sim().texts();
		sim().clear_transcript();
		return texts;
	}
};

} // namespace tavotest
