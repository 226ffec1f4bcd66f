// The module object of libgrabusb in the test's own process, driven through
// module_grab's grabproc rules: initialisation over simulated cameras of both
// kinds, the grabber count and handles, pairing per kind, IIDC cameras the
// model table does not know, the settings ("bulksize", the USB log, the
// unlock words), a second initialise, uninitialise, and the malformed
// messages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LIBUSB.h"
#include "grabiidc2_test.h"
#include "grabiidcusb.h"
#include "iidccam.h"
#include "grabusb_globals.h"
#include "i_zelolog.h"
#include "module_grabiidcusb.h"
#include "qLogText.h"

using namespace usbtest;

namespace {

// Fixture that gives each test its own folder, settings file and module. A test plugs its cameras
// and writes its settings before init(), since that is when both take effect. A test that needs
// fresh settings after an init builds a new module.
class Module : public ::testing::Test
{
protected:
	void SetUp() override
	{
		usbsim::instance();
		// mkdtemp overwrites the six X's in place, so the name has to be a writable array and not
		// a pointer to a literal.
		char name[] = "/tmp/grabusbconfXXXXXX";
		ASSERT_NE(nullptr, mkdtemp(name));
		folder = std::string(name) + "/";
		settings("");
		module.reset(new module_grabiidcusb);
		module->set_registry_folder(folder);
	}
	// The module goes first, while its settings file still exists. rmdir removes only an empty
	// folder, so a test that leaves another file there must unlink it itself. The log switch is a
	// global that outlives the module; without the reset the next test would start with 16 or -1.
	void TearDown() override
	{
		module.reset();
		unlink((folder + "grabusb.conf").c_str());
		rmdir(folder.c_str());
		g_nEnableLibusbLog = 0;
	}
	// Replaces the whole file on each call, so settings do not add up over calls; an empty text
	// leaves just the path line.
	void settings(const std::string &text)
	{
		std::ofstream f(folder + "grabusb.conf");
		f << "path libgrabusb.so\n" << text;
	}
	_graberr call(_grabbase *handle, _grabmsg *m) { return module_grab::grabproc(module.get(), handle, m); }
	// The size is a parameter so that a test can send a message that is too short; the fields not
	// set here are zero.
	_graberr init(int32_t size = 48)
	{
		_grabmsg_init m;
		memset(&m, 0, sizeof m);
		m.size = size;
		m.id = 0x1800;
		m.regpath = "grabusb.conf";
		return call(nullptr, (_grabmsg *)&m);
	}
	_graberr uninit()
	{
		_grabmsg m = { 8, 0x1810 };
		return call(nullptr, &m);
	}
	// A served message answers its own size, 16. Any other answer is handed back in place of the
	// count, and the -1 start value keeps an unfilled field from passing as zero grabbers.
	int count()
	{
		_grabmsg_long m = { 16, 0x1C02, 0x01000002, -1 };
		const _graberr r = call(nullptr, (_grabmsg *)&m);
		return r == 16 ? m.value : r;
	}
	// Success is 32, the message size. The caller's h is overwritten on failure too, with what the
	// message then holds.
	_graberr handle(int index, _grabbase *&h)
	{
		_grabmsg_hgrab m;
		memset(&m, 0, sizeof m);
		m.size = 32;
		m.id = 0x1820;
		m.index = index;
		const _graberr r = call(nullptr, (_grabmsg *)&m);
		h = m.handle;
		return r;
	}
	int getlong(_grabbase *h, int32_t attribute)
	{
		_grabmsg_long m = { 16, 0x1C02, attribute, -1 };
		const _graberr r = call(h, (_grabmsg *)&m);
		return r < 0 ? r : m.value;
	}
	// The answer code is dropped: a refused read shows up as an empty string in the comparison,
	// because the buffer starts empty.
	std::string text(_grabbase *h, int32_t id)
	{
		char t[128] = "";
		_grabmsg_indexblock m = { 32, 0x1C12, id, 0, t, (int32_t)sizeof t, 0 };
		call(h, (_grabmsg *)&m);
		return t;
	}

