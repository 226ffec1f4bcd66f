// Stamps end to end through the public headers: the application's stamp
// targets (the attach kinds 1 to 4 of zelobuf_attach) filled with each
// frame's stamps whichever interface drives the capture, released one kind
// at a time and attached again; the grabber's own stamps used only by a
// camera module of build 5106 or later, the build read from the module's
// file name as the project's version gives it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>

#include "apifront.h"
#include "zeloapi3.h"

namespace {

const int kWidth = 64;
const int kHeight = 8;
const int kFrames = 4;

// Attach kinds of stamp targets: pointers to one stamp each (1 time stamps,
// 2 frame stamps), or one pointer to an array of stamps (3, 4).
enum { KIND_TIMESTAMPS = 1, KIND_FRAMESTAMPS = 2, KIND_PRIMARY_TIMESTAMPS = 3, KIND_PRIMARY_FRAMESTAMPS = 4 };

// The front loaded from a fresh tree with one simulated camera. The camera
// module is copied under `modulename` (a versioned name gets its links) and
// the registry names it by `registryname`.
class session
{
public:
	explicit session(const std::string &grabberkeys = "", const std::string &modulename = "libzelodig.so",
			 const std::string &registryname = "libzelodig.so")
	{
		tree.addLibrary(ZELOAPI_LIB);
		if (modulename == "libzelodig.so")
			tree.addLibraryAs(E2E_MODULE, modulename);
		else if (modulename.empty())
			tree.addLibrary(E2E_MODULE);
		else
			tree.addLibraryNamed(E2E_MODULE, modulename);
		tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
		tree.writeEtc("modules/zelodig.conf", "path\t" + tree.api() + registryname + "\n");
		tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\ncamera.type 11\nframe.width " +
							      std::to_string(kWidth) + "\nframe.height " +
							      std::to_string(kHeight) + "\nframe.period 2\n" +
							      grabberkeys);
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
	}
	~session()
	{
		if (lib == nullptr)
			return;
		if (hwait != nullptr)
			fn<decltype(&::zelowait_close)>("zelowait_close")(hwait);
		if (h != nullptr) {
			fn<decltype(&::zelocap_stop)>("zelocap_stop")(h);
			fn<decltype(&::zelobuf_release)>("zelobuf_release")(h, 0);
			fn<decltype(&::zelodev_close)>("zelodev_close")(h);
		}
		fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit")();
		dlclose(lib);
	}
	session(const session &) = delete;
	session &operator=(const session &) = delete;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	// Initialise, open the camera and a wait handle on it.
	void open()
	{
		ASSERT_NE(nullptr, lib) << dlerror();
		ZELOAPI_INIT init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		ASSERT_EQ(1, fn<decltype(&::zeloapi_init)>("zeloapi_init")(&init));
		ASSERT_EQ(1, init.iDeviceCount);
		ZELODEV_OPEN dev;
		memset(&dev, 0, sizeof(dev));
		dev.size = sizeof(dev);
		ASSERT_EQ(1, fn<decltype(&::zelodev_open)>("zelodev_open")(&dev));
		h = dev.hzelo;
		hwait = zelotest::open_wait(lib, h);
		ASSERT_NE(nullptr, hwait);
	}

	// Waits until a cycle has ended (a snap's frames are all there).
	void wait_cycleend()
	{
		const int happened = zelotest::wait_cycle_end(lib, hwait, 40, 5000);
		ASSERT_LT(0, happened);
		ASSERT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);
	}

	void snap()
	{
		ASSERT_EQ(1, fn<decltype(&::zelocap_start)>("zelocap_start")(h, ZELOCAP_START_SNAP));
		wait_cycleend();
		ASSERT_EQ(1, fn<decltype(&::zelocap_stop)>("zelocap_stop")(h));
	}

	int attach(int kind, void **buffer, int count)
	{
		ZELOBUF_ATTACH rec = { (int32_t)sizeof(ZELOBUF_ATTACH), kind, buffer, count };
		return fn<decltype(&::zelobuf_attach)>("zelobuf_attach")(h, &rec);
	}

	// The stamps a frame lock hands out for frame `index`.
	ZELOBUF_FRAME lock(int index)
	{
		ZELOBUF_FRAME frame;
		EXPECT_EQ(1, zelotest::lock_frame(lib, h, index, frame)) << index;
		return frame;
	}

	zelotest::ApiTree tree{ "e2estamps" };
	void *lib = nullptr;
	HZELO h = nullptr;
	HZELOWAIT hwait = nullptr;
};

