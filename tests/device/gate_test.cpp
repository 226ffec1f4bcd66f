// The module's routing of device messages through each device's gate, over
// two paired devices on stub views: every open and close of both interfaces
// shuts the gate itself, so none passes it (it would wait for itself), and
// each wakes the old wait that is inside a device its pair opened before it
// waits for the calls inside; waits work again afterwards.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "boundedcall.h"
#include "module_zelo.h"
#include "stubview.h"
#include "zeloview.h"
#include "zelowait.h"

namespace {

const int32_t ABORT = (int32_t)0x80000102;
const int32_t TIMEOUT = (int32_t)0x80000106;

// The module object over devices the test owns: the routing of the module
// entry, with no discovery behind it.
class routingmodule : public module_zelo
{
public:
	routingmodule(zelobase **devices, int count)
	{
		m_devices = devices;
		m_devicecount = count;
	}
	~routingmodule() override
	{
		m_devices = nullptr;
		m_devicecount = 0;
	}
	int32_t _preinitialize(const char *, _ZELOAPI_INITOPTION *) override { return 1; }
	int32_t _initialize(const char *, _ZELOAPI_INITOPTION *) override { return 1; }
	int32_t setproperty(int, void *, int, int) override { return (int32_t)0x80000803; }
	int32_t getproperty(int, void *, int, int) override { return (int32_t)0x80000803; }
	zelobase *get_implobj_index(int, int32_t &) override { return nullptr; }
	zelobase *get_implobj_name(const char *, int32_t &) override { return nullptr; }
	zelobase *get_zelobase(void *handle) override
	{
		for (int i = 0; i < m_devicecount; i++)
			if (m_devices[i] == handle)
				return m_devices[i];
		return nullptr;
	}
	void *get_hzeloproxy() override { return nullptr; }

	int32_t send(zelobase *device, int id, int param = 0, void *data = nullptr, int bytes = 0)
	{
		ZELOMSG m = { id, param, data, bytes, 0 };
		return zeloproc((HZELO)device, &m);
	}
};

// Two devices, each the other's pair, behind the routing module.
struct pair {
	stubview *va = new stubview, *vb = new stubview;
	std::unique_ptr<zeloview> a{ new zeloview(va) }, b{ new zeloview(vb) };
	zelobase *devices[2] = { a.get(), b.get() };
	routingmodule module{ devices, 2 };

	pair()
	{
		a->set_relation(b.get());
		b->set_relation(a.get());
	}
	// B's old wait for a frame through the module, `timeout` ms (-1: none).
	int32_t wait_b(int timeout)
	{
		uint32_t events = ZELOWAIT_CAPEVENT_FRAMEREADY;
		return module.send(b.get(), 0x132C, timeout == -1 ? zelowait::TIMEOUT_INFINITE : timeout, &events, 4);
	}
};

struct message {
	const char *what;
	int32_t id;
	bool open;
	bool toclosed; // the not-open gate lets it reach a closed device
};

const message kMessages[] = {
	{ "zelo_open", 0x131C, true, true },	 { "unit open", 0x2080, true, true },
	{ "zelodev_open", 0x2413, true, false }, { "zelo_close", 0x1304, false, true },
	{ "unit close", 0x2081, false, true },	 { "zelodev_close", 0x2414, false, false },
};

} // namespace

// Each message on a closed device and on an open one returns: an open opens
// the closed device (when the not-open gate lets it reach the device) and
// refuses the open one, a close closes either.
TEST(DeviceGate, OpensAndClosesReturnWhateverTheDeviceState)
{
	for (const message &m : kMessages) {
		SCOPED_TRACE(m.what);
		stubview *view = new stubview;
		zeloview device(view);
		zelobase *devices[1] = { &device };
		routingmodule module(devices, 1);
		HZELO slot = nullptr;
		void *data = m.id == 0x131C ? &slot : nullptr;
		const int bytes = data != nullptr ? (int)sizeof(slot) : 0;
		const int32_t closed = m.toclosed ? 1 : (int32_t)0x80000807;
		EXPECT_EQ(closed, zelotest::bounded_call(std::string(m.what) + " on the closed device",
							 [&] { return module.send(&device, m.id, 0, data, bytes); }));
		EXPECT_EQ(m.open && closed == 1, device.is_opened(1));
		if (m.id == 0x131C) {
			EXPECT_EQ((HZELO)&device, slot);
		}
		if (!device.is_opened(1)) {
			ASSERT_EQ(1, module.send(&device, 0x2080));
		}
		const int32_t open = m.open ? (int32_t)0x82001001 : 1;
		EXPECT_EQ(open, zelotest::bounded_call(std::string(m.what) + " on the open device",
						       [&] { return module.send(&device, m.id, 0, data, bytes); }));
		EXPECT_EQ(m.open, device.is_opened(1));
	}
}

// B is open on A's behalf, and an old wait of the application waits inside
// B without a time-out. B's open or close by the application wakes it with
// "abort" and returns; the next wait waits again.
TEST(DeviceGate, OpenAndCloseWakeTheOldWaitInsideAndWaitsResume)
{
	for (const message &m : kMessages) {
		SCOPED_TRACE(m.what);
		pair p;
		ASSERT_EQ(1, p.module.send(p.a.get(), 0x2080));
		ASSERT_TRUE(p.b->is_opened(0));
		ASSERT_FALSE(p.b->is_opened(1));
		int32_t waited = 0;
		std::atomic<bool> left{ false };
		std::thread waiter([&] {
			waited = p.wait_b(-1);
			left = true;
		});
		// The wait is inside B's gate; whether it has reached the wait hub
		// yet or not, it ends in "abort" once the message shuts the gate.
		while (p.b->callgate().inside() == 0 && !left)
			std::this_thread::yield();
		ASSERT_FALSE(left) << std::hex << waited;
		HZELO slot = nullptr;
		void *data = m.id == 0x131C ? &slot : nullptr;
		const int bytes = data != nullptr ? (int)sizeof(slot) : 0;
		const int32_t answer = zelotest::bounded_call(m.what, [&] { return p.module.send(p.b.get(), m.id, 0, data, bytes); });
		waiter.join();
		EXPECT_EQ(1, answer);
		EXPECT_EQ(ABORT, waited);
		// B stays open: taken over by the application, or kept for its pair.
		EXPECT_TRUE(p.b->is_opened(0));
		EXPECT_EQ(TIMEOUT, p.wait_b(0));
		// Both closed before they go: each holds the other.
		p.module.send(p.a.get(), 0x2414);
		p.module.send(p.b.get(), 0x2414);
		EXPECT_FALSE(p.a->is_opened(0));
		EXPECT_FALSE(p.b->is_opened(0));
	}
}
