// A TAVO camera's own dark calibration end to end through the public header:
// a simulated K30910-10C-50 on a libgrabsim.so grabber, its ALU properties
// offered by the camera module, a capture in DARK CALIBRATION mode that
// starts the camera's sampling, counts its frames and stores the sampled
// image, and the store of that image to a memory page.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "apitree.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

namespace {

// The installation tree: the front library, the camera module and
// libgrabsim.so with one grabber whose serial line serves the model file.
class calibinstall
{
public:
	explicit calibinstall(const std::string &keys)
	{
		tree.addLibrary(ZELOAPI_LIB);
		const std::string zelodig = tree.addLibrary(ZELODIG_LIB);
		tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
		tree.writeEtc("modules/zelodig.conf", "path\t" + zelodig + "\n");
		transcript = tree.root() + "/line0.txt";
		tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\ngrabsim.count 1\nserial.camera tavo\n"
						      "serial.recoverytime 0\ngrabber0.tavo.transcript " +
							      transcript + "\n" + keys);
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
	}
	~calibinstall()
	{
		if (lib != nullptr)
			dlclose(lib);
	}
	calibinstall(const calibinstall &) = delete;
	calibinstall &operator=(const calibinstall &) = delete;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	// The texts the camera received, without the baud rate.
	std::vector<std::string> texts()
	{
		std::vector<std::string> out;
		std::ifstream in(transcript);
		std::string l;
		while (std::getline(in, l))
			out.push_back(l.substr(l.find(' ') + 1));
		return out;
	}

	zelotest::ApiTree tree{ "tavocalibe2e" };
	std::string transcript;
	void *lib = nullptr;
};

#define API(r, name) auto name = (r).fn<decltype(&::name)>(#name)

int count_of(const std::vector<std::string> &texts, const std::string &text)
{
	return (int)std::count(texts.begin(), texts.end(), text);
}

// The texts from the first `from` on.
std::vector<std::string> after(const std::vector<std::string> &texts, const std::string &from)
{
	auto it = std::find(texts.begin(), texts.end(), from);
	return std::vector<std::string>(it, texts.end());
}

TEST(TavoCalibrationEndToEnd, DarkCalibrationSamplesCountsStoresAndKeepsItsImage)
{
	calibinstall r("grabber0.tavo.model " + std::string(TAVOSIM_CAMERAS) +
		       "/K30910-10C-50.model\ngrabber0.grabspec.0 8192\nframe.width 1920\nframe.height 1440\n"
		       "frame.period 5\nframe.vvalid 1\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloapi_init);
	API(r, zeloapi_uninit);
	API(r, zelodev_open);
	API(r, zelodev_close);
	API(r, zeloprop_getattr);
	API(r, zeloprop_getvalue);
	API(r, zeloprop_setvalue);
	API(r, zeloprop_queryvalue);
	API(r, zelobuf_alloc);
	API(r, zelobuf_release);
	API(r, zelocap_start);
	API(r, zelocap_stop);

	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	ASSERT_EQ(1, zeloapi_init(&init));
	ASSERT_EQ(1, init.iDeviceCount);
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	open.index = 0;
	ASSERT_EQ(1, zelodev_open(&open));
	HZELO h = open.hzelo;

	// The camera samples dark and flat images: all three capture modes.
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_CAPTUREMODE;
	ASSERT_GT(zeloprop_getattr(h, &attr), 0);
	EXPECT_TRUE(attr.attribute & ZELOPROP_ATTR_WRITABLE);
	for (double mode : { 1.0, 2.0, 3.0 }) {
		double v = mode;
		EXPECT_EQ(1, zeloprop_queryvalue(h, ZELO_IDPROP_CAPTUREMODE, &v, 0)) << mode;
	}
	double v = -1;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_CAPTUREMODE, &v));
	EXPECT_EQ(1, v);

	const int samples = 4;
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_DARKCALIBSAMPLES, samples));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 2));
	ASSERT_EQ(1, zelobuf_alloc(h, 2));
	const size_t before = r.texts().size();
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));

	// The camera is done once the view stored the sampled image; the wait
	// is bounded in rounds, not in time.
	double status = 0;
	for (int round = 0; round < 2000 && status != 1; round++) {
		usleep(5000);
		ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_CAMERASTATUSCALIBRATION, &status));
	}
	EXPECT_EQ(1, status);
	EXPECT_EQ(1, zelocap_stop(h));

	std::vector<std::string> texts = r.texts();
	texts.erase(texts.begin(), texts.begin() + (long)std::min(before, texts.size()));
	EXPECT_EQ(count_of(r.texts(), "BGN " + std::to_string(samples)), 1);
	// The sampling started with the capture and the image was stored once.
	EXPECT_EQ(count_of(texts, "BGS"), 1);
	EXPECT_EQ(count_of(texts, "BGM"), 1);
	const std::vector<std::string> tail = after(texts, "BGS");
	EXPECT_EQ(count_of(tail, "BGM"), 1);

	// The stored image may now go to a memory page.
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY;
	ASSERT_GT(zeloprop_getattr(h, &attr), 0);
	EXPECT_TRUE(attr.attribute & 0x200);	// effective
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY, 1));
	EXPECT_EQ(r.texts().back(), "BGD 1");

	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

} // namespace
