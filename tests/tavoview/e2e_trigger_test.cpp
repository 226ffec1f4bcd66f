// TAVO trigger settings end to end through the public header: the front
// library, the camera module and libgrabsim.so with a simulated TAVO camera
// on its serial line. The camera's texts land in a transcript file and the
// grabber's trigger calls in a log of their own.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "apitree.h"
#include "zeloapi4.h"

namespace {

// One simulated camera on one grabber, installed beside the libraries.
class rig
{
public:
	explicit rig(const std::string &model, const std::string &keys)
	{
		tree.addLibrary(ZELOAPI_LIB);
		const std::string zelodig = tree.addLibrary(ZELODIG_LIB);
		tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
		tree.writeEtc("modules/zelodig.conf", "path\t" + zelodig + "\n");
		transcript = tree.root() + "/line0.txt";
		triggerlog = tree.root() + "/trigger0.txt";
		tree.writeEtc("modules/grabsim.conf",
			      "path libgrabsim.so\ngrabsim.count 1\nserial.camera tavo\nserial.recoverytime 0\n"
			      "frame.width 64\nframe.height 8\ntavo.transcript " + transcript + "\ntrigger.log " +
				      triggerlog + "\ntavo.model " + std::string(TAVOSIM_CAMERAS) + "/" + model +
				      ".model\n" + keys);
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
	}
	~rig()
	{
		if (lib != nullptr)
			dlclose(lib);
	}
	rig(const rig &) = delete;
	rig &operator=(const rig &) = delete;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	static std::vector<std::string> lines(const std::string &path)
	{
		std::vector<std::string> out;
		std::ifstream in(path);
		std::string l;
		while (std::getline(in, l))
			out.push_back(l);
		return out;
	}
	// The camera's texts without their baud rate, from line `from` on.
	std::vector<std::string> texts(size_t from = 0)
	{
		std::vector<std::string> out;
		const std::vector<std::string> all = lines(transcript);
		for (size_t i = from; i < all.size(); i++)
			out.push_back(all[i].substr(all[i].find(' ') + 1));
		return out;
	}

	// Opens camera 0 after initialising; null when either fails.
	HZELO open()
	{
		auto init = fn<decltype(&zeloapi_init)>("zeloapi_init");
		auto devopen = fn<decltype(&zelodev_open)>("zelodev_open");
		ZELOAPI_INIT a;
		memset(&a, 0, sizeof(a));
		a.size = sizeof(a);
		if (init(&a) != 1 || a.iDeviceCount < 1)
			return nullptr;
		ZELODEV_OPEN o;
		memset(&o, 0, sizeof(o));
		o.size = sizeof(o);
		o.index = 0;
		return devopen(&o) == 1 ? o.hzelo : nullptr;
	}
	void close(HZELO h)
	{
		EXPECT_EQ(1, fn<decltype(&zelodev_close)>("zelodev_close")(h));
		fn<decltype(&zeloapi_uninit)>("zeloapi_uninit")();
	}

	zelotest::ApiTree tree{ "tavotrige2e" };
	std::string transcript, triggerlog;
	void *lib = nullptr;
};

} // namespace

TEST(TavoTriggerEndToEnd, ExternalSourceSendsItsLettersInOrder)
{
	// The K30910-22C of firmware 2.99 holds the internal combination (AMD
	// N). EXTERNAL with LEVEL is its external-level slot: EMD before AMD;
	// the connector (ESC B), the count (ATN 1) and the delay (ATD 0)
	// already hold what the combination asks.
	rig r("K30910-22C", "grabspec.0 2097152\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	HZELO h = r.open();
	ASSERT_NE(nullptr, h);
	auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
	double source = 0;
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_TRIGGERSOURCE, &source));
	EXPECT_EQ(1, source);
	// LEVEL first: under the internal source nothing changes on the camera.
	size_t before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERACTIVE, 2));
	EXPECT_EQ(before, r.texts().size());
	before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 2));
	const std::vector<std::string> sent = r.texts(before);
	EXPECT_EQ(sent, std::vector<std::string>({ "EMD L", "AMD E" }));
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_TRIGGERSOURCE, &source));
	EXPECT_EQ(2, source);
	r.close(h);
}

TEST(TavoTriggerEndToEnd, SoftwareSourceFiresThroughTheGrabber)
{
	// A K4199-95-12NR at 9600 baud: SOFTWARE is the software-edge slot
	// behind its software connector (ESC I), and a fire the application
	// asks for reaches the grabber.
	rig r("K4199-95-12NR", "grabspec.0 3\nframe.width 1280\nframe.height 1024\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	HZELO h = r.open();
	ASSERT_NE(nullptr, h);
	auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto fire = r.fn<decltype(&zelocap_firetrigger)>("zelocap_firetrigger");
	const size_t before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_TRIGGERSOURCE, 3));
	const std::vector<std::string> sent = r.texts(before);
	EXPECT_EQ(sent, std::vector<std::string>({ "ESC I", "AMD E" }));
	const std::vector<std::string> earlier = rig::lines(r.triggerlog);
	const size_t fired = std::count(earlier.begin(), earlier.end(), std::string("firetrigger 0x0"));
	// A fire counts while the camera captures.
	auto alloc = r.fn<decltype(&zelobuf_alloc)>("zelobuf_alloc");
	auto release = r.fn<decltype(&zelobuf_release)>("zelobuf_release");
	auto start = r.fn<decltype(&zelocap_start)>("zelocap_start");
	auto stop = r.fn<decltype(&zelocap_stop)>("zelocap_stop");
	ASSERT_EQ(1, alloc(h, 2));
	ASSERT_EQ(1, start(h, ZELOCAP_START_SEQUENCE));
	EXPECT_EQ(1, fire(h, 0));
	EXPECT_EQ(1, stop(h));
	EXPECT_EQ(1, release(h, 0));
	const std::vector<std::string> log = rig::lines(r.triggerlog);
	EXPECT_EQ(fired + 1, (size_t)std::count(log.begin(), log.end(), std::string("firetrigger 0x0")))
		<< ::testing::PrintToString(log);
	r.close(h);
}
