// Camera discovery over the simulated grabber module: which view factory
// each camera type and each answer of the serial inquiry leads to, as the
// module's debug records tell it.
#include "moduletree.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "zeloerr.h"

using zelotest::ModuleTree;
using zelotest::RecordingSink;

namespace {

// Tag of the module's discovery records.
const int32_t kDiscoveryTag = 0x3104;

struct Discovery {
	int32_t answer;
	std::vector<std::string> lines;

	bool has(const std::string &prefix) const
	{
		return std::any_of(lines.begin(), lines.end(),
				   [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
	}
	std::string dump() const
	{
		std::string s;
		for (auto &l : lines)
			s += "  [" + l + "]\n";
		return s;
	}
};

// One module over one simulated grabber for all cases: each case writes the
// grabber's section, initialises, reads the records and uninitialises (a
// failed discovery unloads the grabber module, so each case starts afresh).
struct SharedModule {
	SharedModule() : m("disc")
	{
		m.tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
		loaded = m.load();
		if (loaded)
			loaded = m.send(0x0FFF, 0x10, &sink, 0) == 1;
	}
	ModuleTree m;
	RecordingSink sink;
	bool loaded = false;
};

/* Where the shared module's tree lies, for its removal at exit. */
std::string &shared_root()
{
	static std::string root;
	return root;
}

SharedModule &shared()
{
	/* The module stays loaded to the end of the process, so its tree's
	 * destructor never runs: the copied tree (the module library, large
	 * under the sanitizers) is removed at exit instead, or every run would
	 * leave one behind in the temporary folder. A mapped library may be
	 * unlinked. */
	static SharedModule *s = [] {
		SharedModule *m = new SharedModule();
		shared_root() = m->m.tree.root();
		atexit([] {
			std::error_code ec;
			std::filesystem::remove_all(shared_root(), ec);
		});
		return m;
	}();
	return *s;
}

// Initialises the module over one simulated grabber configured by `keys`;
// `devices` views are made (the families built so far).
Discovery discover(const std::string &keys, const std::string &more = "", int devices = 0)
{
	SharedModule &s = shared();
	Discovery d{ 0, {} };
	if (!s.loaded) {
		ADD_FAILURE() << "module not loaded: " << s.m.error;
		return d;
	}
	s.m.tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\n" + keys);
	s.sink.records.clear();
	d.answer = s.m.init_text(more);
	d.lines = s.sink.texts(kDiscoveryTag);
	EXPECT_EQ(s.m.device_count(), devices);
	char handle[8];
	EXPECT_EQ(s.m.send(0x2002, 0, handle, 8), devices > 0 ? 1 : ZELOERR_NOCAMERA);
	s.m.send(0x2001);
	return d;
}

TEST(Discovery, CameraTypesMadeAtOnce)
{
	// The IIDC2 views, the USB IIDC view, the USB register view of the
	// line-scan cameras and the TAVO view (its fake camera) are built: their cameras become devices.
	struct Case {
		const char *keys;
		const char *factory;
		int devices;
	} cases[] = {
		{ "camera.type 11\n", "view factory new_viewiidcusb", 1 },
		{ "camera.type 3\n", "view factory new_viewfps", 0 },
		{ "camera.type 5\n", "view factory new_viewvexor", 0 },
		{ "camera.type 16\ncamera.model K40071-01\n", "view factory new_viewvexor2coax", 0 },
		// Only that model: its relatives take the general CoaXPress view.
		{ "camera.type 16\ncamera.model K40071-01X\n", "view factory new_viewiidc2coax", 0 },
		{ "camera.type 16\ncamera.model K40071-02\n", "view factory new_viewiidc2coax", 0 },
		{ "camera.type 16\ncamera.model K30910-52U-50\n", "view factory new_viewiidc2coax", 0 },
		{ "camera.type 18\ncamera.model K30910-52U-50\n", "view factory new_viewiidc2 ", 1 },
		{ "camera.type 18\ncamera.model K90584-01\n", "view factory new_viewiidc2selva", 1 },
		{ "camera.type 18\ncamera.model K49895-01\n", "view factory new_viewvexor2usb", 1 },
		{ "camera.type 18\ncamera.model K12345-01\n", "view factory new_viewiidc2usb", 1 },
		{ "camera.type 10\n", "view factory new_fake_viewtavo identity \"FakeCamera\" \"0.00\" 139", 1 },
		{ "camera.type 2\n", "view factory query_and_new_viewvexor flag 1", 0 },
	};
	for (const Case &c : cases) {
		Discovery d = discover(c.keys, "", c.devices);
		EXPECT_EQ(d.answer, c.devices > 0 ? 1 : ZELOERR_NOCAMERA) << c.keys;
		EXPECT_TRUE(d.has(c.factory)) << c.keys << d.dump();
	}
}

TEST(Discovery, SerialInquiryClassifiesModels)
{
	struct Case {
		const char *model;
		const char *classified;
		const char *factory;
	} cases[] = {
		{ "K13858-10", "camera model \"K13858-10\" type 2", "view factory query_and_new_viewvexor flag 0" },
		{ "K62293", "camera model \"K62293\" type 1", "view factory query_and_new_viewtavo" },
		{ "K22374-01", "camera model \"K22374-01\" type 3", "view factory new_viewfps" },
		{ "K59952-01", "camera model \"K59952-01\" type 15", "view factory query_and_new_viewvexor2" },
		{ "K16372", "camera model \"K16372\" type 20", "view factory none" },
		{ "K20198-20C", "camera model \"K20198-20C\" type 23", "view factory none" },
	};
	for (const Case &c : cases) {
		Discovery d = discover(std::string("camera.type 1\ncamera.model ") + c.model + "\n");
		EXPECT_EQ(d.answer, ZELOERR_NOCAMERA) << c.model;
		EXPECT_TRUE(d.has(c.classified)) << c.model << d.dump();
		EXPECT_TRUE(d.has(c.factory)) << c.model << d.dump();
	}
}

TEST(Discovery, ExcludedModelAndDirectGrabber)
{
	Discovery d = discover("camera.type 1\ncamera.model K1369-54\n");
	EXPECT_TRUE(d.has("camera model \"K1369-54\" excluded")) << d.dump();
	EXPECT_FALSE(d.has("view factory")) << d.dump();

	// a grabber made direct asks the serial line whatever its type
	d = discover("camera.type 11\ncamera.model K62293\n", "GRABBER=DIRECT");
	EXPECT_TRUE(d.has("camera model \"K62293\" type 1")) << d.dump();
	EXPECT_FALSE(d.has("view factory new_viewiidcusb")) << d.dump();
}

TEST(Discovery, BusyCameraIsClassifiedWhenItStopsBeingBusy)
{
	// the waits are shortened through the section; the camera answers
	// busy for a number of inquiries, then for a time
	const std::string waits = "inquiry.busy.limit 5000\ninquiry.busy.interval 10\n";
	Discovery d = discover("camera.type 1\ncamera.model K22374-01\nserial.busy.count 3\n" + waits);
	EXPECT_TRUE(d.has("camera model \"K22374-01\" type 3")) << d.dump();
	d = discover("camera.type 1\ncamera.model K22374-01\nserial.busy.ms 150\n" + waits);
	EXPECT_TRUE(d.has("camera model \"K22374-01\" type 3")) << d.dump();

	// busy beyond the limit: one last exchange, still busy, no model and no
	// attempt at another rate
	d = discover("camera.type 1\ncamera.model K22374-01\nserial.busy.ms 600000\n"
		     "inquiry.busy.limit 100\ninquiry.busy.interval 10\n");
	EXPECT_TRUE(d.has("camera model \"\" type 1")) << d.dump();
}

TEST(Discovery, SilenceAtOneRateAnswerAtTheOther)
{
	// the answer at 9600 keeps its carriage return
	Discovery d = discover("camera.type 1\ncamera.model K62293\nserial.silent.baud 38400\n");
	EXPECT_TRUE(d.has("camera model \"K62293\r\" type 1")) << d.dump();
	d = discover("camera.type 1\ncamera.model K16372\nserial.silent.baud 38400\n");
	EXPECT_TRUE(d.has("camera model \"K16372\r\" type 20")) << d.dump();
	d = discover("camera.type 1\ncamera.model K16372-01\ndisable.38400bps 1\n");
	EXPECT_TRUE(d.has("camera model \"K16372-01\r\" type 1")) << d.dump();
	// silent at both: no model
	d = discover("camera.type 1\ncamera.model K62293\nserial.silent.baud 9600\ndisable.38400bps 1\n");
	EXPECT_TRUE(d.has("camera model \"\" type 1")) << d.dump();
}

TEST(Discovery, NoGrabberNoCamera)
{
	Discovery d = discover("grabsim.count 0\n");
	EXPECT_EQ(d.answer, ZELOERR_NOGRABBER);
	// The USB IIDC camera becomes a device, the other one does not.
	d = discover("grabsim.count 2\ngrabber0.camera.type 11\ngrabber1.camera.type 5\n", "", 1);
	EXPECT_EQ(d.answer, 1);
	EXPECT_TRUE(d.has("view factory new_viewiidcusb")) << d.dump();
	EXPECT_TRUE(d.has("view factory new_viewvexor")) << d.dump();
}

// A GenICam camera behind an interface engine: the shipped discovery has no
// GenICam view to offer; the camera goes where its type sends it, to the
// USB3 IIDC2 view (whose initialisation has no failing step: a device comes
// of it).
TEST(Discovery, GenicamCameraMakesNoGenicamView)
{
	const std::string genicam = std::string("grabspec.0 16777216\ngenicam.camera ") + GENICAMSIM_CAMERAS +
				    "/k40032-040e12.gic\ncamera.model K40032-040E12\n";
	Discovery d = discover("camera.type 18\n" + genicam, "", 1);
	EXPECT_EQ(d.answer, 1);
	EXPECT_TRUE(d.has("view factory new_viewiidc2usb")) << d.dump();
	EXPECT_FALSE(d.has("view factory new_viewgenicam")) << d.dump();
}

} // namespace
