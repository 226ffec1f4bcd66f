// The CoaXPress IIDC2 view end to end over the Phoenix board: libzeloapi ->
// libzelodig -> libgrabphoenix -> the Phoenix stand-in (linked into this
// test, so the module finds it loaded), whose CoaXPress board has a
// K50050-22 at firmware 1.20 on its master link. Discovery makes the view,
// open reads the link's connection configuration through the board, the
// sub-array reaches the camera, and frames of the board's size come with
// the footer row below the image; a link that no longer runs in the
// camera's default connection configuration is refused. Software triggers
// go over the link as the board's exposure pulse or through the camera's
// register, a master pulse capture switches the camera's pulse generator,
// and the temperature and a LUT reach the camera.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>

#include "apifront.h"
#include "coaxunit.h"
#include "iidc2sim.h"
#include "phxsim.h"
#include "sequencerounds.h"
#include "zeloapi4.h"

namespace {

// The K30910-52U-50's registers in the CoaXPress word order (the board
// takes no packed data: no 12-bit pixels, no high full well mode).
std::string camera_text()
{
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k30910-52u.cam");
	EXPECT_TRUE(coaxunit::unpacked(text));
	return text;
}

// A FireBird CoaXPress board with the camera on its first (master) link,
// one connection as the camera's default.
std::string boards(const std::string &camera, uint32_t connection, uint32_t connectiondefault)
{
	return "board 1\ninfo 0x400\nproperties Model=AS-FBD-2XCXP6-2PE8%0A\ndesign 2xCXP6: 1 Camera\n"
	       "revhw 0x02050B\nrevsw 0x070600\nrevfwlib 0x02050B\n"
	       "channel 1\nclinfo 0x301\ncxp.discovery 1\ncxp.vendor TARNOWELI\ncxp.model K50050-22\n"
	       "cxp.version 1.20\ncxp.connection " +
	       std::to_string(connection) + "\ncxp.connectiondefault " + std::to_string(connectiondefault) +
	       "\ncxp.iidc2 " + camera + "\nframe.period 2\n";
}

class road : public zelotest::ApiFront
{
public:
	// `more` registers added to the camera, `channel` more keys of its
	// channel.
	explicit road(uint32_t connection = 0x10000, uint32_t connectiondefault = 0x10000,
		      const std::string &more = std::string(), const std::string &channel = std::string())
	    : ApiFront("iidc2coaxphx"), text(camera_text() + more)
	{
		phxsim_reset();
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		tree.addLibrary(GRABPHOENIX_LIBRARY);
		tree.writeEtc("modules/grabphoenix.conf", "path libgrabphoenix.so\n");
		const std::string camera = tree.writeEtc("cameras/k50050.cam", text);
		tree.writeEtc("aslphx/tarnoweli_zelo.pcf", boards(camera, connection, connectiondefault) + channel);
		load();
	}
	~road() { phxsim_reset(); }

	// The board's address of word `offset` of the camera's register `name`
	// (0 when the camera has no such register).
	uint32_t address(const std::string &name, uint32_t offset)
	{
		iidc2sim camera;
		if (!camera.load_text(text))
			return 0;
		const uint64_t at = camera.address_of(name);
		return at == 0 ? 0 : (uint32_t)(IIDC2ADDRESS + (at - camera.get_registerbase()) + offset);
	}
	// The value word `offset` of the camera's register `name` as the
	// camera holds it now.
	uint32_t word(const std::string &name, uint32_t offset)
	{
		uint32_t v = 0xFFFFFFFF;
		EXPECT_EQ(1, phxsim_peek(1, 1, address(name, offset), &v)) << name;
		return v;
	}
	// The calls of `function` the board served on `what`.
	int calls(const char *function, uint32_t what)
	{
		int n = 0;
		for (int i = 0; i < phxsim_call_count(); i++) {
			phxsim_call c;
			if (phxsim_get_call(i, &c) == 1 && strcmp(c.function, function) == 0 && c.what == what)
				n++;
		}
		return n;
	}

	// The board's default address of the IIDC2 camera.
	static constexpr uint64_t IIDC2ADDRESS = 0x10000000;
	std::string text;
};

#define API(r, name) auto name = (r).fn<decltype(&::name)>(#name)

double value(road &r, HZELO h, int id)
{
	API(r, zeloprop_getvalue);
	double v = -1;
	EXPECT_EQ(1, zeloprop_getvalue(h, id, &v)) << std::hex << id;
	return v;
}

TEST(Iidc2CoaxPhoenix, SubarrayFramesWithTheFooterRow)
{
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloapi_init);
	API(r, zeloapi_uninit);
	API(r, zelodev_open);
	API(r, zelodev_close);
	API(r, zelodev_getstring);
	API(r, zeloprop_setvalue);
	API(r, zelobuf_alloc);
	API(r, zelobuf_release);
	API(r, zelobuf_lockframe);
	API(r, zelocap_start);
	API(r, zelocap_stop);
	API(r, zelowait_open);
	API(r, zelowait_start);
	API(r, zelowait_close);

	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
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
	s.iString = ZELO_IDSTR_MODEL;
	s.text = text;
	s.textbytes = sizeof(text);
	ASSERT_EQ(1, zelodev_getstring(h, &s));
	EXPECT_STREQ("K50050-22", text);

