// The FPS view test rig: a simulated camera behind the in-process grabber,
// a clock whose sleeps are recorded and advance its tick, the device side
// of the view, and access to the view's working properties by id.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camera_regparam.h"
#include "fakedevice.h"
#include "fpsgrabber.h"
#include "fpssensorinfo.h"
#include "properties.h"
#include "property.h"
#include "viewfps.h"

namespace fpstest {

/* The clock every rig view runs on. */
struct clockstate {
	std::atomic<uint64_t> now{ 1000 };
	std::mutex lock;
	std::vector<int> sleeps;
};
inline clockstate &clock()
{
	static clockstate c;
	return c;
}
inline uint64_t tick()
{
	return clock().now;
}
inline void sleep(int ms)
{
	{
		std::lock_guard<std::mutex> hold(clock().lock);
		clock().sleeps.push_back(ms);
	}
	clock().now += (uint64_t)(ms > 0 ? ms : 0);
	std::this_thread::sleep_for(std::chrono::microseconds(ms > 0 ? 200 : 0));
}
inline std::vector<int> sleeps_taken()
{
	std::lock_guard<std::mutex> hold(clock().lock);
	std::vector<int> out;
	out.swap(clock().sleeps);
	return out;
}

/* A camera of the given model text (the maker's FPS type text, the model
 * after the comma of "?CAI M"), version and grabber kind. */
struct rig {
	fpscamsim cam;
	fpsgrabber grab{ cam };
	fakedevice device{ 4, 64 };
	std::unique_ptr<viewfps> view;

	explicit rig(const std::string &model = "K91016DK-41", const std::string &version = "1.00",
		     uint32_t kind = 0x1000000)
	{
		cam.set_model("FPSCAM", model);
		cam.set_version(version);
		grab.spec.word[0] = kind;
		const char *mnemonics[] = { "SMD", "FHO", "FHW", "FVO", "FVW", "SVO", "SHB", "SVB", "SPX",
					    "CEG", "ACT", "AMD", "ESC", "DGS", "FDH", "FDV", "TMP" };
		for (const char *m : mnemonics)
			cam.add_command(m, "0");
		cam.add_mode({ -1, -1, 64, 32, 2, 2, 1, 1, 100.0 });
	}
	/* Builds the view as discovery does; false when no view came. */
	bool build()
	{
		CAMERA_REGPARAM settings;
		clear_camera_regparam(settings);
		return build(settings);
	}
	bool build(const CAMERA_REGPARAM &settings)
	{
		view.reset(new_viewfps(nullptr, settings, &grab));
		if (view)
			view->set_clock({ tick, sleep, 1.0 });
		return view != nullptr;
	}
	int open()
	{
		cam.clear_commands();
		return view->open(&device);
	}
	fpssensorinfo *info() { return view->get_sensorinfo(); }
	FPS_COMMAND &cmds() { return view->get_sensorinfo()->fpscmd; }
	zelo_property *prop(int id)
	{
		const PROPERTYDEF *d = find_propertydef(id);
		return d != nullptr ? view->get_workprop(d->slot) : nullptr;
	}
	/* Every record of the model gets this shape. */
	void shape(int width, int height, int hdummy, int vdummy, int htap, int vtap, int bits, double rate)
	{
		fpssensorinfo *s = info();
		for (int i = 0; i < s->outputdatainfo_count; i++) {
			OUTPUTDATAINFO *r = s->record(i);
			OUTPUTDATAINFO *d = s->outputdatainfo_default != nullptr ? &s->outputdatainfo_default[i] : nullptr;
			for (OUTPUTDATAINFO *x : { r, d }) {
				if (x == nullptr)
					continue;
				x->width = width;
				x->height = height;
				x->hdummy_front = x->hdummy_back = hdummy;
				x->vdummy_front = x->vdummy_back = vdummy;
				x->htapcount = htap;
				x->vtapcount = vtap;
				x->bitdepth = bits;
				x->framerate_max = rate;
				x->framerate_min = rate > 0 ? 1.0 : 0;
				for (FPSBININFO &b : x->bininfo) {
					b.framerate_max = rate;
					b.framerate_min = rate > 0 ? 1.0 : 0;
				}
			}
		}
	}
};

} // namespace fpstest
