/*
 * A bounded ring of writer requests. Producers (the capture path, the
 * application) fill a slot under the ring's mutex; the writer's thread copies
 * the oldest slot out and works on that copy, so a producer may refill the
 * slot at once. Each slot carries its own footer and metadata block buffers.
 */
#pragma once

#include <stdint.h>

#include <mutex>

struct zepixrec_readticket;

enum QUEUEACTION : int32_t { QUEUEACTION_WRITE = 1, QUEUEACTION_READ = 2, QUEUEACTION_SKIP = 3 };

enum : int32_t {
	QUEUECTRL_EMPTY = (int32_t)0x80000001,
	QUEUECTRL_FULL = (int32_t)0x80000002,
	QUEUECTRL_ENDED = (int32_t)0x80000003,
	QUEUECTRL_HIGH = 0x100, /* stored; more than four fifths are queued */
};

/* One request. */
struct RECORDINGQUEUEv100 {
	int64_t position; /* a read's file position; -1 for writes and skips */
	int32_t action; /* QUEUEACTION */
	void *data; /* a write's own data, a read's destination, else null */
	int32_t size;
	int32_t index; /* the session frame a write or skip fetches; -1 otherwise */
	uint8_t *footer;
	uint8_t *metablock;
	zepixrec_readticket *ticket; /* a read's waiting reader */
};

class QUEUECTRLv100
{
public:
	explicit QUEUECTRLv100(int capacity);
	~QUEUECTRLv100();

	QUEUECTRLv100(const QUEUECTRLv100 &) = delete;
	QUEUECTRLv100 &operator=(const QUEUECTRLv100 &) = delete;

	/* Buffers of every slot and of the current request; before any enqueue. */
	int init_metablock(int size);
	int init_appendfooter(int size);

	/* Each answers 1, QUEUECTRL_HIGH, QUEUECTRL_FULL or QUEUECTRL_ENDED. */
	int enqueue(int64_t position, void *data, int size, int action, zepixrec_readticket *ticket = nullptr);
	int enqueue_write(void *data, int size);
	int enqueue_write(int index, const void *metablock, int n);
	int enqueue_write(int index, const void *footer, int f, const void *metablock, int n);
	int enqueue_skip(int index);

	/* The oldest request, valid until the next dequeue; QUEUECTRL_EMPTY
	 * when none is queued. */
	int dequeuelock(RECORDINGQUEUEv100 *&request);
	int get_queuecount();
	bool is_queue_empty();
	/* Nothing more is accepted. */
	void set_endblock();
	int get_capacity() const { return m_capacity; }
	int get_metablocksize() const { return m_metablocksize; }
	int get_footersize() const { return m_footersize; }

private:
	struct slot {
		RECORDINGQUEUEv100 request;
		uint8_t *footer;
		uint8_t *metablock;
	};

	int count_locked() const;
	/* Fills the slot at the write position and advances; under the mutex. */
	int push(const RECORDINGQUEUEv100 &request, const void *footer, int f, const void *metablock, int n);

	int m_capacity;
	slot *m_slots;
	RECORDINGQUEUEv100 m_current;
	uint8_t *m_currentfooter;
	uint8_t *m_currentmetablock;
	int m_read;
	int m_write;
	bool m_full;
	bool m_ended;
	int m_metablocksize;
	int m_footersize;
	std::mutex m_lock;
};
