/*
 * Recording camera module: exports zeloproc, records every message it gets
 * (module level, device and proxy) and answers as the test configured it.
 * Its proxy object has dispatch(ZELOMSG*) as its first virtual operation,
 * as the front library calls it.
 */
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "frontmods.h"
#include "portablelnx.h"
#include "zelomsg.h"

namespace {

class recproxy
{
public:
	virtual ZELOERR dispatch(ZELOMSG *msg);
	virtual ~recproxy() = default;
};

struct device {
	int index;
	void *handle;
};

struct state {
	std::mutex mutex;
	std::vector<frontrec_msg> msgs;
	std::map<int32_t, int32_t> answers;
	std::map<std::pair<int, int32_t>, std::string> strings;
	std::map<int32_t, double> values;
	int devices = 2;
};

state &st()
{
	static state s;
	return s;
}

/* A device message the test holds in the module until it lets it go. */
struct hold {
	std::mutex mutex;
	std::condition_variable changed;
	/* Read without the lock first: a benchmark's calls take no lock here. */
	std::atomic<int32_t> id{ 0 };
	/* Messages of that id still to be held, those that wait now and all the test asked for. */
	int wanted = 0;
	int held = 0;
	int expected = 0;
	bool released = false;
};

hold &holder()
{
	static hold h;
	return h;
}

/* Holds the message while the test asks for it; the release is bounded
 * only as a safety net against a test that never gives it. */
void hold_if_asked(const ZELOMSG *msg)
{
	hold &h = holder();
	if (h.id.load() == 0)
		return;
	std::unique_lock<std::mutex> lock(h.mutex);
	if (msg->id != h.id.load())
		return;
	if (--h.wanted <= 0)
		h.id = 0;
	h.held++;
	h.changed.notify_all();
	h.changed.wait_for(lock, std::chrono::seconds(120), [&] { return h.released; });
}

device g_devices[16];
recproxy g_proxy;
/* Off while a benchmark times the front: the journal would be most of the cost. */
std::atomic<bool> g_recording{ true };

void record(void *handle, const ZELOMSG *msg, int proxy)
{
	if (!g_recording.load(std::memory_order_relaxed))
		return;
	frontrec_msg r;
	memset(&r, 0, sizeof(r));
	r.handle = handle;
	r.id = msg->id;
	r.param = msg->param;
	r.data = msg->data;
	r.bytes = msg->bytes;
	r.extra = msg->extra;
	r.proxy = proxy;
	if (msg->data && msg->bytes > 0) {
		r.contentbytes = msg->bytes < (int32_t)sizeof(r.content) ? msg->bytes : (int32_t)sizeof(r.content);
		memcpy(r.content, msg->data, r.contentbytes);
	} else if (!handle && msg->data && (msg->id == 0x2005 || msg->id == 0x2006)) {
		/* The option block travels without a byte count; its registry path follows it, as the module reads it now. */
		_ZELOAPI_INITOPTION block;
		memcpy(&block, msg->data, sizeof(block));
		memcpy(r.content, &block, sizeof(block));
		r.contentbytes = sizeof(block);
		if (block.regpath) {
			char *path = reinterpret_cast<char *>(r.content) + sizeof(block);
			strncpy(path, block.regpath, sizeof(r.content) - sizeof(block) - 1);
			r.contentbytes += static_cast<int32_t>(strlen(path)) + 1;
		}
	} else if (!handle && msg->data && (msg->id == 0x2000 || msg->id == 0x2004)) {
		/* The argument text, as far as it fits. */
		strncpy(reinterpret_cast<char *>(r.content), static_cast<const char *>(msg->data), sizeof(r.content) - 1);
		r.contentbytes = static_cast<int32_t>(strlen(reinterpret_cast<char *>(r.content)));
	}
	std::lock_guard<std::mutex> lock(st().mutex);
	/* Keep the journal bounded for tests that call many times. */
	if (st().msgs.size() < 100000)
		st().msgs.push_back(r);
}

int answer_for(int32_t id, int32_t def)
{
	std::lock_guard<std::mutex> lock(st().mutex);
	auto it = st().answers.find(id);
	return it == st().answers.end() ? def : it->second;
}

int device_index(void *handle)
{
	for (int i = 0; i < 16; i++)
		if (handle == &g_devices[i])
			return i;
	return -1;
}

ZELOERR copy_text(const std::string &text, void *buffer, int32_t bytes)
{
	if (!buffer || bytes < 1)
		return ZELOERR_INVALIDPARAM;
	size_t n = text.size() < static_cast<size_t>(bytes - 1) ? text.size() : bytes - 1;
	memcpy(buffer, text.data(), n);
	static_cast<char *>(buffer)[n] = '\0';
	return 1;
}

ZELOERR device_message(int dev, ZELOMSG *msg)
{
	int32_t forced = answer_for(msg->id, 1);
	if (forced != 1)
		return forced;
	switch (msg->id) {
	case 0x2041:
	case 0x1314: {
		if (msg->param >= 0x04000000 && msg->param < 0x05000000) {
			std::lock_guard<std::mutex> lock(st().mutex);
			auto it = st().strings.find({ dev, msg->param });
			if (it == st().strings.end())
				return ZELOERR_UNKNOWNPARAMID;
			return copy_text(it->second, msg->data, msg->bytes);
		}
		if (msg->data && msg->bytes >= 8) {
			std::lock_guard<std::mutex> lock(st().mutex);
			auto it = st().values.find(msg->param);
			double v = it == st().values.end() ? 0.0 : it->second;
			memcpy(msg->data, &v, 8);
		}
		return 1;
	}
	case 0x2421:
		if (msg->data && msg->bytes >= 8) {
			double v = 0.25;
			memcpy(msg->data, &v, 8);
		}
		return 1;
	case 0x2040: {
		if (!msg->data || msg->bytes < static_cast<int32_t>(sizeof(ZELOPROP_ATTR)))
			return ZELOERR_INVALIDPARAM;
		ZELOPROP_ATTR *attr = static_cast<ZELOPROP_ATTR *>(msg->data);
		attr->valuemin = 0.001;
		attr->valuedefault = 0.01;
		return 1;
	}
	case 0x130B:
		if (msg->data)
			*static_cast<int32_t *>(msg->data) = 16;
		return 1;
	case 0x132C:
		/* The drain loop of the open-time snap ends on the first short wait. */
		return msg->param == 10 ? ZELOERR_TIMEOUT : 1;
	case 0x2426:
	case 0x2046:
		return 5;
	default:
		return 1;
	}
}

ZELOERR module_message(ZELOMSG *msg)
{
	switch (msg->id) {
	case 0x2004:
	case 0x2006:
	case 0x2000:
	case 0x2005:
	case 0x2001:
		return answer_for(msg->id, 1);
	case 0x2041:
		if (msg->param == 0xF0010 && msg->data) {
			int32_t n;
			{
				std::lock_guard<std::mutex> lock(st().mutex);
				n = st().devices;
			}
			*static_cast<int32_t *>(msg->data) = n;
			return 1;
		}
		return ZELOERR_UNKNOWNPARAMID;
	case 0x2403:
		if (!msg->data)
			return ZELOERR_INVALIDPARAM;
		{
			void *p = &g_proxy;
			memcpy(msg->data, &p, sizeof(p));
		}
		return answer_for(msg->id, 1);
	case 0x2002:
		if (!msg->data || msg->bytes < 8 || msg->param < 0 || msg->param >= 16)
			return ZELOERR_INVALIDPARAM;
		{
			void *p = &g_devices[msg->param];
			memcpy(msg->data, &p, sizeof(p));
		}
		return answer_for(msg->id, 1);
	case 0x1311:
		copy_text("recording module failure", msg->data, msg->bytes);
		return answer_for(msg->id, ZELOERR_NOTREADY);
	default:
		return answer_for(msg->id, ZELOERR_UNKNOWNMSGID);
	}
}

ZELOERR recproxy::dispatch(ZELOMSG *msg)
{
	record(this, msg, 1);
	return answer_for(msg->id, 1);
}

} /* namespace */

