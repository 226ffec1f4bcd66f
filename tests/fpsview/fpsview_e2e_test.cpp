// The FPS camera end to end through the public header over libgrabsim.so:
// an installation tree with the front library, the camera module and
// libgrabsim.so, whose grabber carries the simulated FPS camera on its
// serial line (no control lines, no frames of the camera's). Discovery
// finds the camera by the serial inquiry or by camera type 3; the device
// strings and the open's command sequence; wrong, over-long, piecewise and
// missing answers at identification and in an exchange give codes or no
// device once every try met them (a single fault is tried again), and
// nothing hangs.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <string>
#include <vector>

#include "apifront.h"
#include "sequencerounds.h"
#include "zeloapi4.h"

namespace {

// The camera of these runs: a K24579CK-40 knowing the whole command set.
const char kCamera[] = "fps.name FPSCAM\n"
		       "fps.model K24579CK-40\n"
		       "fps.version 1.00\n"
		       "fps.serial 4711\n"
		       "fps.commands SMD=0,FHO=0,FHW=0,FVO=0,FVW=0,SVO=0,SHB=0,SVB=0,SPX=0,"
		       "CEG=0,ACT=0,AMD=0,ESC=0,DGS=0,FDH=0,FDV=0,TMP=0\n";

class install : public zelotest::ApiFront
{
public:
	// `camera` adds to or replaces the camera's keys (the first of a key
	// counts).
	explicit install(const std::string &camera) : ApiFront("fpse2e")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		log = tree.root() + "/fps.log";
		addGrabber(GRABSIM_LIBRARY, "grabsim", "serial.recoverytime 0\n"
						      "serial.camera fps\n"
						      "fps.log " + log + "\n" + camera + kCamera);
		load();
	}
	~install()
	{
		if (lib != nullptr)
			fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit")();
	}
	// The commands the camera saw, in order.
	std::vector<std::string> commands() const { return zelotest::fileLines(log); }
	// The set commands the camera saw from the `from`-th command on.
	std::vector<std::string> sets(size_t from) const
	{
		std::vector<std::string> out;
		const std::vector<std::string> all = commands();
		for (size_t i = from; i < all.size(); i++) {
			if (!all[i].empty() && all[i][0] != '?')
				out.push_back(all[i]);
		}
		return out;
	}

	std::string log;
};

// The one camera opened (the library loaded, one device found and opened:
// else `h` stays null), and closed again when the test ends.
struct opened : install {
	HZELO h = nullptr;
	explicit opened(const std::string &camera) : install(camera)
	{
		HZELO o = nullptr;
		if (lib != nullptr && init_count() == 1 && open_device(o) == 1)
			h = o;
	}
	~opened()
	{
		if (h != nullptr) {
			EXPECT_EQ(1, fn<decltype(&::zelodev_close)>("zelodev_close")(h));
		}
	}
};

} // namespace

TEST(fpse2e, discovery_open_strings_and_close)
{
	struct row {
		const char *name;
		const char *camera;
		const char *first; // the first command discovery sends
	} rows[] = {
		{ "serial inquiry", "camera.type 0\n", "?CAI T" },
		{ "camera type 3", "camera.type 3\n", "?CAI T" },
		{ "camera type 3, answers in one-byte pieces", "camera.type 3\nfps.pieces 1\n", "?CAI T" },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.name);
		install r(c.camera);
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ASSERT_EQ(1, r.init_count());
		const std::vector<std::string> found = r.commands();
		ASSERT_FALSE(found.empty());
		EXPECT_EQ(c.first, found[0]);

		HZELO h = nullptr;
		ASSERT_EQ(1, r.open_device(h));
		EXPECT_EQ("FPSCAM", r.device_string(h, ZELO_IDSTR_MODEL));
		EXPECT_EQ("1.00", r.device_string(h, ZELO_IDSTR_CAMERAVERSION));
		EXPECT_EQ("S/N: 4711", r.device_string(h, ZELO_IDSTR_CAMERAID));
		/* This model's only command is its panoramic band. */
		EXPECT_EQ((std::vector<std::string>{ "SVO 858" }), r.sets(found.size()));

		ZELO_API(r, zeloprop_setvalue);
		const size_t opened = r.commands().size();
		EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SENSORMODEPANORAMICSTARTV, 100));
		EXPECT_EQ((std::vector<std::string>{ "SVO 100" }), r.sets(opened));

		ZELO_API(r, zelodev_close);
		EXPECT_EQ(1, zelodev_close(h));
	}
}

