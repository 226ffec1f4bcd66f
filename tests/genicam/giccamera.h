// The GenICam view over a simulated GenICam camera in process: a grabber
// (the view tests' scripted grabber) whose feature node is the simulated
// camera, installed through the grabber's node seam, and the view with
// what the tests look at.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "camera_regparam.h"
#include "fakedevice.h"
#include "fakegrabber.h"
#include "genicamsim.h"
#include "property.h"
#include "qThreadCalibStatusGenicam.h"
#include "viewgenicam.h"

namespace gictest {

inline std::string camera_file(const char *name = "k40032-040e12.gic")
{
	return std::string(GENICAMSIM_CAMERAS) + "/" + name;
}

// The grabber: feature operations through the node (grabimpl), block
// transfers into the simulated camera's memory, and a record of the other
// calls the view makes.
class gicgrabber : public fakegrabber
{
public:
	explicit gicgrabber(bool withcamera = true)
	{
		spec.word[0] = 0x01000000;
		support_callback = 0x3;
		if (withcamera) {
			camera = new genicamsim;
			std::string error;
			EXPECT_TRUE(camera->load(camera_file(), &error)) << error;
			install_genicamnode(camera);
		}
	}

	genicamsim *camera = nullptr; // owned by the grabber as its node
	std::vector<std::string> calls;
	std::map<int, std::string> strings;
	int setgetparams = 0;
	int totalbytes = 0, totalbytes_result = 1;
	double readout_timeout = -1;

	int wait_idle() override
	{
		calls.push_back("wait_idle");
		return 1;
	}
	int gige_readmemory(uint64_t address, void *data, int bytes, int) override
	{
		calls.push_back("readmemory " + std::to_string(bytes));
		return camera != nullptr ? camera->read_memory(address, data, bytes) : graberr::notsupport;
	}
	int gige_writememory(uint64_t address, void *data, int bytes, int) override
	{
		calls.push_back("writememory " + std::to_string(bytes));
		return camera != nullptr ? camera->write_memory(address, data, bytes) : graberr::notsupport;
	}
	int _setgetparam(void *, int, int) override
	{
		setgetparams++;
		return 1;
	}
	int set_primarybuffer_totalbytes(int bytes) override
	{
		if (totalbytes_result >= 0)
			totalbytes = bytes;
		return totalbytes_result;
	}
	int get_primarybuffer_totalbytes(int &bytes) override
	{
		bytes = totalbytes;
		return 1;
	}
	int gige_set_readout_timeout(double seconds) override
	{
		readout_timeout = seconds;
		return 1;
	}
	int gige_setup_resetonidle(int, double) override { return 1; }
	int getstring(int id, char *text, int bytes) override
	{
		auto it = strings.find(id);
		if (it == strings.end() || bytes <= 0)
			return -1;
		snprintf(text, (size_t)bytes, "%s", it->second.c_str());
		return (int)it->second.size();
	}
};

// The device: records events; event 10 (capture end) can be waited for, as
// the status thread reports it.
class gicdevice : public fakedevice
{
public:
	void do_callback(int code) override
	{
		std::lock_guard<std::mutex> g(m_lock);
		m_codes.push_back(code);
		m_changed.notify_all();
	}
	int count(int code)
	{
		std::lock_guard<std::mutex> g(m_lock);
		int n = 0;
		for (int c : m_codes)
			n += c == code;
		return n;
	}
	bool wait_for(int code, int ms = 5000)
	{
		std::unique_lock<std::mutex> l(m_lock);
		return m_changed.wait_for(l, std::chrono::milliseconds(ms), [&] {
			for (int c : m_codes)
				if (c == code)
					return true;
			return false;
		});
	}

private:
	std::mutex m_lock;
	std::condition_variable m_changed;
	std::vector<int> m_codes;
};

// The view with its inner state in reach of the tests.
class gicview : public viewgenicam
{
public:
	using viewgenicam::m_triggerconnector_map;
	using viewgenicam::m_triggerenablesource_map;
	using viewgenicam::m_triggerselector;
	using viewgenicam::m_genicamoption;
	using viewgrab::m_dark_calib_done;
	using viewgrab::m_shading_calib_done;
	using viewbase::m_opening;
	using viewbase::m_timestamp;
	using viewgenicam::m_temperature_tick;
	zelo_property *property(int id) { return work_property(id); }
	// The tick the temperature reads are spaced by: the host's clock until
	// a test sets one.
	std::atomic<bool> fixed_tick{ false };
	std::atomic<uint64_t> tick{ 0 };
	uint64_t temperature_tick() override { return fixed_tick ? tick.load() : viewgenicam::temperature_tick(); }
	// The calibration status thread has ended (or never ran).
	bool status_thread_ended() { return m_calibthread->wait_destroyed(0) == 1; }
	// The grabber's interface kind as the view keeps it (top byte of the
	// GRABSPEC record's first word).
	void set_interfacekind(uint32_t kind) { m_grabspec.word[0] = (m_grabspec.word[0] & 0xFFFFFFu) | kind << 24; }
	// The property's value as the application reads it (0 when unreadable).
	double value(int id)
	{
		double v = 0;
		return get_propertyvalue(id, v, 0, 1) >= 0 ? v : -12345;
	}
	int setvalue(int id, double v) { return set_propertyvalue(id, v, 0, 1); }
	uint32_t attribute(int id) { return property(id) != nullptr ? property(id)->get_attribute() : 0; }
	std::vector<int> list(int id)
	{
		zelo_property *p = property(id);
		std::vector<int> out;
		for (int i = 0; p != nullptr && i < p->get_supportcount(); i++)
			out.push_back(p->get_supportlist()[i]);
		return out;
	}
};

// An initialised (and, unless asked otherwise, opened) view over the
// simulated camera; `change` edits the camera before the view sees it.
struct camera {
	gicgrabber grabber;
	gicdevice device;
	gicview view;
	int initialized = 0, opened = 0;

	// Options of the camera's settings record.
	enum { HIGHOFFSET = 0x1 };

	explicit camera(const std::string &statements = "", bool open = true, bool withcamera = true, int options = 0)
		: grabber(withcamera)
	{
		if (!statements.empty()) {
			std::string error;
			EXPECT_TRUE(grabber.camera->apply(statements, &error)) << error;
		}
		initialized = view.initialize(&grabber, nullptr) > 0 ? 1 : 0;
		CAMERA_REGPARAM record;
		clear_camera_regparam(record);
		record.directio_highoffset = (options & HIGHOFFSET) ? 1 : 0;
		if (initialized)
			initialized = view.initialize_genicam(record);
		view.set_statuswait_limit(1000);
		if (open && initialized)
			opened = view.open(&device);
	}
	genicamsim &sim() { return *grabber.camera; }
};

} // namespace gictest
