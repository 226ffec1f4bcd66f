// The CoaXPress IIDC2 view end to end through the public header: an
// installation with the front library, the camera module and libgrabsim.so
// presenting a K50050-22 (firmware 1.20) behind a CoaXPress grabber (camera
// type 16 with the link bit of its grabber kind record): discovery makes
// the view, open reads the link's connection configuration and refuses a
// link outside the camera's default, a capture starts and stops the
// camera's acquisition by its own command, the frames' stamps come from
// the footer the camera puts in a row below each frame, a CRC error on the
// link runs the recovery, software triggers go through the camera's register or over
// the link by the grabber, and the temperature and a LUT reach the camera.
// A progressive frame read backward carries its footer in its first row,
// a K68257 standing in for a K17816-20C offers two readout speeds, and a
// TDI exposure is the sensor's line time.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>
#include <vector>

#include "apifront.h"
#include "sequencerounds.h"
#include "zeloapi4.h"

namespace {

// The K17816-20CU's registers in the CoaXPress word order, 16-bit pixels
// only (the simulated grabber takes no packed 12-bit data), the link words
// at their absolute addresses.
std::string camera_text(uint32_t connection, uint32_t connectiondefault)
{
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k17816-20cu.cam");
	const std::string sizes = "register PIXEL SIZE\nvalues 12 16";
	const size_t at = text.find(sizes);
	EXPECT_NE(std::string::npos, at);
	if (at != std::string::npos)
		text.replace(at, sizes.size(), "register PIXEL SIZE\nvalues 16");
	return text +
	       "\nwordorder coaxpress\narea 0x4014 8 LINK\narea.word 0x4014 " + std::to_string(connection) +
	       "\narea.word 0x4018 " + std::to_string(connectiondefault) + "\n";
}

// The K30910-52U-50's registers (with FOOTER MODE and FOOTER SIZE 32) in
// the CoaXPress word order on the camera's default link; its footers count
// 2500 us a frame. Without `packed` (a board that takes no packed data) the
// camera has no 12-bit pixels and no high full well mode.
std::string footer_camera_text(bool packed = false,
			       const std::vector<std::pair<std::string, std::string>> &more = {})
{
	std::string text = zelotest::readFile(std::string(IIDC2SIM_CAMERAS) + "/k30910-52u.cam");
	for (const auto &e : more) {
		const size_t at = text.find(e.first);
		EXPECT_NE(std::string::npos, at) << e.first;
		if (at != std::string::npos)
			text.replace(at, e.first.size(), e.second);
	}
	const struct {
		const char *from, *to;
	} edits[] = {
		{ "register PIXEL SIZE\nvalues 8 12 16", "register PIXEL SIZE\nvalues 8 16" },
		{ "register HIGH FULL WELL MODE\nvalues 0 1\n", "" },
	};
	for (const auto &e : edits) {
		if (packed)
			break;
		const size_t at = text.find(e.from);
		EXPECT_NE(std::string::npos, at) << e.from;
		if (at != std::string::npos)
			text.replace(at, strlen(e.from), e.to);
	}
	return text + "\nwordorder coaxpress\narea 0x4014 8 LINK\narea.word 0x4014 65536\narea.word 0x4018 65536\n"
		      "footer.layout iidc2\nfooter.usperframe 2500\n";
}

class install : public zelotest::ApiFront
{
public:
	// `text` the camera's description (empty: the K17816-20CU's on the
	// link words given); `grabber` more settings of the simulated grabber;
	// `model` the model the link reports.
	explicit install(uint32_t connection = 0x10000, uint32_t connectiondefault = 0x10000,
			 const std::string &text = std::string(), const std::string &grabber = std::string(),
			 const std::string &model = "K50050-22")
	    : ApiFront("iidc2coax")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		const std::string camera =
			tree.writeEtc("cameras/k50050.cam", text.empty() ? camera_text(connection, connectiondefault) : text);
		log = tree.root() + "/k50050.log";
		// grabspec.0 268435456: the grabber sits on a CoaXPress link.
		addGrabber(GRABSIM_LIBRARY, "grabsim", "camera.type 16\ngrabspec.0 268435456\n"
						      "frame.width 64\nframe.height 8\nframe.period 1\n"
						      "camera.model " + model + "\ncamera.version 1.20\n"
						      "iidc2.camera " +
								      camera + "\niidc2.translog " + log + "\n" + grabber);
		load();
	}

