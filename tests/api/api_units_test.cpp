// Device units on their own: connecting a camera call object with an adapter
// in front of it, the adapter stepping aside at open, and the folding of
// unknown parameter ids into unknown string ids.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "unit.h"

namespace {

class fakeobj final : public callobj
{
public:
	struct seen {
		int32_t id;
		int32_t param;
		void *data;
		callobj *camera; // what data pointed to for the camera message
	};

	ZELOERR callproc(ZELOMSG *msg) override
	{
		seen s { msg->id, msg->param, msg->data, nullptr };
		if (msg->param == 0xF4010 && msg->data)
			memcpy(&s.camera, msg->data, sizeof(s.camera));
		log.push_back(s);
		if (msg->id == 0x2042 && msg->param == 0xF4010)
			return linkanswer;
		return answer;
	}
	const char *getModuleName() const override { return "fake"; }

	std::vector<seen> log;
	ZELOERR answer = 1;
	ZELOERR linkanswer = 1;
};

TEST(Unit, WithoutAdapterTheCameraIsActiveAndNothingIsSent)
{
	fakeobj camera;
	zelounit u;
	u.m_camera = &camera;
	EXPECT_EQ(u.connect(), 1);
	EXPECT_EQ(u.m_active, &camera);
	EXPECT_TRUE(camera.log.empty());
	EXPECT_EQ(u.disconnect(), 1);
	EXPECT_TRUE(camera.log.empty());
	EXPECT_EQ(u.m_camera, nullptr);
}

TEST(Unit, AdapterLearnsItsCameraAndForgetsIt)
{
	fakeobj camera, adapter;
	zelounit u;
	u.m_camera = &camera;
	u.m_adapter = &adapter;
	EXPECT_EQ(u.connect(), 1);
	EXPECT_EQ(u.m_active, &adapter);
	ASSERT_EQ(adapter.log.size(), 1u);
	EXPECT_EQ(adapter.log[0].id, 0x2042);
	EXPECT_EQ(adapter.log[0].param, 0xF4010);
	EXPECT_EQ(adapter.log[0].camera, &camera);

	EXPECT_EQ(u.disconnect(), 1);
	ASSERT_EQ(adapter.log.size(), 2u);
	EXPECT_EQ(adapter.log[1].param, 0xF4010);
	EXPECT_EQ(adapter.log[1].camera, nullptr);
	EXPECT_EQ(u.m_adapter, nullptr);
	EXPECT_TRUE(camera.log.empty());
}

TEST(Unit, AdapterRefusingItsCameraLeavesTheUnitUnreachable)
{
	fakeobj camera, adapter;
	adapter.linkanswer = (int32_t)0x80000F01;
	zelounit u;
	u.m_camera = &camera;
	u.m_adapter = &adapter;
	EXPECT_EQ(u.connect(), (int32_t)0x80000F01);
	EXPECT_EQ(u.m_active, nullptr);
	EXPECT_EQ(u.open(nullptr), (int32_t)0x80000F01);
}

TEST(Unit, AdapterSteppingAsideHandsTheDeviceToTheCamera)
{
	fakeobj camera, adapter;
	zelounit u;
	u.m_camera = &camera;
	u.m_adapter = &adapter;
	ASSERT_EQ(u.connect(), 1);
	adapter.answer = (int32_t)0x80000F05;
	EXPECT_EQ(u.open(nullptr), 1);
	EXPECT_EQ(u.m_active, &camera);
	EXPECT_TRUE(camera.log.empty());
}

TEST(Unit, ModelInformationFoldsUnknownParameterIntoUnknownString)
{
	fakeobj camera;
	zelounit u;
	u.m_camera = &camera;
	ASSERT_EQ(u.connect(), 1);
	char text[16];
	struct {
		ZELOERR module;
		ZELOERR unit;
	} cases[] = { { (int32_t)0x80000803, (int32_t)0x80000802 }, { (int32_t)0x80000808, (int32_t)0x80000808 }, { 1, 1 } };
	for (auto &tc : cases) {
		camera.answer = tc.module;
		EXPECT_EQ(u.getmodelinfo(0x4000104, text, sizeof(text)), tc.unit);
		EXPECT_EQ(camera.log.back().id, 0x2041);
		EXPECT_EQ(camera.log.back().param, 0x4000104);
	}
}

} // namespace
