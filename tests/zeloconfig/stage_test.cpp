// zeloconfig out of the box: a copy of the simulated installation
// build/stage-sim/ as it is staged, its bin/zeloconfig run with no
// arguments. It lists each staged camera, and a setting changed on each
// camera of the configurator's classes (the K17816-20CU's register words,
// the K30910-22C's EEPROM words behind the TAVO simulator) is seen by the
// next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apitree.h"
#include "configrun.h"

namespace fs = std::filesystem;

namespace {

class StagedConfigurator : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fs::copy(STAGESIM_DIR, stage(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
		// The cameras' words start as staged, whatever runs by hand left.
		for (const auto &entry : fs::directory_iterator(stage() + "/api/etc/modules")) {
			if (entry.path().extension() == ".state")
				fs::remove(entry.path());
		}
	}
	std::string stage() const { return tree.root() + "/stage"; }
	std::string run(const std::string &input) const
	{
		int status = -1;
		const std::string out = zeloconfigtest::run_program(stage() + "/bin/zeloconfig", input,
								   { "LD_LIBRARY_PATH=" + stage() + "/api" }, &status);
		EXPECT_EQ(0, status);
		return out;
	}

	zelotest::ApiTree tree{ "zeloconfig-stage" };
};

// The answer that picks the camera listed as `line` ("" when the tool
// lists only one and asks for none).
std::string pick(const std::string &listing, const std::string &line)
{
	if (listing.find("Select Camera Index(0:Exit) > ") == std::string::npos)
		return std::string();
	const size_t at = listing.find(line);
	if (at == std::string::npos)
		return "0\n";
	const size_t start = listing.rfind('\n', at) + 1;
	return listing.substr(start, at - start) + "\n";
}

TEST_F(StagedConfigurator, ListsItsCamerasAndKeepsAChange)
{
	const std::string first = run("0\n\n");
	const std::string k17816 = ":\t" "K17816-20CU (S/N 000777)\n";
	const std::string k30910 = ":\t" "K30910-22C (S/N 000123)\n";
	EXPECT_NE(std::string::npos, first.find(k17816)) << first;
	EXPECT_NE(std::string::npos, first.find(k30910)) << first;

	/* The IIDC2 class: a register word. */
	const std::string camera = pick(first, k17816);
	const std::string changed = run(camera + "2\n2\n\n");
	EXPECT_NE(std::string::npos, changed.find("2.Back Panel LED:\tON\n")) << changed;
	EXPECT_NE(std::string::npos, changed.find("Changed value. Please restart camera.\n")) << changed;
	const std::string again = run(camera + "0\n\n");
	EXPECT_NE(std::string::npos, again.find("2.Back Panel LED:\tOFF\n")) << again;

	/* The command class: an EEPROM word of the TAVO camera, v3.2 with the
	 * heater and word 2 in use. */
	const std::string tavo = pick(first, k30910);
	const std::string listed = run(tavo + "0\n\n");
	EXPECT_NE(std::string::npos, listed.find("--- K30910-22C (S/N 000123) Ver:3.2 ---\n"
						 "1.Cooler Type:\tAir(Rapid)\n2.Back Panel LED:\tON\n"
						 "3.Exposure Time Range:\tNormal\n4.Water Cooling Target:\t-20\n"
						 "5.Temperature Read:\tOFF\n6.V2 Compatibility Mode:\tON\n"
						 "7.Hot Pixel Correction Level:\tStandard\n"))
		<< listed;
	const std::string water = run(tavo + "1\n2\n\n");
	EXPECT_NE(std::string::npos, water.find("--- Cooler Type ---\n1.Air\n2.Water\n")) << water;
	EXPECT_NE(std::string::npos, water.find("Changed value. Please restart camera.\n")) << water;
	const std::string kept = run(tavo + "1\n2\n\n");
	EXPECT_NE(std::string::npos, kept.find("1.Cooler Type:\tWater\n")) << kept;
	EXPECT_NE(std::string::npos, kept.find("2.Water(*)\n")) << kept;
	EXPECT_NE(std::string::npos, kept.find("Current Setting.\n")) << kept;
	/* The other camera's change stands beside it. */
	EXPECT_NE(std::string::npos, run(camera + "0\n\n").find("2.Back Panel LED:\tOFF\n"));
}

} // namespace
