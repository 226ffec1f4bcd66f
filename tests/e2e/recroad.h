// The road of the recording tests: a tree with one simulated camera of the
// given model, the front library loaded and the device open; the test
// opener's entries looked up in the camera module the front library loaded;
// a snap of n frames into n device frames; the recording file read back.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apitree.h"
#include "e2erecopener.h"
#include "grabsim_pattern.h"
#include "zeloapi4.h"
#include "zepixreader.h"

namespace rectest {

// A view's frame layout as a session takes it (44 bytes).
struct frameinfo {
	int32_t size = 44;
	int32_t reserved[2] = { 0, 0 };
	int32_t pixeltype = 2;
	int32_t left = 0, top = 0, width = 0, height = 0;
	int32_t rowbytes = 0, framebytes = 0, footerbytes = 0;
};
static_assert(sizeof(frameinfo) == 44, "frame layout");

class recroad
{
public:
	// `period`: milliseconds between the simulator's frames. A snap's frame
	// that the writer reaches only when the camera is a whole ring ahead is
	// refused by the view (it may be overwritten), so slow frames keep the
	// runs that need every frame recorded.
	recroad(const std::string &model, int width, int height, int period = 10, const std::string &keys = "")
		: m_width(width), m_height(height)
	{
		tree.addLibrary(ZELOAPI_LIB);
		tree.addLibraryAs(E2E_MODULE, "libzelodig.so");
		tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
		tree.writeEtc("modules/zelodig.conf", "path\t" + tree.api() + "libzelodig.so\n");
		tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\ncamera.type 11\ncamera.model " + model +
							      "\nframe.width " + std::to_string(width) +
							      "\nframe.height " + std::to_string(height) +
							      "\nframe.period " + std::to_string(period) + "\n" + keys);
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
		path = tree.root() + "/recording.zpx";
	}
	~recroad()
	{
		if (m_initialised) {
			if (m_hwait != nullptr)
				fn<decltype(&::zelowait_close)>("zelowait_close")(m_hwait);
			if (h != nullptr)
				fn<decltype(&::zelodev_close)>("zelodev_close")(h);
			fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit")();
		}
		if (module != nullptr)
			dlclose(module);
		if (lib != nullptr)
			dlclose(lib);
	}
	recroad(const recroad &) = delete;
	recroad &operator=(const recroad &) = delete;

	template <typename F> F fn(const char *name) { return reinterpret_cast<F>(dlsym(lib, name)); }
	template <typename F> F entry(const char *name) { return reinterpret_cast<F>(dlsym(module, name)); }