	std::string folder;
	std::unique_ptr<module_grabiidcusb> module;
};

TEST_F(Module, NoCameraAnswersNoGrabber)
{
	EXPECT_EQ((int32_t)0x80000207, init());
	EXPECT_EQ(0, count());
}

TEST_F(Module, GrabbersCountHandlesAndPairs)
{
	u3vcam a(vision("M1")), b(vision("M2")), c(vision("M3"));
	a.plug();
	b.plug();
	c.plug();
	ASSERT_EQ(1, init());
	EXPECT_EQ(3, count());
	_grabbase *h[3] = {};
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(32, handle(i, h[i])) << i;
		EXPECT_NE(nullptr, h[i]);
		EXPECT_EQ(2, module->get_kind(i));
	}
	_grabbase *none = nullptr;
	EXPECT_EQ((int32_t)0x80000808, handle(3, none));
	EXPECT_EQ((int32_t)0x80000808, handle(-1, none));
	// First and second pair up (the second as slave type 8), the third stays alone.
	EXPECT_EQ(0, getlong(h[0], 0x010012A2));
	// The attribute reads 0 for a master and for a grabber without a partner alike, so m_slave
	// below has to tell h[0] from h[2].
	EXPECT_EQ(8, getlong(h[1], 0x010012A2));
	EXPECT_EQ(0, getlong(h[2], 0x010012A2));
	grabimpl *master = reinterpret_cast<grabimpl *>(h[0]);
	EXPECT_EQ(reinterpret_cast<grabimpl *>(h[1]), master->m_slave);
	EXPECT_EQ(nullptr, reinterpret_cast<grabimpl *>(h[2])->m_slave);
	EXPECT_EQ(18, reinterpret_cast<grabimpl *>(h[0])->get_cameratype());
	// The handle points at a mere int, so the module has to check it against its own grabbers
	// before reading through it.
	int bogus = 0;
	_grabmsg_long m = { 16, 0x1C02, 0x010012A2, 0 };
	EXPECT_EQ((int32_t)0x80000807, call(reinterpret_cast<_grabbase *>(&bogus), (_grabmsg *)&m));

	EXPECT_EQ(1, uninit());
	EXPECT_EQ(0, count());
	for (usbsim_device *d : { (usbsim_device *)&a, (usbsim_device *)&b, (usbsim_device *)&c })
		EXPECT_EQ(0, settled_clients(*d, 0));
	EXPECT_EQ(1, uninit());
}

