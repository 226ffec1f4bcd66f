// Device units on their own: connecting a camera call object with an adapter
// in front of it, the adapter stepping aside at open, the folding of unknown
// parameter ids into unknown string ids, the handles that opens of units
// hand out wherever the unit array lies, and a module's adapter lists.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "unit.h"
#include "unithandle.h"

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

// The handles of a unit array anywhere in the address space: in low memory
// an open's handle carries its count in bits 48 to 62; where the address
// itself uses those bits (five-level page tables) the handle is the bare
// address. Either names its unit; addresses between, before and after the
// units name none.
TEST(UnitHandle, OpensNameTheirUnitWhereverTheArrayLies)
{
	const size_t size = 48;
	const long count = 3;
	const uintptr_t tagbits = uintptr_t(0x7FFF) << 48;
	struct {
		const char *where;
		uintptr_t base;
		bool tagged;
	} arrays[] = {
		{ "low memory", 0x00005555AB120010u, true },
		{ "bit 48 used", 0x0001000000002000u, false },
		{ "bits 48 to 55 used", 0x00FFFFFFAB120010u, false },
	};
	for (auto &a : arrays) {
		SCOPED_TRACE(a.where);
		for (long i = 0; i < count; i++) {
			const uintptr_t unit = a.base + i * size;
			EXPECT_EQ(unithandle::of_open(unit, 0), 0u) << "no open, no handle";
			const uint32_t first = unithandle::next_open(0);
			const uint32_t second = unithandle::next_open(first);
			const uintptr_t h1 = unithandle::of_open(unit, first);
			const uintptr_t h2 = unithandle::of_open(unit, second);
			EXPECT_EQ(unithandle::unit_index(h1, a.base, size, count), i);
			EXPECT_EQ(unithandle::unit_index(h2, a.base, size, count), i);
			if (a.tagged) {
				EXPECT_EQ(h1 & ~tagbits, unit);
				EXPECT_NE(h1, h2) << "each open its own handle";
				EXPECT_NE(h1, unit);
			} else {
				EXPECT_EQ(h1, unit);
				EXPECT_EQ(h2, unit);
			}
			EXPECT_EQ(unithandle::unit_index(unit + size / 2, a.base, size, count), -1);
		}
		EXPECT_EQ(unithandle::unit_index(a.base - size, a.base, size, count), -1);
		EXPECT_EQ(unithandle::unit_index(a.base + count * size, a.base, size, count), -1);
		EXPECT_EQ(unithandle::unit_index(a.base | (uintptr_t(1) << 63), a.base, size, count), -1);
	}
}

// The open count goes round without ever giving a handle without a tag.
TEST(UnitHandle, OpenCountSkipsTheEmptyTag)
{
	const uintptr_t unit = 0x00005555AB120010u;
	uint32_t opens = 0x7FFE;
	opens = unithandle::next_open(opens);
	EXPECT_EQ(opens, 0x7FFFu);
	opens = unithandle::next_open(opens);
	EXPECT_EQ(opens, 0x8001u);
	EXPECT_NE(unithandle::of_open(unit, opens), unit);
	EXPECT_NE(unithandle::next_open(0xFFFFFFFFu), 0u);
}

// A module's adapter lists as the manager walks them: each name and its
// option by index (the first below index 1), the closing empty text after
// the last name, null past it; a module that names no adapter has no list.
TEST(AdapterList, EndsWithTheClosingEmptyTextThenNull)
{
	struct module final : zelodll
	{
		int getdevicecount() override { return 0; }
		ZELOERR uninit(void *, const char *) override { return 1; }
		ZELOERR on_init(int) override { return 1; }
		ZELOERR on_postinit() override { return 1; }
		int count_of_callobj() override { return 0; }
		callobj *get_callobj_index(int) override { return nullptr; }
	};
	auto text = [](const char *s) { return s != nullptr ? std::string("\"") + s + "\"" : std::string("null"); };
	module two;
	two.m_adapternames = { "a", "b" };
	two.m_adapteroptions = { "", "fast" };
	module none;
	const struct {
		const module &m;
		int i;
		const char *name, *option;
	} cases[] = {
		{ two, -1, "a", "" },
		{ two, 0, "a", "" },
		{ two, 1, "b", "fast" },
		{ two, 2, "", "" },
		{ two, 3, nullptr, nullptr },
		{ two, 1000, nullptr, nullptr },
		{ none, 0, nullptr, nullptr },
		{ none, 1, nullptr, nullptr },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.m.m_adapternames.size()) + " names, entry " + std::to_string(c.i));
		EXPECT_EQ(text(c.m.get_support_adapter(c.i)), text(c.name));
		EXPECT_EQ(text(c.m.get_support_adapter_option(c.i)), text(c.option));
	}
	EXPECT_EQ(two.is_adapter_user_of("b"), 1);
	EXPECT_EQ(two.is_adapter_user_of("c"), 0);
	EXPECT_EQ(none.is_adapter_user_of("a"), 0);
}
