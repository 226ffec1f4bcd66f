// The gen-2 serial view end to end through the public header: an
// installation tree with the front library, the camera module and
// libgrabsim.so, whose grabber carries the gen-2 camera simulator on its
// serial line. Discovery finds the camera by its answer to "?CAI T"; the
// device strings, the open's defaults transcript, exposure and line-rate
// writes, frames in TDI and in area mode checked byte by byte, a dark and
// then a shading calibration ended by the capture-end event, a K4369 LUT
// through zelodev_setdata while the camera builds it, calibration regions
// through their array ids, temperatures read
// from the camera at most once per cache period, and close and uninit
// leaving nothing behind.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apifront.h"
#include "grabsim_pattern.h"
#include "sequencerounds.h"
#include "zeloapi4.h"

namespace {

class install : public zelotest::ApiFront
{
public:
	explicit install(const std::string &grabber) : ApiFront("vexor2e2e")
	{
		addFrontAndModule(ZELOAPI_LIB, ZELODIG_LIB);
		log = tree.root() + "/vexor2.log";
		addGrabber(GRABSIM_LIBRARY, "grabsim", "serial.recoverytime 0\n"
						      "serial.camera vexor2\n"
						      "grabspec.0 256\n"
						      "enable.property2 310\n"
						      "frame.width 16384\n"
						      "frame.height 4096\n"
						      "vexor2.log " + log + "\n" + grabber);
		load();
	}
	// The texts the camera heard, in order.
	std::vector<std::string> commands() const { return zelotest::fileLines(log); }

	std::string log;
};

} // namespace

TEST(vexor2e2e, discovery_open_timing_and_close)
{
	install r("camera.type 0\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zeloprop_setvalue);

	ASSERT_EQ(1, r.init_count());
	std::vector<std::string> all = r.commands();
	ASSERT_FALSE(all.empty());
	EXPECT_EQ("?CAI T", all[0]);
	const size_t discovered = all.size();

	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	EXPECT_EQ("K59952-321", r.device_string(h, ZELO_IDSTR_MODEL));
	EXPECT_EQ("S/N: 250042", r.device_string(h, ZELO_IDSTR_CAMERAID));
	EXPECT_EQ("Tarnoweli", r.device_string(h, ZELO_IDSTR_VENDOR));

	// The defaults at open.
	all = r.commands();
	std::vector<std::string> opened(all.begin() + (long)discovered, all.end());
	EXPECT_EQ((std::vector<std::string>{ "QF", "RG", "WF", "MT" }), opened);

	// Lines per frame and image sizes follow the model.
	double v = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEWIDTH, &v));
	EXPECT_EQ(4608, v);
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_IMAGEHEIGHT, &v));
	EXPECT_EQ(150, v);
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORMODE, &v));
	EXPECT_EQ(4, v);

	// An exposure and a line rate go to the camera as SS.
	const size_t before = r.commands().size();
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_EXPOSURETIME, 0.015));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_EXPOSURETIME, &v));
	EXPECT_NEAR(0.015, v, 1e-9);
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_INTERNALLINERATE, 5000));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_INTERNALLINERATE, &v));
	EXPECT_EQ(5000, v);
	all = r.commands();
	EXPECT_EQ((std::vector<std::string>{ "SS10000.0", "SS5000.0" }),
		  std::vector<std::string>(all.begin() + (long)before, all.end()));

	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(vexor2e2e, frames_in_TDI_and_in_area_mode)
{
	install r("camera.type 0\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelowait_close);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);

	ASSERT_EQ(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));

	struct mode {
		int sensormode;
		int width, height;
		const char *gm;
	} modes[] = {
		{ 4, 4608, 150, nullptr },
		{ 1, 4608, 150, "GM8" },
	};
	for (const mode &m : modes) {
		SCOPED_TRACE(m.sensormode);
		const size_t before = r.commands().size();
		ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SENSORMODE, m.sensormode));
		if (m.gm != nullptr) {
			std::vector<std::string> all = r.commands();
			EXPECT_EQ((std::vector<std::string>{ m.gm }),
				  std::vector<std::string>(all.begin() + (long)before, all.end()));
		}
		const int frames = 3;
		ASSERT_EQ(1, zelobuf_alloc(h, frames));
		const HZELOWAIT hwait = r.open_wait(h);
		ASSERT_NE(nullptr, hwait);
		ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
		const int happened = r.wait_cycle_end(hwait);
		ASSERT_LT(0, happened);
		ASSERT_TRUE(happened & ZELOWAIT_CAPEVENT_CYCLEEND);
		for (int f = 0; f < frames; f++) {
			ZELOBUF_FRAME frame;
			ASSERT_EQ(1, r.lock_frame(h, f, frame)) << f;
			ASSERT_NE(nullptr, frame.buf);
			EXPECT_EQ(m.width, frame.width);
			EXPECT_EQ(m.height, frame.height);
			EXPECT_EQ(2 * m.width, frame.rowbytes);
			const uint8_t *p = static_cast<const uint8_t *>(frame.buf);
			long long wrong = 0;
			for (long long k = 0; k < (long long)frame.rowbytes * frame.height; k++)
				wrong += p[k] != grabsim_pattern(f, k);
			EXPECT_EQ(0, wrong) << "frame " << f;
		}
		EXPECT_EQ(1, zelocap_stop(h));
		EXPECT_EQ(1, zelowait_close(hwait));
		EXPECT_EQ(1, zelobuf_release(h, 0));
	}
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

