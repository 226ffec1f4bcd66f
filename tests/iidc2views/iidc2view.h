// An IIDC2 register view over a simulated camera, in process: the simulated
// grabber over a camera description (a file of tests/sim/iidc2/cameras/ or
// a text of the test), the view made as its factory makes it, and a device
// that records what the view reports. The view is opened as the device
// object opens it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "camera_regparam.h"
#include "iidc2camera.h"
#include "properties.h"
#include "property.h"
#include "recordingdevice.h"
#include "viewiidc2.h"
#include "viewiidc2usb.h"

namespace iidc2viewtest {

// The view's working property of an id (exposed to applications or not).
inline zelo_property *workprop(viewbase &view, int id)
{
	const PROPERTYDEF *d = find_propertydef(id);
	return d != nullptr ? view.get_workprop(d->slot) : nullptr;
}

inline bool readable_attr(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE);
}

inline bool writable_attr(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE);
}

inline bool effective_attr(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_EFFECTIVE);
}

// Makes a property readable with a value (and a range holding it), as the
// groups of other views would.
inline void put(viewbase &view, int id, double value)
{
	zelo_property *p = workprop(view, id);
	ASSERT_NE(nullptr, p) << std::hex << id;
	p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE);
	if (p->get_valuemin() > value || p->get_valuemax() < value)
		p->support_range(value < p->get_valuemin() ? value : p->get_valuemin(),
				 value > p->get_valuemax() ? value : p->get_valuemax());
	p->set_value(value, 0, 1);
}

// The device side of a view: records the events it is sent.
using recordingdevice = zelotest::recordingdevice;

template <class VIEW>
class viewcamera
{
public:
	// `text` a description (with `isfile` the name of a file of cameras/),
	// `grabber` further settings of the simulated grabber.
	explicit viewcamera(const std::string &text, bool isfile = false, const std::string &grabber = "")
		: camera(text, isfile, grabber)
	{
	}

	// Makes the view as its factory does; `oem` the OEM mode handed over
	// before open (0: none).
	VIEW &make(int oem = 0, const CAMERA_REGPARAM *settings = nullptr)
	{
		view.reset(new VIEW);
		EXPECT_EQ(1, view->initialize(camera.grabber.get(), nullptr));
		CAMERA_REGPARAM record;
		clear_camera_regparam(record);
		if (settings != nullptr)
			record = *settings;
		EXPECT_EQ(1, view->initialize_iidc2(record));
		if (oem != 0)
			view->set_viewoem_mode(oem);
		return *view;
	}

	// Opens the view as the device object does; its answer.
	int open()
	{
		int r = view->check_camera_status();
		if (r < 0)
			return r;
		r = view->check_camera_requestversion();
		if (r < 0)
			return r;
		r = view->open(&device);
		if (r < 0)
			return r;
		view->on_open();
		return r;
	}

	iidc2sim &sim() { return camera.sim(); }
	std::vector<std::string> writes() { return camera.writes(); }
	std::vector<std::string> log() { return camera.log(); }
	void clearlog() { sim().clear_log(); }

	zelo_property *prop(int id) { return workprop(*view, id); }
	double value(int id)
	{
		double v = 0;
		EXPECT_GE(view->get_propertyvalue(id, v, 0, 1), 0) << std::hex << id;
		return v;
	}

	iidc2test::camera camera;
	recordingdevice device;
	std::unique_ptr<VIEW> view;
};

// The writes of `log` that name `where` ("BGS CONTROL+28" and the like).
inline std::vector<std::string> writes_to(const std::vector<std::string> &log, const std::string &where)
{
	std::vector<std::string> out;
	for (const std::string &line : log) {
		if (line.find(where) != std::string::npos)
			out.push_back(line);
	}
	return out;
}

// Whether any line of `lines` contains `text`.
inline bool contains(const std::vector<std::string> &lines, const std::string &text)
{
	for (const std::string &line : lines) {
		if (line.find(text) != std::string::npos)
			return true;
	}
	return false;
}

// The whole text of the camera description `file`.
inline std::string description(const char *file)
{
	std::ifstream in(iidc2test::camera_file(file));
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// `text` with the first `from` replaced by `to`; a missing `from` fails the
// test, so a description that changed under a case does not pass silently.
inline std::string replaced(std::string text, const std::string &from, const std::string &to)
{
	const size_t at = text.find(from);
	EXPECT_NE(std::string::npos, at) << from;
	if (at != std::string::npos)
		text.replace(at, from.size(), to);
	return text;
}

} // namespace iidc2viewtest
