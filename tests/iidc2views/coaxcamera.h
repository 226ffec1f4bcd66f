// The CoaXPress IIDC2 view over a simulated camera on a CoaXPress grabber,
// on a tick source the test drives: the grabber counting the triggers fired
// through it, the view with its tick and waits replaced, and the camera
// (the K30910-52U-50's registers in the CoaXPress word order, seen as a
// CoaXPress model) with the view made and initialised, ready to open.
#pragma once

#include <stdio.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "apitree.h"
#include "camera_regparam.h"
#include "grabsim.h"
#include "iidc2view.h"
#include "myIIDC2.h"
#include "qRegistry.h"
#include "viewiidc2coax.h"

namespace coaxtest {

using iidc2viewtest::description;
using iidc2viewtest::recordingdevice;
using iidc2viewtest::workprop;

// The simulated grabber on a CoaXPress link, counting the triggers fired
// through it.
class firinggrabber : public grabsim
{
public:
	using grabsim::grabsim;
	int fires = 0;
	int is_support_packeddata(int) override { return 1; }
	int firetrigger(int) override
	{
		fires++;
		return 1;
	}
	// The board's line unit: its answer (0: the unit as asked) and, with
	// 1, the limits it sets; the unit it was asked for.
	int lineunit = 0;
	GRABLINEUNIT lineunit_set = {}, lineunit_asked = {};
	int inquiry_grablineunit(GRABLINEUNIT &unit) override
	{
		lineunit_asked = unit;
		if (lineunit == 1)
			unit = { lineunit_set.min, lineunit_set.max, lineunit_set.step, unit.rowbytes };
		return lineunit;
	}
};

// A view on the test's clock: the tick only moves when the test moves it
// or when the view waits for the available event (by the time it waits),
// so every recovery rule is checked without sleeping.
class clockview : public viewiidc2coax
{
public:
	std::atomic<uint64_t> now { 1000 };
	std::vector<int> waits;
	std::mutex waitlock; // fires and waits of several threads
	double frameinterval = 0.05;
	int busy = 0;
	int type = 0; // 0: the camera's own
	int status = 0; // capture status answered instead of the view's (0: the view's)

	uint64_t gettick() const override { return now.load(); }
	int wait_trigger_available(int ms) override
	{
		std::lock_guard<std::mutex> l(waitlock);
		waits.push_back(ms);
		now += (uint64_t)ms;
		return 0;
	}
	int get_frameinterval(double &seconds) override
	{
		seconds = frameinterval;
		return 1;
	}
	int is_busy() override { return busy; }
	int getvalue_status(int &s, int quiet) override
	{
		if (status == 0)
			return viewiidc2coax::getvalue_status(s, quiet);
		s = status;
		return 1;
	}
	double record(int index, int word) const { return m_formatrecords[index][word]; }
	int records() const { return m_formatrecordcount; }
	int datatype() const { return m_datatype; }
	void set_sensorsize(int width, int height)
	{
		m_sensor_width = width;
		m_sensor_height = height;
	}
	void complete_masterpulse()
	{
		m_opening = 1;
		update_properties_masterpulse(0x800000, 0x800000);
		m_opening = 0;
	}
	// The refresh as open runs it.
	void complete_update(int values, int attributes)
	{
		m_opening = 1;
		update_properties_trigger(values, attributes);
		m_opening = 0;
	}
	// The output trigger group's refresh as open runs it.
	int complete_outputtrigger()
	{
		m_opening = 1;
		const int r = update_properties_outputtrigger(0x8, 0x8);
		m_opening = 0;
		return r;
	}
	double kept_delay() const { return m_storedtriggerdelay; }
	void set_kept_delay(double d) { m_storedtriggerdelay = d; }
};

// The K30910-52U-50's registers in the CoaXPress word order on one link,
// seen as `model` of `version` (K50050-22 1.20: type 124), with the extra registers
// `more`.
class coaxtrigger
{
public:
	// `edits` replace texts of the description (each must be there).
	explicit coaxtrigger(const std::string &more = "", const std::string &version = "1.20",
			     const std::string &model = "K50050-22",
			     const std::vector<std::pair<std::string, std::string>> &edits = {},
			     const std::string &grabberkeys = "")
	    : tree("iidc2coaxtrigger")
	{
		std::string text = description("k30910-52u.cam");
		for (const auto &e : edits)
			text = iidc2viewtest::replaced(text, e.first, e.second);
		text = text +
		       "\nwordorder coaxpress\narea.word 0x4014 "
		       "0x10000\narea.word 0x4018 0x10000\n" +
		       more;
		const std::string desc = tree.writeEtc("cameras/test.cam", text);
		const std::string conf = tree.writeEtc(
			"modules/grabsim.conf", "camera.type 16\niidc2.camera " + desc + "\ncamera.model " + model +
							"\ncamera.version " + version + "\ngrabspec.0 268435456\n" +
							grabberkeys);
		registry.reset(new qRegistry(conf.c_str(), 0));
		sim.reset(new firinggrabber(registry.get(), 0, tree.etc() + "modules/"));
		EXPECT_EQ(sim->get_iidc2error(), "");
		clear_camera_regparam(settings);
		view.reset(new clockview);
		EXPECT_EQ(1, view->initialize(sim.get(), nullptr));
		EXPECT_EQ(1, view->initialize_iidc2coax(settings));
	}

	int open()
	{
		int r = view->check_camera_status();
		if (r >= 0)
			r = view->check_camera_requestversion();
		if (r >= 0)
			r = view->open(&device);
		if (r >= 0)
			view->on_open();
		return r;
	}

	iidc2sim &camera() { return *sim->get_iidc2sim(); }
	myIIDC2 &map() { return *view->get_iidc2(); }
	zelo_property *prop(int id) { return workprop(*view, id); }
	int write(int id, double value) { return view->set_propertyvalue_trigger(prop(id), value); }
	// The camera's register `name` (as its own value).
	uint32_t reg(const char *name)
	{
		uint32_t v = 0;
		EXPECT_TRUE(camera().get_value(name, v)) << name;
		return v;
	}
	std::vector<std::string> writes()
	{
		std::vector<std::string> out;
		for (const iidc2sim::transfer &t : camera().get_log()) {
			if (t.direction != 'w')
				continue;
			char v[32];
			snprintf(v, sizeof(v), " =0x%X", t.value);
			out.push_back(t.where + v);
		}
		return out;
	}

	zelotest::ApiTree tree;
	std::unique_ptr<qRegistry> registry;
	std::unique_ptr<firinggrabber> sim;
	CAMERA_REGPARAM settings;
	recordingdevice device;
	std::unique_ptr<clockview> view;
};

} // namespace coaxtest
