// The FPS camera end to end, by the public interface only: libzeloapi ->
// libzelodig -> libgrabphoenix -> the Phoenix stand-in, whose Camera Link
// channel has the simulated FPS camera at the end of its serial line.
// Discovery's "?CAI T" finds an FPS camera and builds its view; open sends
// the initial command sequence; a capture withholds the first frame; each
// software trigger delivers one frame; BINNING drives the control lines;
// close leaves the camera on its own trigger; wrong, cut and missing
// answers give error codes.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "apifront.h"
#include "fpscamsim.h"
#include "phxsim.h"
#include "phxsim_attach.h"
#include "zeloapi4.h"

namespace {

// A FireBird Camera Link board with one channel; frames every 5 ms.
const char *kBoards = "board 1\ninfo 0x480\nproperties Model=AS-FBD-1XCLD-2PE4%0A\ndesign 1xCLD: Dual Base\n"
		      "revhw 0x020B00\nrevsw 0x070600\nrevfwlib 0x020B00\npcie 0x0E\n"
		      "channel 1\ncamera.model unused\nframe.period 5\n";

void describe(fpscamsim &cam)
{
	cam.set_model("FPSCAM", "K24579CK-40");
	cam.set_version("1.00");
	cam.set_serial("4711");
	const char *mnemonics[] = { "SMD", "FHO", "FHW", "FVO", "FVW", "SVO", "SHB", "SVB", "SPX",
				    "CEG", "ACT", "AMD", "ESC", "DGS", "FDH", "FDV", "TMP" };
	for (const char *m : mnemonics)
		cam.add_command(m, "0");
}

class road
{
public:
	road()
	{
		phxsim_reset();
		describe(cam);
		tree.addLibrary(ZELOAPI_LIB);
		const std::string zelodig = tree.addLibrary(ZELODIG_LIB);
		tree.addLibrary(GRABPHOENIX_LIBRARY);
		tree.writeEtc("modules/zelodig.conf", "path\t" + zelodig + "\n");
		tree.writeEtc("modules/grabphoenix.conf", "path libgrabphoenix.so\n");
		tree.writeEtc("aslphx/tarnoweli_zelo.pcf", kBoards);
		loaded = phxsim_load_text(kBoards, tree.etc().c_str()) == 1 && phxsim_attach_serialcam(1, 1, &cam) == 1;
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
	}
	~road()
	{
		if (lib != nullptr) {
			auto uninit = fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit");
			uninit();
			dlclose(lib);
		}
		phxsim_reset();
	}
	road(const road &) = delete;
	road &operator=(const road &) = delete;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	std::vector<std::string> sets() const
	{
		std::vector<std::string> out;
		for (const std::string &c : cam.commands()) {
			if (c.rfind("?CAI", 0) != 0 && c != "?VER")
				out.push_back(c);
		}
		return out;
	}