// Three IIDC cameras and one USB3 Vision camera: the IIDC grabbers pair
// among themselves (first and second), the third and the USB3 Vision one
// stay alone. An IIDC camera the model table does not know is left out
// and its device given back.
TEST_F(Module, IidcCamerasPairAmongThemselves)
{
	u3vcam v(vision("V1"));
	iidcsim_config c;
	c.serial = "I1";
	iidccam i1(c);
	c.serial = "I2";
	iidccam i2(c);
	c.serial = "I3";
	iidccam i3(c);
	// The same config is altered between constructions, so the test relies on each camera keeping
	// the values it was built with.
	c.serial = "I4";
	c.model = "K99999-01";
	iidccam unknown(c);
	for (usbsim_device *d : { (usbsim_device *)&v, (usbsim_device *)&i1, (usbsim_device *)&i2, (usbsim_device *)&i3,
				  (usbsim_device *)&unknown })
		d->plug();
	ASSERT_EQ(1, init());
	// Five cameras are plugged in and four counted; the one left out takes no index.
	EXPECT_EQ(4, count());
	EXPECT_EQ(0, settled_clients(unknown, 0));
	_grabbase *h[4] = {};
	for (int i = 0; i < 4; i++)
		ASSERT_EQ(32, handle(i, h[i])) << i;
	EXPECT_EQ("S/N: V1", text(h[0], 0x04000102));
	EXPECT_EQ(2, module->get_kind(0));
	const char *serials[3] = { "S/N: I1", "S/N: I2", "S/N: I3" };
	for (int i = 1; i < 4; i++) {
		EXPECT_EQ(1, module->get_kind(i)) << i;
		EXPECT_EQ(serials[i - 1], text(h[i], 0x04000102)) << i;
		EXPECT_EQ(11, reinterpret_cast<grabimpl *>(h[i])->get_cameratype()) << i;
	}
	// Pairing counts within a kind, not by index: index pairs would have been 0 with 1 and 2 with
	// 3, whereas here 1 and 2 belong together.
	EXPECT_EQ(0, getlong(h[1], 0x010012A2));
	EXPECT_EQ(8, getlong(h[2], 0x010012A2));
	EXPECT_EQ(0, getlong(h[3], 0x010012A2));
	grabiidcusb *first = reinterpret_cast<grabiidcusb *>(h[1]);
	grabiidcusb *second = reinterpret_cast<grabiidcusb *>(h[2]);
	EXPECT_EQ(second, first->m_slave);
	EXPECT_EQ(first, second->get_master());
	EXPECT_EQ(nullptr, reinterpret_cast<grabiidcusb *>(h[3])->m_slave);
	EXPECT_EQ(nullptr, reinterpret_cast<grabimpl *>(h[0])->m_slave);
	EXPECT_EQ(1, uninit());
	for (usbsim_device *d : { (usbsim_device *)&v, (usbsim_device *)&i1, (usbsim_device *)&i2, (usbsim_device *)&i3 })
		EXPECT_EQ(0, settled_clients(*d, 0));
}

// The unlock words come from the settings: an absent key sends nothing.
TEST_F(Module, UnlockWordsFromTheSettings)
{
	iidcsim_config c;
	c.serial = "U1";
	c.basicinq = 0x80000000u;
	c.model = "K1369-23B";
	// The register holds a quadlet offset: 0x3C0500 * 4 = 0xF01400, added to 0xF0000000.
	c.registers[0xF0F00480u] = 0x3C0500u;	// access control at node 0xF0F01400
	iidccam cam(c, 0x1416);
	cam.plug();
	// The values cover hexadecimal with and without the 0x prefix, and one text that is no number.
	settings("unlock.accesscontrol1 0x12345678\nunlock.accesscontrol2 9ABCDEF0\nunlock.debugaddress 0xC0FFEE\n"
		 "advancedfeature.id 0x0123456789AB0000\nadvancedfeature.timeout 0x0500\nunlock.slidescanner zz\n");
	ASSERT_EQ(1, init());
	EXPECT_EQ(1, count());
	EXPECT_EQ(std::vector<uint32_t>{ 0x12345678u }, cam.camera().writes_to(0xF0F01000u));
	EXPECT_EQ(std::vector<uint32_t>{ 0x9ABCDEF0u }, cam.camera().writes_to(0xF0F01004u));
	const std::vector<uint32_t> debug = cam.camera().writes_to(0xF0E00000u);
	ASSERT_FALSE(debug.empty());
	EXPECT_EQ(0xC0FFEEu, debug[0]);
	// The maker's identifier at the access control register the camera
	// names, the time-out word in the low half of the second word.
	EXPECT_EQ(std::vector<uint32_t>{ 0x01234567u }, cam.camera().writes_to(0xF0F01400u));
	// The low word of the identifier, 0x89AB0000, combined with the time-out 0x0500 gives
	// 0x89AB0500.
	EXPECT_EQ(std::vector<uint32_t>{ 0x89AB0500u }, cam.camera().writes_to(0xF0F01404u));
	EXPECT_TRUE(cam.camera().writes_to(0xF0E00010u).empty()) << "no word configured";
	EXPECT_TRUE(cam.camera().writes_to(0xF0F10000u).empty()) << "not hexadecimal";
	uninit();

	// Without the keys nothing is sent.
	settings("");
	module.reset(new module_grabiidcusb);
	module->set_registry_folder(folder);
	// Drops the first run's writes, which would otherwise fail the checks for silence below.
	cam.camera().clear_log();
	ASSERT_EQ(1, init());
	EXPECT_TRUE(cam.camera().writes_to(0xF0F01000u).empty());
	EXPECT_TRUE(cam.camera().writes_to(0xF0F01004u).empty());
	EXPECT_TRUE(cam.camera().writes_to(0xF0F01400u).empty());
}

