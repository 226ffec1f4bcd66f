/*
 * Root of every camera view.
 *
 * A device object owns exactly one view: it opens and closes it, passes it
 * the property calls of the application and the device messages it does not
 * answer itself, and asks it for identification strings, capability words and
 * the old interface's answers. The view base holds the property table of the
 * camera (two arrays of property objects indexed by slot), the property
 * engine over it, the frame geometry, the trigger model and the default
 * answers of every hook; the grabber-backed view and the family views
 * override what their cameras need. The virtual operations are declared in
 * the order the family views rely on; do not reorder them.
 */
#pragma once

#include <stdint.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "framepath.h"
#include "grabdef.h"
#include "propertylock.h"
#include "zelodevrecords.h"

class callback_fromview;
class zelo_property;
class syncMutex;
class qXml;
class framebuffer;
class imageprocess;
class timestamp;
class ZELOREC;
class callback_fromrecctrl;
class onetime_memory;
class array_indexrect;
struct PVT;
struct _ZELO_HDR_PARAM;
struct CAMERASPEC;
struct MARKERINFO;

/* Network settings record of the old interface's IP-address parameter. */
struct _IPADDR {
	int32_t items; /* in: items wanted; out: items handled (0x4 address, 0x8 mask, 0x10 gateway, 0x2 mode) */
	int32_t kind; /* 1: IPv4 */
	int32_t mode; /* persistent address: 1 off, 2 on */
	uint8_t address[4];
	uint8_t mask[4];
	uint8_t gateway[4];
};

/* A view result code handed back by reference from lookups. */
typedef int32_t VIEWERR;

/* Slots of the property arrays and the multi-view table. */
enum {
	VIEWBASE_PROPERTYSLOTS = 7517,
	VIEWBASE_MULTIPROPS = 48,
	VIEWBASE_SEPARATEDKINDS = 4,
};

/* Option word of a property lookup. */
enum : uint32_t {
	VIEWPROP_OPTION_PRIOR = 0xFF000000,
	VIEWPROP_OPTION_NEXT = 0x01000000,
	VIEWPROP_OPTION_NEAREST = 0x80000000,
	VIEWPROP_OPTION_NEAREST_SINGLE = 0x81000000,
	VIEWPROP_OPTION_UPDATED = 0x00000001,
	VIEWPROP_OPTION_VOLATILE = 0x00000002,
	VIEWPROP_OPTION_ARRAYELEMENT = 0x00000004,
	VIEWPROP_OPTION_INFLUENCE = 0x00800000,
};

/* Frame dimension record: the raw (camera-side) and user-side geometry. */
struct VIEW_DIMENSION {
	int32_t raw_left, raw_top, raw_width, raw_height;
	int32_t head_offset;
	int32_t raw_rowbytes;
	int32_t raw_framebytes;
	int32_t user_area[4];
	int32_t user_width, user_height;
	int32_t user_rowbytes, user_framebytes;
	int32_t image_rowbytes, image_framebytes, image_topoffset;
	int32_t buffer_rowbytes, buffer_framebytes;
	int32_t user_width2, user_height2;
	int32_t frame_rowbytes, frame_framebytes;
	int32_t views_per_frame;
};

/* One row of the camera-spec table. */
struct CAMERASPEC {
	const char *pattern;
	const char *version; /* lowest camera version, or null */
	const char *name; /* display (series) name, or null */
	const uint32_t *items; /* key (0x10000, 0x20000, ...) | value, zero-terminated; or null */
	const int32_t *recprops; /* zero-terminated property ids, or null */

	int get_specvalue(int key) const;
};

extern const CAMERASPEC cameraspec[]; /* ends with a row whose pattern is null */

/* First row whose pattern matches `model` and whose version fits; or null. */
const CAMERASPEC *get_cameraspec(const char *model, const char *version);

/* '*' matches the rest, '?' one character, '#' one digit. */
int viewbase_match_modelpattern(const char *pattern, const char *model);

class viewbase
{
public:
	viewbase();

	/* 0-9 */
	virtual ~viewbase();
	virtual zelo_property *new_zelo_property();
	virtual zelo_property *new_zelo_property(const zelo_property *src);
	virtual void set_xml(qXml *xml);
	virtual int open(callback_fromview *callback);
	virtual int closeex(int flag, int option);
	virtual int close(int flag);
	virtual int dispatch(ZELOMSG *msg);
	virtual int reset_all_property_value_updated();

	/* 10-19 */
	virtual int lockusermemory(void *memory, long long bytes);
	virtual int unlockusermemory(void *memory, long long bytes);
	virtual int preparecapture(int mode, int frames);
	virtual int attachbuffer(void **frames, int count, int option) = 0;
	virtual int releasebuffer() = 0;
	virtual int captureex(int frames) = 0;
	virtual int bufrecord() = 0;
	virtual int idle() = 0;
	virtual int wait_idle(int timeout) = 0;
	virtual int primary_lockdata(void **data, int *rowbytes, int index);

	/* 20-29 */
	virtual int primary_lockbits(char **bits, int *rowbytes, int index);
	virtual int primary_unlockdata();
	virtual int primary_unlockbits();
	virtual int on_open();
	virtual int is_opened();
	virtual int is_busy() = 0;
	virtual int is_grabber_captureready() = 0;
	virtual void *get_harmonious_parameters();
	virtual int set_harmonious_parameters(void *params, int bytes);
	virtual int is_grabber_excluded() = 0;

