// A TAVO camera for the view tests: the simulated grabber run in process
// (the class libgrabsim.so serves) with the simulated TAVO camera on its
// serial line, and the view the detection makes for it, on a clock of the
// test so that retries and waits take no real time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apitree.h"
#include "camera_regparam.h"
#include "fakedevice.h"
#include "grabsim.h"
#include "qRegistry.h"
#include "tavocmd_fixture.h"
#include "tavosim.h"
#include "viewtavo.h"

namespace tavotest {

inline std::string model_file(const std::string &name)
{
	return std::string(TAVOSIM_CAMERAS) + "/" + name + ".model";
}

// The simulated grabber with hooks the tests look at.
class testgrabber : public grabsim
{
public:
	using grabsim::grabsim;
	int opens = 0;
	int slavetype = 0;
	int open() override
	{
		opens++;
		return grabsim::open();
	}
	int get_slave_type() override { return slavetype; }
};

struct camera
{
	zelotest::ApiTree tree{ "tavoview" };
	std::string conf;
	std::unique_ptr<qRegistry> settings;
	std::unique_ptr<testgrabber> grabber;
	testclock clock;
	CAMERA_REGPARAM regparam;

	// `model` names a file of tests/sim/tavo/cameras/ (or is empty: no
	// model file); `keys` adds settings of the grabber.
	// grabspec0 is the first word of the grabber's GRABSPEC record: the grabber
	// kinds (the default serves every model of the camera files; its low
	// bits make a line that the detection asks only at 9600 baud).
	explicit camera(const std::string &model, const std::string &keys = std::string(), unsigned grabspec0 = 0x202403)
	{
		std::string text = keys + "serial.camera tavo\nserial.recoverytime 0\ngrabspec.0 " +
				   std::to_string(grabspec0) + "\n";
		if (!model.empty())
			text += "tavo.model " + model_file(model) + "\n";
		conf = tree.writeEtc("modules/grabsim.conf", text);
		settings.reset(new qRegistry(conf.c_str(), 0));
		grabber.reset(new testgrabber(settings.get(), 0, tree.etc() + "modules/"));
		clear_camera_regparam(regparam);
		clock.record = true;
	}

	tavosim &sim() { return *static_cast<tavosim *>(grabber->get_serialcam()); }

	// A section of the registry beside the grabber's settings.
	void section(const std::string &name, const std::string &text)
	{
		tree.writeEtc("modules/grabsim.conf" + name, text);
	}

	// The detection and the view; null when it makes none.
	std::unique_ptr<viewtavo> detect()
	{
		std::unique_ptr<viewtavo> view(query_and_new_viewtavo(conf.c_str(), regparam, grabber.get(), nullptr));
		if (view)
			view->get_tavocmd().set_clock(&clock);
		return view;
	}

	// A view bound to the grabber without detection, for a model and
	// version of the model table.
	std::unique_ptr<viewtavo> make(const char *model, const char *version, int viewflags_or = 0)
	{
		VIEWSTRINGINFO info = {};
		snprintf(info.model, sizeof(info.model), "%s", model);
		snprintf(info.version, sizeof(info.version), "%s", version);
		CAMERAMODEL code = 0;
		int flags = 0;
		if (!get_tavotype(model, version, code, flags))
			return nullptr;
		info.cameramodel = code;
		info.viewflags = flags | viewflags_or;
		return make(info);
	}

	std::unique_ptr<viewtavo> make(const VIEWSTRINGINFO &info)
	{
		std::unique_ptr<viewtavo> view(new viewtavo);
		view->get_tavocmd().set_clock(&clock);
		if (!view->initialize(grabber.get(), nullptr) || !view->initialize_tavo(regparam, info, nullptr))
			return nullptr;
		return view;
	}
};

} // namespace tavotest