bool same(const ZELO_TIMESTAMP &a, const ZELO_TIMESTAMP &b)
{
	return a.sec == b.sec && a.microsec == b.microsec;
}

// Targets of every kind for kFrames frames.
struct targets {
	ZELO_TIMESTAMP user[kFrames] = {}, primary[kFrames] = {};
	int32_t userframes[kFrames] = {}, primaryframes[kFrames] = {};
	void *userpointers[kFrames], *userframepointers[kFrames];
	void *primarypointer[1] = { primary }, *primaryframepointer[1] = { primaryframes };
	targets()
	{
		for (int i = 0; i < kFrames; i++) {
			userpointers[i] = &user[i];
			userframepointers[i] = &userframes[i];
		}
	}
	void attach_all(session &s)
	{
		ASSERT_EQ(1, s.attach(KIND_TIMESTAMPS, userpointers, kFrames));
		ASSERT_EQ(1, s.attach(KIND_FRAMESTAMPS, userframepointers, kFrames));
		ASSERT_EQ(1, s.attach(KIND_PRIMARY_TIMESTAMPS, primarypointer, kFrames));
		ASSERT_EQ(1, s.attach(KIND_PRIMARY_FRAMESTAMPS, primaryframepointer, kFrames));
	}
};

// PRIMARY BUFFER MODE: AUTO (1) copies each frame on the view's copy
// thread, DIRECT (2) has the grabber write the device's frames.
class StampTargets : public testing::TestWithParam<int>
{
};

TEST_P(StampTargets, FilledPerFrameReleasedByKindAndAttachedAgain)
{
	session s;
	ASSERT_NO_FATAL_FAILURE(s.open());
	ASSERT_EQ(1, s.fn<decltype(&::zeloprop_setvalue)>("zeloprop_setvalue")(s.h, ZELO_IDPROP_PRIMARYBUFFERMODE,
										  GetParam()));
	ASSERT_EQ(1, s.fn<decltype(&::zelobuf_alloc)>("zelobuf_alloc")(s.h, kFrames));
	targets t;
	ASSERT_NO_FATAL_FAILURE(t.attach_all(s));
	ASSERT_NO_FATAL_FAILURE(s.snap());
	for (int i = 0; i < kFrames; i++) {
		const ZELOBUF_FRAME f = s.lock(i);
		EXPECT_NE(0u, f.timestamp.sec) << i;
		EXPECT_TRUE(same(f.timestamp, t.user[i])) << i;
		EXPECT_TRUE(same(f.timestamp, t.primary[i])) << i;
		EXPECT_EQ(f.framestamp, t.userframes[i]) << i;
		EXPECT_EQ(f.framestamp, t.primaryframes[i]) << i;
	}

	// Released kinds are left alone by the next capture; the others go on.
	auto release = s.fn<decltype(&::zelobuf_release)>("zelobuf_release");
	ASSERT_EQ(1, release(s.h, KIND_TIMESTAMPS));
	ASSERT_EQ(1, release(s.h, KIND_PRIMARY_FRAMESTAMPS));
	memset(t.user, 0, sizeof t.user);
	memset(t.primary, 0, sizeof t.primary);
	memset(t.userframes, 0xEE, sizeof t.userframes);
	memset(t.primaryframes, 0xEE, sizeof t.primaryframes);
	ASSERT_NO_FATAL_FAILURE(s.snap());
	for (int i = 0; i < kFrames; i++) {
		const ZELOBUF_FRAME f = s.lock(i);
		EXPECT_EQ(0u, t.user[i].sec) << i;
		EXPECT_EQ((int32_t)0xEEEEEEEE, t.primaryframes[i]) << i;
		EXPECT_TRUE(same(f.timestamp, t.primary[i])) << i;
		EXPECT_EQ(f.framestamp, t.userframes[i]) << i;
	}

	// A refused target releases the frames, as every refused attach does;
	// the targets attached before stay.
	void *none[1] = { nullptr };
	EXPECT_EQ(ZELOERR_INVALIDPARAM, s.attach(KIND_PRIMARY_TIMESTAMPS, none, kFrames));
	ZELOBUF_FRAME gone;
	EXPECT_EQ(ZELOERR_NOTREADY, zelotest::lock_frame(s.lib, s.h, 0, gone));
	ASSERT_EQ(1, s.fn<decltype(&::zelobuf_alloc)>("zelobuf_alloc")(s.h, kFrames));

	// Attached again, the released kind takes the next capture's stamps,
	// and the kinds that stayed attached go on taking theirs.
	ASSERT_EQ(1, s.attach(KIND_TIMESTAMPS, t.userpointers, kFrames));
	memset(t.userframes, 0xEE, sizeof t.userframes);
	ASSERT_NO_FATAL_FAILURE(s.snap());
	for (int i = 0; i < kFrames; i++) {
		const ZELOBUF_FRAME f = s.lock(i);
		EXPECT_TRUE(same(f.timestamp, t.user[i])) << i;
		EXPECT_TRUE(same(f.timestamp, t.primary[i])) << i;
		EXPECT_EQ(f.framestamp, t.userframes[i]) << i;
	}
}