	/* 30-39 */
	virtual int get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin);
	virtual int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user);
	virtual int get_userframe(const streamtype &st, const GRABAREA &area, int &width, int &height);
	virtual int wait_until_recover_trigger() = 0;
	virtual int firetrigger(int type, int index) = 0;
	virtual void update_estimated_buffefilled();
	virtual double get_estimated_bufferfilled() = 0;
	virtual int getcount_extraframe();
	virtual int is_support_primaryallocframe();
	virtual int is_support_primaryattachbuffer();

	/* 40-49 */
	virtual int is_support_localprimarybuffer();
	virtual int get_internalemulation_mode();
	virtual int is_camera_freerun();
	virtual int is_support_internalemulation_selftrigger();
	virtual long check_missingframe_trouble();
	virtual long get_missingframe_trouble();
	virtual int is_necessary_to_capture_to_tempbuf();
	virtual int prepare_temporary_buffer();
	virtual int restore_original_buffer();
	virtual int get_interalloc_mincount_on_recording();

	/* 50-59 */
	virtual int get_interalloc_mincount_on_normal();
	virtual int get_interalloc_extracount_on_sequence();
	virtual int get_interalloc_extracount_on_snap();
	virtual viewbase *get_childview(int index);
	virtual int get_maxblocksize();
	virtual int is_use_multilock_transfertarget();
	virtual int query_propertyvalue(int id, double &value, int option, int internal);
	virtual int set_propertyvalue(int id, double value, int option, int internal);
	virtual int get_propertyvalue(int id, double &value, int option, int internal);
	virtual int setget_propertyvalue(int id, double &value, int option, int internal);

	/* 60-69 */
	virtual int reset_property_updated(int id, int option = 0);
	virtual int update_relatedprop_userset_lastvalue(int id);
	virtual int propertyattr(ZELOPROP_ATTR *attr, int bytes, int internal);
	/* rec: {int32 id, int32 0, double *value, int32 8, char *text, int32 size} */
	virtual int propertyvaluetext(void *rec, int bytes, int internal);
	/* rec: {int32 id, int32 0, char *text, int32 size} */
	virtual int propertyname(void *rec, int bytes, int internal);
	virtual int getnextpropertyid(int id, int &next, int option, int internal);
	virtual int set_propertytext_w(int id, const wchar_t *text, int option);
	virtual int setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode);
	virtual int getvaluemap(int id, int &count, const void *&map, int &bytes);
	virtual int copy_lockdata(void *dst, void *src, int frameindex);

	/* 70-79 */
	virtual int copy_lockdata(void *dst, void *src, void *replaced, int replaced_offset, int replaced_bytes,
				  int frameindex);
	/* Marker-list form: `replaced` holds the saved bytes of every marker,
	 * one after another, each the first marker's unit long. */
	virtual int copy_lockdata(void *dst, void *src, void *replaced, const MARKERINFO *markers, int markercount,
				  int frameindex);
	virtual int copy_lockdata_proc(void *dst, void *src, int frameindex, int option);
	virtual int copy_lockdata_encodeddata(void *dst, void *src);
	virtual int copy_lockdata_multiview_single(void *dst, void *src, int option);
	virtual int get_topdummy_datasize(int &bytes);
	virtual int get_imageprocess_type(int &type, int flag);
	virtual int get_timestamp_timing(int &timing);
	virtual int get_timestamp_type(int &type);
	virtual int buf_lockframe(void *frame, ZELOBUF_FRAME &rec);

	/* 80-89 */
	virtual int buf_copyframe(void *src, ZELOBUF_FRAME &rec);
	virtual int buf_copyframe(void *src, void *replaced, int replaced_offset, int replaced_bytes,
				  ZELOBUF_FRAME &rec);
	virtual int buf_copyframe(void *src, void *replaced, const MARKERINFO *markers, int markercount,
				  ZELOBUF_FRAME &rec);
	virtual int bufget_timestamp(void *block);
	virtual int bufget_framestamp(void *block);
	virtual int get_imageattribute_availableflag();
	virtual int set_bufferfilledindex(int index);
	virtual int get_recording_src(int index, void *&src, int fromdevice);
	virtual int get_recording_src(int index, void *&src, uint32_t &marker, int fromdevice);
	virtual int get_recording_src(int index, void *&src, int &bytes, uint32_t &marker, int fromdevice);

	/* 90-99 */
	virtual int get_recording_marker(int index, uint32_t &marker);
	virtual int get_recording_srcmarker(int index, uint32_t &marker, int fromdevice);
	virtual int get_recording_alignmentsize();
	virtual int get_recframeinfo_v100(void *&info, int &count);
	virtual int get_recframeinfo(void *info, int bytes, int option);
	virtual int get_buffer_frameorder(int &order);
	virtual int update_footerinfo();
	virtual int get_numberof_recprop_for_session();
	virtual int get_numberof_recprop_for_frame();
	/* Writes the ids into list; 1 only when exactly count were written. */
	virtual int get_recproplist_for_session(int32_t *list, int count);

	/* 100-109 */
	virtual int get_recproplist_for_frame(int32_t *list, int count);
	virtual int get_extractinformation(int index, int &kind, void *&data, int &bytes);
	virtual int get_multilock_optionsize(int &bytes);
	virtual int get_multilock_optiondata(int bufferindex, void *block, int bytes);
	virtual int interpret_optiondata(const void *block, void *info);
	virtual double get_safe_propertyvalue(zelo_property *prop, double fallback);
	virtual int getvalue_status(int &status, int flag) = 0;
	virtual int getstring(int id, char *text, int bytes);
	virtual int geterrstring(int code, char *text, int bytes);
	virtual int getvalue_capability_functions();

	/* 110-119 */
	virtual int getvalue_capability_datatype();
	virtual int getvalue_capability_bitstype();
	virtual int getvalue_capability_event();
	virtual int getvalue_capability_capflag();
	virtual int getvalue_capability_region_type();
	virtual int getvalue_capability_region_step(int &h, int &v);
	virtual int getvalue_capability_lut_type();
	virtual int getvalue_capability_lut_linearpointmax();
	virtual int is_enable_luttype_accessbusy();
	virtual int getvalue_capability_directio_type();

	/* 120-129 */
	virtual int getvalue_capability_directio_size(int &a, int &b, int &c);
	virtual int getvalue_capability_auxdata_type();
	virtual int getvalue_capability_ipaddrv4();
	virtual int getvalue_capability_enable_bufproctype();
	virtual int getvalue_capability_support_bufproctype();
	virtual int setvalue_bitstype(int type);
	virtual int setvalue_datatype(int type);
	virtual int getvalue_bitstype(int &type);
	virtual int getvalue_datatype(int &type, int newapi);
	virtual int getvalue_pixeltype(int &type, int newapi);

	/* 130-139 */
	virtual int queryupdate(uint32_t &bits, int option);
	virtual int setvalue_binning(int binning);
	virtual int setvalue_triggermode(int mode);
	virtual int getvalue_triggermode(int &mode);
	virtual int enter_setvalue_triggermode();
	virtual int leave_setvalue_triggermode();
	virtual int getvalue_framecount(int &count) = 0;
	virtual int getvalue_dataframebytes(int &bytes);
	virtual int getvalue_localbuffer_byteperframe(int &bytes, int frame);
	virtual int getvalue_localbuffer_auxdata(int &bytes, int &count);

	/* 140-149 */
	virtual int getvalue_zelofooter_byteperframe(int &bytes, int frame);
	virtual int setvalue_lutbitsinputrange(int top, int bottom);
	virtual int setvalue_lutbitsoutputrange(uint8_t top, uint8_t bottom);
	virtual int getvalue_scanspeed(int &speed);
	virtual int setvalue_scanspeed(int speed) = 0;
	virtual int getvalue_scanspeedmax(int &speed);
	virtual int setvalue_frameinterval(double seconds);
	virtual int getvalue_frameinterval(double &seconds);
	virtual int getvalue_vtransfertime(double &seconds);
	virtual int get_idprop_for_idfeaturemode_temperature();

	/* 150-159 */
	virtual int get_idprop_for_idfeaturemode_exposuretime();
	virtual int is_roundup_subarraymax();
	virtual int is_use_overclock();
	virtual int getvalue_gating_supporttrigger(int &mask);
	virtual int get_gatingattr(_GATINGATTR &attr);
	virtual int get_gatingvalue(void *value);
	virtual int set_gatingvalue(void *value);
	virtual int get_ipaddr(_IPADDR &addr);
	virtual int set_ipaddr(_IPADDR &addr);
	virtual int devsetdata_region(void *rec, int bytes);

	/* 160-169 */
	virtual int make_regionmask_from_rect(unsigned char *mask, int width, int height, const void *rects,
					      int count);
	virtual int set_rectarray(int view, const void *rects, int count);
	virtual int setdata_maskregion(unsigned char *mask, int bytes);
	virtual int devsetdata_lut(void *rec, int bytes);
	virtual int is_set_regionmask();
	virtual int set_datareduction_zelometa(const void *record, int bytes);
	virtual int devsetdata_directcomm(void *rec, int bytes);
	virtual int devsetdata_directio(void *rec, int bytes);
	virtual int devgetdata_directio(void *rec, int bytes);
	virtual int devgetdata_auxdata(void *rec, int bytes);

	/* 170-179 */
	virtual int devsetdata_ipaddrv4(void *rec, int bytes);
	virtual int devgetdata_ipaddrv4(void *rec, int bytes);
	virtual int devsetdata_directgenicam(void *rec, int bytes);
	virtual int devgetdata_directgenicam(void *rec, int bytes);
	virtual int get_triggernumber_forfirstimage(int &number);
	virtual int get_triggernumber_fornextimage(int &number);
	virtual int get_append_footerinfo(int &bytes, int &offset);
	virtual int get_extract_footerinfo(void *&info, int &a, int &b);
	virtual int trace_fillinfo(int frameindex, int bufferindex);
	virtual int get_latestframeindex_with_footer(int modulus);

	/* 180-189 */
	virtual int find_frameindex_with_footer(int key, int unpaired_only);
	virtual void mark_paired_for_multiview();
	virtual int reflect_propertyvalue_readoutarea();
	virtual int xml_override_property(const char *text);
	virtual int on_update_properties();
	virtual int on_reflect_viewprop();
	virtual void on_init_multiprop();
	virtual void new_multiprop(zelo_property *&slot, zelo_property *src);
	virtual void set_multiprop_attribute(zelo_property *prop, int attribute, int readylocked, int busylocked);
	virtual void set_multiprop_attribute2(zelo_property *prop, int attribute2);

	/* 190-199 */
	virtual void set_property_defaultvalue(zelo_property *prop, double value);
	virtual int update_property_imagepixeltype(int setvalue, int rebuild);
	virtual int get_datatype_from_pixeltype(double pixeltype);
	virtual void update_property_value(zelo_property *prop, int channel, double value);
	virtual int update_capabilities() = 0;
	virtual void update_triggersource_volatile();
	virtual void update_masterpulse_mode_volatile();
	virtual int on_query_propertyvalue_directemgain(double &value, int option);
	virtual int on_query_propertyvalue_directgain(double &value, int option);
	virtual int on_query_propertyvalue_by_valuemap(const double *values, int count, double &value, int option);

	/* 200-209 */
	virtual int on_query_propertyvalue(zelo_property *prop, double &value, int option);
	virtual int on_set_propertyvalue(zelo_property *prop, int id, double value);
	virtual int on_set_uniquepropertyvalue(zelo_property *prop, int channel, double value);
	virtual int on_inquire_propertyvalue(zelo_property *prop, int id) = 0;
	virtual int get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin) = 0;
	virtual int get_subarray_areaunit_channel(int channel, GRABAREAUNIT &unit, int &hbin, int &vbin);
	virtual int set_dimension_param(const streamtype &st, const GRABAREA &raw, const GRABAREA &user, int offset);
	virtual int on_setbinning(int binning);
	virtual int is_sensormode_area();
	virtual int is_sensormode_line();

	/* 210-219 */
	virtual int is_sensormode_tdi();
	virtual int is_sensormode_progressive();
	virtual int is_sensormode_splitview();
	virtual int is_sensormode_duallightsheet();
	virtual int is_sensormode_photonnumberresolving();
	virtual int is_sensormode_selectedlines();
	virtual int is_sensormode_roiswitching();
	virtual int is_prop_sensormode_cornerreadout();
	virtual int is_onesensor_multiview_sensormode();
	virtual int is_onecamera_multiview_mode();

	/* 220-229 */
	virtual int is_triggersource_internal();
	virtual int is_triggersource_external();
	virtual int is_triggersource_software();
	virtual int is_triggersource_masterpulse();
	virtual int is_triggersource_masterpulse_software();
	virtual int is_triggersource_internalemulation();
	virtual int is_triggersource_externalemulation();
	virtual int is_triggeractive_edge();
	virtual int is_triggeractive_level();
	virtual int is_triggeractive_syncreadout();

	/* 230-239 */
	virtual int is_triggermode_normal();
	virtual int is_triggermode_start();
	virtual int is_triggermode_sequential();
	virtual int is_triggerenable_active_burst();
	virtual int is_trigger_softwarestart_emulated();
	virtual int is_support_triggeractivepulse_on_interface();
	virtual int is_support_triggeractivelevel_on_interface();
	virtual int is_support_triggersyncslave_independent();
	virtual int is_automatic_firetrigger_necessary(int code);
	virtual int is_direct_mode();

	/* 240-249 */
	virtual int is_support_pixeltype_packedmono12();
	virtual int is_oneframe_finish_camera();
	virtual int require_firetrigger_for_ccu(int kind);
	virtual int get_binning(int &hbin, int &vbin);
	virtual int get_digitalbinning(int &hbin, int &vbin);
	virtual int on_prepare_captureex(int &frames);
	virtual int on_reset_TG();
	virtual int on_prepare_bufrecord();
	virtual int on_record_bufimage(int frame);
	virtual int get_delayed_frametime(double &seconds);

	/* 250-259 */
	virtual int is_use_delayedframe();
	virtual int reconfirm_support_streamtype(int flag) = 0;
	virtual int is_capturing_calibration_with_softtrg_start();
	virtual void use_triggersoftstart_emulate(unsigned flag);
	virtual int is_necessary_alloc_direct(int flag);
	virtual int is_nocopy_on_alloc_direct();
	virtual int get_firstwrite_bufferoffset();
	virtual int is_necessary_reset_alloc_on_capture();
	virtual int is_extra_primary_buffer();
	virtual int is_extra_primary_buffer_with_totalbytes();

	/* 260-269 */
	virtual int is_delayed_unpack_12bitpack();
	virtual int is_necessary_replace_marker(int flag);
	virtual int is_prepared_replace_marker();
	virtual int get_replace_markersize();
	virtual int prepare_replace_marker(framebuffer *fb);
	virtual int is_framebundlemode_on();
	virtual int is_framebundle_emulation();
	virtual int reload_devicebuffer();
	virtual int is_necessary_attach_to_framebuffer();
	virtual int set_process_emulation_parameter();

	/* 270-279 */
	virtual int get_recimage_datasize(void *image);
	virtual int is_expand_recording_fixed_bytes();
	virtual int is_support_bufproctype(int type);
	virtual int is_enable_bufproctype(int type) = 0;
	virtual int get_highcontrast_param(int &size, double *&weights, int &level, int &factor) = 0;
	virtual int is_cameraoutput_qvtformat();
	virtual int check_qvtformat_errorstatus(const void *frame, int apierror);
	virtual int is_compression_data();
	virtual int is_extraction_data();
	virtual int is_support_directio_user();

	/* 280-289 */
	virtual int is_support_directio_highoffset();
	virtual int is_support_auxdata();
	virtual int is_support_recording();
	virtual int is_necessary_bidirection_imageprocess();
	virtual int get_zelofooter_imageattribute_bitmask_readoutdir();
	virtual int check_zelolimitedversion(const int *limit);
	virtual int not_support_recording_cameramodel();
	virtual int setup_default_propertyvalues();
	virtual int triggermode_to_triggerproperties(int mode, int &sensormode, int &source, int &triggermode,
						     int &active);
	virtual void *append_copyframe(int &index) = 0;

	/* 290-299 */
	virtual int append_copyframedirect(void *dst, void *src) = 0;
	virtual int append_copyframemultilock() = 0;
	virtual int wait_copyframe() = 0;
	/* The settings of a capture that its frame and copy threads read
	 * (frame size, frame-bundle mode and count, a family's own), taken at
	 * its start under the property lock (`on`) and dropped after its stop
	 * (none latched: they are read from the properties). A refresh beside
	 * the capture rewrites those properties' words while they cannot
	 * change. */
	virtual void latch_capture_settings(int on);
	virtual int copy_frame() = 0;
	virtual int do_copy_frame_direct(void *dst, void *src) = 0;
	virtual int do_copy_frame_multilock() = 0;
	virtual int notify_frame_arrived(int &index) = 0;
	virtual int do_rec_bufframe(int index) = 0;
	virtual void append_copydata();
	virtual int copy_data(int n, void *dst, int bytes, int bufferindex, int flag);

	/* 300-309 */
	virtual void do_copy_data(int n, char *dst, int dataindex, int bufferindex, int flag);
	virtual int suspend_capture(int keep);
	virtual int resume_capture();
	virtual int do_copy_frame(void *dst, int frameindex, int bufferindex, int flag) = 0;
	virtual int process_copied_frame(void *dst) = 0;
	virtual int do_confirm_frame(int frameindex, int bufferindex) = 0;
	virtual int abandon_copy_frame(int index) = 0;
	virtual int get_next_frameindex(int &frameindex, int &bufferindex) = 0;
	virtual int set_updated_frameindex(viewbase *view, int index, void *target);
	virtual int set_updated_childframeinfo(int index, void *target);

	/* 310-319 */
	virtual int get_updated_frameindex(int locked);
	virtual void reset_framecount();
	virtual int set_updated_dataindex(viewbase *view, int index, void *target);
	virtual int get_updated_dataindex();
	virtual void reset_datacount();
	virtual void on_pre_start_capture();
	virtual int on_start_capture(int frames);
	virtual int on_stop_capture(int flag) = 0;
	virtual int on_vvalidbegin(int index);
	virtual int on_vvalidend(int index);

	/* 320-329 */
	virtual void on_bufferfilled(int index);
	virtual void on_cycleend(int mode);
	virtual void on_lostframe();
	virtual void on_abortcapture();
	virtual void on_multiview_abortcapture();
	virtual void on_invalidimage();
	virtual int process_before_captureend();
	virtual int process_on_captureend();
	virtual int cancel_captureend_process();
	virtual int set_syncmode(int mode) = 0;

	/* 330-339 */
	virtual int get_syncmode() = 0;
	virtual int set_viewoem_mode(int mode);
	virtual int getvalue_timing_integout();
	virtual int set_initoption(int *options);
	virtual int use_delayedidle();
	virtual void on_makeeventdelay(int code, int value);
	virtual void do_make_delay(int code);
	virtual void reset_grabcapt(grabbase3 *grabber, int skip);
	virtual int check_camera_status();
	virtual int check_camera_requestversion();

	/* 340-349 */
	virtual const char *get_required_runtimeversion();
	virtual int are_properties_consistent();
	virtual int make_properties_consistent();
	virtual int copy_bitmap(unsigned char *dst, int dst_rowbytes, int dst_bytes, const void *src, void *replaced,
				int replaced_offset, int replaced_bytes);
	virtual int use_interfacetrigger(int kind);
	virtual int enable_interframealu_in_triggermode(int mode);
	virtual void disable_softtrig_by_leveltrig();
	virtual void use_triggersyncreadout_as_softtrig(int on);
	virtual zelo_property *find_property(VIEWERR &err, int id, int option, int internal, int group);
	virtual int find_property(zelo_property *&prop, const char *name);

	/* 350-359 */
	virtual zelo_property *get_multiproperty(VIEWERR &err, zelo_property *prop, int view);
	virtual int is_necessary_to_reload_devicebuffer();
	virtual int is_disable_lostframe_timer();
	virtual int is_necessary_prepare_lostframe_timer_before_firetrigger();
	virtual int hold_priorityclass(int on);
	virtual int is_holding_priorityclass();
	virtual int is_necessary_wait_idle();
	virtual void set_zeloframecount(int frames);
	virtual void set_framestampcount(int count, int sets);

	/* Trigger tests outside the table above. */
	virtual int is_exposuretime_effective();
	virtual int is_trigger_globalexposure_effective();
	virtual int is_firsttrigger_behavior_effective();

	/* Recording alignment: 0 unless the grabber writes aligned files. */
	virtual int is_enable_recording_alignment();
	/* Geometry of view `view` (1-based) of a multi-view camera: left, top,
	 * width, height, row bytes, frame bytes; 0 when the family keeps none. */
	virtual int get_viewgeometry(int view, int32_t geometry[6]);
	/* Lays out the footer stored behind each frame for the current buffers;
	 * the device calls it once its frames exist. */
	virtual int set_zeloframefooter_param();
	/* Byte offset inside each frame's footer of part `part` (0 frame
	 * stamps, 1 time stamps, 2 replaced data, 3 image attributes): 1 with
	 * the offset, 0 when the footer lacks the part. */
	virtual int get_zeloframefooter_offset(int part, int &offset);
	/* Footer bytes a session appends to each recorded frame; 0 when the
	 * frames carry their own. */
	virtual int get_appendwrite_footersize();
	/* Nonzero when a property update would change anything now; read under
	 * the shared property lock, so it only reads. A view that overrides
	 * on_update_properties overrides this too (answering 1 when in doubt). */
	virtual int needs_property_update();
	/* The view is about to go: after this nothing else (a grabber's
	 * capture thread) calls into it. */
	virtual void detach();

	/* Non-virtual operations. */

	/* Property table: one object per definition and array element. */
	void initialize_all_prop();
	zelo_property *get_baseprop(int slot) const;
	zelo_property *get_workprop(int slot) const;
	int replace_zelo_property(zelo_property *oldprop, zelo_property *newprop);

	/* Property engine. */
	int queryparamcount(int &count);
	int queryparamid(int *ids, int n);
	int update_properties();
	void lock_update_properties();
	void unlock_update_properties();
	/* The lock the device holds alone over the application's property
	 * calls; cached reads share it. */
	propertylock &property_lock() { return m_proplock; }
	/* The path the grabber's frame reports take into the view (framepath.h):
	 * the device's buffer changes shut it and wait for it. */
	framepath &get_framepath() { return m_framepath; }
	/* The application's read of a value that needs no refresh, under the
	 * shared property lock: 1 with the value when the read changes nothing
	 * (no update, no inquiry, the value's snapshot current), else 0 and the
	 * caller takes the whole read under the lock held alone. */
	int read_cached_propertyvalue(int id, double &value);
	int read_propertyvalue(int id, double &value, int internal, int inquire);
	int is_snapshot_current(int id);
	int is_zeloprop_unique(zelo_property *prop);
	int refresh_userset_lastvalue();
	void add_attr_busylocked(zelo_property *prop);
	int enable_properties();
	int initialize_separatedchannelproperty(zelo_property *prop, int channels);
	static int get_separatedchannelprop_id(const zelo_property *prop);
	zelo_property *get_targetproperty(zelo_property *prop, int &channel);
	void separatedchannel_reset_value_updated(zelo_property *prop);
	void refresh_arrayproperties();
	int get_exposedcount() const { return m_exposedcount; }
	int get_propertyapilevel() const { return m_propertyapilevel; }
	void set_propertyapilevel(int level) { m_propertyapilevel = level; }

	/* Geometry. */
	int get_orientationtype();
	void support_property_outputdata_orientation();
	int convert_subarray_areaunit_by_orientation(GRABAREAUNIT &unit, int &width, int &height);
	void on_update_zeloprop();
	void on_update_zeloprop_readoutarea(int range, int value);
	void on_update_zeloprop_imageinformation(int range, int value);
	int update_zeloprop_subarrayvalue(int type, double &hpos, double &vpos, double &hsize, double &vsize);
	int update_zeloprop_imageinfovalue(int type, double &width, double &height, double &rowbytes);
	int update_zeloprop_frameinfovalue(int type, double &width, double &height, double &rowbytes);
	void getptr_zeloprop_subarray(int type, zelo_property *src[4]);
	void getptr_zeloprop_imageinfo(int type, zelo_property *src[2]);
	void getptr_zeloprop_frameinfo(int type, zelo_property *src[2]);
	int is_propertysubarrayparam_fullarea();
	int get_sensormode();
	const VIEW_DIMENSION &get_dimension() const { return m_dimension; }
	static int compute_raw_rowbytes(uint32_t streamword, int width_with_extra);
	static int compute_user_rowbytes(uint32_t streamword, int packed12, int width);
	static int orientationtype_of(int orientation, double rotation);

	/* Life cycle, strings, bookkeeping. */
	void initialize_cameraspec_from_modelname();
	int refreshbackfocusposini();
	static const PVT *_getpvt_backfocuspos();
	void lock_access_frameindex();
	void unlock_access_frameindex();
	int do_idle(int flag);
	int set_copybuffer_threadcount(int count);
	int get_copybuffer_threadcount() const { return (int)m_copybuffer_threadcount; }
	void set_recording_alignmentsize(int bytes);

	/* Regions: the held mask and the rectangle lists per view (0-based). */
	int store_regionmask(const unsigned char *mask, int bytes);
	const unsigned char *get_regionmask(int &bytes) const;
	void drop_regionmask();
	void clear_rectarray(int view);
	/* Answers the rectangle's index in the application's list. */
	int get_rectarray(int view, const int16_t *&rect, int index) const;
	int getcount_rectarray(int view) const;
	int get_regionviews() const { return m_regionviews; }
	/* Bytes the rectangle lists add to a recording session. */
	int get_regionrect_bytes() const;

	/* Display LUT of the old interface: 65,536 entries. */
	const unsigned char *get_luttable();
	/* A frame (every bundle frame of a grey one) as display bitmap rows. */
	int copy_bitmap(unsigned char *dst, int dst_rowbytes, int dst_bytes, const void *src, int src_rowbytes);

	/* Property-group update words (bit 0x2000000 data reduction). */
	uint32_t get_groupupdate(int word) const { return m_groupupdate[word & 1]; }
	void mark_groupupdate(uint32_t bits)
	{
		m_groupupdate[0] |= bits;
		m_groupupdate[1] |= bits;
	}
	void clear_groupupdate(uint32_t bits)
	{
		m_groupupdate[0] &= ~bits;
		m_groupupdate[1] &= ~bits;
	}

	/* Recording hooks. */
	void reset_recording_margin();
	int check_recording_margin(int frames, int distance);
	int get_recording_sizeword(int word) const;
	int get_file_appended_datasize() const;
	int get_session_appended_datasize(int bufproc, int recprops, int rectbytes, int views) const;
	int get_session_appended_max_datasize(int views) const;
	int get_frame_appended_datasize(int extra, int views) const;
	int get_frame_appended_datasize_excep_zelofooter(int views) const;
	int not_support_recording_cameramodel(const char *model) const;
	/* Sessions (zelorec.h): attach, re-attach after a change, release. */
	int attach_hrec(ZELOREC *session, callback_fromrecctrl *controller, int without_topdummy);
	int reattach_hrec(int without_topdummy);
	int release_hrec(int keep);
	int is_enable_hrec() const;

	/* Stamp targets of the application (the device's attach kinds 1 to 4):
	 * arrays of pointers to one stamp each, or plain arrays of stamps.
	 * Each delivered frame's stamps are written at the frame's position
	 * modulo the target's count until the device releases the targets;
	 * once a release returns, nothing writes into them any more. */
	int attach_timestamp(ZELO_TIMESTAMP **targets, int count);
	int attach_primary_timestamp(ZELO_TIMESTAMP *array, int count);
	int attach_framestamp(int32_t **targets, int count);
	int attach_primary_framestamp(int32_t *array, int count);
	int release_timestamp(int user, int primary);
	int release_framestamp(int user, int primary);
	void set_timestamp_to_attachbuf(int index, ZELO_TIMESTAMP ts);
	void set_framestamp_to_attachbuf(int index, int stamp);

	/* Identification texts, filled by the family views. */
	enum {
		IDSTR_BUS,
		IDSTR_CAMERAID,
		IDSTR_VENDOR,
		IDSTR_MODEL,
		IDSTR_CAMERAVERSION,
		IDSTR_DRIVERVERSION,
		IDSTR_MODULEVERSION,
		IDSTR_ZELOAPIVERSION,
		IDSTR_BUS_DETAIL,
		IDSTR_REQUIREDRUNTIMEVERSION,
		IDSTR_BUS_MANUFACTURER,
		IDSTR_SENSOR,
		IDSTR_ORIGINALMODELNAME,
		IDSTR_FGDEVICE_PROPERTIES,
		IDSTR_SUBUNIT_INFO1,
		IDSTR_SUBUNIT_INFO2,
		IDSTR_SUBUNIT_INFO3,
		IDSTR_SUBUNIT_INFO4,
		IDSTR_CAMERA_SERIESNAME,
		IDSTR_COUNT
	};
	const char *m_idstr[IDSTR_COUNT];

	/* Capability words, filled by the family views. */
	uint32_t m_capability_functions[2];
	uint32_t m_capability_datatype;
	uint32_t m_capability_bitstype;
	uint32_t m_capability_event;
	uint32_t m_capability_capflag;
	uint32_t m_capability_region_type;
	uint32_t m_capability_lut_type;
	uint32_t m_capability_directio_type;
	uint32_t m_capability_auxdata_type;
	uint32_t m_capability_ipaddrv4;
	uint32_t m_capability_bufproctype;

	/* Fields the device object reads and writes. */
	int32_t m_apiversion; /* caller interface version: 3200 old, 4000 current */
	int32_t m_apilog; /* camera setting "apilog.enable" */
	viewbase *m_partner; /* the other view of a multi-view pair */
	int32_t m_cameracode;
	uint8_t m_cameraspec; /* camera-spec flags */
	int32_t m_camerastamp;
	uint8_t m_option; /* bit 1 no lost-frame timer, bit 2 holding priority, bit 3 device option */
	uint8_t m_captureoption; /* bit 1 user frames, bit 6 readout time with invalid period */
	int32_t m_framestart; /* a frame-start report also counts as begin of valid readout */
	int32_t m_lostframe_param;
	framebuffer *m_frameset;

