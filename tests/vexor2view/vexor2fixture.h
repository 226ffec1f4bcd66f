// The gen-2 serial view over a simulated camera, in process: the simulated
// grabber with the gen-2 camera simulator behind its serial line and the
// gen-1 view's test clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grabsim.h"
#include "property.h"
#include "qRegistry.h"
#include "vexor2cam.h"
#include "vexorfixture.h"
#include "viewvexor2cmd.h"

namespace vexor2test {

// The settings of a grabber that carries a gen-2 camera: the interface bit
// of its GRABSPEC record, the API level the serial road needs and frames
// as wide and as high as the cameras' lines.
const char LINE[] = "serial.recoverytime 0\ngrabspec.0 256\nenable.property2 310\n"
		    "frame.width 16384\nframe.height 4096\n";

// A grabber whose serial line ends at a gen-2 camera of `model`.
struct vexor2line
{
	zelotest::ApiTree tree{ "vexor2view" };
	std::string conf;
	std::unique_ptr<qRegistry> settings;
	std::unique_ptr<grabsim> grabber;
	vexor2cam camera;
	vexortest::testclock clock;
	vexortest::recordingdevice device;

	explicit vexor2line(const std::string &model = "K59952-321", const std::string &settingstext = LINE,
			    const std::string &version = "")
		: camera(model, version)
	{
		conf = tree.writeEtc("modules/grabsim.conf", settingstext);
		settings.reset(new qRegistry(conf.c_str(), 0));
		grabber.reset(new grabsim(settings.get(), 0, tree.etc() + "modules/"));
		grabber->set_serialcam(&camera);
	}
	void section(const std::string &name, const std::string &text)
	{
		tree.writeEtc("modules/grabsim.conf" + name, text);
	}
	std::unique_ptr<viewvexor2cmd> make()
	{
		viewbase *v = query_and_new_viewvexor2(conf.c_str(), nullptr, grabber.get());
		std::unique_ptr<viewvexor2cmd> view(static_cast<viewvexor2cmd *>(v));
		if (view)
			view->set_clock(&clock);
		return view;
	}
	// The view opened with the recording device, its transcript cleared.
	std::unique_ptr<viewvexor2cmd> opened()
	{
		std::unique_ptr<viewvexor2cmd> view = make();
		if (!view)
			return view;
		EXPECT_EQ(1, view->open(&device));
		camera.clear_transcript();
		return view;
	}
};

// Makes a property readable with a value, as the groups of the view will.
inline void put(viewvexor2cmd &view, int id, double value)
{
	zelo_property *p = view.vexor2_property(id);
	ASSERT_NE(nullptr, p) << std::hex << id;
	p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE);
	p->set_value_notclipped();
	p->set_value(value, 0, 1);
}

inline double value(viewvexor2cmd &view, int id)
{
	zelo_property *p = view.vexor2_property(id);
	return p != nullptr ? p->get_value(0) : -12345;
}

// The texts from the first one equal to `from` on (all when absent).
inline std::vector<std::string> from(const std::vector<std::string> &all, const std::string &first)
{
	for (size_t i = 0; i < all.size(); i++)
		if (all[i] == first)
			return std::vector<std::string>(all.begin() + (long)i, all.end());
	return all;
}

} // namespace vexor2test
