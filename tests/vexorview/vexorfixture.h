// The gen-1 line-scan view over a simulated camera, in process: the
// simulated grabber with the gen-1 camera simulator behind its serial line,
// a test clock, and a device that records the view's callbacks.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "apitree.h"
#include "grabsim.h"
#include "holdpoint.h"
#include "properties.h"
#include "property.h"
#include "qRegistry.h"
#include "qThread.h"
#include "recordingdevice.h"
#include "vexorcam.h"
#include "viewvexor.h"

namespace vexortest {

// Milliseconds that pass by themselves (a little per reading) and by the
// sleeps of the view, which are recorded; a sleep of a thread being stopped
// ends it as the library's sleep does. Starts just before the wrap of the
// 32-bit count, so every elapsed time crosses it.
class testclock : public vexorclock
{
public:
	uint64_t tick() override { return now.fetch_add(5) + 5; }
	void sleep(int ms) override
	{
		{
			std::lock_guard<std::mutex> l(lock);
			sleeps.push_back(ms);
		}
		now.fetch_add((uint64_t)ms);
		qThread::cancel_point();
	}
	std::vector<int> slept()
	{
		std::lock_guard<std::mutex> l(lock);
		return sleeps;
	}
	std::atomic<uint64_t> now{ 0xFFFFFF00u };

private:
	std::mutex lock;
	std::vector<int> sleeps;
};

// The test clock, holding one sleep of a polling thread open: the next sleep
// a polling thread makes after arm() waits there until go(), then goes on as
// the test clock's sleep (a thread told to end meanwhile ends there).
class pausingclock : public testclock
{
public:
	void sleep(int ms) override
	{
		if (qThread::in_qthread() && m_armed.exchange(false))
			m_hold.hold();
		testclock::sleep(ms);
	}
	void arm() { m_armed = true; }
	// Until the armed sleep waits (bounded as a safety net).
	bool wait_parked() { return m_hold.wait_held(); }
	void go() { m_hold.go(); }

private:
	std::atomic<bool> m_armed{ false };
	zelotest::holdpoint m_hold;
};

// The device side of a view: records the events it is sent.
using recordingdevice = zelotest::recordingdevice;

// A grabber whose serial line ends at a gen-1 camera of `model`.
struct vexorline
{
	zelotest::ApiTree tree{ "vexorview" };
	std::string conf;
	std::unique_ptr<qRegistry> settings;
	std::unique_ptr<grabsim> grabber;
	vexorcam camera;
	testclock clock;
	recordingdevice device;

	explicit vexorline(const std::string &model = "K90950-511", const std::string &extra = "")
		: camera(model)
	{
		conf = tree.writeEtc("modules/grabsim.conf", "serial.recoverytime 0\n" + extra);
		settings.reset(new qRegistry(conf.c_str(), 0));
		grabber.reset(new grabsim(settings.get(), 0, tree.etc() + "modules/"));
		grabber->set_serialcam(&camera);
	}
	// A settings section beside the grabber's settings, as the registry
	// names it.
	void section(const std::string &name, const std::string &text)
	{
		tree.writeEtc("modules/grabsim.conf" + name, text);
	}
	// The view as discovery's serial road makes it; null when none.
	std::unique_ptr<viewvexor> make(int seven_bits = 0)
	{
		viewbase *v = query_and_new_viewvexor(conf.c_str(), nullptr, grabber.get(), seven_bits);
		std::unique_ptr<viewvexor> view(static_cast<viewvexor *>(v));
		if (view)
			view->set_clock(&clock);
		return view;
	}
};

inline zelo_property *prop(viewvexor &view, int id)
{
	return view.vexor_property(id);
}

// Makes a property readable with a value, as the groups of the view will.
inline void put(viewvexor &view, int id, double value, int channel = 0)
{
	zelo_property *p = view.vexor_property(id);
	ASSERT_NE(nullptr, p) << std::hex << id;
	p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE);
	p->set_value_notclipped();
	p->set_value(value, channel, 1);
}

inline double value(viewvexor &view, int id, int channel = 0)
{
	zelo_property *p = view.vexor_property(id);
	return p != nullptr ? p->get_value(channel) : -12345;
}

// The view discovery makes, opened on the line's device with the camera's
// transcript of the open cleared; null when discovery made none.
inline std::unique_ptr<viewvexor> opened(vexorline &line)
{
	std::unique_ptr<viewvexor> view = line.make();
	if (!view)
		return view;
	line.grabber->set_recoverytime_for_recvcomm(0);
	EXPECT_EQ(1, view->open(&line.device));
	line.camera.clear_transcript();
	return view;
}

// Makes a property writable with a value and the values it offers.
inline void writable(viewvexor &view, int id, double value, std::vector<int> modes)
{
	put(view, id, value);
	zelo_property *p = prop(view, id);
	p->add_attribute(ZPROP_ATTR_WRITABLE);
	p->reset_support();
	for (int m : modes)
		p->support_mode(m);
}

} // namespace vexortest
