// The module's last error per calling thread: a failure is kept for the
// thread that met it, so that the last-error text message reports it to the
// same thread.
#pragma once

#include <stdint.h>

#include <mutex>

class zelothreaderr
{
public:
	zelothreaderr();
	~zelothreaderr();

	zelothreaderr(const zelothreaderr &) = delete;
	zelothreaderr &operator=(const zelothreaderr &) = delete;

	// Keeps a negative code for the calling thread (0); a code that is not
	// negative is not kept (1).
	int setlasterror(int32_t code);
	// The calling thread's code, 0 when it never failed.
	int32_t getlasterror();

	int capacity();
	int count();

private:
	struct record {
		uintptr_t thread;
		int32_t code;
	};

	// The calling thread's record, or null; with the lock held.
	record *current_thread_error();
	// Appends a record for the calling thread (growing by 128); null when
	// memory ran out. With the lock held.
	record *new_thread_error();

	std::mutex m_lock;
	record *m_records;
	int32_t m_capacity;
	int32_t m_count;
};
