/*
 * Default answers of the view base: what a view that overrides nothing
 * answers (not supported, no, nothing to do, or a stored setting), the old
 * interface's capability and value answers, and the rectangle store of the
 * region data block. A new view class overrides only what its camera needs,
 * so these answers are part of the contract with the device object.
 */
#include "viewbase.h"

#include <string.h>

#include "property.h"
#include "zeloerr.h"

namespace {

// Supplies fixed answers, field getters and two small data stores for a view that overrides
// little. Much of it is constants, and the sizing and pixel-type code of the view base calls some
// of these answers, so changing a constant here also changes buffer sizes and reported types.
// Capability getters return stored words, while the lookup-table setters record limits and mark
// the table for reloading. The rectangle code either paints a byte mask directly or keeps one list
// per view, in an array that grows on demand and owns its lists.
enum {
	SLOT_READOUTSPEED = 15,
};

// A property is read below only when this bit is set in its attributes; otherwise the caller gets
// a fallback value.
const uint32_t ATTR_READABLE = 0x10000;

} // namespace

/*
 * Operations that answer 0.
 */

void *viewbase::get_harmonious_parameters()
{
	return nullptr;
}

int viewbase::getcount_extraframe()
{
	return 0;
}

int viewbase::is_support_primaryallocframe()
{
	return 0;
}

int viewbase::is_support_localprimarybuffer()
{
	return 0;
}

long viewbase::check_missingframe_trouble()
{
	return 0;
}

long viewbase::get_missingframe_trouble()
{
	return 0;
}

int viewbase::is_necessary_to_capture_to_tempbuf()
{
	return 0;
}

int viewbase::prepare_temporary_buffer()
{
	return 0;
}

int viewbase::restore_original_buffer()
{
	return 0;
}

viewbase *viewbase::get_childview(int)
{
	return nullptr;
}

int viewbase::get_maxblocksize()
{
	return 0;
}

int viewbase::is_use_multilock_transfertarget()
{
	return 0;
}

int viewbase::get_imageattribute_availableflag()
{
	return 0;
}

int viewbase::is_direct_mode()
{
	return 0;
}

// With 0 here, getvalue_pixeltype reports data type 4 as pixel type 2, and
// update_property_imagepixeltype leaves the packed type out of the supported list.
int viewbase::is_support_pixeltype_packedmono12()
{
	return 0;
}

int viewbase::is_oneframe_finish_camera()
{
	return 0;
}

int viewbase::on_reset_TG()
{
	return 0;
}

int viewbase::is_use_delayedframe()
{
	return 0;
}

// 0 makes getvalue_localbuffer_byteperframe size a frame from the user dimensions instead of the
// raw camera frame, unless is_delayed_unpack_12bitpack answers nonzero.
int viewbase::is_necessary_alloc_direct(int)
{
	return 0;
}

int viewbase::is_nocopy_on_alloc_direct()
{
	return 0;
}

int viewbase::get_firstwrite_bufferoffset()
{
	return 0;
}

int viewbase::is_necessary_reset_alloc_on_capture()
{
	return 0;
}

int viewbase::is_extra_primary_buffer()
{
	return 0;
}

int viewbase::is_extra_primary_buffer_with_totalbytes()
{
	return 0;
}

int viewbase::is_delayed_unpack_12bitpack()
{
	return 0;
}

// Either this or is_prepared_replace_marker answering nonzero raises the footer base in
// getvalue_zelofooter_byteperframe from 16 to 24 bytes.
int viewbase::is_necessary_replace_marker(int)
{
	return 0;
}

int viewbase::is_prepared_replace_marker()
{
	return 0;
}

int viewbase::get_replace_markersize()
{
	return 0;
}

int viewbase::prepare_replace_marker(framebuffer *)
{
	return 0;
}

// A nonzero answer from an override makes getvalue_localbuffer_byteperframe multiply the frame
// size by the bundle count, so such a view must also be able to answer property 0x421020.
int viewbase::is_framebundle_emulation()
{
	return 0;
}

int viewbase::is_necessary_attach_to_framebuffer()
{
	return 0;
}