namespace {

// One calibration capture in capture mode `mode`: the texts the camera
// heard from the start to the end event.
std::vector<std::string> calibrate(install &r, HZELO h, int mode)
{
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelowait_close);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	std::vector<std::string> sent;
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, mode));
	EXPECT_EQ(1, zelobuf_alloc(h, 1));
	const HZELOWAIT hwait = r.open_wait(h);
	EXPECT_NE(nullptr, hwait);
	const size_t before = r.commands().size();
	EXPECT_EQ(1, zelocap_start(h, ZELOCAP_START_SNAP));
	EXPECT_LT(0, r.wait_for(hwait, ZELOWAIT_CAPEVENT_CYCLEEND | ZELOWAIT_CAPEVENT_STOPPED));
	const std::vector<std::string> all = r.commands();
	sent.assign(all.begin() + (long)before, all.end());
	zelocap_stop(h);
	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 1));
	return sent;
}

} // namespace

// Sequences in TDI and in area mode go round their buffers and on until
// they are stopped, every wait answering a frame.
TEST(vexor2e2e, sequence_goes_round_its_buffers)
{
	install r("camera.type 0\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_setvalue);
	ASSERT_EQ(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	for (int sensormode : { 4, 1 }) {
		SCOPED_TRACE(sensormode);
		ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SENSORMODE, sensormode));
		for (int buffers : { 1, 3 }) {
			SCOPED_TRACE(buffers);
			zelotest::expect_sequence_rounds(r.lib, h, buffers);
		}
	}
	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(vexor2e2e, dark_then_shading_calibration)
{
	install r("camera.type 0\nvexor2.data 0\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zeloprop_setvalue);

	ASSERT_LE(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));

	// No correction data yet: no shading calibration, no shading.
	double v = 0;
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SUBTRACT, &v));
	EXPECT_EQ(1, v);
	EXPECT_GT(0, zeloprop_setvalue(h, ZELO_IDPROP_CAPTUREMODE, 3));
	EXPECT_GT(0, zeloprop_setvalue(h, ZELO_IDPROP_SHADINGCORRECTION, 2));

	// The dark calibration: DB, the polled SR, and dark data in use.
	std::vector<std::string> sent = calibrate(r, h, 2);
	auto db = std::find(sent.begin(), sent.end(), "DB");
	ASSERT_NE(sent.end(), db);
	EXPECT_NE(sent.end(), std::find(db, sent.end(), "SR"));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SUBTRACT, &v));
	EXPECT_EQ(2, v);

	// Now the shading calibration is offered: BA, and shading in use.
	sent = calibrate(r, h, 3);
	auto ba = std::find(sent.begin(), sent.end(), "BA");
	ASSERT_NE(sent.end(), ba);
	EXPECT_NE(sent.end(), std::find(ba, sent.end(), "SR"));
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SHADINGCORRECTION, &v));
	EXPECT_EQ(2, v);
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SUBTRACTDATASTATUS, &v));
	EXPECT_EQ(4, v); // both directions

	// Shading goes off by CI; the refresh asks QF for the data again.
	const size_t before = r.commands().size();
	EXPECT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SHADINGCORRECTION, 1));
	const std::vector<std::string> all = r.commands();
	EXPECT_EQ((std::vector<std::string>{ "CI", "QF" }),
		  std::vector<std::string>(all.begin() + (long)before, all.end()));

	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