INSTANTIATE_TEST_SUITE_P(Modes, StampTargets, testing::Values(1, 2),
			 [](const testing::TestParamInfo<int> &info) { return info.param == 1 ? "Auto" : "Direct"; });

TEST(StampTargets, FilledWhileTheOldInterfaceCaptures)
{
	session s;
	ASSERT_NO_FATAL_FAILURE(s.open());
	auto zelo_allocframe = s.fn<decltype(&::zelo_allocframe)>("zelo_allocframe");
	auto zelo_capture = s.fn<decltype(&::zelo_capture)>("zelo_capture");
	auto zelo_wait = s.fn<decltype(&::zelo_wait)>("zelo_wait");
	auto zelo_idle = s.fn<decltype(&::zelo_idle)>("zelo_idle");
	ASSERT_TRUE(zelo_allocframe(s.h, kFrames));
	targets t;
	ASSERT_NO_FATAL_FAILURE(t.attach_all(s));
	// A snap of the allocated frames: the old wait until the cycle ends.
	ASSERT_TRUE(zelo_capture(s.h));
	uint32_t event = 0;
	for (int i = 0; i < 40 && !(event & ZELOWAIT_CAPEVENT_CYCLEEND); i++) {
		event = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND;
		ASSERT_TRUE(zelo_wait(s.h, &event, 5000, nullptr));
	}
	ASSERT_TRUE(event & ZELOWAIT_CAPEVENT_CYCLEEND);
	EXPECT_TRUE(zelo_idle(s.h));
	for (int i = 0; i < kFrames; i++) {
		const ZELOBUF_FRAME f = s.lock(i);
		EXPECT_TRUE(same(f.timestamp, t.user[i])) << i;
		EXPECT_TRUE(same(f.timestamp, t.primary[i])) << i;
		EXPECT_EQ(f.framestamp, t.userframes[i]) << i;
		EXPECT_EQ(f.framestamp, t.primaryframes[i]) << i;
	}
}