int viewbase::is_support_bufproctype(int)
{
	return 0;
}

int viewbase::is_support_directio_user()
{
	return 0;
}

int viewbase::is_support_directio_highoffset()
{
	return 0;
}

int viewbase::is_support_auxdata()
{
	return 0;
}

int viewbase::is_necessary_bidirection_imageprocess()
{
	return 0;
}

int viewbase::get_zelofooter_imageattribute_bitmask_readoutdir()
{
	return 0;
}

int viewbase::copy_data(int, void *, int, int, int)
{
	return 0;
}

int viewbase::getvalue_timing_integout()
{
	return 0;
}

int viewbase::use_delayedidle()
{
	return 0;
}

// Freezes the bundle mode that is_framebundlemode_on reports. The stored value has three states: 0
// is no latch, 1 is latched off and 2 is latched on. The setting is read through
// framebundlemode_setting, which ignores the latch, so latching twice picks up the current
// property and not the earlier latch.
void viewbase::latch_capture_settings(int on)
{
	m_capture_bundlemode.store(on ? (framebundlemode_setting() ? 2 : 1) : 0);
}

int viewbase::is_necessary_to_reload_devicebuffer()
{
	return 0;
}

int viewbase::is_necessary_prepare_lostframe_timer_before_firetrigger()
{
	return 0;
}

/*
 * Operations that answer 1.
 */

int viewbase::preparecapture(int, int)
{
	return 1;
}

int viewbase::captureex(int)
{
	return 1;
}

int viewbase::bufrecord()
{
	return 1;
}

int viewbase::on_prepare_captureex(int &)
{
	return 1;
}

int viewbase::on_start_capture(int)
{
	return 1;
}

int viewbase::on_vvalidbegin(int)
{
	return 1;
}

int viewbase::on_vvalidend(int)
{
	return 1;
}

int viewbase::process_before_captureend()
{
	return 1;
}

int viewbase::process_on_captureend()
{
	return 1;
}

int viewbase::cancel_captureend_process()
{
	return 1;
}

int viewbase::check_camera_status()
{
	return 1;
}

int viewbase::check_camera_requestversion()
{
	return 1;
}

int viewbase::are_properties_consistent()
{
	return 1;
}

int viewbase::make_properties_consistent()
{
	return 1;
}

/*
 * Operations that do nothing.
 */

void viewbase::update_estimated_buffefilled()
{
}

void viewbase::mark_paired_for_multiview()
{
}

void viewbase::append_copydata()
{
}

void viewbase::do_copy_data(int, char *, int, int, int)
{
}

void viewbase::on_pre_start_capture()
{
}

void viewbase::on_bufferfilled(int)
{
}

void viewbase::on_cycleend(int)
{
}

void viewbase::on_lostframe()
{
}

void viewbase::on_abortcapture()
{
}

void viewbase::on_multiview_abortcapture()
{
}

void viewbase::on_invalidimage()
{
}

void viewbase::on_makeeventdelay(int, int)
{
}

void viewbase::do_make_delay(int)
{
}

void viewbase::reset_grabcapt(grabbase3 *, int)
{
}

/*
 * Operations that answer "Unreach error!".
 */

int viewbase::primary_lockdata(void **, int *, int)
{
	return ZELOERR_UNREACH;
}

int viewbase::primary_lockbits(char **, int *, int)
{
	return ZELOERR_UNREACH;
}

int viewbase::primary_unlockdata()
{
	return ZELOERR_UNREACH;
}

int viewbase::primary_unlockbits()
{
	return ZELOERR_UNREACH;
}

int viewbase::set_harmonious_parameters(void *, int)
{
	return ZELOERR_UNREACH;
}

int viewbase::copy_lockdata(void *, void *, int)
{
	return ZELOERR_UNREACH;
}

int viewbase::copy_lockdata(void *, void *, void *, int, int, int)
{
	return ZELOERR_UNREACH;
}

int viewbase::copy_lockdata(void *, void *, void *, const MARKERINFO *, int, int)
{
	return ZELOERR_UNREACH;
}

