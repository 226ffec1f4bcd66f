// The CoaXPress register view of the line-scan camera end to end through
// the public header: libzeloapi -> libzelodig -> libgrabphoenix -> the
// Phoenix stand-in (linked into this test, so the module finds it loaded),
// whose CoaXPress board has a simulated K40071-01 in LINE mode on its
// master link. Discovery finds it and makes the CoaXPress view, the open
// visits the camera's formats, the view writes the frame count in lines,
// frames of a sub-array come as the board sends them and carry host-time
// stamps, and a direct register read reaches the camera after the init
// option.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>
#include <sys/time.h>

#include <string>

#include "apifront.h"
#include "phxsim.h"
#include "sequencerounds.h"
#include "zeloapi4.h"

namespace {

// The camera (tests/sim/iidc2/cameras/k40071-01.cam): AREA and LINE
// formats (LINE now), 512 pixels of 16 bits, a word of its own in the
// register space the board reaches.
const char *const K40071 = IIDC2SIM_CAMERAS "/k40071-01.cam";

// A FireBird CoaXPress board with the camera on its first (master) link.
std::string boards(const std::string &camera)
{
	return "board 1\ninfo 0x400\nproperties Model=AS-FBD-2XCXP6-2PE8%0A\ndesign 2xCXP6: 1 Camera\n"
	       "revhw 0x02050B\nrevsw 0x070600\nrevfwlib 0x02050B\n"
	       "channel 1\nclinfo 0x301\ncxp.discovery 1\ncxp.vendor TARNOWELI\ncxp.model K40071-01\n"
	       "cxp.iidc2 " +
	       camera + "\nframe.period 2\n";
}

class road
{
public:
	road()
	{
		phxsim_reset();
		tree.addLibrary(ZELOAPI_LIB);
		const std::string zelodig = tree.addLibrary(ZELODIG_LIB);
		tree.addLibrary(GRABPHOENIX_LIBRARY);
		tree.writeEtc("modules/zelodig.conf", "path\t" + zelodig + "\n");
		tree.writeEtc("modules/grabphoenix.conf", "path libgrabphoenix.so\n");
		tree.writeEtc("aslphx/tarnoweli_zelo.pcf", boards(K40071));
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
	}
	~road()
	{
		if (lib != nullptr)
			dlclose(lib);
		phxsim_reset();
	}
	road(const road &) = delete;
	road &operator=(const road &) = delete;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	zelotest::ApiTree tree{ "vexor2coax" };
	void *lib = nullptr;
};

#define API(r, name) auto name = (r).fn<decltype(&::name)>(#name)

double value(road &r, HZELO h, int id)
{
	API(r, zeloprop_getvalue);
	double v = -1;
	EXPECT_EQ(1, zeloprop_getvalue(h, id, &v)) << std::hex << id;
	return v;
}

bool wait_cycle(road &r, HZELO h)
{
	API(r, zelowait_close);
	const HZELOWAIT hwait = zelotest::open_wait(r.lib, h);
	if (hwait == nullptr)
		return false;
	const int happened = zelotest::wait_cycle_end(r.lib, hwait, 40, 5000);
	zelowait_close(hwait);
	return (happened & ZELOWAIT_CAPEVENT_CYCLEEND) != 0;
}

TEST(Vexor2CoaxEndToEnd, LineFramesOfASubArrayWithHostStamps)
{
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloapi_init);
	API(r, zeloapi_uninit);
	API(r, zelodev_open);
	API(r, zelodev_close);
	API(r, zelodev_getstring);
	API(r, zelodev_getdata);
	API(r, zeloprop_setvalue);
	API(r, zelobuf_alloc);
	API(r, zelobuf_release);
	API(r, zelocap_start);
	API(r, zelocap_stop);

