// zeloconfig end to end on a register camera of the IIDC 1.32 class: the
// real binary, run as a sub-process, over the front library, the shipped
// camera module and libgrabusb, which finds a simulated K30910-22CU on the
// USB fixture the test holds. Its setting words are quadlets at
// 0xFFFF:(0xF0E00000 | address), reached through zelo_extended.
#include <gtest/gtest.h>

#include <errno.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "configrun.h"
#include "iidccam.h"
#include "usbsim.h"

using zeloconfigtest::installation;

namespace {

const uint32_t SETTINGS = 0xF0E00000u;

iidcsim_config k30910_22cu(uint32_t value1, uint32_t visible1)
{
	iidcsim_config c;
	c.model = "K30910-22CU";
	c.serial = "E2V1";
	c.bcddevice = 0x3200; // firmware 3.20
	c.width = 64;
	c.height = 16;
	c.registers[SETTINGS | 0x10FC] = value1 << 16 | visible1;
	c.registers[SETTINGS | 0x10F8] = 0x0000FFFF;
	c.registers[SETTINGS | 0x101A] = 0x80000000; // the camera has a heater
	return c;
}

class Iidc132Class : public ::testing::Test
{
protected:
	void SetUp() override { usbsim::instance(); }

	installation inst{ "zeloconfig-iidc132", GRABUSB_LIBRARY, "libgrabusb.so", "grabusb.conf" };
};

const char BANNER[] = "zeloconfig: ZELO Configurator ver 24.2.6764\nInitializing ZELO-API...\n"
			"Found a camera\n1:\tK30910-22CU (S/N: E2V1)\n[Parameter List]\n"
			"--- K30910-22CU (S/N: E2V1) Ver:3.20 ---\n";
const char FINISH[] = "hit the Enter key to finish!\n";
// A v3.2 camera with a heater: its cooler table names 0x0800 "Air(Rapid)"
// and offers only "Air" and "Water"; word 1's visibility 0x0700 shows the
// exposure range, water cooling target and temperature read.
const char PARAMETERS[] = "1.Cooler Type:\tAir(Rapid)\n2.Back Panel LED:\tON\n3.Exposure Time Range:\tNormal\n"
			  "4.Water Cooling Target:\t-20\n5.Temperature Read:\tOFF\n\nSelect Parameter Index(0:Exit) > ";
const char COOLER[] = "--- Cooler Type ---\n1.Air\n2.Water\n\nSelect Value Index(0:Exit) > ";

TEST_F(Iidc132Class, WritesAfterTheUnlockWord)
{
	iidccam cam(k30910_22cu(0x0800, 0x0700));
	cam.plug();
	int status = -1;
	EXPECT_EQ(std::string(BANNER) + PARAMETERS + COOLER + "Changed value. Please restart camera.\n" + FINISH,
		  inst.run("1\n2\n\n", &status));
	EXPECT_EQ(0, status);
	// The unlock word first (the module locks the address again when the
	// camera closes), then "Water" 0xC000 under the mask 0xC800 over the
	// visibility.
	const std::vector<uint32_t> unlocks = cam.camera().writes_to(SETTINGS);
	ASSERT_FALSE(unlocks.empty());
	EXPECT_EQ(0x4E5A7C31u, unlocks[0]);
	EXPECT_EQ(std::vector<uint32_t>{ 0xC0000700u }, cam.camera().writes_to(SETTINGS | 0x10FC));
}

TEST_F(Iidc132Class, RefusedWriteAndMissingKeys)
{
	iidccam cam(k30910_22cu(0x0000, 0x0700));
	cam.camera().fail_writes(SETTINGS | 0x10FC, -EIO);
	cam.plug();
	const std::string parameters = std::string(PARAMETERS).replace(15, 10, "Air");
	EXPECT_EQ(std::string(BANNER) + parameters +
			  "--- Back Panel LED ---\n1.ON(*)\n2.OFF\n\nSelect Value Index(0:Exit) > "
			  "Failed to set parameter!\n" + FINISH,
		  inst.run("2\n2\n\n"));
	EXPECT_EQ(0x00000700u, cam.camera().get(SETTINGS | 0x10FC));

	inst.set_keys("");
	cam.camera().clear_log();
	EXPECT_EQ(std::string(BANNER) + "Failed register access\n" + FINISH, inst.run("\n"));
	EXPECT_EQ(0, cam.camera().count('r', SETTINGS | 0x10FC));

	// A setting file that is no regular file (a FIFO nobody writes would
	// hold the tool's read for ever) holds no keys.
	ASSERT_EQ(0, mkfifo((inst.tree.etc() + "zeloconfig.conf").c_str(), 0600));
	EXPECT_EQ(std::string(BANNER) + "Failed register access\n" + FINISH, inst.run("\n"));
	EXPECT_EQ(0, cam.camera().count('r', SETTINGS | 0x10FC));
}

} // namespace
