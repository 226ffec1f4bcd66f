// One simulated TAVO camera on one grabber of libgrabsim.so, installed
// beside the front library and the camera module for the end-to-end
// tests: the camera's texts land in a transcript file and the grabber's
// trigger calls in a log of their own.
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "apifront.h"

namespace tavotest {

// One simulated camera on one grabber, installed beside the libraries.
struct rig : zelotest::ApiFront
{
	rig(const std::string &model, const std::string &keys) : ApiFront("tavotrige2e")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		transcript = tree.root() + "/line0.txt";
		triggerlog = tree.root() + "/trigger0.txt";
		// A small frame unless the test gives the camera's own size.
		const std::string frame =
			keys.find("frame.width") == std::string::npos ? "frame.width 64\nframe.height 8\n" : "";
		addGrabber(GRABSIM_LIBRARY, "grabsim",
			   "grabsim.count 1\nserial.camera tavo\nserial.recoverytime 0\n" + frame + "tavo.transcript " +
				   transcript + "\ntrigger.log " + triggerlog + "\ntavo.model " +
				   std::string(TAVOSIM_CAMERAS) + "/" + model + ".model\n" + keys);
		load();
	}
	// The camera's texts without their baud rate, from line `from` on.
	std::vector<std::string> texts(size_t from = 0)
	{
		std::vector<std::string> out;
		const std::vector<std::string> all = zelotest::fileLines(transcript);
		for (size_t i = from; i < all.size(); i++)
			out.push_back(all[i].substr(all[i].find(' ') + 1));
		return out;
	}

	std::string transcript, triggerlog;
};

// The rig with its camera open: `h` is the handle, null when the library
// did not load, the front found no camera or the open failed (`failure`
// says which). The camera is closed and the front uninitialised with the
// rig, a failed check's early return included.
struct openrig : rig
{
	openrig(const std::string &model, const std::string &keys) : rig(model, keys)
	{
		if (lib == nullptr) {
			const char *why = dlerror();
			failure = why != nullptr ? why : "the front library did not load";
			return;
		}
		h = init_and_open();
		if (h == nullptr)
			failure = "the front opened no camera";
	}
	~openrig()
	{
		if (lib != nullptr)
			close_and_uninit(h);
	}

	HZELO h = nullptr;
	std::string failure;
};

} // namespace tavotest