TEST(vexor2e2e, K4369_LUT_regions_and_temperatures)
{
	install r("camera.type 0\nvexor2.model K4369-JQ98803\nvexor2.version 0.02.00\nvexor2.lgbusy 3\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zelodev_setdata);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zeloprop_setvalue);

	ASSERT_LE(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	EXPECT_EQ("K4369-JQ98803", r.device_string(h, ZELO_IDSTR_MODEL));

	int32_t points[4] = { 100, 0, 16000, 16383 };
	ZELODATA_LUT lut;
	memset(&lut, 0, sizeof(lut));
	lut.hdr.size = sizeof(lut);
	lut.hdr.iKind = ZELODATA_KIND__LUT;
	lut.luttype = 1;
	lut.data = points;
	lut.datasize = sizeof(points);
	size_t before = r.commands().size();
	double v = 0;
	EXPECT_EQ(1, zelodev_setdata(h, &lut.hdr));
	std::vector<std::string> all = r.commands();
	EXPECT_EQ((std::vector<std::string>{ "LG100,16000,0,16383,1.0", "SR", "SR", "SR", "SR" }),
		  std::vector<std::string>(all.begin() + (long)before, all.end()));

	// The gamma goes with the table just set.
	before = all.size();
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_INTENSITYLUTMODE, 2));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_INTENSITYGAMMA, 2.5));
	all = r.commands();
	const std::vector<std::string> sent(all.begin() + (long)before, all.end());
	EXPECT_NE(sent.end(), std::find(sent.begin(), sent.end(), "LT1"));
	EXPECT_NE(sent.end(), std::find(sent.begin(), sent.end(), "LG100,16000,0,16383,2.5"));

	// Calibration regions through their array ids go to OE and ES.
	before = r.commands().size();
	ASSERT_EQ(1, zeloprop_setvalue(h, 0x00402410, 2));              // CALIBRATE REGION MODE ON
	ASSERT_EQ(1, zeloprop_setvalue(h, 0x004B1000, 50));             // HSIZE[0]
	ASSERT_EQ(1, zeloprop_setvalue(h, 0x004B0000, 100));            // HPOS[0]
	EXPECT_GT(0, zeloprop_setvalue(h, 0x004B0000, 1950));           // past the sensor
	ASSERT_EQ(1, zeloprop_getvalue(h, 0x004B0000, &v));
	EXPECT_EQ(100, v);
	all = r.commands();
	EXPECT_EQ((std::vector<std::string>{ "OE1,0,49", "ES1,0,49", "OE1,100,149", "ES1,100,149" }),
		  std::vector<std::string>(all.begin() + (long)before, all.end()));

	// Temperatures: the open read MT; reads within the cache period ask
	// the camera nothing.
	before = r.commands().size();
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORTEMPERATURE, &v));
	EXPECT_EQ(35, v);
	ASSERT_EQ(1, zeloprop_getvalue(h, ZELO_IDPROP_SENSORTEMPERATURE, &v));
	all = r.commands();
	EXPECT_EQ(0, std::count(all.begin() + (long)before, all.end(), std::string("MT")));

	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}

