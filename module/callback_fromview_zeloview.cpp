/* The device's answers to its view's reports and requests. */
#include "callback_fromview_zeloview.h"

#include "framebuffer.h"
#include "qThreadInternalEmulation.h"
#include "viewbase.h"
#include "zeloview.h"
#include "zelowait.h"

// Passes a view's calls on to the device that owns it. Requests for image buffers branch on
// is_attached: the application's attached frame is handed out as it is, while a target from the
// frame set is locked and must later be released. Data targets come from a separate data set, and
// the wait notifications go to the device's wait hub. Nothing is stored here beyond the two
// pointers.
callback_fromview_zeloview::callback_fromview_zeloview(zeloview *device, viewbase *view)
	: m_device(device), m_view(view)
{
}

void callback_fromview_zeloview::do_callback(int code)
{
	m_device->on_callback_fromview(m_view, code);
}

void callback_fromview_zeloview::do_callback_fromview(viewbase *view, int code)
{
	m_device->on_callback_fromview(view, code);
}

static void *attached_frame(zeloview *device, int index)
{
	return device->get_attachedframe(index);
}

void *callback_fromview_zeloview::get_transfertarget_single(int index)
{
	if (m_device->is_attached())
		return attached_frame(m_device, index);
	return m_device->get_frameset()->lock_transfertarget_single();
}

void callback_fromview_zeloview::release_transfertarget_single(void *target)
{
	// The attached state is tested afresh, not remembered from the get call, so it must not change
	// between getting a target and releasing it.
	if (!m_device->is_attached())
		m_device->get_frameset()->unlock_transfertarget_single(target);
}

void *callback_fromview_zeloview::get_transfertarget(void *sender, int index, void **side)
{
	if (m_device->is_attached())
		return attached_frame(m_device, index);
	return m_device->get_frameset()->lock_transfertarget(sender, index, side);
}

int callback_fromview_zeloview::release_transfertarget(void *sender, void *target)
{
	// An attached frame was never locked in the frame set, so there is nothing to unlock and 0 is
	// returned.
	if (m_device->is_attached())
		return 0;
	return m_device->get_frameset()->unlock_transfertarget(sender, target);
}

void callback_fromview_zeloview::attach_transfertarget(void *target, int index)
{
	if (m_device->is_attached())
		return;
	int frames = m_device->get_allocframecount();
	// Also keeps the modulo below from dividing by zero when no frames are allocated.
	if (frames <= 0)
		return;
	// The remainder of a negative number is negative in C++, hence the second step. With 4 frames,
	// index -1 becomes 3 and index 5 becomes 1.
	m_device->get_frameset()->attach_transfertarget(target, ((index % frames) + frames) % frames);
}

void *callback_fromview_zeloview::get_completed_transfertarget(int &index)
{
	return m_device->get_frameset()->get_completed_transfertarget(index);
}

void *callback_fromview_zeloview::get_datatransfertarget(int index)
{
	// A negative index asks for a single target that belongs to no particular data frame.
	if (index < 0)
		return m_device->get_dataset()->lock_transfertarget_single();
	return m_device->get_dataset()->lock(index);
}

void callback_fromview_zeloview::release_datatransfertarget(void *target)
{
	m_device->get_dataset()->unlock_transfertarget_single(target);
}

void callback_fromview_zeloview::attach_datatransfertarget(void *target, int index)
{
	int count = m_device->get_dataframecount();
	if (count <= 0)
		return;
	m_device->get_dataset()->attach_transfertarget(target, ((index % count) + count) % count);
}

// This pair takes no mutex, so a caller gets no exclusion from it.
void callback_fromview_zeloview::lockmutex_transfertarget()
{
}

void callback_fromview_zeloview::unlockmutex_transfertarget()
{
}

void callback_fromview_zeloview::make_zelostatus_unreadable()
{
	m_device->make_zelostatus_unreadable();
}

int callback_fromview_zeloview::get_allocframecount()
{
	return m_device->get_allocframecount();
}

int callback_fromview_zeloview::get_targetbuffer(int newest, int index, void **frame)
{
	return m_device->get_targetbuffer(newest, index, frame);
}

int callback_fromview_zeloview::get_targetbuffer(int newest, int index, void **frame, uint32_t &bytes)
{
	return m_device->get_targetbuffer(newest, index, frame, bytes);
}

void callback_fromview_zeloview::on_zelowait_zeloerr(int err)
{
	m_device->get_waithub()->on_zeloerr(err);
}

void callback_fromview_zeloview::on_zelowait_framestart()
{
	// A view with m_framestart set signals the start of vertical valid as well, and does so before
	// the frame start.
	if (m_view->m_framestart)
		m_device->get_waithub()->on_vvalidbegin();
	m_device->get_waithub()->on_framestart();
}

void callback_fromview_zeloview::on_zelowait_frameend()
{
	m_device->get_waithub()->on_frameend();
}

void callback_fromview_zeloview::on_zelowait_cycleend()
{
	m_device->get_waithub()->on_cycleend();
}

void callback_fromview_zeloview::on_zelowait_reloadframe()
{
	m_device->get_waithub()->on_reloadframe();
}

void callback_fromview_zeloview::on_zelowait_dataend()
{
	m_device->get_waithub()->on_dataend();
}

void callback_fromview_zeloview::on_zelowait_refreshing()
{
	m_device->get_waithub()->on_refreshing();
}

void callback_fromview_zeloview::on_zelowait_resumed()
{
	m_device->get_waithub()->on_resumed();
}

void callback_fromview_zeloview::on_zelowait_disconnected()
{
	m_device->get_waithub()->on_disconnected();
}

// The caller's flag is ignored and do_idle gets 1 each time.
int callback_fromview_zeloview::call_idle_internally(int)
{
	return m_device->do_idle(1);
}

bool callback_fromview_zeloview::check_needs_of_idle()
{
	return m_device->check_needs_of_idle();
}