// zelobuf_copymetadata after a snap, one row per block kind: the stamp
// blocks copy the frames' stamps (those the frame locks give) and say how
// many, the time-stamp block also the size of its entries, 8 bytes apart
// whatever entry size the caller gave, and the producer; the user-data kinds
// are no stamps of a device's frames and an unknown kind is no block at all.
TEST(StampBlocks, CopiedByKindWithTheirCountsAndEntrySize)
{
	session s;
	ASSERT_NO_FATAL_FAILURE(s.open());
	ASSERT_EQ(1, s.fn<decltype(&::zelobuf_alloc)>("zelobuf_alloc")(s.h, kFrames));
	ASSERT_NO_FATAL_FAILURE(s.snap());
	ZELO_TIMESTAMP locked[kFrames];
	uint32_t lockedframes[kFrames];
	for (int i = 0; i < kFrames; i++) {
		const ZELOBUF_FRAME f = s.lock(i);
		locked[i] = f.timestamp;
		lockedframes[i] = (uint32_t)f.framestamp;
	}
	double producer = 0;
	if (s.fn<decltype(&::zeloprop_getvalue)>("zeloprop_getvalue")(s.h, ZELO_IDPROP_TIMESTAMPPRODUCER, &producer) < 0)
		producer = 0;

	enum { TIMESTAMPS = 0x10000, FRAMESTAMPS = 0x20000 };
	struct kindrow {
		const char *what;
		int32_t kind;
		int32_t first, count;
		int32_t entrysize; /* the caller's, for time stamps */
		int32_t result;
		int32_t copied;
	};
	const kindrow rows[] = {
		{ "time stamps", TIMESTAMPS, 0, kFrames, 8, 1, kFrames },
		{ "time stamps, larger entries asked", TIMESTAMPS, 0, kFrames, 16, 1, kFrames },
		{ "time stamps from the second frame", TIMESTAMPS, 1, 2, 8, 1, 2 },
		{ "time stamps, entries too small", TIMESTAMPS, 0, kFrames, 4, ZELOERR_INVALIDPARAM, 0 },
		{ "frame stamps", FRAMESTAMPS, 0, kFrames, 0, 1, kFrames },
		{ "frame stamps to the end", FRAMESTAMPS, 2, kFrames, 0, 1, kFrames - 2 },
		{ "text", 1, 0, kFrames, 0, ZELOERR_INVALIDPARAM, 0 },
		{ "binary", 2, 0, kFrames, 0, ZELOERR_INVALIDPARAM, 0 },
		{ "unknown kind", 3, 0, kFrames, 0, ZELOERR_UNKNOWNPARAMID, 0 },
	};
	auto copy = s.fn<decltype(&::zelobuf_copymetadata)>("zelobuf_copymetadata");
	for (const kindrow &r : rows) {
		SCOPED_TRACE(r.what);
		ZELO_TIMESTAMP stamps[2 * kFrames];
		uint32_t framestamps[kFrames];
		memset(stamps, 0xEE, sizeof stamps);
		memset(framestamps, 0xEE, sizeof framestamps);
		union {
			ZELO_METADATABLOCKHDR hdr;
			ZELO_TIMESTAMPBLOCK time;
			ZELO_FRAMESTAMPBLOCK frame;
		} rec;
		memset(&rec, 0, sizeof rec);
		rec.hdr.size = r.kind == FRAMESTAMPS ? (int32_t)sizeof(ZELO_FRAMESTAMPBLOCK) : (int32_t)sizeof(ZELO_TIMESTAMPBLOCK);
		rec.hdr.iKind = r.kind;
		rec.hdr.iFrame = r.first;
		rec.hdr.in_count = r.count;
		if (r.kind == FRAMESTAMPS) {
			rec.frame.framestamps = framestamps;
		} else {
			rec.time.timestamps = stamps;
			rec.time.timestampsize = r.entrysize;
		}
		EXPECT_EQ(r.result, copy(s.h, (ZELO_METADATAHDR *)&rec.hdr));
		if (r.result != 1)
			continue;
		EXPECT_EQ(r.copied, rec.hdr.out_count);
		for (int i = 0; i < r.copied; i++) {
			if (r.kind == FRAMESTAMPS) {
				EXPECT_EQ(lockedframes[r.first + i], framestamps[i]) << i;
			} else {
				EXPECT_TRUE(same(locked[r.first + i], stamps[i])) << i;
			}
		}
		if (r.kind == TIMESTAMPS) {
			EXPECT_EQ(8, rec.time.timestampvalidsize);
			EXPECT_EQ((int32_t)producer, rec.time.timestampkind);
			/* Nothing past the entries copied. */
			EXPECT_EQ(0xEEEEEEEEu, stamps[r.copied].sec);
		} else if (r.copied < kFrames) {
			EXPECT_EQ(0xEEEEEEEEu, framestamps[r.copied]);
		}
	}
}

