// The Phoenix module object over the simulated board set: which channels
// become grabbers, the slave rule, the grabber limit, disabled channels,
// handles, the firmware gate with its update launch, the design and
// firmware table of the CoaXPress boards, and a second initialise.
#include "phxtest.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace phxtest;

namespace {

class Module : public PhoenixTest
{
};

TEST_F(Module, NoBoardAnswersNoGrabber)
{
	EXPECT_EQ(start(""), (int32_t)0x80000207);
	EXPECT_EQ(module->get_grabbercount(), 0);

	// A board set without a channel that opens is the same.
	phxsim_load_text("board 1\ninfo 0x480\nproperties Model=AS-PHX-D48CL-PE1%0A\nchannel 1\nopen.status -5\n", "");
	module.reset();
	EXPECT_EQ(start(""), (int32_t)0x80000207);
	EXPECT_EQ(g_n_myPHX, 0);
	EXPECT_EQ(phxsim_handle_count(), 0);
}

TEST_F(Module, CameraLinkBoardGivesMasterAndSlave)
{
	ASSERT_EQ(start(clboard(1, "AS-PHX-D48CL-PE1").channel(1).channel(2).text), 1);
	ASSERT_EQ(module->get_grabbercount(), 2);
	grabber_phoenix *master = grabber(0);
	grabber_phoenix *slave = grabber(1);
	EXPECT_EQ(master->get_slave_type(), 0);
	EXPECT_EQ(slave->get_slave_type(), 1);
	EXPECT_EQ(master->m_slave, slave);
	EXPECT_EQ(g_myPHX[0].get_slave_myPHX(), &g_myPHX[1]);
	EXPECT_EQ(g_myPHX[1].is_slave_channel(), 1);
	// The master opened fully, the slave with its settings only.
	EXPECT_EQ(master->get_open_state(), 1);
	EXPECT_EQ(slave->get_open_state(), 0);
	EXPECT_EQ(master->has_2nd_channel(), 1);
}

TEST_F(Module, SecondChannelMissingLeavesThirdWithoutMaster)
{
	const std::string boards = boardtext(1, "Model=AS-FBD-2XCLM-2PE8%0A", 0x480, 0x030100, 0x070600, 0x030100)
					   .channel(1)
					   .channel(3)
					   .channel(4)
					   .text;
	ASSERT_EQ(phxsim_load_text(boards.c_str(), ""), 1);
	EXPECT_EQ(myPHX::preinitialize(), 3);
	// 1, 3 and 4 opened; 4 is even and its predecessor 3 opened.
	EXPECT_EQ(g_myPHX[0].get_slave_myPHX(), nullptr);
	EXPECT_EQ(g_myPHX[1].get_phx_iChannel(), 3);
	EXPECT_EQ(g_myPHX[1].get_slave_myPHX(), &g_myPHX[2]);
	EXPECT_EQ(g_myPHX[2].is_slave_channel(), 1);
	myPHX::reset_table();
}

TEST_F(Module, CoaXPressBoardGivesIndependentGrabbers)
{
	boardtext b = cxpboard(1, "AS-FBD-4XCXP6-2PE8", "4xCXP6: 2 Camera", 0x02050B);
	for (int p = 1; p <= 4; p++)
		b.channel(p, cxpchannel(p));
	ASSERT_EQ(start(b.text), 1);
	ASSERT_EQ(module->get_grabbercount(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(grabber(i)->get_slave_type(), 0) << i;
		EXPECT_EQ(grabber(i)->m_slave, nullptr) << i;
		EXPECT_EQ(grabber(i)->get_cameratype(), 16) << i;
		EXPECT_EQ(g_myPHX[i].is_slave_channel(), 0) << i;
	}
}

TEST_F(Module, AtMostEightGrabbers)
{
	// Ten usable channels: 4 + 4 + 2.
	std::string text;
	const int counts[3] = { 4, 4, 2 };
	for (int board = 1; board <= 3; board++) {
		boardtext b = cxpboard(board, "AS-FBD-4XCXP6-2PE8", "4xCXP6: 2 Camera", 0x02050B);
		for (int p = 1; p <= counts[board - 1]; p++)
			b.channel(p, cxpchannel(p));
		text += b.text;
	}
	ASSERT_EQ(start(text), 1);
	EXPECT_EQ(g_n_myPHX, 10);
	EXPECT_EQ(g_n_Phoenix, 3);
	EXPECT_EQ(module->get_grabbercount(), 8);
	EXPECT_EQ(std::string(g_myPHX[7].get_identifier()), "PHX2D");
}

TEST_F(Module, DisabledChannelGetsNoGrabber)
{
	tree.writeEtc("modules/grabphoenix.conf01", "disable 1\n");
	ASSERT_EQ(start(clboard(1, "AS-PHX-D24CL-PE1").channel(1).text + clboard(2, "AS-PHX-D24CL-PE1").channel(1).text),
		  1);
	ASSERT_EQ(module->get_grabbercount(), 1);
	EXPECT_EQ(std::string(grabber(0)->get_channel()->get_identifier()), "PHX2A");

	// "disable 0" and the second board's section leave both.
	module.reset();
	tree.writeEtc("modules/grabphoenix.conf01", "disable 0\n");
	ASSERT_EQ(start(""), 1);
	EXPECT_EQ(module->get_grabbercount(), 2);
}

TEST_F(Module, HandlesThroughGrabproc)
{
	ASSERT_EQ(start(clboard(1, "AS-PHX-D24CL-PE1").channel(1).text), 1);
	_grabmsg_hgrab h;
	memset(&h, 0, sizeof(h));
	h.size = sizeof(h);
	h.id = GRABMSG_HGRAB;
	h.index = 0;
	EXPECT_EQ(module_grab::grabproc(module.get(), nullptr, reinterpret_cast<_grabmsg *>(&h)), 32);
	EXPECT_EQ(h.handle, module_grab::handle_of(grabber(0)));
	h.index = module->get_grabbercount();
	EXPECT_EQ(module_grab::grabproc(module.get(), nullptr, reinterpret_cast<_grabmsg *>(&h)), (int32_t)0x80000808);
	h.index = -1;
	EXPECT_EQ(module_grab::grabproc(module.get(), nullptr, reinterpret_cast<_grabmsg *>(&h)), (int32_t)0x80000808);

	_grabmsg_int m;
	memset(&m, 0, sizeof(m));
	m.size = sizeof(m);
	m.id = GRABMSG_HGRAB;
	int foreign = 0;
	EXPECT_EQ(module_grab::grabproc(module.get(), reinterpret_cast<_grabbase *>(&foreign), reinterpret_cast<_grabmsg *>(&m)),
		  (int32_t)0x80000807);
}

TEST_F(Module, FirmwareMismatchLaunchesTheUpdateOnce)
{
	conf += "ignore.firmwaremismatch 1\n";
	boardtext b = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B, 0x02050C);
	b.channel(1, cxpchannel(1)).channel(2, cxpchannel(2));
	EXPECT_EQ(start(b.text), (int32_t)0x80001002);
	EXPECT_EQ(module->get_grabbercount(), 0);
	ASSERT_EQ(launches().size(), 1u);
	const std::vector<std::string> expected = { "gnome-terminal", "--", tree.root() + "/tools/boardprog", "--autorun" };
	EXPECT_EQ(launches()[0], expected);
	// The channels are closed again.
	EXPECT_EQ(phxsim_handle_count(), 0);
}

TEST_F(Module, FirmwareUpdateOnlyFromAnInstallationLayout)
{
	char root[64];
	EXPECT_STREQ(installation_root("/opt/zelo/api/etc/", root, sizeof(root)), "/opt/zelo/");
	EXPECT_STREQ(installation_root("/opt/zelo/etc/", root, sizeof(root)), "");
	EXPECT_STREQ(installation_root("api/etc/", root, sizeof(root)), "");
	EXPECT_STREQ(installation_root("/opt/zelo/api/etc", root, sizeof(root)), "");

	// A configuration folder of another layout: no tool, still refused.
	boardtext b = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B, 0x020600);
	b.channel(1, cxpchannel(1));
	ASSERT_EQ(phxsim_load_text(b.text.c_str(), ""), 1);
	regpath = tree.writeEtc("modules/grabphoenix.conf", conf);
	module.reset(new module_grabphoenix);
	module->set_configuration_folder(tree.root() + "/conf/");
	_grabmsg_init init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	init.regpath = regpath.c_str();
	EXPECT_EQ(module->initialize(init), (int32_t)0x80001002);
	EXPECT_TRUE(launches().empty());
}