	static const int32_t options[] = { ZELOAPI_INITOPTION_DIRECTIO_HIGHOFFSET, 0 };
	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	init.initoption = options;
	init.initoptionbytes = sizeof(options);
	ASSERT_EQ(1, zeloapi_init(&init));
	ASSERT_EQ(1, init.iDeviceCount);
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	ASSERT_EQ(1, zelodev_open(&open));
	HZELO h = open.hzelo;
	char text[64] = {};
	ZELODEV_STRING s;
	memset(&s, 0, sizeof(s));
	s.size = sizeof(s);
	s.iString = ZELO_IDSTR_CAMERAVERSION;
	s.text = text;
	s.textbytes = sizeof(text);
	ASSERT_EQ(1, zelodev_getstring(h, &s));
	EXPECT_STREQ("1.02.00", text);
	EXPECT_EQ(3, value(r, h, ZELO_IDPROP_SENSORMODE)) << "LINE, the camera's image format";
	EXPECT_EQ(1024, value(r, h, ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT)) << "the model's bundle";

	// The camera's own word through direct register access: an absolute
	// device address of the link.
	uint32_t word = 0;
	ZELODATA_DIRECTIO io;
	memset(&io, 0, sizeof(io));
	io.hdr.size = sizeof(io);
	io.hdr.iKind = ZELODATA_KIND__DIRECTIO;
	io.type = ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET;
	io.high_offset = 0;
	io.offset = 0x10FF8010;
	io.data = &word;
	io.datasize = 4;
	EXPECT_EQ(1, zelodev_getdata(h, &io.hdr));
	EXPECT_EQ(0x5A5A4071u, word);

	// The board takes no horizontal offset from a CoaXPress camera (the
	// position stays read-only at 0); the camera sends the width asked.
	const int hsize = 256, lines = 16;
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, lines));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHSIZE, hsize));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));
	EXPECT_EQ(hsize, value(r, h, ZELO_IDPROP_IMAGEWIDTH));
	EXPECT_EQ(lines, value(r, h, ZELO_IDPROP_IMAGEHEIGHT));
	EXPECT_EQ(2 * hsize, value(r, h, ZELO_IDPROP_IMAGEROWBYTES));

	const int frames = 3;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	struct timeval before;
	gettimeofday(&before, nullptr);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	ASSERT_TRUE(wait_cycle(r, h));
	struct timeval after;
	gettimeofday(&after, nullptr);
	// The view wrote the snap's length in lines (ACQUISITION FRAME COUNT,
	// its value word on the link).
	uint32_t count = 0;
	EXPECT_EQ(1, phxsim_peek(1, 1, 0x1003005C, &count));
	EXPECT_EQ((uint32_t)(frames * lines), count);
	double previous = 0;
	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, zelotest::lock_frame(r.lib, h, f, frame)) << f;
		ASSERT_EQ(hsize, frame.width);
		ASSERT_EQ(lines, frame.height);
		ASSERT_EQ(2 * hsize, frame.rowbytes);
		// The board's bytes of frame f, as many as the sub-array holds.
		const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
		long long wrong = 0;
		for (long long k = 0; k < (long long)frame.rowbytes * lines; k++)
			wrong += p[k] != phxsim_pattern(f, k);
		EXPECT_EQ(0, wrong) << "frame " << f;
		// Host time of the capture, in frame order.
		const double t = frame.timestamp.sec + frame.timestamp.microsec * 1e-6;
		EXPECT_GE(t, before.tv_sec + before.tv_usec * 1e-6) << f;
		EXPECT_LE(t, after.tv_sec + after.tv_usec * 1e-6) << f;
		EXPECT_GE(t, previous) << f;
		previous = t;
	}
	zelocap_stop(h);
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
	EXPECT_EQ(0, phxsim_handle_count());
}

// Sequences go round their buffers and on until they are stopped, every
// wait answering a frame.
TEST(Vexor2CoaxEndToEnd, SequenceGoesRoundItsBuffers)
{
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloapi_init);
	API(r, zeloapi_uninit);
	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	ASSERT_EQ(1, zeloapi_init(&init));
	ASSERT_EQ(1, init.iDeviceCount);
	for (int buffers : { 1, 3 }) {
		SCOPED_TRACE(buffers);
		zelotest::expect_sequence_rounds_on(r.lib, 0, buffers);
	}
	EXPECT_EQ(1, zeloapi_uninit());
}

} // namespace
