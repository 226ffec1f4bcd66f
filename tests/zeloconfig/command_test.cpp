// zeloconfig end to end on cameras of the command class: the real binary
// over the front library and the camera module, whose view carries the
// tool's serial exchanges to libgrabsim.so's camera. That camera keeps its
// EEPROM words in a state file, answers "!EPR 0x%04x" with the echo, a
// blank and the word, "!EPW 0x%04x,0x%04x" with its echo, and both only
// once the adjust mode is open (the open command answered by its fixed
// reply, the enable command echoed), as the installation's keys say.
#include <gtest/gtest.h>

#include <string>

#include "apitree.h"
#include "configrun.h"

using zeloconfigtest::installation;

namespace {

const char BANNER[] = "zeloconfig: ZELO Configurator ver 24.2.6764\nInitializing ZELO-API...\n";
const char FINISH[] = "hit the Enter key to finish!\n";

std::string camera(const std::string &model, const std::string &version, const std::string &words,
		   const std::string &extra = std::string())
{
	return "camera.type 11\n"
	       "camera.model " + model + "\n"
	       "camera.id S/N%20000123\n"
	       "camera.version " + version + "\n"
	       "eeprom.words " + words + "\n"
	       "eeprom.state eeprom.state\n"
	       "eeprom.open !ADJOP\n"
	       "eeprom.openreply OK\n"
	       "eeprom.enable !ADJEN\n"
	       "eeprom.close !ADJCL\n" + extra;
}

class CommandClass : public ::testing::Test
{
protected:
	installation inst{ "zeloconfig-command", GRABSIM_LIBRARY, "libgrabsim.so", "grabsim.conf", E2E_MODULE };