TEST_F(Module, CameraVersionAndIdentityThroughGrabproc)
{
	usbsim_spec s = vision("V1");
	s.bcddevice = 0x0123;
	u3vcam cam(s);
	cam.plug();
	ASSERT_EQ(1, init());
	_grabbase *h = nullptr;
	ASSERT_EQ(32, handle(0, h));
	// The digits of 0x0123 come out as 0, 12 and, for the final 3, the third letter C.
	EXPECT_EQ("0.12.C", text(h, 0x04000105));
	EXPECT_EQ("USB3", text(h, 0x04000101));
	EXPECT_EQ("S/N: V1", text(h, 0x04000102));
	EXPECT_EQ("K1369-23B", text(h, 0x04000104));
}

TEST_F(Module, BootstrapFailureLeavesTheCameraOut)
{
	u3vcam_config broken;
	broken.capability = 0x1;
	u3vcam good(vision("G1")), bad(vision("G2"), broken);
	good.plug();
	bad.plug();
	// One camera failing its setup does not fail the initialise as long as another one works.
	ASSERT_EQ(1, init());
	EXPECT_EQ(1, count());
	_grabbase *h = nullptr;
	ASSERT_EQ(32, handle(0, h));
	EXPECT_EQ("S/N: G1", text(h, 0x04000102));
	EXPECT_EQ(0, settled_clients(bad, 0));
}

TEST_F(Module, BulksizeSetting)
{
	// An absent, zero or unreadable value gives the default 0xA20000; a fraction is cut off, a
	// negative number is kept, and 1e20 is limited to the largest int.
	struct row
	{
		const char *line;
		int bound;
	} const rows[] = {
		{ "", 0xA20000 },
		{ "bulksize 0\n", 0xA20000 },
		{ "bulksize abc\n", 0xA20000 },
		{ "bulksize 0x100000\n", 1048576 },
		{ "bulksize 65536.9\n", 65536 },
		{ "bulksize -5\n", -5 },
		{ "bulksize 1e20\n", 2147483647 },
	};
	for (const row &r : rows) {
		settings(r.line);
		module.reset(new module_grabiidcusb);
		module->set_registry_folder(folder);
		// A value no row expects, so a match proves that init() wrote the bound. No camera is
		// plugged in, which shows the setting is applied even when no grabber is found.
		LIBUSB::g_max_bulksize = 12345;
		init();
		EXPECT_EQ(r.bound, LIBUSB::g_max_bulksize) << r.line;
	}
}

TEST_F(Module, UsbLogSwitch)
{
	// A log that cannot be opened turns logging off for good.
	settings("usblog.enable 16\nusblog.output /nonexistent-folder/usb.log\n");
	init();
	EXPECT_EQ(-1, g_nEnableLibusbLog);
	EXPECT_EQ(0, g_libusblog.is_valid());

	const std::string log = folder + "usb.log";
	{
		std::ofstream old(log);
		// Earlier content, to show that opening the log starts it afresh instead of appending.
		old << "old run\n";
	}
	settings("usblog.enable 16\nusblog.output " + log + "\n");
	module.reset(new module_grabiidcusb);
	module->set_registry_folder(folder);
	u3vcam cam(vision("U1"));
	cam.plug();
	ASSERT_EQ(1, init());
	// The test does not clear the -1 left by the failed opening; the new module's initialise has
	// to set the switch again.
	EXPECT_EQ(16, g_nEnableLibusbLog);
	EXPECT_EQ(1, g_libusblog.is_valid());
	// Closes the log, so its text is complete before the test reads it.
	uninit();
	EXPECT_EQ(0, g_libusblog.is_valid());
	std::ifstream f(log);
	std::stringstream t;
	t << f.rdbuf();
	EXPECT_EQ(std::string::npos, t.str().find("old run"));
	EXPECT_NE(std::string::npos, t.str().find("start libgrabusb.so"));
	EXPECT_NE(std::string::npos, t.str().find("Model=K1369-23B, S/N=U1 (0x"));
	EXPECT_NE(std::string::npos, t.str().find("WRITE_CMD( ADDR="));
	unlink(log.c_str());
}

