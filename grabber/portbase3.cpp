/*
 * Supplies the default behaviour shared by ports. Set-up and open arm m_pendingdelay from
 * m_onetimedelay, and the base wait_recv sleeps it once and clears it, so later waits return at
 * once until the port is armed again.
 */
#include "portbase3.h"

#include "qMisc.h"

portbase3::portbase3()
	: m_opened(0), m_timeout(1000), m_timeouttick(0), m_onetimedelay(0), m_pendingdelay(0)
{
}

portbase3::~portbase3()
{
}

int portbase3::setupA(const char * /*mode*/)
{
	m_pendingdelay = m_onetimedelay;
	return 1;
}

int portbase3::setupW(const wchar_t * /*mode*/)
{
	m_pendingdelay = m_onetimedelay;
	return 1;
}

int portbase3::open()
{
	m_opened = 1;
	m_pendingdelay = m_onetimedelay;
	return 1;
}

int portbase3::close_base()
{
	m_opened = 0;
	return 1;
}

int portbase3::wait_recv()
{
	if (m_pendingdelay > 0) {
		qMisc::sleep(m_pendingdelay);
		m_pendingdelay = 0;
	}
	return 1;
}

int portbase3::is_opened()
{
	return m_opened;
}

int portbase3::set_timeout(int ms)
{
	int previous = m_timeout;
	m_timeout = ms;
	m_timeouttick = qMisc::tickcount64();
	return previous;
}

int portbase3::get_timeout()
{
	return m_timeout;
}

int portbase3::set_onetime_waitrecv(int ms)
{
	int previous = m_onetimedelay;
	m_onetimedelay = ms;
	// A delay still pending takes the new length; one already slept stays at 0 until the next open
	// or set-up.
	if (m_pendingdelay > 0)
		m_pendingdelay = ms;
	return previous;
}

void portbase3::enable_sharing(unsigned /*index*/)
{
}