protected:
	/* View flags (m_viewflags). */
	enum : uint32_t {
		VIEWFLAG_OPENED = 0x1,
		VIEWFLAG_ORIENTATIONCOPIES = 0x2,
		VIEWFLAG_COPIESTHISPASS = 0x4,
		VIEWFLAG_TOLERATE_READOUTAREA = 0x8,
		VIEWFLAG_NOMONO16 = 0x10,
		VIEWFLAG_FRAMEINDEX_INVALID = 0x20,
	};

	struct exposedentry {
		int32_t id;
		int32_t slot;
	};

	/* Property arrays. */
	zelo_property *m_baseprop[VIEWBASE_PROPERTYSLOTS];
	zelo_property *m_workprop[VIEWBASE_PROPERTYSLOTS];
	onetime_memory *m_names;
	exposedentry *m_exposed;
	int32_t m_exposedcount;
	int32_t m_propertyapilevel;
	zelo_property *m_multiprop[VIEWBASE_MULTIPROPS];
	zelo_property **m_separated[VIEWBASE_SEPARATEDKINDS];
	int32_t m_separatedcount[VIEWBASE_SEPARATEDKINDS];
	int32_t m_separatedchannels;

	/* Update bits of the old interface. */
	int32_t m_updatemask_readoutspeed;
	int32_t m_updatemask_sensormode;
	int32_t m_updatemask_binning;
	int32_t m_updatemask_hsubarray;
	int32_t m_updatemask_vsubarray;
	uint32_t m_pendingupdate;

	/* Value lists of the direct gain modes (ascending), or null. */
	const double *m_emgainlist;
	int32_t m_emgaincount;
	const double *m_directgainlist;
	int32_t m_directgaincount;

	/* Old-interface parameter ids this view answers through setgetparam. */
	int32_t *m_paramids;
	int32_t m_paramidcount;

	propertylock m_proplock;
	framepath m_framepath;
	syncMutex *m_frameindexlock;
	int32_t m_multiprop_pending;

	/* Geometry. */
	VIEW_DIMENSION m_dimension;
	int32_t m_refresh_range;
	int32_t m_refresh_value;
	/* The window the orientation copies showed at their last value
	 * refresh (HPOS, HSIZE, VPOS, VSIZE after orientation). */
	double m_subarray_shown[4];
	int32_t m_subarray_shown_known;
	int32_t m_standing_range;
	int32_t m_standing_value;
	int32_t m_datatype;
	int32_t m_bitstype;
	int32_t m_packedmono12_pixeltype;
	const int32_t *m_preferred_pixeltypes; /* zero-terminated */

	/* Life cycle and strings. Device calls, the copy thread and property
	 * updates read and change the flags at once. */
	std::atomic<uint32_t> m_viewflags;
	int32_t m_opening;
	int32_t m_storedsensormode;
	int32_t m_frameeventscheme;
	callback_fromview *m_callback;
	char *m_scratch;
	int32_t m_lutinput_min, m_lutinput_max;
	uint8_t m_lutoutput_min, m_lutoutput_max;
	int32_t m_lutreload;
	int32_t m_reloadpasses;
	qXml *m_xml;
	/* The running capture's frame-bundle mode (0: none latched, 1 off,
	 * 2 on): the frame and copy threads read it instead of the property. */
	std::atomic<int32_t> m_capture_bundlemode{ 0 };
	/* Set by the frame path, read by the copy thread and frame access. */
	std::atomic<int32_t> m_updated_frameindex;
	std::atomic<int32_t> m_updated_dataindex;
	imageprocess *m_imageprocess;
	timestamp *m_timestamp;
	ZELOREC *m_hrec;
	/* Held while the session pointer changes and while the frame path uses
	 * the session: a closing session may be released from any thread. */
	mutable std::mutex m_hreclock;
	/* The recording margin: the session's writer checks it while a capture
	 * start resets it. */
	std::mutex m_recmarginlock;
	int32_t *m_filledring;
	int32_t m_filledcount;
	int32_t m_filledpos;
	int32_t m_footerunit;
	int32_t m_recalignment;
	const int32_t *m_recproplist;
	uint32_t m_copybuffer_threadcount;
	const char *m_required_runtimeversion;
	int32_t m_stampsets; /* frame-stamp sets per frame */
	int32_t m_stampcount;
	int32_t m_zeloframecount;

	/* The application's stamp targets; the frame path writes them from its
	 * own thread, so attach, release and every write hold the lock. The
	 * pointer arrays are copies: the application may free its array once
	 * the attach returns, not the stamps the pointers name. */
	std::mutex m_stamptargetlock;
	std::vector<ZELO_TIMESTAMP *> m_user_timestamps;
	ZELO_TIMESTAMP *m_primary_timestamps = nullptr;
	int32_t m_primary_timestamp_count = 0;
	std::vector<int32_t *> m_user_framestamps;
	int32_t *m_primary_framestamps = nullptr;
	int32_t m_primary_framestamp_count = 0;

	/* Region rectangles per view: entries {int32 position, int16 l, t, r, b}. */
	struct regionrect {
		int32_t position;
		int16_t rect[4];
	};
	struct regionset {
		regionrect *entries;
		int32_t count;
	};
	regionset *m_regionsets;
	int32_t m_regionsetcount;
	unsigned char *m_regionmask; /* owned; set through store_regionmask */
	int32_t m_regionmaskbytes;
	int32_t m_regionviews; /* number of views the rectangle table was made for */
	unsigned char *m_luttable;
	/* Written by a view's worker threads too (a calibration's end marks
	 * its group), hence atomic. */
	std::atomic<uint32_t> m_groupupdate[2];
	int32_t m_recmargin;
	int32_t m_reclastdistance;

	/* Status gate of a data block: busy and ready need the access bits. */
	int status_gate_datablock(uint32_t capability);
	/* Describes the frames to the attached session and starts it. */
	int start_hrec(int without_topdummy, int reattach);

	/* Default answers. */
	int32_t m_attachbuffer_support;
	int32_t m_interalloc[4];
	int32_t m_waitidle;
	/* "disable.keep.exposuretime.at.changing.readout.format": a window
	 * change leaves the exposure command alone. */
	int32_t m_keepexposure_disabled;

	char m_apiversiontext[16];
	char m_emptytext[1];

	/* Camera status 1 busy or 2 ready refused as the property writes do
	 * (a failed status read is its code); else 1. */
	int check_status_writable();