	// The lines of the camera's transfer log that contain `text`.
	std::vector<std::string> logged(const std::string &text)
	{
		std::vector<std::string> out;
		const std::string all = zelotest::readFile(log);
		size_t at = 0;
		while (at < all.size()) {
			size_t end = all.find('\n', at);
			if (end == std::string::npos)
				end = all.size();
			const std::string line = all.substr(at, end - at);
			if (line.find(text) != std::string::npos)
				out.push_back(line);
			at = end + 1;
		}
		return out;
	}

	// The number of log lines that are exactly `line` (the view's own
	// transfers: the grabber's carry its flags after them).
	size_t count(const std::string &line)
	{
		size_t n = 0;
		for (const std::string &l : logged(line))
			n += l == line;
		return n;
	}

	std::string log;
};

// Uninitialises the front at the end, also after a failed assertion.
struct front {
	explicit front(install &r) : r(r) {}
	~front()
	{
		ZELO_API(r, zeloapi_uninit);
		if (zeloapi_uninit != nullptr)
			zeloapi_uninit();
	}
	install &r;
};

TEST(Iidc2CoaxEndToEnd, OpensOnTheDefaultLinkAndCaptures)
{
	install r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	front f(r);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelowait_open);
	ZELO_API(r, zelowait_start);
	ZELO_API(r, zelowait_close);

	ASSERT_EQ(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	EXPECT_EQ("K50050-22", r.device_string(h, ZELO_IDSTR_MODEL));
	EXPECT_FALSE(r.logged("r LINK").empty()) << "the connection configuration read";

	ASSERT_EQ(1, zelobuf_alloc(h, 4));
	ZELOWAIT_OPEN wopen;
	memset(&wopen, 0, sizeof(wopen));
	wopen.size = sizeof(wopen);
	wopen.hzelo = h;
	ASSERT_EQ(1, zelowait_open(&wopen));
	// The view's start (code 8) and stop (code 2, register value 1).
	const char START[] = "w ACQUISITION COMMAND+28 4 =0x8", STOP[] = "w ACQUISITION COMMAND+28 4 =0x1";
	const size_t starts = r.count(START), stops = r.count(STOP);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
	for (int i = 0; i < 3; i++) {
		ZELOWAIT_START start;
		memset(&start, 0, sizeof(start));
		start.size = sizeof(start);
		start.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY;
		start.timeout = 10000;
		ASSERT_EQ(1, zelowait_start(wopen.hwait, &start)) << i;
	}
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(starts + 1, r.count(START)) << "the view's start";

	EXPECT_EQ(1, zelowait_close(wopen.hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_GT(r.count(STOP), stops) << "the view's stop at idle";
}

// Sequences go round their buffers and on until they are stopped, every
// wait answering a frame.
TEST(Iidc2CoaxEndToEnd, SequenceGoesRoundItsBuffers)
{
	install r;
	ASSERT_NE(nullptr, r.lib) << dlerror();
	front f(r);
	ASSERT_EQ(1, r.init_count());
	for (int buffers : { 1, 2, 3, 8 }) {
		SCOPED_TRACE(buffers);
		zelotest::expect_sequence_rounds_on(r.lib, 0, buffers);
	}
}

// The footer row of each frame gives its stamps, at 16 and 8 bits a pixel
// and packed 12-bit (the row's layout follows the pixel format), also read
// in place where the board writes the frames into the module's buffers.
struct footercase {
	const char *name;
	int bits, pixeltype;
	double rowbytes;
	bool direct; // the board takes attached buffers
};

class Iidc2CoaxFooterEndToEnd : public testing::TestWithParam<footercase>
{
};

TEST_P(Iidc2CoaxFooterEndToEnd, StampsComeFromTheFooterRows)
{
	const footercase &c = GetParam();
	const bool packed = c.bits == 12;
	install r(0x10000, 0x10000, footer_camera_text(packed),
		  std::string(packed ? "coax.packeddata 1\n" : "") + (c.direct ? "grabber.attachbuffer 1\n" : ""));
	ASSERT_NE(nullptr, r.lib) << dlerror();
	front f(r);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelobuf_lockframe);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelowait_open);
	ZELO_API(r, zelowait_start);
	ZELO_API(r, zelowait_close);

	ASSERT_LE(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	// A 64 x 8 sub-array: the camera reads those rows, the board grabs one
	// more for the footer.
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYMODE, 2));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHSIZE, 64));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYVSIZE, 8));
	// MONO8, MONO16 or MONO12P.
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_IMAGEPIXELTYPE, c.pixeltype));
	double shown = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_BITPERCHANNEL, &shown));
	ASSERT_EQ(c.bits, shown);
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEROWBYTES, &shown));
	EXPECT_EQ(c.rowbytes, shown) << "64 pixels a row";
	double producer = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_FRAMESTAMPPRODUCER, &producer));
	EXPECT_EQ(5, producer) << "the camera stamps the frames";

	const int frames = 3;
	ASSERT_EQ(1, zelobuf_alloc(h, frames));
	ZELOWAIT_OPEN wopen;
	memset(&wopen, 0, sizeof(wopen));
	wopen.size = sizeof(wopen);
	wopen.hzelo = h;
	ASSERT_EQ(1, zelowait_open(&wopen));
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	int happened = 0;
	for (int i = 0; i < 20 && !(happened & ZELOWAIT_CAPEVENT_CYCLEEND); i++) {
		ZELOWAIT_START start;
		memset(&start, 0, sizeof(start));
		start.size = sizeof(start);
		start.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND;
		start.timeout = 10000;
		ASSERT_EQ(1, zelowait_start(wopen.hwait, &start)) << i;
		happened = start.eventhappened;
	}
	ASSERT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);
	for (int n = 0; n < frames; n++) {
		ZELOBUF_FRAME frame;
		memset(&frame, 0, sizeof(frame));
		frame.size = sizeof(frame);
		frame.iFrame = n;
		ASSERT_EQ(1, zelobuf_lockframe(h, &frame)) << n;
		// The camera counts from its first frame: 2500 us a frame.
		EXPECT_EQ(n, frame.framestamp) << c.name << ", frame " << n;
		EXPECT_EQ(0u, frame.timestamp.sec) << c.name << ", frame " << n;
		EXPECT_EQ(2500u * (uint32_t)n, frame.timestamp.microsec) << c.name << ", frame " << n;
	}
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, zelowait_close(wopen.hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
}

