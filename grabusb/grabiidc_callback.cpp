// Forwarding of the capture threads' frame events.
#include "grabiidc_callback.h"

#include "grabiidc2.h"

// Keeps a plain pointer and does not own it: the grabber must outlive this object and any capture
// thread still calling it.
grabiidc_callback::grabiidc_callback(grabimpl *owner)
	: m_owner(owner)
{
}

grabiidc_callback::~grabiidc_callback()
{
}

int grabiidc_callback::on_buffer_ready(int index)
{
	return m_owner->on_buffer_ready(index);
}

int grabiidc_callback::on_lost_frame()
{
	return m_owner->on_interrupt_lostframe();
}

int grabiidc_callback::on_vvalid_begin(unsigned value)
{
	// The event carries an unsigned value while the grabber's operation takes an int, hence the
	// cast.
	return m_owner->on_vvalid_begin((int)value);
}

int grabiidc_callback::on_vvalid_end()
{
	return m_owner->on_vvalid_end();
}

int grabiidc_callback::on_exposure_abort()
{
	return m_owner->on_interrupt_exposureabort();
}

int grabiidc_callback::on_databuffer_ready(int index)
{
	return m_owner->on_databuffer_ready(index);
}

int grabiidc_callback::on_refreshing()
{
	return m_owner->on_refreshing();
}

int grabiidc_callback::on_resumed(unsigned value)
{
	return m_owner->on_resumed((int)value);
}

int grabiidc_callback::on_disconnected()
{
	return m_owner->on_disconnected();
}

// Both pointers refer to the same grabber. m_grabber keeps the derived type, so the overrides
// below name the operations through grabiidc2.
grabiidc2_callback::grabiidc2_callback(grabiidc2 *owner)
	: grabiidc_callback(owner), m_grabber(owner)
{
}

// Six events are overridden in this class; refreshing, resumed and disconnected are inherited and
// still go through m_owner.
int grabiidc2_callback::on_buffer_ready(int index)
{
	return m_grabber->on_buffer_ready(index);
}

int grabiidc2_callback::on_lost_frame()
{
	return m_grabber->on_interrupt_lostframe();
}

int grabiidc2_callback::on_vvalid_begin(unsigned value)
{
	return m_grabber->on_vvalid_begin((int)value);
}

int grabiidc2_callback::on_vvalid_end()
{
	return m_grabber->on_vvalid_end();
}

int grabiidc2_callback::on_exposure_abort()
{
	return m_grabber->on_interrupt_exposureabort();
}

int grabiidc2_callback::on_databuffer_ready(int index)
{
	return m_grabber->on_databuffer_ready(index);
}