// The update tool is started from an argument vector: an installation
// path full of shell syntax reaches the terminal as one argument, and no
// shell runs any of it (a terminal of the test's own records what it got).
TEST_F(Module, FirmwareUpdateStartsTheToolWithoutAShell)
{
	const std::string bin = tree.root() + "/bin";
	const std::string got = tree.root() + "/terminal-args";
	const std::string marker = tree.root() + "/ran";
	ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
	const std::string script = bin + "/gnome-terminal";
	FILE *f = fopen(script.c_str(), "w");
	ASSERT_NE(f, nullptr);
	fprintf(f, "#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\"; done > '%s'\n", got.c_str());
	fclose(f);
	ASSERT_EQ(chmod(script.c_str(), 0755), 0);
	const char *path = getenv("PATH");
	const std::string oldpath = path ? path : "";
	setenv("PATH", (bin + ":" + oldpath).c_str(), 1);
	set_firmwareupdate_launcher(nullptr);

	const std::string root = tree.root() + "/in \"q\" $(touch " + marker + ") `touch " + marker + "`; touch " + marker + "/";
	EXPECT_EQ(launch_firmwareupdate((root + "api/etc/").c_str()), 1);
	setenv("PATH", oldpath.c_str(), 1);
	set_firmwareupdate_launcher(record_launch);

	EXPECT_EQ(zelotest::readFile(got), "--\n" + root + "tools/boardprog\n--autorun\n");
	EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

// The FireBird CoaXPress design and firmware gate: which versions open and
// with which stream facts (the stream order interrupt shows in the mask the
// grabber's open writes).
TEST_F(Module, CoaXPressDesignAndFirmwareTable)
{
	const struct {
		const char *board;
		const char *design;
		uint32_t firmware;
		bool accepted;
		int mono12p, bundle, notify;
	} cases[] = {
		{ "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02020F, false, 0, 0, 0 },
		{ "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x020210, true, 1, 1, 0 },
		{ "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B, true, 1, 1, 1 },
		{ "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x0A0000, false, 0, 0, 0 },
		{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 1 Camera", 0x0B0700, false, 0, 0, 0 },
		{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 1 Camera", 0x0B0701, true, 1, 0, 0 },
		{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 1 Camera", 0x0A0100, false, 0, 0, 0 },
		{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 1 Camera", 0x0C0000, true, 1, 0, 0 },
		{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 1 Camera", 0x020500, true, 1, 1, 0 },
		{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 2 Camera", 0x020500, false, 0, 0, 0 },
		{ "AS-FBD-4XCXP12-3PE8", "4xCXP12: 1 Camera (Aurora Mezzanine)", 0x030C01, false, 0, 0, 0 },
		{ "AS-FBD-4XCXP12-3PE8", "4xCXP12: 1 Camera (Aurora Mezzanine)", 0x030C02, true, 1, 1, 1 },
		{ "AS-FBD-4XCXP12-3PE4", "4xCXP12: 4 Camera", 0x030C00, true, 1, 1, 1 },
		{ "AS-FBD-4XCXP12-3PE4", "4xCXP12: 3 Camera", 0x030C00, false, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.board) + " " + c.design + " " + std::to_string(c.firmware));
		module.reset();
		boardtext b = cxpboard(1, c.board, c.design, c.firmware);
		b.channel(1, cxpchannel(1));
		const int32_t r = start(b.text);
		if (!c.accepted) {
			EXPECT_EQ(r, (int32_t)0x80000207);
			continue;
		}
		ASSERT_EQ(r, 1);
		myPHX *ch = grabber(0)->get_channel();
		EXPECT_EQ(ch->is_support_cxp_mono12p(), c.mono12p);
		EXPECT_EQ(ch->is_support_framebundle(), c.bundle);
		EXPECT_EQ(ch->is_support_notify_coaxmissorder(), c.notify);
		ASSERT_EQ(grabber(0)->open(), 1);
		EXPECT_EQ(param(PHX_INTRPT_SET) & PHX_INTRPT_CXP_ERROR, c.notify ? (uint32_t)PHX_INTRPT_CXP_ERROR : 0u);
		// Packed mono 12 as the grabber answers it.
		EXPECT_EQ(grabber(0)->is_support_packeddata(12), c.mono12p ? 1 : (int32_t)0x80001002);
		grabber(0)->close(1);
	}
}

// The maker's camera on the master link, with an IIDC2 register map: a
// foreign camera or one without IIDC2 base gets no grabber.
TEST_F(Module, CoaXPressCameraMustBeTheMakers)
{
	const struct {
		const char *keys;
		int32_t result;
	} cases[] = {
		{ "cxp.vendor TARNOWELI Ltd\ncxp.iidc2address 0x20000000\n", 1 },
		{ "cxp.vendor Tarnoweli\ncxp.iidc2address 0x20000000\n", (int32_t)0x80000207 },
		{ "cxp.vendor OTHERMAKER\ncxp.iidc2address 0x20000000\n", (int32_t)0x80000207 },
		{ "cxp.vendor TARNOWELI\n", (int32_t)0x80000207 },
		{ "cxp.vendor TARNOWELI\ncxp.iidc2address 0x20000000\ncxp.standard 0x12345678\n", (int32_t)0x80000207 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.keys);
		module.reset();
		boardtext b = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B);
		b.channel(1, std::string("clinfo 0x301\n") + c.keys);
		EXPECT_EQ(start(b.text), c.result);
		if (c.result == 1) {
			EXPECT_GT(phxsim_acquisition_writes(1, 1, 1), 0) << "acquisition stopped at the attach";
		}
	}
}

// A second initialise after an uninitialise starts from an empty channel
// table: the same channels, not appended ones.
TEST_F(Module, SecondInitialiseStartsEmpty)
{
	ASSERT_EQ(start(clboard(1, "AS-PHX-D48CL-PE1").channel(1).channel(2).text), 1);
	EXPECT_EQ(g_n_myPHX, 2);
	module->uninitialize();
	_grabmsg_init init;
	memset(&init, 0, sizeof(init));
	init.size = sizeof(init);
	init.regpath = regpath.c_str();
	ASSERT_EQ(module->initialize(init), 1);
	EXPECT_EQ(g_n_myPHX, 2);
	EXPECT_EQ(g_n_Phoenix, 1);
	EXPECT_EQ(module->get_grabbercount(), 2);
	EXPECT_EQ(std::string(g_myPHX[1].get_identifier()), "PHX1B");
	// And while grabbers exist, a further initialise changes nothing.
	ASSERT_EQ(module->initialize(init), 1);
	EXPECT_EQ(g_n_myPHX, 2);
}

TEST_F(Module, PhoenixLogStartsWithItsTitleAndOverwritesAnOldFile)
{
	tree.writeEtc("../../phx.log", "old contents\n");
	ASSERT_EQ(start(clboard(1, "AS-PHX-D24CL-PE1").channel(1).text, true), 1);
	std::vector<std::string> lines = loglines();
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines[0], "/// start ---- start libgrabphoenix.so\r\n");
	EXPECT_EQ(lines.back().compare(0, 15, "/// finish --- "), 0);
	for (const std::string &l : lines)
		EXPECT_EQ(l.find("old contents"), std::string::npos);
}

} // namespace

namespace {

class ModuleFolder : public PhoenixTest
{
protected:
	int32_t start_in(const std::string &folder)
	{
		EXPECT_EQ(phxsim_load_text(clboard(1, "AS-PHX-D48CL-PE1").channel(1).text.c_str(), ""), 1);
		regpath = tree.writeEtc("modules/grabphoenix.conf", conf);
		module.reset(new module_grabphoenix);
		module->set_configuration_folder(folder);
		_grabmsg_init init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		init.regpath = regpath.c_str();
		return module->initialize(init);
	}
};

// The board configuration is found in a configuration folder of any length
// a path can have; one longer than that is refused, never cut to another
// file.
TEST_F(ModuleFolder, BoardConfigurationPathFollowsALongFolder)
{
	const std::string deep = "/opt/" + std::string(300, 'd') + "/api/etc/";
	ASSERT_EQ(start_in(deep), 1);
	EXPECT_EQ(std::string(g_szConfigFile), deep + "aslphx/tarnoweli_zelo.pcf");
	EXPECT_EQ(std::string(myPHX::szConfigFile), deep + "aslphx/tarnoweli_zelo.pcf");

	module.reset();
	phxsim_reset();
	EXPECT_EQ(start_in("/opt/" + std::string(5000, 'd') + "/api/etc/"), (int32_t)0x80000207);
	EXPECT_EQ(module->get_grabbercount(), 0);
}

} // namespace