	const int width = 256, height = 16;
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHSIZE, width));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYVSIZE, height));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_IMAGEPIXELTYPE, 2));
	EXPECT_EQ(width, value(r, h, ZELO_IDPROP_IMAGEWIDTH));
	EXPECT_EQ(height, value(r, h, ZELO_IDPROP_IMAGEHEIGHT));

	const int frames = 3;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	// The board grabs the image's rows and the footer's.
	uint32_t rows = 0;
	ASSERT_EQ(1, phxsim_get_param(1, 1, PHX_BUF_DST_YLENGTH, &rows));
	EXPECT_EQ((uint32_t)height + 1, rows);
	ZELOWAIT_OPEN wopen;
	memset(&wopen, 0, sizeof(wopen));
	wopen.size = sizeof(wopen);
	wopen.hzelo = h;
	ASSERT_EQ(1, zelowait_open(&wopen));
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	int happened = 0;
	for (int i = 0; i < 40 && !(happened & ZELOWAIT_CAPEVENT_CYCLEEND); i++) {
		ZELOWAIT_START start;
		memset(&start, 0, sizeof(start));
		start.size = sizeof(start);
		start.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND;
		start.timeout = 5000;
		ASSERT_EQ(1, zelowait_start(wopen.hwait, &start)) << i;
		happened = start.eventhappened;
	}
	EXPECT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);
	for (int f = 0; f < frames; f++) {
		ZELOBUF_FRAME frame;
		memset(&frame, 0, sizeof(frame));
		frame.size = sizeof(frame);
		frame.iFrame = f;
		ASSERT_EQ(1, zelobuf_lockframe(h, &frame)) << f;
		EXPECT_EQ(width, frame.width);
		EXPECT_EQ(height, frame.height);
		EXPECT_EQ(2 * width, frame.rowbytes);
	}
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelowait_close(wopen.hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
	EXPECT_EQ(0, phxsim_handle_count());
}

// The board resets the link to the camera's default when it finds the
// camera; a link that runs otherwise by the open is refused.
// Sequences go round their buffers and on until they are stopped, every
// wait answering a frame: a frame ready before the copy of the one before
// it was confirmed is the copy's of its own (the board blocks).
TEST(Iidc2CoaxPhoenix, SequenceGoesRoundItsBuffers)
{
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloapi_uninit);
	ASSERT_EQ(1, r.init_count());
	for (int buffers : { 1, 2, 3, 8 }) {
		SCOPED_TRACE(buffers);
		zelotest::expect_sequence_rounds_on(r.lib, 0, buffers);
	}
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(Iidc2CoaxPhoenix, RefusesALinkOutsideTheDefault)
{
	road r(0x40000, 0x40000);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloapi_init);
	API(r, zeloapi_uninit);
	API(r, zelodev_open);
	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	ASSERT_EQ(1, zeloapi_init(&init));
	ASSERT_EQ(1, init.iDeviceCount);
	ASSERT_EQ(1, phxsim_poke(1, 1, 0x4014, 0x10000)); // one connection left
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	EXPECT_EQ((int)ZELOERR_MISMATCH_CONFIGURATION, (int)zelodev_open(&open));
	EXPECT_EQ(1, zeloapi_uninit());
}

/*
 * The camera's functions over the board.
 */

// The front initialised and the camera opened with its buffers and a wait
// handle; everything closed again at the end.
struct session {
	explicit session(road &r) : r(r), h(r.init_and_open()) {}
	~session()
	{
		if (h != nullptr) {
			API(r, zelocap_stop);
			API(r, zelobuf_release);
			zelocap_stop(h);
			if (hwait != nullptr) {
				API(r, zelowait_close);
				zelowait_close(hwait);
			}
			zelobuf_release(h, 0);
		}
		r.close_and_uninit(h);
	}
	session(const session &) = delete;
	session &operator=(const session &) = delete;

	// 1 with `frames` buffers and the wait handle, else the error.
	int allocate(int frames)
	{
		API(r, zelobuf_alloc);
		API(r, zelowait_open);
		const int got = zelobuf_alloc(h, frames);
		if (got != 1)
			return got;
		ZELOWAIT_OPEN wopen;
		memset(&wopen, 0, sizeof(wopen));
		wopen.size = sizeof(wopen);
		wopen.hzelo = h;
		const int opened = zelowait_open(&wopen);
		hwait = wopen.hwait;
		return opened;
	}
	bool frame_ready() { return r.wait_for(hwait, ZELOWAIT_CAPEVENT_FRAMEREADY, 10000) == ZELOWAIT_CAPEVENT_FRAMEREADY; }

