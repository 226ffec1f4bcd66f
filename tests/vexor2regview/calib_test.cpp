// The camera-side dark and shading calibration of the USB3 register view:
// the controls a camera's BGS and SHC registers offer, the steps of a run
// (start, second step, switching the correction on), the stop while the
// camera samples, bank loads and stores with their bounded waits, the
// polling thread racing the capture stop, and a view (the USB and the
// CoaXPress one) deleted while that thread polls.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakedevice.h"
#include "qMisc.h"
#include "qThread.h"
#include "qThreadCalibStatus.h"
#include "vexor2coaxcase.h"
#include "vexor2usbcamera.h"

namespace {

using namespace vexor2test;

// Milliseconds that pass only by the view's sleeps (and a little per
// reading); a sleep yields for real so a polling thread does not spin, and
// ends a thread being stopped as the library's sleep does.
class testclock : public vexorclock
{
public:
	uint64_t tick() override { return now.fetch_add(1) + 1; }
	void sleep(int ms) override
	{
		now.fetch_add((uint64_t)ms);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
		qThread::cancel_point();
	}
	std::atomic<uint64_t> now{ 0xFFFFF000u };
};

// BGS and SHC registers; `complete` says when a control write completes
// ("" at once, "complete reads N", "complete never"); `subtract` the BGS
// MODE value at open.
std::vector<std::string> calibregisters(const std::string &complete = "", int subtract = 0,
					 const std::string &bgsvalues = "0 8 16 17 24 25")
{
	return {
		"register BGS CONTROL\nvalues " + bgsvalues + "\nvalue 0\n" + complete + "\n",
		"register BGS MODE\nvalues 0 1\nvalue " + std::to_string(subtract) + "\n",
		"register BGS BANK SELECTOR\nvalues 0 1 2\nvalue 0\n",
		"register BGS SAMPLING\nrange 1 100\nvalue 16\n",
		"register BGS OFFSET\nrange 0 100\nvalue 5\n",
		"register SHC CONTROL\nvalues 0 8 16 17 24 25\nvalue 0\n" + complete + "\n",
		"register SHC MODE\nvalues 0 1\nvalue 0\n",
		"register SHC BANKSELECTOR\nvalues 0 1\nvalue 0\n",
		"register SHC SAMPLING\nrange 1 0x7FFFFFFF\nvalue 16\n",
	};
}

std::string calibcamera(const std::string &complete = "", int subtract = 0,
			const std::string &bgsvalues = "0 8 16 17 24 25")
{
	return vexorcamera("1.02.00", calibregisters(complete, subtract, bgsvalues));
}

struct calibcase : usbcamera {
	explicit calibcase(const std::string &text) : usbcamera(text)
	{
		view->set_clock(&clock);
		EXPECT_GE(view->check_camera_requestversion(), 0);
		EXPECT_EQ(1, view->open(&device));
		cam.sim().clear_log();
	}
	~calibcase() { view.reset(); }
	std::vector<int> modes(int id, int from, int to)
	{
		std::vector<int> out;
		zelo_property *p = view->vexor2_property(id);
		for (int v = from; p != nullptr && v <= to; v++)
			if (p->is_support(v))
				out.push_back(v);
		return out;
	}
	int write(int id, double value) { return view->set_propertyvalue_alu(view->vexor2_property(id), 0, value); }
	testclock clock;
	fakedevice device;
};

TEST(Vexor2UsbCalibration, ControlsTheCameraOffers)
{
	{
		calibcase u(calibcamera("", 0, "0 8 24 25"));
		EXPECT_EQ(std::vector<int>{ 1 }, u.modes(ZELO_IDPROP_CAPTUREMODE, 0, 4));
		EXPECT_EQ(0u, u.prop(ZELO_IDPROP_CAPTUREMODE)->get_attribute() & ZPROP_ATTR_WRITABLE);
	}
	calibcase u(calibcamera("", 1));
	EXPECT_EQ((std::vector<int>{ 1, 2 }), u.modes(ZELO_IDPROP_CAPTUREMODE, 0, 4)) << "not at the first update";
	EXPECT_EQ(2, u.value(ZELO_IDPROP_SUBTRACT));
	EXPECT_EQ(0u, u.prop(ZELO_IDPROP_SUBTRACT)->get_attribute() & ZPROP_ATTR_WRITABLE) << "no dark data yet";
	u.view->mark_pending(0x1000);
	u.view->update_properties();
	EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), u.modes(ZELO_IDPROP_CAPTUREMODE, 0, 4)) << "SUBTRACT is on";
	EXPECT_EQ((std::vector<int>{ 1, 2, 4, 8, 16, 32, 64 }), u.modes(ZELO_IDPROP_DARKCALIBSAMPLES, 0, 200));
	EXPECT_EQ((std::vector<int>{ 0, 1, 2 }), u.modes(ZELO_IDPROP_SUBTRACTIMAGEMEMORY, 0, 5));
	EXPECT_EQ(0, u.prop(ZELO_IDPROP_SUBTRACTIMAGEMEMORY)->get_valuedefault());
	EXPECT_EQ((std::vector<int>{ 0, 1 }), u.modes(ZELO_IDPROP_STORESHADINGDATATOMEMORY, 0, 5));
	EXPECT_EQ(5, u.value(ZELO_IDPROP_SUBTRACTOFFSET));
	// A sample maximum near the top of the range ends the list.
	EXPECT_TRUE(u.prop(ZELO_IDPROP_SHADINGCALIBSAMPLES)->is_support(1 << 30));
}

