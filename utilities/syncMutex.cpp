// Plain POSIX mutex behind an explicit create/destroy life cycle.
#include "syncMutex.h"

#include <pthread.h>

// Wraps a POSIX mutex that exists only between create and destroy; lock and try_lock answer 0
// outside that span, and each success raises a per-thread count that unlock lowers.
struct syncMutex::holder
{
	pthread_mutex_t mutex;
};

namespace {

// Spans all syncMutex objects: a thread that holds two different ones has 2 here.
thread_local int held = 0;

} // namespace

int syncMutex::locks_held()
{
	return held;
}

syncMutex::syncMutex()
	: m_holder(nullptr)
{
}

syncMutex::~syncMutex()
{
	destroy();
}

int syncMutex::create()
{
	// A second create fails and leaves the existing mutex, which a thread may hold, untouched.
	if (m_holder)
		return 0;
	holder *h = new holder;
	if (pthread_mutex_init(&h->mutex, nullptr) != 0) {
		delete h;
		return 0;
	}
	m_holder = h;
	return 1;
}

void syncMutex::destroy()
{
	if (!m_holder)
		return;
	pthread_mutex_destroy(&m_holder->mutex);
	delete m_holder;
	m_holder = nullptr;
}

int syncMutex::is_valid() const
{
	return m_holder ? 1 : 0;
}

int syncMutex::lock()
{
	if (!m_holder)
		return 0;
	if (pthread_mutex_lock(&m_holder->mutex) != 0)
		return 0;
	held++;
	return 1;
}

int syncMutex::try_lock()
{
	if (!m_holder)
		return 0;
	if (pthread_mutex_trylock(&m_holder->mutex) != 0)
		return 0;
	held++;
	return 1;
}

void syncMutex::unlock()
{
	if (!m_holder)
		return;
	if (pthread_mutex_unlock(&m_holder->mutex) == 0 && held > 0)
		held--;
}