	road &r;
	HZELO h;
	HZELOWAIT hwait = nullptr;
};

// The board writes the camera's frames straight into the module's
// buffers: as many as the module keeps for a capture of its kind (a snap
// 20 more than the application's frames, a sequence at least 100), each
// frame of a snap holding the board's bytes of that frame. An extra
// primary buffer keeps the view's own set of 20 for the board, the frames
// copied from it.
TEST(Iidc2CoaxPhoenix, BoardWritesTheFramesIntoTheModulesBuffers)
{
	const struct {
		const char *name;
		int mode;
		bool extra;
		uint32_t images; // the buffers the board writes
	} cases[] = {
		{ "a snap", ZELOCAP_START_SNAP, false, 3 + 20 },
		{ "a sequence", ZELOCAP_START_SEQUENCE, false, 100 },
		{ "a sequence through an extra primary buffer", ZELOCAP_START_SEQUENCE, true, 20 },
	};
	for (const auto &c : cases) {
		road r;
		ASSERT_NE(nullptr, r.lib) << dlerror();
		if (c.extra)
			r.tree.writeEtc("modules/grabphoenix.conf", "path libgrabphoenix.so\nforce.extra.primary.buffer 1\n");
		API(r, zeloprop_setvalue);
		API(r, zelocap_start);
		API(r, zelocap_stop);
		session s(r);
		ASSERT_NE(nullptr, s.h) << c.name;
		const int width = 256, height = 16;
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYMODE, 2));
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYHSIZE, width));
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYVSIZE, height));
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_IMAGEPIXELTYPE, 2));
		const int frames = 3;
		ASSERT_EQ(1, s.allocate(frames)) << c.name;
		ASSERT_EQ(1, zelocap_start(s.h, c.mode)) << c.name;
		uint32_t pointers = 0, images = 0, rowbytes = 0;
		ASSERT_EQ(1, phxsim_get_param(1, 1, PHX_DST_PTR_TYPE, &pointers));
		ASSERT_EQ(1, phxsim_get_param(1, 1, PHX_ACQ_NUM_IMAGES, &images));
		ASSERT_EQ(1, phxsim_get_param(1, 1, PHX_BUF_DST_XLENGTH, &rowbytes));
		EXPECT_EQ((uint32_t)PHX_DST_PTR_USER_VIRT, pointers) << c.name;
		EXPECT_EQ(c.images, images) << c.name;
		if (c.mode == ZELOCAP_START_SNAP) {
			ASSERT_TRUE(r.wait_cycle_end(s.hwait, 40) & ZELOWAIT_CAPEVENT_CYCLEEND) << c.name;
			for (int f = 0; f < frames; f++) {
				ZELOBUF_FRAME frame;
				ASSERT_EQ(1, r.lock_frame(s.h, f, frame)) << c.name << " " << f;
				ASSERT_EQ(2 * width, frame.rowbytes);
				ASSERT_EQ(height, frame.height);
				const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
				long long wrong = 0;
				for (int y = 0; y < height; y++) {
					for (int x = 0; x < 2 * width; x++)
						wrong += p[(size_t)y * frame.rowbytes + x] != phxsim_pattern(f, (int64_t)y * rowbytes + x);
				}
				EXPECT_EQ(0, wrong) << c.name << ", frame " << f;
			}
		} else {
			for (int i = 0; i < frames + 2; i++)
				ASSERT_TRUE(s.frame_ready()) << c.name << " " << i;
		}
		EXPECT_EQ(1, zelocap_stop(s.h)) << c.name;
	}
}