int viewbase::copy_lockdata_proc(void *, void *, int, int)
{
	return ZELOERR_UNREACH;
}

int viewbase::copy_lockdata_encodeddata(void *, void *)
{
	return ZELOERR_UNREACH;
}

int viewbase::copy_lockdata_multiview_single(void *, void *, int)
{
	return ZELOERR_UNREACH;
}

int viewbase::get_topdummy_datasize(int &)
{
	return ZELOERR_UNREACH;
}

int viewbase::set_process_emulation_parameter()
{
	return ZELOERR_UNREACH;
}

int viewbase::get_recframeinfo(void *, int, int)
{
	return ZELOERR_UNREACH;
}

/*
 * Operations that answer "Not implemented!".
 */

int viewbase::buf_lockframe(void *, ZELOBUF_FRAME &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::buf_copyframe(void *, ZELOBUF_FRAME &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::buf_copyframe(void *, void *, int, int, ZELOBUF_FRAME &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::buf_copyframe(void *, void *, const MARKERINFO *, int, ZELOBUF_FRAME &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::bufget_timestamp(void *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::bufget_framestamp(void *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::on_reflect_viewprop()
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::suspend_capture(int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::resume_capture()
{
	return ZELOERR_NOTIMPLEMENT;
}

// This longer overload is a refusal; the five-argument copy_bitmap is the one that converts
// samples through the display lookup table.
int viewbase::copy_bitmap(unsigned char *, int, int, const void *, void *, int, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::get_recording_src(int, void *&, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::get_recording_src(int, void *&, uint32_t &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::get_recording_src(int, void *&, int &, uint32_t &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::get_recording_marker(int, uint32_t &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewbase::get_recording_srcmarker(int, uint32_t &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

/*
 * Operations that answer "Not supported!".
 */

int viewbase::lockusermemory(void *, long long)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::unlockusermemory(void *, long long)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::set_propertytext_w(int, const wchar_t *, int)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::get_multilock_optiondata(int, void *, int)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::interpret_optiondata(const void *, void *)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::on_prepare_bufrecord()
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::on_record_bufimage(int)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::reload_devicebuffer()
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::set_viewoem_mode(int)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::set_initoption(int *)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::update_footerinfo()
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::setvalue_frameinterval(double)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::getvalue_frameinterval(double &)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::getvalue_vtransfertime(double &)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::getvalue_gating_supporttrigger(int &)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::get_gatingattr(_GATINGATTR &)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::get_gatingvalue(void *)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::set_gatingvalue(void *)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::get_ipaddr(_IPADDR &)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::set_ipaddr(_IPADDR &)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::setdata_maskregion(unsigned char *, int)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::devsetdata_directcomm(void *, int)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::devsetdata_ipaddrv4(void *, int)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::devgetdata_ipaddrv4(void *, int)
{
	return ZELOERR_NOTSUPPORT;
}

int viewbase::devsetdata_directgenicam(void *, int)
{
	return ZELOERR_UNREACH;
}

int viewbase::devgetdata_directgenicam(void *, int)
{
	return ZELOERR_UNREACH;
}

/*
 * Operations with an answer of their own.
 */

int viewbase::get_delayed_frametime(double &seconds)
{
	// The output is written before success is reported, so a caller can add the delay without
	// testing for support: no delay is zero seconds.
	seconds = 0;
	return 1;
}

int viewbase::is_support_primaryattachbuffer()
{
	return m_attachbuffer_support;
}

// The four getters from here on share m_interalloc, and the index carries the meaning: 0 is the
// recording minimum, 1 the normal minimum, 2 the sequence extra and 3 the snap extra. Code that
// fills the array must keep this order.
int viewbase::get_interalloc_mincount_on_recording()
{
	return m_interalloc[0];
}

int viewbase::get_interalloc_mincount_on_normal()
{
	return m_interalloc[1];
}

int viewbase::get_interalloc_extracount_on_sequence()
{
	return m_interalloc[2];
}

int viewbase::get_interalloc_extracount_on_snap()
{
	return m_interalloc[3];
}

int viewbase::is_necessary_wait_idle()
{
	return m_waitidle;
}

// Bit 0x02 of m_option is reduced to 1 or 0, so callers may compare the answer with 1.
int viewbase::is_disable_lostframe_timer()
{
	return (m_option & 0x02) ? 1 : 0;
}

// Changes bit 0x04 alone and leaves the other option bits as they were. The return value is the
// whole option byte, not the new state: with m_option at 0x06, switching off returns 2, which is
// nonzero although the bit is clear. Use is_holding_priorityclass to ask for the state.
int viewbase::hold_priorityclass(int on)
{
	if (on)
		m_option |= 0x04;
	else
		m_option &= (uint8_t)~0x04;
	return m_option;
}

int viewbase::is_holding_priorityclass()
{
	return (m_option & 0x04) ? 1 : 0;
}

void viewbase::set_zeloframecount(int frames)
{
	m_zeloframecount = frames;
}

// The set count multiplies the footer space in getvalue_localbuffer_byteperframe, where a value
// below 1 counts as one set. Changing it therefore changes the buffer size computed afterwards.
void viewbase::set_framestampcount(int count, int sets)
{
	m_stampcount = count;
	m_stampsets = sets;
}

/*
 * Old-interface answers.
 */

int viewbase::getvalue_capability_functions()
{
	// The function flags are kept in two words and reported as their union, so clearing a flag in
	// one word has no visible effect while the other still holds it. For example, 0x01 and 0x03
	// give 0x03.
	return (int)(m_capability_functions[0] | m_capability_functions[1]);
}

int viewbase::getvalue_capability_datatype()
{
	return (int)m_capability_datatype;
}

int viewbase::getvalue_capability_bitstype()
{
	return (int)m_capability_bitstype;
}

int viewbase::getvalue_capability_event()
{
	return (int)m_capability_event;
}

int viewbase::getvalue_capability_capflag()
{
	return (int)m_capability_capflag;
}

int viewbase::getvalue_capability_region_type()
{
	return (int)m_capability_region_type;
}

// Both steps are cleared even though the answer is 0, so the caller has defined values in h and v.
int viewbase::getvalue_capability_region_step(int &h, int &v)
{
	h = v = 0;
	return 0;
}

int viewbase::getvalue_capability_lut_type()
{
	return (int)m_capability_lut_type;
}

int viewbase::getvalue_capability_lut_linearpointmax()
{
	return 0;
}

int viewbase::getvalue_capability_directio_type()
{
	return (int)m_capability_directio_type;
}

int viewbase::getvalue_capability_directio_size(int &a, int &b, int &c)
{
	a = b = c = 0;
	return 0;
}

int viewbase::getvalue_capability_auxdata_type()
{
	return (int)m_capability_auxdata_type;
}

int viewbase::getvalue_capability_ipaddrv4()
{
	return (int)m_capability_ipaddrv4;
}

int viewbase::getvalue_capability_enable_bufproctype()
{
	return (int)m_capability_bufproctype;
}

int viewbase::getvalue_capability_support_bufproctype()
{
	return 0;
}

// Reads the current value of the readout speed property, with fractions cut off by the conversion
// to int. A missing or unreadable property gives speed 1, and the return value is 1 in both cases,
// so a caller cannot tell the fallback from a real speed of 1.
int viewbase::getvalue_scanspeed(int &speed)
{
	zelo_property *p = m_workprop[SLOT_READOUTSPEED];
	speed = p != nullptr && (p->get_attribute() & ATTR_READABLE) ? (int)p->get_value(0) : 1;
	return 1;
}

// Works as getvalue_scanspeed does but takes the upper limit of the property, so without a
// readable property both answer 1 and the speed range is the single step 1.
int viewbase::getvalue_scanspeedmax(int &speed)
{
	zelo_property *p = m_workprop[SLOT_READOUTSPEED];
	speed = p != nullptr && (p->get_attribute() & ATTR_READABLE) ? (int)p->get_valuemax() : 1;
	return 1;
}

int viewbase::get_idprop_for_idfeaturemode_temperature()
{
	return 0x200320;
}

int viewbase::get_idprop_for_idfeaturemode_exposuretime()
{
	return 0;
}

int viewbase::is_roundup_subarraymax()
{
	return 0;
}

int viewbase::is_use_overclock()
{
	return 0;
}

int viewbase::get_imageprocess_type(int &type, int)
{
	type = 1;
	return 1;
}

// Bit 0x8 of the event capability selects timing 8; without it the answer is timing 1. The result
// thus follows m_capability_event and needs no separate setting.
int viewbase::get_timestamp_timing(int &timing)
{
	timing = (m_capability_event & 0x8) ? 8 : 1;
	return 1;
}

int viewbase::get_timestamp_type(int &type)
{
	type = 1;
	return 1;
}

int viewbase::get_buffer_frameorder(int &order)
{
	order = 1;
	return 1;
}

// Success with size 0 tells the caller that there is no option data to make room for, which agrees
// with get_multilock_optiondata refusing the request.
int viewbase::get_multilock_optionsize(int &bytes)
{
	bytes = 0;
	return 1;
}

// The top must be strictly above the bottom; equal limits are refused and the stored range stays.
// The reload mark is set only when a limit really changes, so repeating the same range costs no
// table rebuild. For example, 4095 and 0 sent twice raises the mark on the first call and leaves
// it alone on the second.
int viewbase::setvalue_lutbitsinputrange(int top, int bottom)
{
	if (bottom >= top)
		return ZELOERR_INVALIDPARAM;
	if (m_lutinput_max != top || m_lutinput_min != bottom) {
		m_lutinput_max = top;
		m_lutinput_min = bottom;
		m_lutreload = 1;
	}
	return 1;
}

// Follows the same rules as the input range, but the limits are bytes because each table entry is
// one display byte, so the widest range is 255 down to 0.
int viewbase::setvalue_lutbitsoutputrange(uint8_t top, uint8_t bottom)
{
	if (bottom >= top)
		return ZELOERR_INVALIDPARAM;
	if (m_lutoutput_max != top || m_lutoutput_min != bottom) {
		m_lutoutput_max = top;
		m_lutoutput_min = bottom;
		m_lutreload = 1;
	}
	return 1;
}

/*
 * Recording defaults: no session is ever attached by the view base.
 */

int viewbase::get_recording_alignmentsize()
{
	// Also used by getvalue_zelofooter_byteperframe, which rounds its footer unit up to a multiple
	// of this when it is above zero.
	return m_recalignment;
}

int viewbase::get_numberof_recprop_for_session()
{
	return 0;
}

int viewbase::get_numberof_recprop_for_frame()
{
	return 0;
}

// Writes nothing to the array, in line with the count of 0 from get_numberof_recprop_for_session.
int viewbase::get_recproplist_for_session(int32_t *, int)
{
	return 0;
}

int viewbase::get_recproplist_for_frame(int32_t *, int)
{
	return 0;
}

int viewbase::get_recimage_datasize(void *)
{
	return 0;
}

int viewbase::is_expand_recording_fixed_bytes()
{
	return 0;
}

// The bit is a negative one: 0x08 set in m_cameraspec means no recording, so a view that leaves it
// clear reports support.
int viewbase::is_support_recording()
{
	return (m_cameraspec & 0x08) ? 0 : 1;
}

/*
 * Footers and frame tracing: nothing to report without a frame path.
 */

int viewbase::get_append_footerinfo(int &a, int &b)
{
	a = b = 0;
	return 0;
}

int viewbase::get_extract_footerinfo(void *&info, int &a, int &b)
{
	// The pointer and both numbers are cleared so that a caller that ignores the 0 answer does not
	// go on with stale values.
	info = nullptr;
	a = b = 0;
	return 0;
}

int viewbase::trace_fillinfo(int, int)
{
	return 0;
}

// The answer is -1 and not 0 because 0 could be read as the index of the first frame.
int viewbase::get_latestframeindex_with_footer(int)
{
	return -1;
}

int viewbase::find_frameindex_with_footer(int, int)
{
	return -1;
}

/*
 * Data blocks: validation and storage a family view builds on.
 */

int viewbase::set_datareduction_zelometa(const void *, int)
{
	return ZELOERR_NOTSUPPORT;
}

// Marks rectangles in a mask of one byte per pixel, width bytes per row. Each rectangle is four
// 16-bit numbers (left, top, right, bottom), with right and bottom included. Rectangles 2,1,4,3 on
// a width of 10 set bytes 12 to 14, 22 to 24 and 32 to 34. The mask is not cleared first, so marks
// add up, and those made before an invalid rectangle remain when the error is returned.
int viewbase::make_regionmask_from_rect(unsigned char *mask, int width, int height, const void *rects, int count)
{
	// An empty list succeeds before the pointers are looked at, so null pointers are accepted with
	// it.
	if (count < 1)
		return 1;
	if (mask == nullptr || rects == nullptr)
		return ZELOERR_INVALIDVALUE;
	const unsigned char *p = (const unsigned char *)rects;
	for (int i = 0; i < count; i++) {
		int16_t r[4];
		// Copied out by bytes because the caller's block need not be aligned for 16-bit access.
		memcpy(r, p + (size_t)i * 8, sizeof r);
		const int left = r[0], top = r[1], right = r[2], bottom = r[3];
		if (left < 0 || top < 0 || right >= width || bottom >= height || right < left || bottom < top)
			return ZELOERR_INVALIDVALUE;
		for (int y = top; y <= bottom; y++)
			memset(mask + (size_t)y * (size_t)width + (size_t)left, 1, (size_t)(right - left + 1));
	}
	return 1;
}

// Replaces the stored rectangles of one view. A count of 0 is valid, even with a null pointer, and
// empties that view's list; the other views keep theirs.
int viewbase::set_rectarray(int view, const void *rects, int count)
{
	if (view < 0)
		return ZELOERR_INVALIDVIEW;
	if (count < 0 || (count > 0 && rects == nullptr))
		return ZELOERR_INVALIDVALUE;

	// The array grows to reach the requested view. With one set stored and view 3 requested, the
	// new array has four sets: the first is taken over and the other three start empty.
	if (view >= m_regionsetcount) {
		regionset *sets = new regionset[view + 1];
		for (int i = 0; i < view + 1; i++) {
			sets[i].entries = i < m_regionsetcount ? m_regionsets[i].entries : nullptr;
			sets[i].count = i < m_regionsetcount ? m_regionsets[i].count : 0;
		}
		// Frees only the outer array; the lists it pointed to now belong to the new one and must
		// not be deleted here.
		delete[] m_regionsets;
		m_regionsets = sets;
		m_regionsetcount = view + 1;
	}

	// Ordered by top, then left; a repeated rectangle is kept once.
	regionrect *list = count > 0 ? new regionrect[count] : nullptr;
	int n = 0;
	const unsigned char *p = (const unsigned char *)rects;
	for (int i = 0; i < count; i++) {
		regionrect e;
		// Remembers the rectangle's place in the caller's list, because its place in the stored
		// list can differ.
		e.position = i;
		memcpy(e.rect, p + (size_t)i * 8, sizeof e.rect);
		int at = n;
		bool repeated = false;
		for (int j = 0; j < n; j++) {
			const int16_t *q = list[j].rect;
			if (memcmp(q, e.rect, sizeof e.rect) == 0) {
				repeated = true;
				break;
			}
			if (q[1] > e.rect[1] || q[0] > e.rect[0]) {
				at = j;
				break;
			}
		}
		if (repeated)
			continue;
		// Opens a gap for the new entry. The list has room because n is never above i, which is
		// below count; when at equals n, no entries move.
		memmove(list + at + 1, list + at, sizeof(regionrect) * (size_t)(n - at));
		list[at] = e;
		n++;
	}

	// The old list is released only after the new one is complete. The stored count is n, which is
	// smaller than the caller's count when repeats were dropped.
	delete[] m_regionsets[view].entries;
	m_regionsets[view].entries = list;
	m_regionsets[view].count = n;
	return 1;
}
