// Pool of equally sized scratch buffers, one per calling thread. A buffer a
// thread received stays its own: a thread that finds every slot owned by a
// live thread gets a new slot instead of another thread's.
#pragma once

#include <stdint.h>

class syncMutex;

class copybuffer
{
public:
	copybuffer();
	~copybuffer();

	copybuffer(const copybuffer &) = delete;
	copybuffer &operator=(const copybuffer &) = delete;

	int alloc(int mainbytes, int secondbytes, int slots);
	// The calling thread's buffers; both null when there are none to give.
	void getpointer(void **main, void **second);
	void zero_reset();
	void free();

	int slot_count() const { return m_count; }

	struct slot {
		int owner;
		void *main;
		void *second;
		uint64_t lastuse;
		int extra;  // buffers of this slot were allocated on their own
	};

private:
	slot *m_slots;
	int m_count;
	unsigned char *m_main;
	unsigned char *m_second;
	int m_mainbytes;
	int m_secondbytes;
	syncMutex *m_mutex;
};