// A camera whose TRIGGER SOURCE offers the link's trigger (125) takes its
// software triggers from the board (an exposure pulse on the link); without
// it the view writes the camera's SOFTWARE TRIGGER register. The camera
// sends a frame when the test lets it.
TEST(Iidc2CoaxPhoenix, SoftwareTriggersByTheLinkOrTheRegister)
{
	const struct {
		const char *what;
		const char *sources; // TRIGGER SOURCE's values
		int pulses; // exposure pulses the board sent
		int writes; // SOFTWARE TRIGGER writes
	} cases[] = {
		{ "over the link", "values 0 64 125 126 127", 3, 0 },
		{ "by the register", "values 0 64 126 127", 0, 3 },
	};
	for (const auto &c : cases) {
		road r(0x10000, 0x10000, "", "frame.period -1\n");
		ASSERT_NE(nullptr, r.lib) << dlerror();
		const size_t at = r.text.find("register TRIGGER SOURCE\nvalues 0 64 125 126 127");
		ASSERT_NE(std::string::npos, at);
		r.text.replace(at, strlen("register TRIGGER SOURCE\nvalues 0 64 125 126 127"),
			       std::string("register TRIGGER SOURCE\n") + c.sources);
		r.tree.writeEtc("cameras/k50050.cam", r.text);
		API(r, zeloprop_setvalue);
		API(r, zelocap_start);
		API(r, zelocap_stop);
		API(r, zelocap_firetrigger);
		session s(r);
		ASSERT_NE(nullptr, s.h) << c.what;
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_TRIGGERSOURCE, 3)) << c.what;
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYMODE, 2));
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYHSIZE, 64));
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYVSIZE, 8));
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_EXPOSURETIME, 0.5)) << c.what;
		ASSERT_EQ(1, s.allocate(4)) << c.what;
		const uint32_t trigger = r.address("SOFTWARE TRIGGER", 28);
		ASSERT_NE(0u, trigger);
		phxsim_clear_calls();
		ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE)) << c.what;
		for (int i = 1; i <= 3; i++) {
			ASSERT_EQ(1, zelocap_firetrigger(s.h, 0)) << c.what << " " << i;
			ASSERT_EQ(1, phxsim_emit(1, 1, 1, 10000)) << c.what << " " << i;
			ASSERT_TRUE(s.frame_ready()) << c.what << " " << i;
		}
		EXPECT_EQ(1, zelocap_stop(s.h)) << c.what;
		EXPECT_EQ(c.pulses, r.calls("Acquire", PHX_EXPOSE)) << c.what;
		EXPECT_EQ(c.writes, r.calls("ControlWrite", trigger)) << c.what;
	}
}

// The sensor temperature read from the camera, and a LUT uploaded to the
// page it names.
TEST(Iidc2CoaxPhoenix, TemperatureAndLut)
{
	road r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloprop_getvalue);
	API(r, zelodev_setdata);
	session s(r);
	ASSERT_NE(nullptr, s.h);
	double temperature = 0;
	ASSERT_EQ(1, zeloprop_getvalue(s.h, ZELO_IDPROP_SENSORTEMPERATURE, &temperature));
	EXPECT_DOUBLE_EQ(-20, temperature);

	uint32_t points[6] = { 0, 0, 32768, 16384, 65535, 65535 };
	ZELODATA_LUT lut;
	memset(&lut, 0, sizeof(lut));
	lut.hdr.size = sizeof(lut);
	lut.hdr.iKind = ZELODATA_KIND__LUT;
	lut.luttype = 1;
	lut.page = 2;
	lut.data = points;
	lut.datasize = sizeof(points);
	ASSERT_EQ(1, zelodev_setdata(s.h, &lut.hdr));
	EXPECT_EQ(1u, r.word("LUT BANK SELECTOR", 28)) << "page 2";
	EXPECT_EQ(3u, r.word("NUMBER OF LUT SEGMENTS", 28)) << "three points";
	EXPECT_EQ(16384u, r.word("LUT VALUE ALL EXPANDED", 44)) << "the middle point's output";
	EXPECT_EQ(65535u, r.word("LUT VALUE ALL EXPANDED", 52)) << "the last point's output";
}

// A master pulse capture: the camera's pulse generator runs from the
// capture's start to its idle, the frames coming meanwhile.
TEST(Iidc2CoaxPhoenix, MasterPulseRunsFromStartToIdle)
{
	road r(0x10000, 0x10000,
	       "register MASTER PULSE CONTROL\nvalues 0 1\n"
	       "register MASTER PULSE MODE\nvalues 0 1 2\n"
	       "register MASTER PULSE INTERVAL\nscale 1 1000000\nrange 1000 1000000\nvalue 5000\n",
	       "frame.period -1\n"); // a frame each time the test lets the camera send one
	ASSERT_NE(nullptr, r.lib) << dlerror();
	API(r, zeloprop_setvalue);
	API(r, zelocap_start);
	API(r, zelocap_stop);
	session s(r);
	ASSERT_NE(nullptr, s.h);
	ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_TRIGGERSOURCE, 4));
	ASSERT_EQ(1, s.allocate(4));
	EXPECT_EQ(0u, r.word("MASTER PULSE CONTROL", 28)) << "off before the start";
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	EXPECT_EQ(1u, r.word("MASTER PULSE CONTROL", 28)) << "on at the start";
	for (int i = 0; i < 3; i++) {
		ASSERT_EQ(1, phxsim_emit(1, 1, 1, 10000)) << i;
		ASSERT_TRUE(s.frame_ready()) << i;
	}
	EXPECT_EQ(1, zelocap_stop(s.h));
	EXPECT_EQ(0u, r.word("MASTER PULSE CONTROL", 28)) << "off at idle";
}

} // namespace
