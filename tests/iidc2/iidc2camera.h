// A simulated IIDC2 camera for the register-map tests: the simulated
// grabber run in process (the same class libgrabsim.so serves) over a
// settings file that names a camera description, and a myIIDC2 built over
// it on request. The description is a file of tests/sim/iidc2/cameras/ or
// a text written for the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apitree.h"
#include "grabsim.h"
#include "iidc2sim.h"
#include "myIIDC2.h"
#include "qRegistry.h"

namespace iidc2test {

inline std::string camera_file(const std::string &name)
{
	return std::string(IIDC2SIM_CAMERAS) + "/" + name;
}

class camera
{
public:
	// `text` is a description; with `isfile` it names a file of cameras/.
	// `settings` adds keys to the grabber's settings.
	explicit camera(const std::string &text, bool isfile = false, const std::string &settings = std::string())
		: tree("iidc2")
	{
		const std::string desc = isfile ? camera_file(text) : tree.writeEtc("cameras/test.cam", text);
		conf = tree.writeEtc("modules/grabsim.conf", "camera.type 18\niidc2.camera " + desc + "\n" + settings);
		registry.reset(new qRegistry(conf.c_str(), 0));
		grabber.reset(new grabsim(registry.get(), 0, tree.etc() + "modules/"));
		EXPECT_EQ(grabber->get_iidc2error(), "");
	}

	iidc2sim &sim() { return *grabber->get_iidc2sim(); }

	// Builds the register map (construction reads the camera), then starts
	// the log afresh.
	myIIDC2 &build(int wordorder = 0)
	{
		map.reset(new myIIDC2(grabber.get(), wordorder));
		sim().clear_log();
		return *map;
	}

	std::vector<std::string> log() { return sim().get_logtext(); }

	// The writes of the log, each as "REGISTER+OFFSET =0xVALUE".
	std::vector<std::string> writes()
	{
		std::vector<std::string> out;
		for (const iidc2sim::transfer &t : sim().get_log()) {
			if (t.direction != 'w')
				continue;
			char v[32];
			snprintf(v, sizeof(v), " =0x%X", t.value);
			out.push_back(t.where + v + (t.result == 1 ? "" : " !"));
		}
		return out;
	}

	size_t reads()
	{
		size_t n = 0;
		for (const iidc2sim::transfer &t : sim().get_log())
			n += t.direction == 'r';
		return n;
	}

	template <class T>
	T *reg(uint32_t id)
	{
		return static_cast<T *>(map->get_descriptor(id));
	}

	zelotest::ApiTree tree;
	std::string conf;
	std::unique_ptr<qRegistry> registry;
	std::unique_ptr<grabsim> grabber;
	std::unique_ptr<myIIDC2> map;
};

// The registers a camera needs to apply a new image format at once.
inline std::string applying()
{
	return "register APPLY IMAGE FORMAT\nvalues 0 1 8\n";
}

} // namespace iidc2test
