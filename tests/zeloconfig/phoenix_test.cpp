// zeloconfig end to end on an IIDC2 camera behind a FireBird CoaXPress
// board: the real binary over the front library, the test build of the
// camera module (the shipped one has no CoaXPress view yet; its test view
// carries direct I/O to the board's register port) and libgrabphoenix on
// the Phoenix stand-in (a copy of libphxapi.so in the installation, the
// board set in etc/aslphx/). The board's model text
// ("AS-FBD-…") is the bus string, so the tool reads and writes the setting
// words at 0:(0xEE000000 | address), where the board maps them, big-endian
// on the link, and the original model at 0:0xE2002010, each word turned
// around as the board delivers it. A change is seen by the next run.
#include <gtest/gtest.h>

#include <string>

#include "apitree.h"
#include "configrun.h"

using zeloconfigtest::installation;

namespace {

const char BANNER[] = "zeloconfig: ZELO Configurator ver 24.2.6764\nInitializing ZELO-API...\n";
const char FINISH[] = "hit the Enter key to finish!\n";

// A FireBird CoaXPress board with a K17816-20CU on its first link (the
// firmware version its bootstrap names), its setting words as `words`
// ("address:word,..."), kept in ssw.state beside the board set.
std::string boards(const std::string &words, const std::string &extra = std::string(),
		   const std::string &version = "cxp.version 4.02.01\n")
{
	return "board 1\ninfo 0x400\nproperties Model=AS-FBD-2XCXP6-2PE8%0A\ndesign 2xCXP6: 1 Camera\n"
	       "revhw 0x02050B\nrevsw 0x070600\nrevfwlib 0x02050B\n"
	       "channel 1\nclinfo 0x301\ncxp.discovery 1\ncxp.vendor TARNOWELI\ncxp.model K17816-20CU\n" + version +
	       "cxp.iidc2 " IIDC2SIM_CAMERAS "/k17816-20cu.cam\nframe.period 5\n"
	       "ssw.words " + words + "\nssw.state ssw.state\nssw.unlock 0x4E5A7C31\n" + extra;
}

class FireBirdBoard : public ::testing::Test
{
protected:
	void SetUp() override
	{
		inst.tree.addLibraryAs(PHXAPI_LIBRARY, "libphxapi.so");
		inst.set_grabber("path libgrabphoenix.so\n");
	}
	void board_set(const std::string &text) { inst.tree.writeEtc("aslphx/tarnoweli_zelo.pcf", text); }
	std::string state() const { return zelotest::readFile(inst.tree.etc() + "aslphx/ssw.state"); }

	installation inst{ "zeloconfig-phoenix", GRABPHOENIX_LIBRARY, "libgrabphoenix.so", "grabphoenix.conf",
			   E2E_MODULE };
};

// Up to the parameter menu of the one K17816-20CU (the test view names
// the board's channel as its camera id).
std::string opened(const std::string &version = "4.02.01")
{
	return std::string(BANNER) + "Found a camera\n1:\tK17816-20CU (PHX2)\n[Parameter List]\n"
	       "--- K17816-20CU (PHX2) Ver:" + version + " ---\n";
}

std::string k17816_parameters(const char *backpanel = "ON")
{
	return std::string("1.Cooler Type:\tAir\n2.Back Panel LED:\t") + backpanel +
	       "\n3.Exposure Time Range:\tNormal\n4.Water Cooling Target:\t-20\n5.Temperature Read:\tOFF\n"
	       "6.V2 Compatibility Mode:\tOFF\n7.Global Exposure Timing 0:\tAllview\n"
	       "8.Global Exposure Timing 1:\tAllview\n9.Global Exposure Timing 2:\tAllview\n"
	       "10.Target Temperature:\tOFF\n11.Pixel Gain Correction:\tON\n12.Hot Pixel Correction Level:\tStandard\n"
	       "\nSelect Parameter Index(0:Exit) > ";
}

TEST_F(FireBirdBoard, ChangeIsSeenByTheNextRun)
{
	board_set(boards("10fc:0000,10fe:ffff,10f8:0000,10fa:ffff"));
	int status = -1;
	EXPECT_EQ(opened() + k17816_parameters() +
			  "--- Back Panel LED ---\n1.ON(*)\n2.OFF\n\nSelect Value Index(0:Exit) > "
			  "Changed value. Please restart camera.\n" + FINISH,
		  inst.run("2\n2\n\n", &status));
	EXPECT_EQ(0, status);
	/* The LED's word, its visibility kept. */
	EXPECT_EQ("10f8:0000\n10fa:ffff\n10fc:1000\n10fe:ffff\n", state());

	EXPECT_EQ(opened() + k17816_parameters("OFF") +
			  "--- Back Panel LED ---\n1.ON\n2.OFF(*)\n\nSelect Value Index(0:Exit) > Current Setting.\n" +
			  FINISH,
		  inst.run("2\n2\n\n"));
}

// A firmware version beginning with 'E' sends the tool to the original
// model the camera keeps: read through the board's window, each word
// turned around, a full 256 bytes without a terminator.
TEST_F(FireBirdBoard, TheOriginalModelIsReadThroughTheBoardsWindow)
{
	board_set(boards("10fc:0000,10fe:ffff,10f8:0000,10fa:ffff", "ssw.originalmodel K17816-20CU\n",
			 "cxp.version E1.00\n"));
	EXPECT_EQ(opened("E1.00") + k17816_parameters() + FINISH, inst.run("0\n\n"));
}

// Without the installation's keys no write access opens: every access
// fails and no word changes.
TEST_F(FireBirdBoard, NoKeysNoAccess)
{
	board_set(boards("10fc:0000,10fe:ffff,10f8:0000,10fa:ffff"));
	inst.set_keys("");
	EXPECT_EQ(opened() + "Failed register access\n" + FINISH,
		  inst.run("2\n2\n\n"));
	EXPECT_EQ("", state());
}

} // namespace
