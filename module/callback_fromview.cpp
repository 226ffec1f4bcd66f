/* Default bodies of the view-to-device interface. */
#include "callback_fromview.h"

// Passes an event on to do_callback without its view, and makes the remaining hooks do nothing, so
// a subclass without data transfer targets or these wait signals need not override them.
void callback_fromview::do_callback_fromview(viewbase *, int code)
{
	do_callback(code);
}

void *callback_fromview::get_datatransfertarget(int)
{
	return nullptr;
}

void callback_fromview::release_datatransfertarget(void *)
{
}

void callback_fromview::attach_datatransfertarget(void *, int)
{
}

void callback_fromview::on_zelowait_dataend()
{
}

void callback_fromview::on_zelowait_refreshing()
{
}

void callback_fromview::on_zelowait_resumed()
{
}

void callback_fromview::on_zelowait_disconnected()
{
}
