// Each camera of the simulated installation build/stage-sim (the fake TAVO
// camera, a K17816-20CU on USB3, a K30910-22C on a serial line) under the
// call storm of callstorm.h, without and with a close and open beside it.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "callstorm.h"
#include "sequencerounds.h"
#include "stagetree.h"
#include "zeloapi4.h"

namespace {

using zelotest::stage;

class StagedRaces : public ::testing::TestWithParam<int>
{
protected:
	static void SetUpTestSuite() { s = new stage("stagerace"); }
	static void TearDownTestSuite()
	{
		delete s;
		s = nullptr;
	}
	void SetUp() override
	{
		ASSERT_NE(nullptr, s->front) << s->failure;
		auto init = s->fn<decltype(&::zeloapi_init)>("zeloapi_init");
		ZELOAPI_INIT param;
		memset(&param, 0, sizeof(param));
		param.size = sizeof(param);
		ASSERT_EQ(1, init(&param));
		initialised = true;
		ASSERT_EQ(3, param.iDeviceCount);
	}
	void TearDown() override
	{
		if (initialised) {
			EXPECT_EQ(1, s->fn<decltype(&::zeloapi_uninit)>("zeloapi_uninit")());
		}
	}
	void storm(bool reopen)
	{
		zelotest::callstorm run(s->front, GetParam());
		run.run(reopen);
	}

	static stage *s;
	bool initialised = false;
};

stage *StagedRaces::s = nullptr;

TEST_P(StagedRaces, CaptureWritesAndFrameLocksAtOnce)
{
	storm(false);
}

TEST_P(StagedRaces, CaptureWritesFrameLocksAndReopens)
{
	storm(true);
}

// A sequence into three buffers goes round them twice and on: every wait
// answers a frame, and the frames keep coming.
TEST_P(StagedRaces, SequenceGoesRoundItsBuffers)
{
	zelotest::expect_sequence_rounds_on(s->front, GetParam());
}

std::string camera_name(const testing::TestParamInfo<int> &info)
{
	static const char *const names[] = { "TavoFake", "K17816_20CU", "K30910_22C" };
	return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Cameras, StagedRaces, ::testing::Values(0, 1, 2), camera_name);

} // namespace
