// The CoaXPress IIDC2 view end to end over the Phoenix board: libzeloapi ->
// libzelodig -> libgrabphoenix -> the Phoenix stand-in (linked into this
// test, so the module finds it loaded), whose CoaXPress board has a
// K50050-22 at firmware 1.20 on its master link. Discovery makes the view,
// open reads the link's connection configuration through the board, the
// sub-array reaches the camera, and frames of the board's size come with
// the footer row below the image; a link that no longer runs in the
// camera's default connection configuration is refused.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>

#include "apitree.h"
#include "phxsim.h"
#include "zeloapi4.h"

namespace {

// The K30910-52U-50's registers in the CoaXPress word order (the board
// takes no packed data: no 12-bit pixels, no high full well mode).
std::string camera_text()
{
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k30910-52u.cam");
	const struct {
		const char *from, *to;
	} edits[] = {
		{ "register PIXEL SIZE\nvalues 8 12 16", "register PIXEL SIZE\nvalues 8 16" },
		{ "register HIGH FULL WELL MODE\nvalues 0 1\n", "" },
	};
	for (const auto &e : edits) {
		const size_t at = text.find(e.from);
		EXPECT_NE(std::string::npos, at) << e.from;
		if (at != std::string::npos)
			text.replace(at, strlen(e.from), e.to);
	}
	return text + "\nwordorder coaxpress\n";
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

class road
{
public:
	explicit road(uint32_t connection = 0x10000, uint32_t connectiondefault = 0x10000)
	{
		phxsim_reset();
		tree.addLibrary(ZELOAPI_LIB);
		const std::string zelodig = tree.addLibrary(ZELODIG_LIB);
		tree.addLibrary(GRABPHOENIX_LIBRARY);
		tree.writeEtc("modules/zelodig.conf", "path\t" + zelodig + "\n");
		tree.writeEtc("modules/grabphoenix.conf", "path libgrabphoenix.so\n");
		const std::string camera = tree.writeEtc("cameras/k50050.cam", camera_text());
		tree.writeEtc("aslphx/tarnoweli_zelo.pcf", boards(camera, connection, connectiondefault));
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

	zelotest::ApiTree tree{ "iidc2coaxphx" };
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

} // namespace
