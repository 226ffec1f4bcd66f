// zeloconfig end to end on an IIDC2 camera over USB3: the real binary, run
// as a sub-process, over the front library, the shipped camera module and
// libgrabusb, which finds a simulated USB3 Vision K17816-20CU on the USB
// fixture the test holds. Behind its IIDC2 base lies the IIDC2 camera
// model; its setting words answer before it at 0xFFFF:(0xFE000000 |
// address) as value << 16 | visibility, the unlock at register 0. A change
// is seen by the next run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "configrun.h"
#include "sswregs.h"
#include "u3v_iidc2space.h"
#include "usbsim.h"

using zeloconfigtest::installation;

namespace {

constexpr uint16_t STATUS_INVALIDPARAMETER = 0x8002;
constexpr uint16_t STATUS_ACCESSDENIED = 0x8006;

// The camera's registers: the setting words in their window, the IIDC2
// model for the rest.
class settingspace : public u3v_registerspace
{
public:
	settingspace(std::unique_ptr<u3v_iidc2space> model, std::shared_ptr<sswregs> words)
		: m_model(std::move(model)), m_words(std::move(words)), m_base(m_model->camera().get_registerbase())
	{
	}
	uint16_t read(uint64_t offset, uint8_t *data, uint32_t bytes) override
	{
		if (m_words->handles(m_base + offset, bytes))
			return status(m_words->read(m_base + offset, data, bytes));
		return m_model->read(offset, data, bytes);
	}
	uint16_t write(uint64_t offset, const uint8_t *data, uint32_t bytes) override
	{
		if (m_words->handles(m_base + offset, bytes))
			return status(m_words->write(m_base + offset, data, bytes));
		return m_model->write(offset, data, bytes);
	}

private:
	static uint16_t status(int32_t r)
	{
		return r == 1 ? 0 : r == (int32_t)0x83002000u ? STATUS_ACCESSDENIED : STATUS_INVALIDPARAMETER;
	}
	std::unique_ptr<u3v_iidc2space> m_model;
	std::shared_ptr<sswregs> m_words;
	uint64_t m_base;
};

class Iidc2Usb : public ::testing::Test
{
protected:
	void SetUp() override { usbsim::instance(); }
	void TearDown() override { cam.reset(); }

	// Plugs the K17816-20CU with `words` ("address:word,...").
	void plug(const std::string &words)
	{
		std::unique_ptr<u3v_iidc2space> model(new u3v_iidc2space);
		std::string error;
		ASSERT_TRUE(model->load(IIDC2SIM_CAMERAS "/k17816-20cu.cam", &error)) << error;
		ssw = std::make_shared<sswregs>();
		ASSERT_TRUE(ssw->load(words, inst.tree.root() + "/ssw.state", true, 0x4E5A7C31u, std::string()));
		const u3vcam_config config = model->config();
		usbsim_spec spec;
		spec.product = "K17816-20CU";
		spec.serial = "000777";
		spec.layout = 2;
		cam.reset(new u3vcam(spec, config));
		cam->set_registerspace(std::unique_ptr<u3v_registerspace>(new settingspace(std::move(model), ssw)));
		cam->plug();
	}

	installation inst{ "zeloconfig-iidc2usb", GRABUSB_LIBRARY, "libgrabusb.so", "grabusb.conf" };
	std::shared_ptr<sswregs> ssw;
	std::unique_ptr<u3vcam> cam;
};

const char FINISH[] = "hit the Enter key to finish!\n";

TEST_F(Iidc2Usb, ChangeIsSeenByTheNextRun)
{
	plug("10fc:0000,10fe:ffff,10f8:0000,10fa:ffff");
	int status = -1;
	const std::string first = inst.run("2\n2\n\n", &status);
	EXPECT_EQ(0, status);
	EXPECT_NE(std::string::npos, first.find("1:\tK17816-20CU")) << first;
	EXPECT_NE(std::string::npos, first.find("2.Back Panel LED:\tON\n")) << first;
	EXPECT_NE(std::string::npos, first.find("--- Back Panel LED ---\n1.ON(*)\n2.OFF\n")) << first;
	EXPECT_NE(std::string::npos, first.find("Changed value. Please restart camera.\n" + std::string(FINISH))) << first;
	EXPECT_TRUE(ssw->is_unlocked());
	EXPECT_NE(0, ssw->words().get(0x10fc));

	const std::string again = inst.run("2\n2\n\n");
	EXPECT_NE(std::string::npos, again.find("2.Back Panel LED:\tOFF\n")) << again;
	EXPECT_NE(std::string::npos, again.find("2.OFF(*)\n")) << again;
	EXPECT_NE(std::string::npos, again.find("Current Setting.\n")) << again;
}

TEST_F(Iidc2Usb, ARefusedWriteLeavesTheWord)
{
	plug("10fc:0000,10fe:ffff,10f8:0000,10fa:ffff");
	ssw->words().set_readonly(0x10fc);
	const std::string out = inst.run("2\n2\n\n");
	EXPECT_NE(std::string::npos, out.find("Failed to set parameter!\n" + std::string(FINISH))) << out;
	EXPECT_EQ(0, ssw->words().get(0x10fc));

	inst.set_keys("");
	const std::string locked = inst.run("2\n2\n\n");
	EXPECT_NE(std::string::npos, locked.find("Failed register access\n")) << locked;
	EXPECT_EQ(0, ssw->words().get(0x10fc));
}

} // namespace
