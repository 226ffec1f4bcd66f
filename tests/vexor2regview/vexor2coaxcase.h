// The CoaXPress register view made by its factory over the simulated IIDC2
// camera in CoaXPress word order, on the master link of the simulated
// grabber: a VEXOR camera description (vexor2usbcamera.h) with AREA and
// LINE formats, in LINE now, and replaceable register blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "iidc2camera.h"
#include "property.h"
#include "vexor2usbcamera.h"
#include "viewfactory.h"
#include "viewvexor2coax.h"

namespace vexor2test {

inline std::string coaxdescription(const std::vector<std::string> &replace = {})
{
	std::vector<std::string> blocks = {
		"register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 19\n",
		"register APPLY IMAGE FORMAT\nvalues 0 1 8\n",
		"register PIXEL CODING\nvalues 0\nvalue 0\n",
		"register PIXEL SIZE\nvalues 12 16\nvalue 16\n",
		"register DEVICE STATUS ALL\nvalue 0\nreadonly\n",
	};
	blocks.insert(blocks.end(), replace.begin(), replace.end());
	return "wordorder coaxpress\n" + vexorcamera("1.02.00", blocks);
}

// A clock whose sleeps only add up: waits end without waiting.
class coaxclock : public vexorclock
{
public:
	uint64_t tick() override { return now; }
	void sleep(int ms) override { now += (uint64_t)ms; }
	uint64_t now = 0;
};

struct coaxcase {
	explicit coaxcase(const std::vector<std::string> &replace = {})
		: cam(coaxdescription(replace), false, "camera.type 16\ncamera.model K40071-01\ngrabspec.0 268435456\n")
	{
		VIEWFACTORY_ARGS args = { "", nullptr, cam.grabber.get(), nullptr, nullptr, 0 };
		view.reset(dynamic_cast<viewvexor2coax *>(new_viewvexor2coax(args)));
		if (view)
			view->set_clock(&clock);
	}
	int open() { return view != nullptr ? view->open(nullptr) : -1; }
	zelo_property *prop(int id) { return view->vexor2_property(id); }
	double value(int id) { return prop(id) != nullptr ? prop(id)->get_value(0) : -1; }
	iidc2test::camera cam;
	coaxclock clock;
	std::unique_ptr<viewvexor2coax> view;
};

} // namespace vexor2test
