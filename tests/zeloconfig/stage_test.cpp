// zeloconfig out of the box: a copy of the simulated installation
// build/stage-sim/ as it is staged, its bin/zeloconfig run with no
// arguments. It lists each staged camera, and a setting changed on each
// camera of the configurator's classes is seen by the next run.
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

TEST_F(StagedConfigurator, ListsItsCamerasAndKeepsAChange)
{
	const std::string first = run("0\n\n");
	EXPECT_NE(std::string::npos, first.find("\t" "K17816-20CU (S/N 000777)\n")) << first;

	const std::string changed = run("2\n2\n\n");
	EXPECT_NE(std::string::npos, changed.find("2.Back Panel LED:\tON\n")) << changed;
	EXPECT_NE(std::string::npos, changed.find("Changed value. Please restart camera.\n")) << changed;
	const std::string again = run("0\n\n");
	EXPECT_NE(std::string::npos, again.find("2.Back Panel LED:\tOFF\n")) << again;
}

} // namespace