INSTANTIATE_TEST_SUITE_P(PixelFormats, Iidc2CoaxFooterEndToEnd,
			 testing::Values(footercase{ "16 bits", 16, 2, 128, false }, footercase{ "8 bits", 8, 1, 64, false },
					 footercase{ "packed 12 bits", 12, 5, 96, false },
					 footercase{ "16 bits into the modules buffers", 16, 2, 128, true },
					 footercase{ "packed 12 bits into the modules buffers", 12, 5, 96, true }),
			 [](const testing::TestParamInfo<footercase> &i) {
				 std::string name = i.param.name;
				 for (char &ch : name)
					 if (ch == ' ')
						 ch = '_';
				 return name;
			 });

// A CRC error on the link breaks the frame order: the view stops the
// board, resets the camera with its connections, protects the restart and
// starts again, and the application sees the frame as lost.
TEST(Iidc2CoaxEndToEnd, CrcErrorRecoversTheLink)
{
	install r(0x10000, 0x10000, footer_camera_text(), "coax.crcerror 2\ncoax.log coax.log\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	front f(r);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelowait_open);
	ZELO_API(r, zelowait_start);
	ZELO_API(r, zelowait_close);

	ASSERT_LE(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	ASSERT_EQ(1, zelobuf_alloc(h, 4));
	ZELOWAIT_OPEN wopen;
	memset(&wopen, 0, sizeof(wopen));
	wopen.size = sizeof(wopen);
	wopen.hzelo = h;
	ASSERT_EQ(1, zelowait_open(&wopen));
	const size_t resets = r.count("w DEVICE RESET+28 4 =0x7F");
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
	int ready = 0, lost = 0;
	for (int i = 0; i < 20 && ready < 4; i++) {
		ZELOWAIT_START start;
		memset(&start, 0, sizeof(start));
		start.size = sizeof(start);
		start.eventmask = ZELOWAIT_CAPEVENT_FRAMEREADY;
		start.timeout = 10000;
		const int got = zelowait_start(wopen.hwait, &start);
		if (got == (int)ZELOERR_LOSTFRAME)
			lost++;
		else if (got == 1)
			ready++;
		else
			ADD_FAILURE() << std::hex << got;
	}
	EXPECT_EQ(1, zelocap_stop(h));
	EXPECT_EQ(1, lost) << "the frame of the broken order";
	EXPECT_EQ(resets + 1, r.count("w DEVICE RESET+28 4 =0x7F")) << "the camera reset with its connections";
	const std::string calls = zelotest::readFile(r.tree.etc() + "modules/coax.log");
	EXPECT_NE(std::string::npos, calls.find("stop_to_recover\nset_protectiontime_for_recovery 2000\nrestart_to_recover\n"))
		<< calls;

	EXPECT_EQ(1, zelowait_close(wopen.hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zelodev_close(h));
}

TEST(Iidc2CoaxEndToEnd, RefusesALinkOutsideTheDefault)
{
	install r(0x10000, 0x40000);
	ASSERT_NE(nullptr, r.lib) << dlerror();
	front f(r);
	ZELO_API(r, zelodev_open);
	ASSERT_EQ(1, r.init_count());
	ZELODEV_OPEN open;
	memset(&open, 0, sizeof(open));
	open.size = sizeof(open);
	EXPECT_EQ((int)ZELOERR_MISMATCH_CONFIGURATION, (int)zelodev_open(&open));
}

/*
 * Captures of the tests below.
 */

// The front initialised and the camera opened; `allocate` gives it its
// buffers and a wait handle. Everything is closed again at the end.
struct opened {
	explicit opened(install &r) : r(r)
	{
		ZELO_API(r, zeloapi_init);
		ZELO_API(r, zelodev_open);
		ZELOAPI_INIT init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		if (zeloapi_init(&init) != 1)
			return;
		ZELODEV_OPEN open;
		memset(&open, 0, sizeof(open));
		open.size = sizeof(open);
		if (zelodev_open(&open) == 1)
			h = open.hzelo;
	}
	// 1 with `frames` buffers and the wait handle, else the error.
	int allocate(int frames)
	{
		ZELO_API(r, zelobuf_alloc);
		ZELO_API(r, zelowait_open);
		int got = zelobuf_alloc(h, frames);
		if (got != 1)
			return got;
		ZELOWAIT_OPEN wopen;
		memset(&wopen, 0, sizeof(wopen));
		wopen.size = sizeof(wopen);
		wopen.hzelo = h;
		got = zelowait_open(&wopen);
		if (got == 1)
			hwait = wopen.hwait;
		return got;
	}
	~opened()
	{
		ZELO_API(r, zelocap_stop);
		ZELO_API(r, zelowait_close);
		ZELO_API(r, zelobuf_release);
		ZELO_API(r, zelodev_close);
		ZELO_API(r, zeloapi_uninit);
		if (hwait != nullptr)
			zelowait_close(hwait);
		if (h != nullptr) {
			zelocap_stop(h);
			zelobuf_release(h, 0);
			zelodev_close(h);
		}
		zeloapi_uninit();
	}
	opened(const opened &) = delete;
	opened &operator=(const opened &) = delete;

	// The events of `mask` that happened, or the error.
	int wait(int mask, int &happened)
	{
		ZELO_API(r, zelowait_start);
		ZELOWAIT_START start;
		memset(&start, 0, sizeof(start));
		start.size = sizeof(start);
		start.eventmask = mask;
		start.timeout = 10000;
		const int got = zelowait_start(hwait, &start);
		happened = start.eventhappened;
		return got;
	}
	int wait_frame()
	{
		int happened = 0;
		return wait(ZELOWAIT_CAPEVENT_FRAMEREADY, happened);
	}
	int framecount()
	{
		ZELO_API(r, zelocap_transferinfo);
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		return zelocap_transferinfo(h, &info) == 1 ? info.nFrameCount : -1;
	}

	install &r;
	HZELO h = nullptr;
	HZELOWAIT hwait = nullptr;
};

// A camera whose TRIGGER SOURCE offers the link's trigger (125) takes its
// software triggers from the grabber over the link, and the view waits
// for the camera's recovery before each next one; without it the view
// writes the camera's SOFTWARE TRIGGER register. One frame a trigger.
TEST(Iidc2CoaxEndToEnd, SoftwareTriggersByTheLinkOrTheRegister)
{
	const struct {
		const char *what;
		const char *sources; // TRIGGER SOURCE's values
		int linkfires; // fired through the grabber
		size_t registerfires; // SOFTWARE TRIGGER writes
	} cases[] = {
		{ "over the link", "values 0 64 125 126 127", 3, 0 },
		{ "by the register", "values 0 64 126 127", 0, 3 },
	};
	for (const auto &c : cases) {
		install r(0x10000, 0x10000,
			  footer_camera_text(false, { { "register TRIGGER SOURCE\nvalues 0 64 125 126 127",
							"register TRIGGER SOURCE\n" + std::string(c.sources) } }),
			  "coax.log coax.log\n");
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ZELO_API(r, zeloprop_setvalue);
		ZELO_API(r, zelocap_start);
		ZELO_API(r, zelocap_stop);
		ZELO_API(r, zelocap_firetrigger);
		opened s(r);
		ASSERT_NE(nullptr, s.h) << c.what;
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_TRIGGERSOURCE, 3)) << c.what;
		// Small frames, and an exposure long enough that the frame a
		// trigger makes is never taken for lost on a loaded machine (the
		// simulated camera does not wait for its exposure).
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYMODE, 2));
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYHSIZE, 64));
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYVSIZE, 8));
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_EXPOSURETIME, 0.5)) << c.what;
		ASSERT_EQ(1, s.allocate(4)) << c.what;
		const size_t written = r.count("w SOFTWARE TRIGGER+28 4 =0x8");
		ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE)) << c.what;
		EXPECT_EQ(0, s.framecount()) << c.what << ": no trigger, no frame";
		for (int i = 1; i <= 3; i++) {
			ASSERT_EQ(1, zelocap_firetrigger(s.h, 0)) << c.what << " " << i;
			ASSERT_EQ(1, s.wait_frame()) << c.what << " " << i;
			EXPECT_EQ(i, s.framecount()) << c.what << ": one frame for trigger " << i;
		}
		EXPECT_EQ(1, zelocap_stop(s.h)) << c.what;
		std::string fires;
		for (int i = 1; i <= c.linkfires; i++)
			fires += "firetrigger " + std::to_string(i) + "\n";
		const std::string calls = zelotest::readFile(r.tree.etc() + "modules/coax.log");
		EXPECT_EQ(fires, calls) << c.what;
		EXPECT_EQ(written + c.registerfires, r.count("w SOFTWARE TRIGGER+28 4 =0x8")) << c.what;
	}
}

