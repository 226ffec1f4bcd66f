// zeloconfig end to end on register cameras of the IIDC2 class: the real
// binary over the front library, the shipped camera module and
// libgrabsim.so's K17816-20CU (firmware 4.02.01), whose setting words sit
// behind its register access at 0xFFFF:(0xFE000000 | address) as value <<
// 16 | visibility, or at 0:(0xEE000000 | address) on a FireBird board.
// Each run's whole output is compared; the words a change leaves are read
// back by the next run, as a user would see them.
#include <gtest/gtest.h>

#include <string>

#include "apitree.h"
#include "configrun.h"

using zeloconfigtest::installation;

namespace {

const char BANNER[] = "zeloconfig: ZELO Configurator ver 24.2.6764\nInitializing ZELO-API...\n";
const char FINISH[] = "hit the Enter key to finish!\n";
const char ALLVISIBLE[] = "10fc:0000,10fe:ffff,10f8:0000,10fa:ffff";

std::string camera(const std::string &words, const std::string &extra = std::string())
{
	return "camera.type 18\n"
	       "camera.model K17816-20CU\n"
	       "camera.id S/N%20000777\n"
	       "iidc2.camera " IIDC2SIM_CAMERAS "/k17816-20cu.cam\n"
	       "ssw.words " + std::string(words) + "\n"
	       "ssw.state ssw.state\n"
	       "ssw.unlock 0x4E5A7C31\n" + extra;
}

// Up to the parameter menu of the one K17816-20CU.
std::string opened(const std::string &version = "4.02.01")
{
	return std::string(BANNER) + "Found a camera\n1:\tK17816-20CU (S/N 000777)\n[Parameter List]\n"
	       "--- K17816-20CU (S/N 000777) Ver:" + version + " ---\n";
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

const char BACKPANEL_ON[] = "--- Back Panel LED ---\n1.ON(*)\n2.OFF\n\nSelect Value Index(0:Exit) > ";
const char BACKPANEL_OFF[] = "--- Back Panel LED ---\n1.ON\n2.OFF(*)\n\nSelect Value Index(0:Exit) > ";

class Iidc2Class : public ::testing::Test
{
protected:
	installation inst{ "zeloconfig-iidc2", GRABSIM_LIBRARY, "libgrabsim.so", "grabsim.conf" };

	void cameras(const std::string &settings, int count = 1)
	{
		inst.set_grabber("path libgrabsim.so\ngrabsim.count " + std::to_string(count) + "\n" + settings);
	}
	std::string state() const { return zelotest::readFile(inst.tree.etc() + "modules/ssw.state"); }
	// A copy of the camera's description with another firmware version.
	std::string description_with_version(const std::string &version)
	{
		std::string text = zelotest::readFile(IIDC2SIM_CAMERAS "/k17816-20cu.cam");
		const size_t at = text.find("text 4.02.01");
		text.replace(at, 12, "text " + version);
		inst.tree.writeEtc("modules/k17816-20cu-e.cam", text);
		return "k17816-20cu-e.cam";
	}
};

TEST_F(Iidc2Class, ChangeIsSeenByTheNextRun)
{
	cameras(camera(ALLVISIBLE));
	int status = -1;
	EXPECT_EQ(opened() + k17816_parameters() + BACKPANEL_ON + "Changed value. Please restart camera.\n" + FINISH,
		  inst.run("2\n2\n\n", &status));
	EXPECT_EQ(0, status);
	// Bit 0x1000 set, the other bits kept, the visibility untouched.
	EXPECT_EQ("10f8:0000\n10fa:ffff\n10fc:1000\n10fe:ffff\n", state());
	EXPECT_EQ(opened() + k17816_parameters("OFF") + BACKPANEL_OFF + FINISH, inst.run("2\n0\n\n"));
}

TEST_F(Iidc2Class, CurrentValueOrExitChangesNothing)
{
	cameras(camera(ALLVISIBLE));
	struct {
		const char *input;
		std::string output;
	} cases[] = {
		{ "2\n1\n\n", opened() + k17816_parameters() + BACKPANEL_ON + "Current Setting.\n" + FINISH },
		{ "0\n\n", opened() + k17816_parameters() + FINISH },
		// Numbers outside a menu are passed over silently; letters read as 0.
		{ "13\n-1\n99999999999999999999999\n2\n3\nabc\n", opened() + k17816_parameters() + BACKPANEL_ON + FINISH },
		{ "", opened() + k17816_parameters() + FINISH },
	};
	for (const auto &c : cases) {
		int status = -1;
		EXPECT_EQ(c.output, inst.run(c.input, &status)) << c.input;
		EXPECT_EQ(0, status);
	}
	// Three hundred characters are one answer, not two.
	EXPECT_EQ(opened() + k17816_parameters() + BACKPANEL_ON + FINISH,
		  inst.run("2\n" + std::string(300, '1') + "\n" + std::string(300, 'x') + "\n"));
	EXPECT_EQ("", state());
}

TEST_F(Iidc2Class, RefusedWritesAndMissingKeys)
{
	cameras(camera(ALLVISIBLE, "ssw.readonly 10fc\n"));
	EXPECT_EQ(opened() + k17816_parameters() + BACKPANEL_ON + "Failed to set parameter!\n" + FINISH,
		  inst.run("2\n2\n\n"));
	EXPECT_EQ("", state());

	// Without the installation's keys, or with a wrong unlock word, the
	// write access never opens and every access fails.
	cameras(camera(ALLVISIBLE));
	for (const char *keys : { "", "unlock 0x4E5A7C30\n", "unlock nonsense\n" }) {
		inst.set_keys(keys);
		EXPECT_EQ(opened() + "Failed register access\n" + FINISH, inst.run("\n")) << keys;
	}
	EXPECT_EQ("", state());
}

TEST_F(Iidc2Class, VisibilityWordHidesParameters)
{
	// Word 1 invisible: only its ungated parameters; word 2 gated by 0x4000.
	cameras(camera("10fc:0000,10fe:0000,10f8:0080,10fa:4000"));
	EXPECT_EQ(opened() +
			  "1.Cooler Type:\tAir\n2.Back Panel LED:\tON\n3.V2 Compatibility Mode:\tOFF\n"
			  "4.Global Exposure Timing 0:\tAllview\n5.Global Exposure Timing 1:\tAllview\n"
			  "6.Global Exposure Timing 2:\tAllview\n7.Target Temperature:\tOFF\n"
			  "8.Hot Pixel Correction Level:\tStandard\n\nSelect Parameter Index(0:Exit) > " +
			  FINISH,
		  inst.run("0\n\n"));
}

TEST_F(Iidc2Class, SelectsAmongCameras)
{
	cameras(camera(ALLVISIBLE) + "grabber1.camera.id S/N%20000778\n", 2);
	const std::string list = std::string(BANNER) +
				 "Found 2 camera\n[Camera List]\n1:\tK17816-20CU (S/N 000777)\n"
				 "2:\tK17816-20CU (S/N 000778)\n\nSelect Camera Index(0:Exit) > ";
	struct {
		const char *input;
		std::string output;
	} cases[] = {
		{ "3\n-1\n2\n0\n\n", list + "Invalid camera index\nInvalid camera index\n[Parameter List]\n"
					    "--- K17816-20CU (S/N 000778) Ver:4.02.01 ---\n" + k17816_parameters() + FINISH },
		{ "0\n\n", list + FINISH },
		{ "", list + FINISH },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.output, inst.run(c.input)) << c.input;
}

TEST_F(Iidc2Class, InitFailures)
{
	// No camera: the front's initialisation fails with its code.
	cameras(camera(ALLVISIBLE), 0);
	EXPECT_EQ(std::string(BANNER) +
			  "Error: 80000206: failed zeloapi_init().  zeloapi.so is not installed or no camera is found.\n" +
			  FINISH,
		  inst.run("\n"));

	// No camera module.
	inst.tree.removeEtc("modules/zelodig.conf");
	int status = -1;
	const std::string out = inst.run("\n", &status);
	EXPECT_EQ(0, status);
	const std::string failure = " failed zeloapi_init().  zeloapi.so is not installed or no camera is found.\n";
	ASSERT_EQ(std::string(BANNER) + "Error: ", out.substr(0, sizeof(BANNER) - 1 + 7)) << out;
	const size_t code = sizeof(BANNER) - 1 + 7;
	EXPECT_EQ(std::string(":") + failure + FINISH, out.substr(code + 8)) << out;
	EXPECT_EQ(std::string::npos, out.substr(code, 8).find_first_not_of("0123456789abcdef")) << out;
}

// A version beginning with 'E': the camera is what its original model
// register says, here a K68257-20UP carrying the K90645-20UP firmware (bit
// 0x4000 of word 2). The text fills all 256 bytes without a terminator;
// on a FireBird board both the words and the text are read through its
// windows, the text byte-swapped per word.
TEST_F(Iidc2Class, OriginalModelAndFireBirdWindows)
{
	const std::string described = description_with_version("E4.02");
	const std::string k90645 = opened("E4.02") +
				   "1.Cooler Type:\tAir\n2.Back Panel LED:\tON\n3.V3 Emulation Mode:\tOFF\n"
				   "4.Output Trigger HSync:\tOnlyLightsheet\n5.Darova(K68257) Compatibility Mode:\tON\n"
				   "\nSelect Parameter Index(0:Exit) > --- V3 Emulation Mode ---\n1.OFF(*)\n2.ON\n"
				   "\nSelect Value Index(0:Exit) > Changed value. Please restart camera.\n" +
				   FINISH;
	for (const char *board : { "", "camera.bus AS-FBD-1\nssw.window firebird\n" }) {
		std::string settings = camera("10fc:0000,10fe:ffff,10f8:4000,10fa:ffff",
					      std::string("ssw.originalmodel K68257-20UP\nssw.originalmodel.fill -\n") + board);
		settings.replace(settings.find(IIDC2SIM_CAMERAS "/k17816-20cu.cam"),
				 sizeof(IIDC2SIM_CAMERAS "/k17816-20cu.cam") - 1, described);
		cameras(settings);
		inst.tree.removeEtc("modules/ssw.state");
		EXPECT_EQ(k90645, inst.run("3\n2\n\n")) << board;
		EXPECT_EQ("10f8:c000\n10fa:ffff\n10fc:0000\n10fe:ffff\n", state()) << board;
	}
	// The FireBird camera answers nothing at the other window.
	std::string settings = camera(ALLVISIBLE, "ssw.window firebird\n");
	cameras(settings);
	EXPECT_EQ(opened() + "Failed register access\n" + FINISH, inst.run("\n"));
}

// On a terminal each prompt shows before the tool waits for its answer.
TEST_F(Iidc2Class, PromptsShowBeforeTheirReads)
{
	cameras(camera(ALLVISIBLE) + "grabber1.camera.id S/N%20000778\n", 2);
	bool allprompts = false;
	int status = -1;
	const std::string out = inst.run_typed({ { "Select Camera Index(0:Exit) > ", "1" },
						 { "Select Parameter Index(0:Exit) > ", "2" },
						 { "Select Value Index(0:Exit) > ", "2" },
						 { "hit the Enter key to finish!", "" } },
					       &status, &allprompts);
	EXPECT_TRUE(allprompts) << out;
	EXPECT_EQ(0, status);
	EXPECT_NE(std::string::npos, out.find("Changed value. Please restart camera.")) << out;
	EXPECT_EQ("10f8:0000\n10fa:ffff\n10fc:1000\n10fe:ffff\n", state());
}

} // namespace