TEST(Vexor2UsbCalibration, DarkRunSteps)
{
	struct {
		int subtract;
		bool modewrite;
	} const cases[] = { { 0, true }, { 1, false } };
	for (const auto &c : cases) {
		calibcase u(calibcamera("", c.subtract));
		ASSERT_EQ(1, u.write(ZELO_IDPROP_CAPTUREMODE, 2));
		EXPECT_EQ(0x2000001, u.view->get_calibration_state());
		EXPECT_TRUE(u.cam.writes().empty()) << "armed only";
		ASSERT_EQ(1, u.view->begin_calibration_run());
		EXPECT_EQ(0x2000002, u.view->get_calibration_state());
		EXPECT_EQ(std::vector<std::string>{ "BGS CONTROL+28 =0x10" }, u.cam.writes());
		u.cam.sim().clear_log();
		EXPECT_EQ(0, u.view->get_calibration_status());
		EXPECT_EQ(0x2000020, u.view->get_calibration_state());
		EXPECT_EQ(std::vector<std::string>{ "BGS CONTROL+28 =0x11" }, u.cam.writes());
		u.cam.sim().clear_log();
		EXPECT_EQ(1, u.view->get_calibration_status());
		EXPECT_EQ(0x2000004, u.view->get_calibration_state());
		const std::vector<std::string> on = { "BGS MODE+28 =0x1" };
		EXPECT_EQ(c.modewrite ? on : std::vector<std::string>{}, u.cam.writes()) << c.subtract;
		u.view->finish_correction_processing(1);
		EXPECT_EQ(std::vector<int>{ 10 }, u.device.codes);
		EXPECT_FALSE(u.view->is_calibrating());
		EXPECT_EQ(0, u.view->has_darkdata()) << "the flag waits for the application's thread";
		u.view->update_properties();
		EXPECT_EQ(1, u.view->has_darkdata());
		EXPECT_EQ(2, u.value(ZELO_IDPROP_SUBTRACT));
		EXPECT_NE(0u, u.prop(ZELO_IDPROP_SUBTRACT)->get_attribute() & ZPROP_ATTR_WRITABLE);
		zelo_property *status = u.prop(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
		ASSERT_EQ(1, u.view->inquire_propertyvalue_camerastatus(status));
		EXPECT_EQ(1, status->get_value(0)) << "DONE";
		// A finish after the run ended ends nothing.
		u.view->finish_correction_processing(1);
		EXPECT_EQ(std::vector<int>{ 10 }, u.device.codes);
	}
}

TEST(Vexor2UsbCalibration, StopWhileSampling)
{
	struct {
		const char *complete;
	} const cases[] = { { "complete reads 2" }, { "complete never" } };
	for (const auto &c : cases) {
		calibcase u(calibcamera(c.complete));
		ASSERT_EQ(1, u.write(ZELO_IDPROP_CAPTUREMODE, 2));
		ASSERT_EQ(1, u.view->begin_calibration_run());
		u.cam.sim().clear_log();
		u.view->stop_calibration();
		ASSERT_FALSE(u.cam.writes().empty());
		EXPECT_EQ("BGS CONTROL+28 =0x8", u.cam.writes()[0]) << c.complete;
		EXPECT_EQ(0x2000008, u.view->get_calibration_state()) << c.complete;
		EXPECT_FALSE(u.view->is_calibrating());
		EXPECT_EQ(0, u.view->has_darkdata());
		EXPECT_EQ(0, u.view->get_calibration_status()) << "a poll after the stop ends nothing";
		EXPECT_TRUE(u.device.codes.empty());
	}
}

TEST(Vexor2UsbCalibration, BanksLoadedAndStored)
{
	{
		calibcase u(calibcamera("complete reads 1"));
		EXPECT_EQ((int)ZELOERR_NOCORRECTIONDATA, u.write(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY, 1));
		EXPECT_TRUE(u.cam.writes().empty());
		ASSERT_EQ(1, u.write(ZELO_IDPROP_SUBTRACTIMAGEMEMORY, 2));
		EXPECT_EQ((std::vector<std::string>{ "BGS BANK SELECTOR+28 =0x2", "BGS CONTROL+28 =0x19" }), u.cam.writes());
		EXPECT_EQ(1, u.view->has_darkdata());
		EXPECT_EQ(1, u.view->set_propvalue_tavo_bgd(1));
	}
	// A camera that never finishes: each wait ends at its bound.
	calibcase u(calibcamera("complete never"));
	const uint64_t before = u.clock.now.load();
	EXPECT_EQ((int)ZELOERR_FAILWRITECAMERA, u.write(ZELO_IDPROP_SUBTRACTIMAGEMEMORY, 1));
	EXPECT_EQ(0, u.view->has_darkdata());
	EXPECT_EQ((int)ZELOERR_FAILWRITECAMERA, u.view->set_propvalue_tavo_bgd(1));
	EXPECT_EQ((int)ZELOERR_FAILWRITECAMERA, u.view->set_propvalue_tavo_shp(0));
	EXPECT_GE(u.clock.now.load() - before, 3u * viewvexor2iidc2::CONTROL_WAIT_MS);
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, u.view->set_propvalue_tavo_bgp(7)) << "no such bank";
}