// The dual-energy K27160-30-50A keeps the sub-array's position and width of
// each energy channel as copies that report what the view derives from the
// sub-array: a write of a channel names its copy, which takes no writes. A
// value the channel cannot hold is refused as such, one it can as not
// writable, the one it holds is taken as written; in each case no value of
// the sub-array or of its channels moves. The sub-array itself takes writes.
TEST(vexor2e2e, dual_energy_channel_copies_take_no_writes)
{
	install r("camera.type 0\nvexor2.model K27160-30-50A\n");
	ASSERT_NE(nullptr, r.lib) << dlerror();
	ZELO_API(r, zeloapi_uninit);
	ZELO_API(r, zelodev_close);
	ZELO_API(r, zeloprop_getvalue);
	ZELO_API(r, zeloprop_setvalue);
	ZELO_API(r, zeloprop_setgetvalue);

	ASSERT_EQ(1, r.init_count());
	HZELO h = nullptr;
	ASSERT_EQ(1, r.open_device(h));
	ASSERT_EQ("K27160-30-50A", r.device_string(h, ZELO_IDSTR_MODEL));

	const int32_t ids[] = { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE };
	// Each id's value on channels 0, 1 and 2.
	const auto values = [&] {
		std::vector<double> all;
		for (int32_t id : ids)
			for (int c = 0; c <= 2; c++) {
				double v = -1;
				EXPECT_EQ(1, zeloprop_getvalue(h, id | c, &v)) << std::hex << (id | c);
				all.push_back(v);
			}
		return all;
	};
	const std::vector<double> opened = values();
	ASSERT_EQ(0, opened[0]);
	ASSERT_EQ(4096, opened[3]);
	EXPECT_EQ((std::vector<double>{ 0, 0, 0, 4096, 2048, 2048 }), opened);

	const size_t before = r.commands().size();
	// A set-and-get, which tests no value before it compares, finds the
	// copy read-only for a value it cannot hold too.
	const struct {
		int32_t id;
		double value;
		int set, setget;
	} writes[] = {
		{ ZELO_IDPROP_SUBARRAYHPOS | 1, 4094, ZELOERR_INVALIDVALUE, ZELOERR_NOTWRITABLE },
		{ ZELO_IDPROP_SUBARRAYHPOS | 1, 100, ZELOERR_NOTWRITABLE, ZELOERR_NOTWRITABLE },
		{ ZELO_IDPROP_SUBARRAYHPOS | 2, 2, ZELOERR_NOTWRITABLE, ZELOERR_NOTWRITABLE },
		{ ZELO_IDPROP_SUBARRAYHSIZE | 1, 1024, ZELOERR_NOTWRITABLE, ZELOERR_NOTWRITABLE },
		{ ZELO_IDPROP_SUBARRAYHSIZE | 2, 100, ZELOERR_NOTWRITABLE, ZELOERR_NOTWRITABLE },
		{ ZELO_IDPROP_SUBARRAYHPOS | 1, 0, 1, 1 },
		{ ZELO_IDPROP_SUBARRAYHSIZE | 2, 2048, 1, 1 },
	};
	for (const auto &w : writes) {
		SCOPED_TRACE(::testing::Message() << std::hex << w.id << std::dec << " = " << w.value);
		EXPECT_EQ(w.set, zeloprop_setvalue(h, w.id, w.value));
		EXPECT_EQ(opened, values());
		double v = w.value;
		EXPECT_EQ(w.setget, zeloprop_setgetvalue(h, w.id, &v, 0));
		EXPECT_EQ(opened, values());
	}
	EXPECT_EQ(before, r.commands().size());

	// The sub-array's own position still moves, and its channels follow.
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHPOS, 100));
	ASSERT_EQ(1, zeloprop_setvalue(h, ZELO_IDPROP_SUBARRAYHSIZE, 200));
	EXPECT_EQ((std::vector<double>{ 100, 100, 0, 200, 200, 0 }), values());

	EXPECT_EQ(1, zelodev_close(h));
	EXPECT_EQ(1, zeloapi_uninit());
}