// The camera sends its footer in the last row of each frame, or in the
// first when it reads a progressive frame backward; the stamps come from
// whichever row holds it, and READOUT DIRECTION follows the camera.
TEST(Iidc2CoaxEndToEnd, FooterRowFollowsTheReadoutDirection)
{
	const struct {
		const char *what;
		int sensormode, direction; // direction 0: as the camera has it
	} cases[] = {
		{ "area", 1, 0 },
		{ "progressive forward", 12, 1 },
		{ "progressive backward", 12, 2 },
	};
	for (const auto &c : cases) {
		install r(0x10000, 0x10000, footer_camera_text());
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ZELO_API(r, zeloprop_setvalue);
		ZELO_API(r, zeloprop_getvalue);
		ZELO_API(r, zelobuf_lockframe);
		ZELO_API(r, zelocap_start);
		ZELO_API(r, zelocap_stop);
		opened s(r);
		ASSERT_NE(nullptr, s.h) << c.what;
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SENSORMODE, c.sensormode)) << c.what;
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYMODE, 2)) << c.what;
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYHSIZE, 64)) << c.what;
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SUBARRAYVSIZE, 8)) << c.what;
		if (c.direction != 0) {
			ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_READOUTDIRECTION, c.direction)) << c.what;
			double shown = 0;
			ASSERT_EQ(1, zeloprop_getvalue(s.h, ZELO_IDPROP_READOUTDIRECTION, &shown)) << c.what;
			EXPECT_EQ(c.direction, shown) << c.what;
		}

		const int frames = 3;
		ASSERT_EQ(1, s.allocate(frames)) << c.what;
		ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SNAP)) << c.what;
		int happened = 0;
		for (int i = 0; i < 20 && !(happened & ZELOWAIT_CAPEVENT_CYCLEEND); i++)
			ASSERT_EQ(1, s.wait(ZELOWAIT_CAPEVENT_FRAMEREADY | ZELOWAIT_CAPEVENT_CYCLEEND, happened))
				<< c.what << " " << i;
		ASSERT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND) << c.what;
		for (int n = 0; n < frames; n++) {
			ZELOBUF_FRAME frame;
			memset(&frame, 0, sizeof(frame));
			frame.size = sizeof(frame);
			frame.iFrame = n;
			ASSERT_EQ(1, zelobuf_lockframe(s.h, &frame)) << c.what << " " << n;
			EXPECT_EQ(n, frame.framestamp) << c.what << ", frame " << n;
			EXPECT_EQ(2500u * (uint32_t)n, frame.timestamp.microsec) << c.what << ", frame " << n;
		}
		EXPECT_EQ(1, zelocap_stop(s.h)) << c.what;
	}
}