TEST_F(Module, SecondInitialiseKeepsTheGrabbers)
{
	u3vcam a(vision("I1"));
	a.plug();
	ASSERT_EQ(1, init());
	_grabbase *first = nullptr;
	ASSERT_EQ(32, handle(0, first));
	u3vcam b(vision("I2"));
	b.plug();
	// The second call answers success without enumerating: the newly plugged camera is neither
	// counted nor claimed, and the handle given out earlier stays the same.
	EXPECT_EQ(1, init());
	EXPECT_EQ(1, count());
	_grabbase *again = nullptr;
	ASSERT_EQ(32, handle(0, again));
	EXPECT_EQ(first, again);
	EXPECT_FALSE(b.events(usbsim_event::CLAIM).size() > 0);
	// After an uninitialise the module enumerates again.
	uninit();
	ASSERT_EQ(1, init());
	EXPECT_EQ(2, count());
	uninit();
}

TEST_F(Module, MalformedAndModuleLevelMessages)
{
	// The limit lies between these two: 19 is refused as malformed, while 20 passes the size check
	// and gets as far as finding no camera.
	EXPECT_EQ((int32_t)0x80000F81, init(19));
	EXPECT_EQ((int32_t)0x80000207, init(20));
	// Right size but a different attribute; the next message has the right attribute and is one
	// byte short. Both get the same code.
	_grabmsg_long wrong = { 16, 0x1C02, 0x01000003, 0 };
	EXPECT_EQ((int32_t)0x80000F81, call(nullptr, (_grabmsg *)&wrong));
	_grabmsg_long shortlong = { 15, 0x1C02, 0x01000002, 0 };
	EXPECT_EQ((int32_t)0x80000F81, call(nullptr, (_grabmsg *)&shortlong));
	_grabmsg_logsink nosink = { 24, 0x1AB0, nullptr, 0, 0 };
	EXPECT_EQ((int32_t)0x80000F81, call(nullptr, (_grabmsg *)&nosink));
	struct sink : I_ZELOLOG
	{
		sink() : I_ZELOLOG(I_ZELOLOG_VERSION) {}
		int append(LOG_BASE *) override { return 1; }
	} s;
	_grabmsg_logsink withsink = { 24, 0x1AB0, &s, 0, 0 };
	EXPECT_EQ(24, call(nullptr, (_grabmsg *)&withsink));
	// Built as raw bytes: the size at offset 0 and the id at offset 4, as in the other messages.
	uint8_t multi[48] = {};
	int32_t size = 32, id = 0x1841;
	memcpy(multi, &size, 4);
	memcpy(multi + 4, &id, 4);
	EXPECT_EQ((int32_t)0x80000F03, call(nullptr, (_grabmsg *)multi));
	// Sent without a handle, this id gets the same code as an unknown handle does.
	_grabmsg other = { 8, 0x1A00 };
	EXPECT_EQ((int32_t)0x80000807, call(nullptr, &other));
	// The id is a valid one, but 7 is less than the 8 bytes of size and id.
	_grabmsg tiny = { 7, 0x1810 };
	EXPECT_EQ((int32_t)0x80000F81, call(nullptr, &tiny));
	_grabmsg term = { 8, 0x1811 };
	EXPECT_EQ(1, call(nullptr, &term));
	// A null module gets a code of its own, even with a message that was accepted just before.
	EXPECT_EQ((int32_t)0x80000F04, module_grab::grabproc(nullptr, nullptr, &term));
}

} // namespace
