// A grabber-backed view for the tests: a fixed 16-bit monochrome stream of a
// frame the test sizes, with the family hooks answered trivially.
#pragma once

#include <string.h>

#include <vector>

#include <string>

#include "module_zelo.h"
#include "property.h"
#include "viewgrab.h"
#include "zeloerr.h"

// The camera module's own version text for one test (views read it, the
// grabber time-stamp gate among them); the previous text comes back after.
class moduleversion
{
public:
	explicit moduleversion(const char *text) : m_saved(get_zelodig_version()) { set_zelodig_version(text); }
	~moduleversion() { set_zelodig_version(m_saved.c_str()); }
	moduleversion(const moduleversion &) = delete;
	moduleversion &operator=(const moduleversion &) = delete;

	// The first build whose views use the grabbers' time stamps.
	static constexpr const char *grabstamps = "1.0.5106.0";

private:
	std::string m_saved;
};

class grabview : public viewgrab
{
public:
	int width = 8, height = 4;
	uint32_t streamword = 16; // 16-bit monochrome
	int area_ok = 1;
	int qvt = 0, qvt_checks = 0;
	int direct = 0;

	using viewgrab::m_attach_bytes_budget;
	using viewgrab::m_copy_linecount_a;
	using viewgrab::m_copy_linecount_b;
	using viewgrab::m_copy_rowbytes;
	using viewgrab::m_frame_recordcount;
	using viewgrab::m_frame_records;
	using viewgrab::m_frames_to_capture;
	using viewgrab::m_copyframe_thread;
	using viewgrab::m_grab_options;
	using viewgrab::m_overflow_is_lost;
	using viewgrab::m_frameeventscheme;
	using viewgrab::m_capability_event;
	using viewgrab::m_apiversion;
	using viewgrab::m_capture_mode;

	zelo_property *expose(int id, double value, uint32_t attribute = ZPROP_ATTR_READABLE)
	{
		zelo_property *p = work_property(id);
		p->add_attribute(attribute);
		p->set_value(value, 0, 1);
		return p;
	}
	void set_dimension(int w, int h, int rowbytes)
	{
		m_dimension.user_width = w;
		m_dimension.user_height = h;
		m_dimension.user_rowbytes = rowbytes;
	}

	int digitalbinning = 0, binning_horz = 0, binning_vert = 0;
	int get_cameraoutput_type(streamtype &st, int) override
	{
		st = streamtype((streamtype_value)streamword);
		st.digitalbinning = digitalbinning;
		st.binning_horz = (uint16_t)binning_horz;
		st.binning_vert = (uint16_t)binning_vert;
		return 1;
	}
	int get_grabareaunit(GRABAREAUNIT &, int, int) override { return 1; }
	int get_grabarea(const GRABAREAUNIT &, GRABAREA &raw, GRABAREA &user) override
	{
		raw = GRABAREA();
		raw.width = width;
		raw.height = height;
		user = raw;
		return area_ok;
	}
	int is_cameraoutput_qvtformat() override { return qvt; }
	int check_qvtformat_errorstatus(const void *, int) override
	{
		qvt_checks++;
		return 1;
	}
	int is_necessary_alloc_direct(int) override { return direct; }
	int reload_needed = 0;
	int is_necessary_to_reload_devicebuffer() override { return reload_needed; }

	// Frame bundles, multi-view and footers.
	int emulate_bundle = 0;
	int bundle_frames = 0; // >0: only every n-th copied frame completes a bundle
	int bundle_calls = 0;
	int multiview = 0, multilock = 0;
	std::vector<uint8_t> reduction;
	using viewgrab::m_copy_height;
	using viewgrab::m_copy_width;
	using viewgrab::m_footer_in_padding;
	using viewgrab::m_footer_position;
	using viewgrab::m_footer_type;
	using viewgrab::m_frame_records_on;
	using viewgrab::m_partner;
	int is_framebundle_emulation() override { return emulate_bundle; }
	int end_on_call = 0; // >0: that call of the frame hook ends the capture
	int process_copied_frame(void *frame) override
	{
		if (end_on_call > 0 && ++bundle_calls == end_on_call)
			return (int)0x90000004;
		if (bundle_frames > 0 && ++bundle_calls % bundle_frames != 0)
			return (int)0x90000002;
		return viewgrab::process_copied_frame(frame);
	}
	int is_onecamera_multiview_mode() override { return multiview; }
	int packedmono12 = 0;
	int is_support_pixeltype_packedmono12() override { return packedmono12; }
	int stamptype = 1;
	int get_stamptype() override { return stamptype; }
	void set_framebytes(int bytes) { m_dimension.user_framebytes = bytes; }
	int is_use_multilock_transfertarget() override { return multilock; }
	// Multi-lock option blocks: each names the device frame it belongs to.
	int optionbytes = 0, optionframe = 0;
	int get_multilock_optionsize(int &bytes) override
	{
		bytes = optionbytes;
		return 1;
	}
	int get_multilock_optiondata(int, void *block, int bytes) override
	{
		memset(block, 0, (size_t)bytes);
		memcpy(block, &optionframe, sizeof optionframe);
		return 1;
	}
	int interpret_optiondata(const void *block, void *info) override
	{
		memcpy(&static_cast<VIEWGRAB_MULTILOCKINFO *>(info)->frameindex, block, sizeof(int32_t));
		return 1;
	}
	void *footer_pointer = nullptr; // the capture footer the family knows
	void *get_footer_pointer(int) override { return footer_pointer; }
	int set_datareduction_zelometa(const void *record, int bytes) override
	{
		const uint8_t *p = static_cast<const uint8_t *>(record);
		reduction.assign(p, p + bytes);
		return 1;
	}

	// Family hooks these tests do not reach.
	int bufrecord() override { return 1; }
	int wait_until_recover_trigger() override { return 1; }
	double get_estimated_bufferfilled() override { return 0; }
	int setvalue_scanspeed(int) override { return ZELOERR_NOTSUPPORT; }
	int update_capabilities() override { return 1; }
	int on_inquire_propertyvalue(zelo_property *, int) override { return 1; }
	int get_subarray_areaunit(GRABAREAUNIT &, int &, int &) override { return ZELOERR_NOTSUPPORT; }
	int reconfirm_support_streamtype(int) override { return 1; }
	int is_enable_bufproctype(int) override { return 0; }
	int get_highcontrast_param(int &, double *&, int &, int &) override { return 0; }
	int do_rec_bufframe(int) override { return 0; }
};

// The device's steps before frames arrive: the view opened on `device`, a
// capture prepared, `frames` buffers allocated and a capture of `count`
// frames started; false at the first step that fails.
inline bool start_capture(grabview &view, callback_fromview *device, int frames, int count)
{
	int n = count;
	return view.open(device) == 1 && view.preparecapture(1, 0) == 1 && view.attachbuffer(nullptr, frames, 0) == 1 &&
	       view.on_prepare_captureex(n) == 1 && view.captureex(count) == 1;
}