// A K68257 whose soft DIP switch has bit 15 stands in for a K17816-20C and
// offers two readout speeds: 2 the camera's top speed, 1 the one below.
TEST(Iidc2CoaxEndToEnd, StandInOffersTwoReadoutSpeeds)
{
	install r(0x10000, 0x10000,
		  footer_camera_text(false, { { "text K30910-52U-50", "text K68257-22" },
					      { "register SOFTWARE DIPSW ALL\nimplemented 0xFF\nvalue 0x5",
						"register SOFTWARE DIPSW ALL\nimplemented 0xFFFF\nvalue 0x8000" } }),
		  "", "K68257-22");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getattr);
	opened s(r);
	ASSERT_NE(nullptr, s.h);
	EXPECT_EQ("K17816-20C", r.device_string(s.h, ZELO_IDSTR_MODEL));
	ZELOPROP_ATTR attr;
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = ZELO_IDPROP_READOUTSPEED;
	ASSERT_GT(zeloprop_getattr(s.h, &attr), 0);
	EXPECT_EQ(1, attr.valuemin);
	EXPECT_EQ(2, attr.valuemax);
	double speed = 0;
	ASSERT_EQ(1, zeloprop_getvalue(s.h, ZELO_IDPROP_READOUTSPEED, &speed));
	EXPECT_EQ(1, speed) << "the camera runs below its top speed (code 2 of 3)";
	// Register values: 3 the top speed, 2 the one below.
	const struct {
		double value;
		const char *written;
	} writes[] = { { 2, "w READOUT SPEED+28 4 =0x3" }, { 1, "w READOUT SPEED+28 4 =0x2" } };
	for (const auto &w : writes) {
		const size_t before = r.count(w.written);
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_READOUTSPEED, w.value)) << w.value;
		EXPECT_EQ(before + 1, r.count(w.written)) << w.value;
		ASSERT_EQ(1, zeloprop_getvalue(s.h, ZELO_IDPROP_READOUTSPEED, &speed));
		EXPECT_EQ(w.value, speed);
	}
	EXPECT_NE(1, zeloprop_setvalue(s.h, ZELO_IDPROP_READOUTSPEED, 3)) << "two speeds only";
}

