// Where discovery meets the view base and the device objects: the few view
// operations the module core needs, and the one function that wraps a found
// view in a device object. Everything else of the module core sees views
// and devices only as pointers.
#pragma once

class viewbase;
class zelobase;
struct CAMERA_REGPARAM;

// The settings a freshly made view takes: the API-log word, the copy-thread
// count and the priority-class flag.
void view_apply_settings(viewbase *view, const CAMERA_REGPARAM &settings);
void view_hold_priorityclass(viewbase *view, int flag);
void view_set_oemmode(viewbase *view, unsigned mode);
int view_reconfirm_support_streamtype(viewbase *view);
void view_set_apilevel(viewbase *view, int level);
viewbase *view_get_partner(viewbase *view);
viewbase *device_get_view(zelobase *device);
void view_set_recording_alignmentsize(viewbase *view, int bytes);
void view_delete(viewbase *view);

// Wraps a found view in a device object, which then owns it; null when no
// device object can be made.
zelobase *new_device_for_view(viewbase *view);
// The handle-less proxy for wait and recording messages, or null.
zelobase *new_module_proxy();
void proxy_set_recording_alignment(zelobase *proxy, int bytes);
// Gives the dotted-name lookup the view base's static property table.
void register_view_propertytable();
