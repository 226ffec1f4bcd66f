// The meeting point of discovery, the view base and the device objects.
#include "zelodig_view.h"

#include "camera_regparam.h"
#include "text_zeloid.h"

#if defined(ZELO_HAVE_VIEWBASE)
#include "properties.h"
#include "viewbase.h"
#endif
#if defined(ZELO_HAVE_DEVICE)
#include "zeloproxy.h"
#include "zeloview.h"
#endif

#if defined(ZELO_HAVE_VIEWBASE)

void view_apply_settings(viewbase *view, const CAMERA_REGPARAM &settings)
{
	if (view == nullptr)
		return;
	view->m_apilog = settings.apilog_enable;
	view->set_copybuffer_threadcount(settings.copy_buffer_threadcount);
	view->hold_priorityclass(settings.hold_priorityclass);
}

void view_hold_priorityclass(viewbase *view, int flag)
{
	if (view != nullptr)
		view->hold_priorityclass(flag);
}

void view_set_oemmode(viewbase *view, unsigned mode)
{
	// Mode 0 means no change: it does not reset a mode set earlier.
	if (view != nullptr && mode != 0)
		view->set_viewoem_mode((int)mode);
}

int view_reconfirm_support_streamtype(viewbase *view)
{
	// The && turns the view's answer into 0 or 1.
	return view != nullptr && view->reconfirm_support_streamtype(0);
}

void view_set_apilevel(viewbase *view, int level)
{
	if (view != nullptr)
		view->m_apiversion = level;
}

viewbase *view_get_partner(viewbase *view)
{
	return view != nullptr ? view->m_partner : nullptr;
}

void view_set_recording_alignmentsize(viewbase *view, int bytes)
{
	if (view != nullptr)
		view->set_recording_alignmentsize(bytes);
}

void view_delete(viewbase *view)
{
	delete view;
}

void register_view_propertytable()
{
	static_assert(sizeof(PROPERTYDEF) == sizeof(ZELOID_PROPERTYROW), "property rows are four words");
	// The cast reads the table in place, so both row types must have the same size; otherwise each
	// row after the first would be read from a wrong offset.
	set_zeloid_propertytable(reinterpret_cast<const ZELOID_PROPERTYROW *>(properties));
}

#else

// Built without the view base: no view can exist.
void view_apply_settings(viewbase *, const CAMERA_REGPARAM &) {}
void view_hold_priorityclass(viewbase *, int) {}
void view_set_oemmode(viewbase *, unsigned) {}
int view_reconfirm_support_streamtype(viewbase *) { return 0; }
void view_set_apilevel(viewbase *, int) {}
viewbase *view_get_partner(viewbase *) { return nullptr; }
void view_set_recording_alignmentsize(viewbase *, int) {}
void view_delete(viewbase *view)
{
	(void)view;
}
void register_view_propertytable() {}

#endif

#if defined(ZELO_HAVE_DEVICE) && defined(ZELO_HAVE_VIEWBASE)

zelobase *new_device_for_view(viewbase *view)
{
	if (view == nullptr)
		return nullptr;
	return new zeloview(view);
}

viewbase *device_get_view(zelobase *device)
{
	return device != nullptr ? device->get_view() : nullptr;
}

#else

zelobase *new_device_for_view(viewbase *)
{
	return nullptr;
}

viewbase *device_get_view(zelobase *)
{
	// Discovery passes over a null view when it sets API levels and relations.
	return nullptr;
}

#endif

#if defined(ZELO_HAVE_DEVICE)

zelobase *new_module_proxy()
{
	return new zeloproxy();
}

void proxy_set_recording_alignment(zelobase *, int)
{
	// The proxy keeps its own alignment; the views get it below.
}

#else

zelobase *new_module_proxy()
{
	// m_proxy then stays null, and get_hzeloproxy answers null.
	return nullptr;
}

void proxy_set_recording_alignment(zelobase *, int) {}

#endif