// TDI exposes each line for the time the whole sensor (2048 lines) takes:
// EXPOSURE TIME goes to the camera as its line interval and reads back as
// 2048 line intervals, not as the camera's exposure register.
TEST(Iidc2CoaxEndToEnd, TdiExposureIsTheSensorsLineTime)
{
	install r(0x10000, 0x10000,
		  footer_camera_text(false, { { "register IMAGE FORMAT SELECTOR\nvalues 0 16 17 65",
						"register ACQUISITION LINE INTERVAL\nscale 1 100000000\nrange 100 100000\n"
						"value 1000\nregister IMAGE FORMAT SELECTOR\nvalues 0 20" } }));
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zeloprop_setvalue);
	opened s(r);
	ASSERT_NE(nullptr, s.h);
	ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_SENSORMODE, 4));
	const struct {
		double exposure;
		const char *written; // the line interval in 10 ns units
	} cases[] = { { 0.2048, "w ACQUISITION LINE INTERVAL+28 4 =0x2710" },
		      { 0.02048, "w ACQUISITION LINE INTERVAL+28 4 =0x3E8" } };
	for (const auto &c : cases) {
		const size_t before = r.count(c.written);
		ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_EXPOSURETIME, c.exposure)) << c.exposure;
		EXPECT_EQ(before + 1, r.count(c.written)) << c.exposure;
		double shown = 0;
		ASSERT_EQ(1, zeloprop_getvalue(s.h, ZELO_IDPROP_EXPOSURETIME, &shown));
		EXPECT_NEAR(c.exposure, shown, 1e-9) << c.exposure;
	}
}