	// Initialises, opens the camera and gives the recording view its
	// answers; false (with a failed assertion) when any step fails.
	bool start(const E2ERECKNOBS *knobs = nullptr)
	{
		if (lib == nullptr) {
			ADD_FAILURE() << dlerror();
			return false;
		}
		ZELOAPI_INIT init;
		memset(&init, 0, sizeof init);
		init.size = sizeof init;
		if (fn<decltype(&::zeloapi_init)>("zeloapi_init")(&init) != 1 || init.iDeviceCount != 1) {
			ADD_FAILURE() << "no camera";
			return false;
		}
		m_initialised = true;
		module = dlopen((tree.api() + "libzelodig.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
		ZELODEV_OPEN open;
		memset(&open, 0, sizeof open);
		open.size = sizeof open;
		if (module == nullptr || fn<decltype(&::zelodev_open)>("zelodev_open")(&open) != 1) {
			ADD_FAILURE() << "cannot open the camera";
			return false;
		}
		h = open.hzelo;
		if (knobs != nullptr && entry<E2E_RECVIEW>("e2e_recview")(0, knobs) != 1) {
			ADD_FAILURE() << "not the recording test view";
			return false;
		}
		ZELOWAIT_OPEN wopen;
		memset(&wopen, 0, sizeof wopen);
		wopen.size = sizeof wopen;
		wopen.hzelo = h;
		if (fn<decltype(&::zelowait_open)>("zelowait_open")(&wopen) != 1)
			return false;
		m_hwait = wopen.hwait;
		return true;
	}

	int alloc(int frames) { return fn<decltype(&::zelobuf_alloc)>("zelobuf_alloc")(h, frames); }
	int release() { return fn<decltype(&::zelobuf_release)>("zelobuf_release")(h, 0); }

	// A snap into the device frames; waits for its end.
	int snap()
	{
		int r = fn<decltype(&::zelocap_start)>("zelocap_start")(h, ZELOCAP_START_SNAP);
		if (r != 1)
			return r;
		return cycleend();
	}
	// Waits for the end of the snap started.
	int cycleend()
	{
		for (int i = 0; i < 200; i++) {
			ZELOWAIT_START start;
			memset(&start, 0, sizeof start);
			start.size = sizeof start;
			start.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND;
			start.timeout = 5000;
			const int r = fn<decltype(&::zelowait_start)>("zelowait_start")(m_hwait, &start);
			if (r != 1)
				return r;
			if (start.eventhappened & ZELOWAIT_CAPEVENT_CYCLEEND)
				return 1;
		}
		return ZELOERR_TIMEOUT;
	}
	int stop() { return fn<decltype(&::zelocap_stop)>("zelocap_stop")(h); }

	E2ERECOPEN params(int frames)
	{
		E2ERECOPEN p;
		memset(&p, 0, sizeof p);
		p.size = sizeof p;
		p.path = path.c_str();
		p.frames = frames;
		p.attach = 1;
		return p;
	}
	HZELOREC open(const E2ERECOPEN &p, int32_t *err = nullptr)
	{
		return entry<E2E_RECOPEN>("e2e_recopen")(&p, err);
	}
	std::vector<int32_t> notes(HZELOREC rec)
	{
		std::vector<int32_t> t(4096);
		const int n = entry<E2E_RECNOTES>("e2e_recnotes")(rec, t.data(), (int32_t)t.size());
		t.resize(n > 0 ? (size_t)n : 0);
		return t;
	}
	int count(HZELOREC rec, int type)
	{
		int n = 0;
		for (int32_t t : notes(rec))
			n += t == type;
		return n;
	}
	// Waits (bounded in steps) until `n` notifications of `type` came.
	bool waitfor(HZELOREC rec, int type, int n)
	{
		for (int i = 0; i < 4000; i++) {
			if (count(rec, type) >= n)
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return false;
	}

	std::string file() const
	{
		std::ifstream in(path, std::ios::binary);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}
	bool read(zelotest::zepixreader &reader) const
	{
		if (reader.parse(file()))
			return true;
		ADD_FAILURE() << "file does not read: " << reader.error();
		return false;
	}

	// The simulator's pattern of camera frame `frame` over `bytes` bytes.
	static std::string pattern(int frame, int bytes)
	{
		std::string p((size_t)bytes, '\0');
		for (int k = 0; k < bytes; k++)
			p[(size_t)k] = (char)grabsim_pattern(frame, k);
		return p;
	}

	// Frames the current session holds, and frames it lost.
	int frames(HZELOREC rec, int *missing = nullptr)
	{
		ZELOREC_STATUS status;
		memset(&status, 0, sizeof status);
		status.size = sizeof status;
		if (fn<decltype(&::zelorec_status)>("zelorec_status")(rec, &status) != 1)
			return -1;
		if (missing != nullptr)
			*missing = status.missingframe_count;
		return status.currentframe_index + 1;
	}

	// The same once `done(frames, missing)` holds: the writer's thread
	// stores the frames a capture handed over after the capture has ended
	// (bounded in steps; answers what it has when the bound is reached).
	template <typename Done>
	int frames_when(HZELOREC rec, int *missing, Done done)
	{
		int n = -1, m = 0;
		for (int i = 0; i < 4000; i++) {
			n = frames(rec, &m);
			if (n < 0 || done(n, m))
				break;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		if (missing != nullptr)
			*missing = m;
		return n;
	}

	int width() const { return m_width; }
	int height() const { return m_height; }

	zelotest::ApiTree tree{ "rec" };
	void *lib = nullptr;
	void *module = nullptr;
	HZELO h = nullptr;
	std::string path;

private:
	int m_width, m_height;
	bool m_initialised = false;
	HZELOWAIT m_hwait = nullptr;
};

#define RECAPI(r, name) auto name = (r).fn<decltype(&::name)>(#name)

} // namespace rectest