TEST(Vexor2UsbCalibration, PollingThreadRacesTheStop)
{
	// Each round starts a run whose camera finishes every step after a few
	// reads, and stops it at once: whoever ends the run ends it alone.
	for (int round = 0; round < 12; round++) {
		calibcase u(calibcamera("complete reads " + std::to_string(round % 4 + 1)));
		ASSERT_EQ(1, u.write(ZELO_IDPROP_CAPTUREMODE, 2));
		ASSERT_EQ(1, u.view->start_calibration());
		for (int i = 0; i < round % 3; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		u.view->stop_calibration();
		// A thread the stop told to end is joined by the device's wait
		// for the view after the stop; one that ended the run itself ends
		// by itself.
		EXPECT_EQ(1, u.view->wait_idle(-1));
		for (int i = 0; i < 30000 && !u.view->calibstatus_threads.current()->is_destroyed(); i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		ASSERT_TRUE(u.view->calibstatus_threads.current()->is_destroyed());
		EXPECT_FALSE(u.view->is_calibrating());
		const int32_t state = u.view->get_calibration_state();
		EXPECT_TRUE(state == 0x2000008 || state == 0x2000020 || state == 0x2000004) << std::hex << state;
		EXPECT_LE(u.device.codes.size(), 1u);
		u.view->update_properties();
	}
	// Left alone, the thread runs the calibration to its end.
	calibcase u(calibcamera("complete reads 2"));
	ASSERT_EQ(1, u.write(ZELO_IDPROP_CAPTUREMODE, 2));
	ASSERT_EQ(1, u.view->start_calibration());
	for (int i = 0; i < 30000 && !u.view->calibstatus_threads.current()->is_destroyed(); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	ASSERT_TRUE(u.view->calibstatus_threads.current()->is_destroyed());
	EXPECT_EQ(0x2000004, u.view->get_calibration_state());
	EXPECT_EQ(std::vector<int>{ 10 }, u.device.codes);
	u.view->update_properties();
	EXPECT_EQ(1, u.view->has_darkdata());
}

TEST(Vexor2UsbCalibration, RunsBackToBack)
{
	// On the library's clock the thread of an ended run lingers a poll
	// period: a run started at once after the end still gets its thread.
	calibcase u(calibcamera("complete reads 1"));
	u.view->set_clock(nullptr);
	for (int run = 0; run < 2; run++) {
		ASSERT_EQ(1, u.write(ZELO_IDPROP_CAPTUREMODE, 2));
		ASSERT_EQ(1, u.view->start_calibration()) << run;
		for (int i = 0; i < 30000 && u.view->is_calibrating(); i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		ASSERT_FALSE(u.view->is_calibrating()) << run;
		EXPECT_EQ(0x2000004, u.view->get_calibration_state()) << run;
		u.view->update_properties();
	}
	u.view->stop_calibration();
	u.view.reset();
	EXPECT_EQ((std::vector<int>{ 10, 10 }), u.device.codes);
}

// Holds the calibration status thread in the sleep of its first poll until
// it is told to end (the view's destruction wakes it there), and notes
// whether the view was still whole then: of the class whose destructor
// must end the thread before that class's parts go.
class holdingclock : public testclock
{
public:
	void sleep(int ms) override
	{
		if (!qThread::in_qthread() || held.exchange(true)) {
			testclock::sleep(ms);
			return;
		}
		// The end unwinds the thread's stack from the sleep: the note is
		// taken on the way out (or at the safety bound).
		struct note {
			holdingclock &clock;
			~note()
			{
				std::lock_guard<std::mutex> lock(clock.m_lock);
				clock.whole_at_end = clock.whole() ? 1 : 0;
			}
		} n{ *this };
		{
			std::lock_guard<std::mutex> lock(m_lock);
			inside = true;
			m_inside.notify_all();
		}
		qMisc::sleep(30000);
	}
	bool wait_inside()
	{
		std::unique_lock<std::mutex> lock(m_lock);
		return m_inside.wait_for(lock, std::chrono::seconds(30), [this] { return inside; });
	}
	int noted()
	{
		std::lock_guard<std::mutex> lock(m_lock);
		return whole_at_end;
	}
	std::function<bool()> whole;

private:
	std::atomic<bool> held{ false };
	bool inside = false;
	int whole_at_end = -1;
	std::mutex m_lock;
	std::condition_variable m_inside;
};

TEST(Vexor2Calibration, DeletedWithThePollRunning)
{
	// A view deleted while its calibration runs (the module's unload): the
	// status thread, inside a poll, ends before the view's own parts go,
	// the USB view's and the CoaXPress view's, whose destructors come
	// before the base's.
	using maker = void (*)(holdingclock &, viewvexor2iidc2 *&, std::function<void()> &);
	struct {
		const char *name;
		maker make;
	} const cases[] = {
		{ "usb",
		  [](holdingclock &clock, viewvexor2iidc2 *&view, std::function<void()> &del) {
			  auto u = std::make_shared<calibcase>(calibcamera("complete never"));
			  view = u->view.get();
			  clock.whole = [view] { return dynamic_cast<viewvexor2usb *>(view) != nullptr; };
			  u->view->set_clock(&clock);
			  del = [u] { u->view.reset(); };
			  ASSERT_EQ(1, u->write(ZELO_IDPROP_CAPTUREMODE, 2));
		  } },
		{ "coax",
		  [](holdingclock &clock, viewvexor2iidc2 *&view, std::function<void()> &del) {
			  auto c = std::make_shared<coaxcase>(calibregisters("complete never"));
			  ASSERT_NE(nullptr, c->view);
			  view = c->view.get();
			  clock.whole = [view] { return dynamic_cast<viewvexor2coax *>(view) != nullptr; };
			  c->view->set_clock(&clock);
			  del = [c] { c->view.reset(); };
			  ASSERT_EQ(1, c->open());
			  ASSERT_EQ(1, c->view->set_propertyvalue_alu(c->prop(ZELO_IDPROP_CAPTUREMODE), 0, 2));
		  } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		holdingclock clock;
		viewvexor2iidc2 *view = nullptr;
		std::function<void()> del; // the view's fixture, gone before the clock
		c.make(clock, view, del);
		ASSERT_FALSE(testing::Test::HasFatalFailure());
		ASSERT_EQ(1, view->start_calibration());
		ASSERT_TRUE(clock.wait_inside());
		del();
		// The destruction joined the thread: its note is taken.
		EXPECT_EQ(1, clock.noted()) << "the thread was told to end only once the view's own parts were gone";
	}
}

} // namespace