// The sensor temperature read from the camera, and a LUT uploaded to the
// page it names.
TEST(Iidc2CoaxEndToEnd, TemperatureAndLut)
{
	install r(0x10000, 0x10000, footer_camera_text());
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zelodev_setdata);
	opened s(r);
	ASSERT_NE(nullptr, s.h);
	double temperature = 0;
	ASSERT_EQ(1, zeloprop_getvalue(s.h, ZELO_IDPROP_SENSORTEMPERATURE, &temperature));
	EXPECT_DOUBLE_EQ(-20, temperature);
	EXPECT_FALSE(r.logged("r TEMPERATURE READING").empty());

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
	EXPECT_EQ(1u, r.count("w LUT BANK SELECTOR+28 4 =0x1")) << "page 2";
	EXPECT_EQ(1u, r.count("w NUMBER OF LUT SEGMENTS+28 4 =0x3")) << "three points";
	EXPECT_EQ(1u, r.count("w LUT VALUE ALL EXPANDED+48 4 =0xFFFF")) << "the last point";
	EXPECT_EQ(1u, r.count("w LUT VALUE ALL EXPANDED+52 4 =0xFFFF")) << "the last point";
	lut.datasize = 8;
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, (int)zelodev_setdata(s.h, &lut.hdr)) << "one point";
}

// A master pulse capture: the camera's pulse generator runs from the
// capture's start to its idle, a frame a pulse.
TEST(Iidc2CoaxEndToEnd, MasterPulseRunsFromStartToIdle)
{
	install r(0x10000, 0x10000,
		  footer_camera_text() + "register MASTER PULSE CONTROL\nvalues 0 1\n"
					 "register MASTER PULSE MODE\nvalues 0 1 2\n"
					 "register MASTER PULSE INTERVAL\nscale 1 1000000\nrange 1000 1000000\nvalue 5000\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	opened s(r);
	ASSERT_NE(nullptr, s.h);
	ASSERT_EQ(1, zeloprop_setvalue(s.h, ZELO_IDPROP_TRIGGERSOURCE, 4));
	ASSERT_EQ(1, s.allocate(4));
	const size_t before = r.logged("w MASTER PULSE CONTROL+28").size();
	ASSERT_EQ(1, zelocap_start(s.h, ZELOCAP_START_SEQUENCE));
	for (int i = 0; i < 3; i++)
		ASSERT_EQ(1, s.wait_frame()) << i;
	EXPECT_EQ(1, zelocap_stop(s.h));
	const std::vector<std::string> control = r.logged("w MASTER PULSE CONTROL+28");
	ASSERT_EQ(before + 2, control.size());
	EXPECT_NE(std::string::npos, control[before].find("=0x1")) << "on at the start";
	EXPECT_NE(std::string::npos, control[before + 1].find("=0x0")) << "off at idle";
}

} // namespace