	void one_camera(const std::string &settings) { inst.set_grabber("path libgrabsim.so\ngrabsim.count 1\n" + settings); }
	std::string state() const { return zelotest::readFile(inst.tree.etc() + "modules/eeprom.state"); }
};

const char WORDS[] = "00fc:0800,00fe:ffff,00f8:8000,00fa:ffff,00c0:0400,001a:8000";

std::string opened(const char *model = "K30910-22C", const char *version = "3.2")
{
	return std::string(BANNER) + "Found a camera\n1:\t" + model + " (S/N 000123)\n[Parameter List]\n--- " + model +
	       " (S/N 000123) Ver:" + version + " ---\n";
}

// A K30910-22C v3.2 with a heater, word 2 in use and asking for the V2
// compatibility and hot pixel parameters.
std::string k30910_22c(const char *cooler = "Air(Rapid)")
{
	return std::string("1.Cooler Type:\t") + cooler +
	       "\n2.Back Panel LED:\tON\n3.Exposure Time Range:\tNormal\n4.Water Cooling Target:\t-20\n"
	       "5.Temperature Read:\tOFF\n6.V2 Compatibility Mode:\tON\n7.Hot Pixel Correction Level:\tStandard\n"
	       "\nSelect Parameter Index(0:Exit) > ";
}

TEST_F(CommandClass, ChangeIsKeptInTheCamerasEeprom)
{
	one_camera(camera("K30910-22C", "3.2", WORDS));
	int status = -1;
	// "Air(Rapid)" is current but not offered; "Water" writes 0xC000.
	EXPECT_EQ(opened() + k30910_22c() + "--- Cooler Type ---\n1.Air\n2.Water\n\nSelect Value Index(0:Exit) > "
		  "Changed value. Please restart camera.\n" + FINISH,
		  inst.run("1\n2\n\n", &status));
	EXPECT_EQ(0, status);
	EXPECT_EQ("001a:8000\n00c0:0400\n00f8:8000\n00fa:ffff\n00fc:c000\n00fe:ffff\n", state());
	EXPECT_EQ(opened() + k30910_22c("Water") +
			  "--- Cooler Type ---\n1.Air\n2.Water(*)\n\nSelect Value Index(0:Exit) > Current Setting.\n" +
			  FINISH,
		  inst.run("1\n2\n\n"));
	EXPECT_NE(std::string::npos, state().find("00fc:c000"));
}

TEST_F(CommandClass, StoredFlagAndModels)
{
	struct {
		const char *model, *version, *words;
		std::string parameters;
	} cases[] = {
		// Without 0x400 in the stored flag nothing of word 2, even at 3.2.
		{ "K30910-22C", "3.2", "00fc:0000,00fe:ffff,00f8:8000,00fa:ffff,00c0:0000,001a:0000",
		  "1.Cooler Type:\tAir(Standard)\n2.Back Panel LED:\tON\n3.Exposure Time Range:\tNormal\n"
		  "4.Water Cooling Target:\t-20\n5.Temperature Read:\tOFF\n" },
		{ "K30910-22C", "2.5", "00fc:1000,00fe:0000,00f8:0000,00fa:0000,00c0:0000,001a:0000",
		  "1.Cooler Type:\tAir(Standard)\n2.Back Panel LED:\tOFF\n" },
		{ "K50289-C01", "1.11", "00fc:8020,00fe:ffff,00c0:0000",
		  "1.Back Panel LED:\tON\n2.Cooler FAN:\tOFF\n3.Output Horizontal Pixels:\t4K\n"
		  "4.Tap Boundary Correction:\tON\n" },
		{ "K50289-C01", "1.10", "00fc:4080,00fe:ffff,00c0:0000",
		  "1.Back Panel LED:\tOFF\n2.Cooler FAN:\tON\n3.Output Horizontal Pixels:\t2K\n" },
	};
	for (const auto &c : cases) {
		one_camera(camera(c.model, c.version, c.words));
		EXPECT_EQ(opened(c.model, c.version) + c.parameters + "\nSelect Parameter Index(0:Exit) > " + FINISH,
			  inst.run("0\n\n"))
			<< c.model << " " << c.version;
	}
}

// Replies the tool refuses: a wrong reply to the adjust-mode open command
// (from the camera or the installation's keys), no keys, a read reply too
// short to hold a word at its thirteenth character or without hex digits
// there. None of them is taken for a word; nothing is written.
TEST_F(CommandClass, BadRepliesFailCleanly)
{
	struct {
		const char *keys;
		const char *extra;
	} cases[] = {
		{ "adjust.open !ADJOP\nadjust.openreply NG\nadjust.enable !ADJEN\nadjust.close !ADJCL\n", "" },
		{ "", "" },
		{ "adjust.open !ADJOP\nadjust.openreply OK\nadjust.enable !ADJEN\n", "" },
		{ nullptr, "grabber0.eeprom.openreply OK!\n" },
		{ nullptr, "eeprom.readreply 00f8=!EPR%200x00f\n" },
		{ nullptr, "eeprom.readreply 00f8=!EPR%200x00f8%20\n" },
		{ nullptr, "eeprom.readreply 00f8=!EPR%200x00f8%20zz12\n" },
		{ nullptr, "eeprom.readreply 00f8=!EPR%200x00f8%2012345\n" },
	};
	for (const auto &c : cases) {
		inst.set_keys(c.keys ? c.keys : zeloconfigtest::KEYS);
		one_camera(camera("K30910-22C", "3.2", WORDS, c.extra));
		int status = -1;
		EXPECT_EQ(opened() + "Failed register access\n" + FINISH, inst.run("1\n2\n\n", &status)) << c.extra;
		EXPECT_EQ(0, status);
	}
	EXPECT_EQ("", state());
}

TEST_F(CommandClass, RefusedWrite)
{
	one_camera(camera("K30910-22C", "3.2", WORDS, "eeprom.readonly 00fc\n"));
	EXPECT_EQ(opened() + k30910_22c() + "--- Back Panel LED ---\n1.ON(*)\n2.OFF\n\nSelect Value Index(0:Exit) > "
		  "Failed to set parameter!\n" + FINISH,
		  inst.run("2\n2\n\n"));
	EXPECT_EQ("", state());
}

} // namespace