extern "C" {

ZELO_EXPORT ZELOERR zeloproc(void *handle, ZELOMSG *msg)
{
	if (!msg)
		return ZELOMSG_PROTOCOL_VERSION;
	record(handle, msg, 0);
	if (!handle)
		return module_message(msg);
	int dev = device_index(handle);
	if (dev < 0)
		return ZELOERR_INVALIDHANDLE;
	hold_if_asked(msg);
	return device_message(dev, msg);
}

ZELO_EXPORT void frontrec_hold_count(int32_t id, int count)
{
	hold &h = holder();
	std::lock_guard<std::mutex> lock(h.mutex);
	h.wanted = count;
	h.expected = count;
	h.held = 0;
	h.released = false;
	h.id = count > 0 ? id : 0;
}

ZELO_EXPORT void frontrec_hold(int32_t id)
{
	frontrec_hold_count(id, 1);
}

ZELO_EXPORT int frontrec_wait_held(int timeout_ms)
{
	hold &h = holder();
	std::unique_lock<std::mutex> lock(h.mutex);
	auto all = [&] { return h.held >= h.expected; };
	return h.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), all) ? 1 : 0;
}

ZELO_EXPORT void frontrec_release()
{
	hold &h = holder();
	std::lock_guard<std::mutex> lock(h.mutex);
	h.id = 0;
	h.released = true;
	h.changed.notify_all();
}

ZELO_EXPORT void frontrec_reset()
{
	std::lock_guard<std::mutex> lock(st().mutex);
	st().msgs.clear();
	st().answers.clear();
	st().strings.clear();
	st().values.clear();
	st().devices = 2;
}

ZELO_EXPORT void frontrec_clearlog()
{
	std::lock_guard<std::mutex> lock(st().mutex);
	st().msgs.clear();
}

ZELO_EXPORT void frontrec_set_recording(int on)
{
	g_recording.store(on != 0, std::memory_order_relaxed);
}

ZELO_EXPORT int frontrec_count()
{
	std::lock_guard<std::mutex> lock(st().mutex);
	return static_cast<int>(st().msgs.size());
}

ZELO_EXPORT int frontrec_get(int index, frontrec_msg *out)
{
	std::lock_guard<std::mutex> lock(st().mutex);
	if (index < 0 || static_cast<size_t>(index) >= st().msgs.size())
		return 0;
	*out = st().msgs[index];
	return 1;
}

ZELO_EXPORT void frontrec_set_answer(int32_t id, int32_t answer)
{
	std::lock_guard<std::mutex> lock(st().mutex);
	st().answers[id] = answer;
}

ZELO_EXPORT void frontrec_set_devices(int count)
{
	std::lock_guard<std::mutex> lock(st().mutex);
	st().devices = count;
}

ZELO_EXPORT void frontrec_set_string(int device, int32_t strid, const char *text)
{
	std::lock_guard<std::mutex> lock(st().mutex);
	st().strings[{ device, strid }] = text;
}

ZELO_EXPORT void frontrec_set_value(int32_t prop, double value)
{
	std::lock_guard<std::mutex> lock(st().mutex);
	st().values[prop] = value;
}

ZELO_EXPORT void *frontrec_device(int device)
{
	return device >= 0 && device < 16 ? static_cast<void *>(&g_devices[device]) : nullptr;
}

ZELO_EXPORT void *frontrec_proxy(int)
{
	return &g_proxy;
}

} /* extern "C" */