// The simulated grabber stamps frames itself (seconds 5000 + n,
// microseconds 1000 + n, frame stamp 700 + n for its frame n); the module
// uses those stamps from build 5106 on. The build comes from the file the
// registry's name links to: a chosen name, or the project's own version.
struct buildrow {
	const char *file; // null: the module as the build names it
	const char *registry;
	const char *versiontext;
	bool grabberstamps;
	int primarybuffermode; // 1 frames copied, 2 written in place
};

void PrintTo(const buildrow &r, std::ostream *os)
{
	*os << (r.file != nullptr ? r.file : "(as built)") << " mode " << r.primarybuffermode;
}

class GrabberStamps : public testing::TestWithParam<buildrow>
{
};

// The module's version text for the project version "4.a.b.c": "a.b.c.0".
std::string project_versiontext()
{
	const std::string v = ZELO_PROJECT_VERSION;
	return v.substr(v.find('.') + 1) + ".0";
}

bool project_usesgrabberstamps()
{
	const std::string v = ZELO_PROJECT_VERSION;
	return std::stoi(v.substr(v.rfind('.') + 1)) >= 5106;
}

TEST_P(GrabberStamps, OnlyFromModuleBuild5106)
{
	buildrow r = GetParam();
	if (r.file == nullptr)
		r.grabberstamps = project_usesgrabberstamps();
	session s("stamp.time 1\nstamp.frame 1\n", r.file != nullptr ? r.file : "", r.registry);
	ASSERT_NO_FATAL_FAILURE(s.open());
	char text[64] = {};
	ZELODEV_STRING str = { (int32_t)sizeof(ZELODEV_STRING), ZELO_IDSTR_MODULEVERSION, text, sizeof text };
	ASSERT_EQ(1, s.fn<decltype(&::zelodev_getstring)>("zelodev_getstring")(s.h, &str));
	EXPECT_EQ(r.versiontext != nullptr ? std::string(r.versiontext) : project_versiontext(), text);

	ASSERT_EQ(1, s.fn<decltype(&::zeloprop_setvalue)>("zeloprop_setvalue")(s.h, ZELO_IDPROP_PRIMARYBUFFERMODE,
										  r.primarybuffermode));
	ASSERT_EQ(1, s.fn<decltype(&::zelobuf_alloc)>("zelobuf_alloc")(s.h, kFrames));
	ASSERT_NO_FATAL_FAILURE(s.snap());
	for (int i = 0; i < kFrames; i++) {
		// A snap's frames are the grabber's first frames.
		const ZELOBUF_FRAME f = s.lock(i);
		if (r.grabberstamps) {
			EXPECT_EQ(5000u + i, f.timestamp.sec) << i;
			EXPECT_EQ(1000 + i, f.timestamp.microsec) << i;
			EXPECT_EQ(700 + i, f.framestamp) << i;
		} else {
			EXPECT_GT(f.timestamp.sec, 1000000000u) << "the host clock, frame " << i;
			EXPECT_EQ(i, f.framestamp) << "frames counted by the module";
		}
	}
}

const buildrow builds[] = {
	{ "libzelodig.so.4.0.0.5105", "libzelodig.so.4", "0.0.5105.0", false, 1 },
	{ "libzelodig.so.4.0.1.5106", "libzelodig.so.4", "0.1.5106.0", true, 1 },
	{ "libzelodig.so.4.0.1.5106", "libzelodig.so.4", "0.1.5106.0", true, 2 },
	{ nullptr, "libe2ezelodig.so.4", nullptr, true, 1 },
	{ "libzelodig.so", "libzelodig.so", "0.0.0.0", false, 1 },
};

std::string buildname(const testing::TestParamInfo<buildrow> &info)
{
	static const char *names[] = { "Build5105", "Build5106", "Build5106InPlace", "ProjectVersion",
				       "Unversioned" };
	return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Builds, GrabberStamps, testing::ValuesIn(builds), buildname);

} // namespace