TEST(fpse2e, identification_answers_decide_the_device)
{
	struct row {
		const char *name;
		const char *camera;
		int devices;
	} rows[] = {
		{ "another maker's type text", "fps.type Other%20Camera\n", 0 },
		{ "wrong type answers", "fps.fault.command ?CAI%20T\nfps.fault.count -1\nfps.fault.reply CAX%20T%20Tarnoweli%20FPS\n", 0 },
		{ "over-long type answers", "fps.fault.command ?CAI%20T\nfps.fault.count -1\nfps.fault.length 300\n", 0 },
		{ "missing type answers", "fps.fault.command ?CAI%20T\nfps.fault.count -1\n", 0 },
		{ "a silent camera", "fps.silent -1\n", 0 },
		/* Discovery takes one read of the port: an answer in pieces is
		 * not the camera's type answer. */
		{ "type answers in one-byte pieces", "fps.pieces 1\n", 0 },
		/* Discovery asks again after an answer that is not the type. */
		{ "one wrong type answer", "fps.fault.command ?CAI%20T\nfps.fault.reply CAX%20T%20Tarnoweli%20FPS\n", 1 },
		{ "one over-long type answer", "fps.fault.command ?CAI%20T\nfps.fault.length 300\n", 1 },
		{ "one missing type answer", "fps.fault.command ?CAI%20T\n", 1 },
		{ "over-long model answers", "fps.fault.command ?CAI%20M\nfps.fault.count -1\nfps.fault.length 300\n", 0 },
		{ "missing model answers", "fps.fault.command ?CAI%20M\nfps.fault.count -1\n", 0 },
		{ "an unknown model asking for no version", "fps.model K00000-00\nfps.device 1.0.0\n", 0 },
		{ "a model for another grabber kind", "fps.model K22374D-57\ngrabspec.0 16777216\n", 0 },
		{ "an over-long serial answer", "fps.fault.command ?CAI%20N\nfps.fault.count -1\nfps.fault.length 300\n", 1 },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.name);
		install r(c.camera);
		ASSERT_NE(nullptr, r.lib) << dlerror();
		EXPECT_EQ(c.devices == 0 ? (int)ZELOERR_NOCAMERA : c.devices, r.init_count());
		EXPECT_FALSE(r.commands().empty());
	}
}