private:
	viewbase(const viewbase &) = delete;
	viewbase &operator=(const viewbase &) = delete;

	int gate_status(const zelo_property *prop);
	zelo_property *find_channelproperty(VIEWERR &err, int id, int option, int internal);
	zelo_property *readonly_channelcopy(zelo_property *prop, int id);
	int write_readonly_channelcopy(zelo_property *copy, int id, double value, int setget);
	int read_compare_value(zelo_property *prop, int id, double &current, int &compare);
	void record_userset(zelo_property *prop, int id, double value);
	int setget_record_userset(zelo_property *prop, int id, double value);
	void setget_handback(zelo_property *prop, int id, double &value, int internal);
	int move_written_value(zelo_property *prop, double &value);
	int readable_value(int slot, double &value);
	int workvalue(int slot);
	/* The frame-bundle mode the property holds (is_framebundlemode_on
	 * answers the latched one while a capture runs). */
	int framebundlemode_setting();
	void add_update_bits(zelo_property *prop, int id);
	int query_single(zelo_property *prop, double &value, int option);
	int query_nearest(zelo_property *prop, double &value);
	int query_directgain_candidates(zelo_property *prop, double &value, int option);
	void refresh_subarray_range(zelo_property *base, zelo_property *src);
	void refresh_rowbytes_range(zelo_property *base, zelo_property *src, double perpixel);
	double bytes_per_pixel();
};
