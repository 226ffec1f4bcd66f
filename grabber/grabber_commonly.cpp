/*
 * Gives a serial-port grabcomm its own mutex and fixed answers for its grabbing overrides. Callers
 * hold the mutex between lock_sendrecv and unlock_sendrecv so that a chain of exchanges is not
 * mixed with another thread's. The other overrides ignore their arguments and return a constant,
 * either 0 or graberr::notsupport.
 */
#include "grabber_commonly.h"

#include "syncMutex.h"

grabber_commonly::grabber_commonly(const char *portname)
	: grabcomm(portname), m_lock(new syncMutex)
{
	m_lock->create();
}

grabber_commonly::~grabber_commonly()
{
	// Pairs with create() in the constructor and must run while the object still exists.
	m_lock->destroy();
	delete m_lock;
}

int grabber_commonly::lock_sendrecv()
{
	return m_lock->lock();
}

void grabber_commonly::unlock_sendrecv()
{
	m_lock->unlock();
}

int grabber_commonly::inquiry_grabareaunit(GRABAREAUNIT & /*value*/)
{
	// Zero tells the caller that the answer is unknown; value stays untouched.
	return 0;
}

int grabber_commonly::inquiry_grabarea(GRABAREA & /*value*/)
{
	return 0;
}

int grabber_commonly::inquiry_grablineunit(GRABLINEUNIT & /*value*/)
{
	return 0;
}

int grabber_commonly::wait_bufferready(int /*timeout*/)
{
	return 0;
}

int grabber_commonly::firetrigger(int /*value*/)
{
	return graberr::notsupport;
}

int grabber_commonly::set_interfacetrigger(int /*value*/)
{
	return graberr::notsupport;
}

int grabber_commonly::support_streamtype(streamtype /*value*/)
{
	return graberr::notsupport;
}

int grabber_commonly::set_triggerperiod(double /*value*/)
{
	return graberr::notsupport;
}

int grabber_commonly::get_triggerperiod(double & /*value*/)
{
	return graberr::notsupport;
}

int grabber_commonly::support_triggerpolarity(int /*value*/)
{
	return graberr::notsupport;
}

int grabber_commonly::set_triggerpolarity(int /*value*/)
{
	return graberr::notsupport;
}

int grabber_commonly::get_allocated_framecount()
{
	return graberr::notsupport;
}

int grabber_commonly::on_start_capture()
{
	return graberr::notsupport;
}

int grabber_commonly::on_abort_capture()
{
	return graberr::notsupport;
}