	fpscamsim cam;
	zelotest::ApiTree tree{ "fpsroad" };
	bool loaded = false;
	void *lib = nullptr;
	HZELO h = nullptr;
};

#define API(r, name) auto name = (r).fn<decltype(&::name)>(#name)

int open_first(road &r)
{
	API(r, zeloapi_init);
	API(r, zelodev_open);
	ZELOAPI_INIT init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	int err = zeloapi_init(&init);
	if (err < 0)
		return err;
	if (init.iDeviceCount != 1)
		return -1;
	r.cam.clear_commands();
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	err = zelodev_open(&open);
	r.h = open.hzelo;
	return err;
}

TEST(FpsPhoenixRoad, DiscoveryOpenAndIdentification)
{
	road r;
	ASSERT_TRUE(r.loaded);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ASSERT_EQ(1, open_first(r));
	const std::vector<std::string> sent = r.sets();
	ASSERT_FALSE(sent.empty());
	/* This model's only command is its panoramic band. */
	EXPECT_EQ(sent, std::vector<std::string>{ "SVO 858" });

	API(r, zelodev_getstring);
	char text[64] = {};
	ZELODEV_STRING s;
	memset(&s, 0, sizeof(s));
	s.size = sizeof(s);
	s.text = text;
	s.textbytes = sizeof(text);
	s.iString = ZELO_IDSTR_MODEL;
	ASSERT_EQ(1, zelodev_getstring(r.h, &s));
	EXPECT_STREQ(text, "FPSCAM");
	s.iString = ZELO_IDSTR_CAMERAID;
	ASSERT_EQ(1, zelodev_getstring(r.h, &s));
	EXPECT_STREQ(text, "S/N: 4711");

	/* BINNING 2 drives the camera's CC lines through the board. */
	API(r, zeloprop_setvalue);
	API(r, zeloprop_getvalue);
	double mode = 0;
	EXPECT_EQ(1, zeloprop_getvalue(r.h, ZELO_IDPROP_SENSORMODE, &mode));
	EXPECT_EQ(1, zeloprop_setvalue(r.h, ZELO_IDPROP_SENSORMODE, 1)) << mode;
	EXPECT_EQ(1, zeloprop_setvalue(r.h, ZELO_IDPROP_BINNING, 2));
	uint32_t ccb = 0;
	EXPECT_EQ(1, phxsim_get_param(1, 1, PHX_IO_CCIO_B, &ccb));
	EXPECT_EQ(ccb, 0x01000001u);

	API(r, zelodev_close);
	EXPECT_EQ(1, zelodev_close(r.h));
	uint32_t cca = 0;
	EXPECT_EQ(1, phxsim_get_param(1, 1, PHX_IO_CCIO_A, &cca));
	EXPECT_EQ(cca, 0x01000002u); /* after the trigger-mode 1 write */
}

int wait_for(road &r, HZELOWAIT hwait, int mask, int timeout = 5000)
{
	return zelotest::wait_for(r.lib, hwait, mask, timeout);
}

/* Waits until the board has made `n` frames since the stand-in was loaded
 * and handed each to the module; false when it has not within the bound,
 * which only ends a wait for frames that never come. */
bool board_frames_reach(int n)
{
	for (int i = 0; i < 30000 && phxsim_frames(1, 1) < n; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	return phxsim_frames(1, 1) >= n;
}

/* A delivered frame of `bits` bits per pixel shows board frame `n`: its
 * user area lies inside the board's raw rows at some offset. (The pattern
 * repeats, frame against offset, so the offsets tried are the raw row's
 * room only.) */
bool shows_board_frame(const ZELOBUF_FRAME &frame, int rawrow, int bits, int n)
{
	const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
	const uint8_t high = (uint8_t)((1 << (bits > 8 ? bits - 8 : 0)) - 1);
	const int width = frame.width * 2;
	for (int top = 0; top < 16; top++) {
		for (int left = 0; left + width <= rawrow; left += 2) {
			bool same = true;
			for (int y = 0; y < 4 && same; y++) {
				for (int x = 0; x < width && same; x++) {
					const uint8_t mask = (x & 1) ? high : 0xFF;
					same = p[(size_t)y * frame.rowbytes + x] ==
					       (phxsim_pattern(n, (int64_t)(top + y) * rawrow + left + x) & mask);
				}
			}
			if (same)
				return true;
		}
	}
	return false;
}

struct capture {
	road &r;
	HZELOWAIT hwait = nullptr;
	explicit capture(road &rd, int frames) : r(rd)
	{
		API(r, zelobuf_alloc);
		EXPECT_EQ(1, zelobuf_alloc(r.h, frames));
		hwait = zelotest::open_wait(r.lib, r.h);
		EXPECT_NE(nullptr, hwait);
	}
	~capture()
	{
		API(r, zelowait_close);
		API(r, zelobuf_release);
		zelowait_close(hwait);
		zelobuf_release(r.h, 0);
	}
	int delivered()
	{
		API(r, zelocap_transferinfo);
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		return zelocap_transferinfo(r.h, &info) == 1 ? info.nFrameCount : -1;
	}
};

TEST(FpsPhoenixRoad, TheFirstFrameIsWithheldAndEachTriggerDeliversOne)
{
	road r;
	ASSERT_TRUE(r.loaded);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ASSERT_EQ(1, open_first(r));
	API(r, zelocap_start);
	API(r, zelocap_stop);
	API(r, zelocap_firetrigger);
	API(r, zeloprop_setvalue);
	API(r, zelodev_close);
	{
		capture c(r, 10);
		const int before = phxsim_frames(1, 1);
		ASSERT_EQ(1, zelocap_start(r.h, ZELOCAP_START_SEQUENCE));
		for (int i = 0; i < 100 && c.delivered() < 9; i++)
			ASSERT_GE(wait_for(r, c.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY), 0);
		EXPECT_EQ(1, zelocap_stop(r.h));
		/* Every board frame but the first reached the application: the
		 * first delivered frame holds board frame 1 (its user area inside
		 * the board's raw lines), never frame 0. */
		EXPECT_GE(c.delivered(), 9);
		EXPECT_LE(c.delivered(), phxsim_frames(1, 1) - before - 1);
		ZELOBUF_FRAME frame;
		ASSERT_EQ(1, zelotest::lock_frame(r.lib, r.h, 0, frame));
		ASSERT_NE(nullptr, frame.buf);
		API(r, zeloprop_getvalue);
		double bitsvalue = 16;
		ASSERT_EQ(1, zeloprop_getvalue(r.h, ZELO_IDPROP_BITPERCHANNEL, &bitsvalue));
		const int bits = (int)bitsvalue;
		uint32_t rawrow = 0;
		ASSERT_EQ(1, phxsim_get_param(1, 1, PHX_BUF_DST_XLENGTH, &rawrow));
		/* Device frame 0 holds delivered frame 10 k, board frame 10 k + 1. */
		const int d = c.delivered();
		const int n = (d - 1) / 10 * 10 + 1;
		EXPECT_TRUE(shows_board_frame(frame, (int)rawrow, bits, n)) << n;
		EXPECT_FALSE(shows_board_frame(frame, (int)rawrow, bits, n - 1)) << n;
	}
	{
		/* Software trigger: nothing until a trigger, then one frame each. */
		ASSERT_EQ(1, zeloprop_setvalue(r.h, ZELO_IDPROP_TRIGGERSOURCE, 3));
		capture c(r, 4);
		const int before = phxsim_frames(1, 1);
		ASSERT_EQ(1, zelocap_start(r.h, ZELOCAP_START_SEQUENCE));
		/* The camera runs on: its frames reach the module (the board
		 * counts a frame once its callback returned) and the gate
		 * withholds every one of them. */
		ASSERT_TRUE(board_frames_reach(before + 3)) << phxsim_frames(1, 1) - before;
		EXPECT_EQ(c.delivered(), 0);
		for (int t = 1; t <= 3; t++) {
			EXPECT_EQ(1, zelocap_firetrigger(r.h, 0)) << t;
			for (int i = 0; i < 50 && c.delivered() < t; i++)
				wait_for(r, c.hwait, ZELOWAIT_CAPEVENT_FRAMEREADY, 200);
			EXPECT_EQ(c.delivered(), t);
		}
		EXPECT_EQ(1, zelocap_stop(r.h));
	}
	EXPECT_EQ(1, zelodev_close(r.h));
}

TEST(FpsPhoenixRoad, WrongCutAndMissingAnswersGiveCodes)
{
	road r;
	ASSERT_TRUE(r.loaded);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ASSERT_EQ(1, open_first(r));
	API(r, zeloprop_setvalue);
	API(r, zelodev_close);
	/* The panoramic band start is the model's one command. */
	r.cam.set_bad_ack("SVO", "SVO858");
	EXPECT_EQ((int)ZELOERR_WRONGHANDSHAKE, zeloprop_setvalue(r.h, ZELO_IDPROP_SENSORMODEPANORAMICSTARTV, 100));
	r.cam.set_bad_ack("SVO", std::string(300, 'S'));
	EXPECT_LT(zeloprop_setvalue(r.h, ZELO_IDPROP_SENSORMODEPANORAMICSTARTV, 200), 0);
	r.cam.set_bad_ack("SVO", "SVO 300");
	r.cam.set_pieces(1);
	EXPECT_EQ(1, zeloprop_setvalue(r.h, ZELO_IDPROP_SENSORMODEPANORAMICSTARTV, 300));
	r.cam.set_pieces(0);
	r.cam.set_silent(-1);
	EXPECT_EQ((int)ZELOERR_FAILREADCAMERA, zeloprop_setvalue(r.h, ZELO_IDPROP_SENSORMODEPANORAMICSTARTV, 400));
	r.cam.set_silent(0);
	EXPECT_EQ(1, zelodev_close(r.h));
}

} // namespace