TEST(fpse2e, an_unknown_model_asking_for_a_newer_runtime_opens_with_its_code)
{
	install r("fps.model K00000-00\nfps.device 1.2.999999\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ASSERT_EQ(1, r.init_count());
	HZELO h = nullptr;
	EXPECT_EQ((int)ZELOERR_NEWRUNTIMEREQUIRED, r.open_device(h));
}

TEST(fpse2e, exchange_faults_give_codes)
{
	struct row {
		const char *name;
		const char *camera;
		int result;
		size_t tries;
	} rows[] = {
		/* Each of the view's three tries meets the fault. */
		{ "wrong acknowledgements", "fps.fault.count 3\nfps.fault.reply SVO100\n", (int)ZELOERR_WRONGHANDSHAKE, 3 },
		{ "over-long acknowledgements", "fps.fault.count 3\nfps.fault.length 300\n", (int)ZELOERR_WRONGHANDSHAKE, 3 },
		{ "missing acknowledgements", "fps.fault.count 3\n", (int)ZELOERR_FAILREADCAMERA, 3 },
		/* One fault: the next try is answered. */
		{ "one wrong acknowledgement", "fps.fault.reply SVO100\n", 1, 2 },
		{ "one over-long acknowledgement", "fps.fault.length 300\n", 1, 2 },
		{ "one missing acknowledgement", "", 1, 2 },
		{ "one-byte pieces", "fps.fault.reply SVO%20100\nfps.pieces 1\n", 1, 1 },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.name);
		/* The open's "SVO 858" goes through; the next SVO meets the fault. */
		install r(std::string("camera.type 3\nfps.fault.command SVO\nfps.fault.after 1\n") + c.camera);
		ZELO_API(r, zeloprop_setvalue);
		ZELO_API(r, zeloprop_getvalue);
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ASSERT_LE(1, r.init_count());
		HZELO h = nullptr;
		ASSERT_EQ(1, r.open_device(h));
		const size_t opened = r.commands().size();
		EXPECT_EQ(c.result, zeloprop_setvalue(h, ZELO_IDPROP_SENSORMODEPANORAMICSTARTV, 100));
		/* Three tries at most, each the same command. */
		const std::vector<std::string> tries = r.sets(opened);
		EXPECT_EQ(c.tries, tries.size());
		for (const std::string &t : tries)
			EXPECT_EQ("SVO 100", t);
		/* The view stays usable: the camera answers the next one. */
		EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SENSORMODEPANORAMICSTARTV, 200));
		double v = 0;
		EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORMODEPANORAMICSTARTV, &v));
		EXPECT_EQ(200, v);
		ZELO_API(r, zelodev_close);
		EXPECT_EQ(1, zelodev_close(h));
	}
}

TEST(fpse2e, a_mode_that_bins_by_two_refuses_binning_one)
{
	/* The partial mode of this camera bins by 2 only: a 1 is refused and
	 * the camera stays in its partial mode, image size unchanged. */
	opened r("");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << "the camera did not open";
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SENSORMODE, 6));
	double height = 0, width = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &height));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &width));
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, zeloprop_setvalue(h, ZELO_IDPROP_BINNING, 1));
	double v = 0;
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORMODE, &v));
	EXPECT_EQ(6, v);
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &v));
	EXPECT_EQ(height, v);
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &v));
	EXPECT_EQ(width, v);
}

TEST(fpse2e, binning_two_delivers_the_fast_record_whole)
{
	/* The control lines select the camera's fast mode, whose output is
	 * binned already: the image is its whole effective area (the
	 * grabber's frame is made large enough to hold it). */
	opened r("frame.width 4096\nframe.height 4096\n");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << "the camera did not open";
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_getvalue);
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SENSORMODE, 1));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_BINNING, 2));
	double v = 0;
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_BINNING, &v));
	EXPECT_EQ(2, v);
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &v));
	EXPECT_EQ(1096, v);
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &v));
	EXPECT_EQ(888, v);
}

TEST(fpse2e, an_emulated_band_reads_its_start_line_at_open)
{
	/* A camera without a panoramic mode of its own (no SVO): the band's
	 * start line is the emulated band's, 612, before the band is used. */
	opened r("fps.model K78425DK-51B\n");
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << "the camera did not open";
	ZELO_API(r, zeloprop_getvalue);
	double v = 0;
	EXPECT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORMODEPANORAMICSTARTV, &v));
	EXPECT_EQ(612, v);
}

/* Sequences go round their buffers and on until they are stopped: the
 * grabber's frames hold the camera's image, and it reports the frame-valid
 * begins the internal trigger's start waits for, which it announces as the
 * Camera Link grabber does (by the camera type). */
TEST(fpse2e, sequence_goes_round_its_buffers)
{
	opened r("frame.width 4096\nframe.height 4096\nframe.vvalid 1\ncallback.support 3\n");
	ASSERT_NE(nullptr, r.h) << "the camera did not open";
	for (int buffers : { 1, 3 }) {
		SCOPED_TRACE(buffers);
		zelotest::expect_sequence_rounds(r.lib, r.h, buffers);
	}
}
